#!/usr/bin/python3
"""Writes the page's CJK font: the desktop font cut down to the characters the game, the art pack
and the demo catalogue use, plus the common Chinese characters (level 1 of GB 2312: 3,755
characters chosen by frequency of use, which a real service's policy and app names draw from),
ASCII, and the CJK and full-width punctuation.

usage: font-subset.py [--used-only] FONT OUT SOURCE-FOLDER...
--used-only leaves the common characters out: the small font the page's first screens draw with
until the full one has arrived.
"""
import os
import sys

from fontTools import subset


def common_chinese():
    chars = set()
    for row in range(0xB0, 0xD8):  # level 1: rows 16 to 55
        for cell in range(0xA1, 0xFF):
            try:
                chars.add(bytes([row, cell]).decode("gb2312"))
            except UnicodeDecodeError:
                pass
    for row in range(0xA1, 0xAA):  # symbols, full-width forms, kana, punctuation
        for cell in range(0xA1, 0xFF):
            try:
                chars.add(bytes([row, cell]).decode("gb2312"))
            except UnicodeDecodeError:
                pass
    return chars


def used_in(folders):
    chars = set()
    for folder in folders:
        for root, _, files in os.walk(folder):
            for name in files:
                if name.endswith((".png", ".jpg", ".mp3", ".ogg", ".wav", ".ttf", ".ttc", ".data")):
                    continue
                try:
                    with open(os.path.join(root, name), encoding="utf-8") as f:
                        chars.update(c for c in f.read() if ord(c) > 0x7F)
                except (UnicodeDecodeError, OSError):
                    pass
    return chars


def main():
    args = sys.argv[1:]
    used_only = bool(args) and args[0] == "--used-only"
    if used_only:
        args = args[1:]
    if len(args) < 3:
        sys.exit(__doc__)
    font, out, folders = args[0], args[1], args[2:]
    chars = {chr(c) for c in range(0x20, 0x7F)} | used_in(folders)
    if not used_only:
        chars |= common_chinese()
    chars |= {chr(c) for c in range(0x3000, 0x3040)} | {chr(c) for c in range(0xFF00, 0xFFF0)}
    os.makedirs(os.path.dirname(out), exist_ok=True)
    options = subset.Options()
    options.font_number = 0
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.hinting = False
    options.notdef_outline = True
    f = subset.load_font(font, options)
    s = subset.Subsetter(options)
    s.populate(unicodes=[ord(c) for c in chars])
    s.subset(f)
    subset.save_font(f, out, options)
    print("font subset: %d characters, %d bytes in %s" % (len(chars), os.path.getsize(out), out))


if __name__ == "__main__":
    main()
