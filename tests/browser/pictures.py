"""PNG reading (8-bit RGB and RGBA, what Chromium and the game write) and the comparison of two
screenshots at a small common size, standard library only."""
import struct
import zlib


def read_png(data):
    """(width, height, rows of RGB tuples) of an 8-bit, non-interlaced RGB or RGBA PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", chunk)
        elif kind == b"IDAT":
            idat += chunk
        elif kind == b"IEND":
            break
    w, h, depth, color, _, _, interlace = header
    if depth != 8 or color not in (2, 6) or interlace:
        raise ValueError("unsupported PNG (depth %d, colour type %d, interlace %d)" % (depth, color, interlace))
    bpp = 3 if color == 2 else 4
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, [[tuple(r[x * bpp:x * bpp + 3]) for x in range(w)] for r in rows]


def scaled(picture, tw=90, th=160):
    """The picture averaged down to tw x th (each target pixel the mean of its block)."""
    w, h, rows = picture
    out = []
    for ty in range(th):
        y0, y1 = ty * h // th, max(ty * h // th + 1, (ty + 1) * h // th)
        line = []
        for tx in range(tw):
            x0, x1 = tx * w // tw, max(tx * w // tw + 1, (tx + 1) * w // tw)
            s, n = [0, 0, 0], 0
            for y in range(y0, y1):
                r = rows[y]
                for x in range(x0, x1):
                    p = r[x]
                    s[0] += p[0]; s[1] += p[1]; s[2] += p[2]
                    n += 1
            line.append((s[0] / n, s[1] / n, s[2] / n))
        out.append(line)
    return out


def mean_difference(a, b):
    """The mean absolute difference of each channel (R, G, B) of two pictures of one size."""
    total, n = [0.0, 0.0, 0.0], 0
    for ra, rb in zip(a, b):
        for pa, pb in zip(ra, rb):
            for c in range(3):
                total[c] += abs(pa[c] - pb[c])
            n += 1
    return [t / n for t in total]
