#!/usr/bin/python3
"""Splits the page's pack into its art packages as packages.txt lists them: OUT/<package>/ holds
the package's files at their paths in the pack, plus packages/<package> (the mark the web host looks
for to know that the package has arrived). The last package takes every file no list names.

usage: split-pack.py LIST PACK OUT
A listed file or folder that the pack does not hold is an error: the list is kept right."""
import os
import shutil
import sys


def read_list(path):
    packages = []  # [(name, [entries])]
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        if line.startswith("[") and line.endswith("]"):
            packages.append((line[1:-1], []))
        elif not packages:
            sys.exit("split-pack: %s:%d: a path before the first [package]" % (path, number))
        else:
            packages[-1][1].append(line)
    if len(packages) < 2:
        sys.exit("split-pack: %s names fewer than two packages" % path)
    return packages


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    listing, pack, out = sys.argv[1:]
    packages = read_list(listing)
    files = sorted(os.path.relpath(os.path.join(root, n), pack).replace(os.sep, "/")
                   for root, _, names in os.walk(pack) for n in names)
    for name, entries in packages:
        for entry in entries:
            if not (os.path.isdir(os.path.join(pack, entry)) if entry.endswith("/")
                    else os.path.isfile(os.path.join(pack, entry))):
                sys.exit("split-pack: %s lists %s under [%s], which the pack does not hold" % (listing, entry, name))
    shutil.rmtree(out, ignore_errors=True)
    sizes = {}
    for f in files:
        owner = packages[-1][0]
        for name, entries in packages[:-1]:
            if any(f == e or (e.endswith("/") and f.startswith(e)) for e in entries):
                owner = name
                break
        target = os.path.join(out, owner, f)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(os.path.join(pack, f), target)
        sizes[owner] = sizes.get(owner, 0) + os.path.getsize(target)
    for name, _ in packages:
        mark = os.path.join(out, name, "packages", name)
        os.makedirs(os.path.dirname(mark), exist_ok=True)
        with open(mark, "w") as f:
            f.write(name + "\n")
    print("split-pack: " + ", ".join("%s %.0f KB" % (n, sizes.get(n, 0) / 1e3) for n, _ in packages))


if __name__ == "__main__":
    main()
