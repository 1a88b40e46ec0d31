#!/usr/bin/python3
"""Checks that a PNG file is an image with something drawn on it: it decodes,
and at least 1% of its pixels differ from the most common colour. Prints the
size and that share; exit code 1 with the reason otherwise."""
import struct
import sys
import zlib
from collections import Counter

data = open(sys.argv[1], "rb").read()
if data[:8] != b"\x89PNG\r\n\x1a\n":
    raise SystemExit("png_not_blank: not a PNG file")
pos, idat, width = 8, b"", 0
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        if depth != 8 or colour not in (2, 6):
            raise SystemExit(f"png_not_blank: unexpected depth {depth} colour type {colour}")
        bpp = 3 if colour == 2 else 4
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
raw = zlib.decompress(idat)
stride = width * bpp
prev = bytearray(stride)
pixels = Counter()
for y in range(height):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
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
    for x in range(0, stride, bpp * 4):  # every fourth pixel is enough
        pixels[bytes(line[x:x + 3])] += 1
    prev = line
common = pixels.most_common(1)[0][1]
share = 1 - common / sum(pixels.values())
print(f"{width}x{height}, {share:.1%} of pixels drawn")
if share < 0.01:
    raise SystemExit("png_not_blank: the image is blank")
