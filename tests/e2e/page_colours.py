#!/usr/bin/env python3
"""Reads a page picture as the programs write it (an 8-bit RGB PNG) and prints two numbers: how
many colours cover at least 200 pixels each, and how many pixels differ from the most common
colour (the background). Plain python3, no imaging library."""
import struct
import sys
import zlib


def pixel_counts(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    position, idat, width, height = 8, b"", 0, 0
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour_type = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour_type != 2:
                sys.exit(f"{path}: not an 8-bit RGB PNG")
        elif kind == b"IDAT":
            idat += body
        position += 12 + length
    raw = zlib.decompress(idat)
    stride, previous, seen, offset = width * 3, bytearray(width * 3), {}, 0
    for _ in range(height):
        kind, line = raw[offset], bytearray(raw[offset + 1:offset + 1 + stride])
        offset += 1 + stride
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = previous[i]
            c = previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        for i in range(0, stride, 3):
            colour = bytes(line[i:i + 3])
            seen[colour] = seen.get(colour, 0) + 1
        previous = line
    return seen


counts = pixel_counts(sys.argv[1])
print(sum(1 for count in counts.values() if count >= 200),
      sum(counts.values()) - max(counts.values()))
