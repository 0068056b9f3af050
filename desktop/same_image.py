#!/usr/bin/env python3
"""Tells whether two 8-bit RGBA PNG files show the same picture, pixel for pixel; prints where they differ.

usage: same_image.py A.png B.png   (exit status 0 when the same, 1 when not, 2 when one cannot be read)
"""
import struct
import sys
import zlib


def pixels(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    at, compressed = 8, b""
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, 6, 0):
                raise ValueError(f"{path}: not 8-bit RGBA without interlacing")
        elif kind == b"IDAT":
            compressed += body
    raw, stride, rows, previous = zlib.decompress(compressed), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 4] if x >= 4 else 0
            up, up_left = previous[x], previous[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else up_left)) & 0xFF
        rows.append(line)
        previous = line
    # Fully transparent pixels are the same whatever colour they carry.
    return width, height, [[tuple(r[x:x + 4]) if r[x + 3] else (0, 0, 0, 0) for x in range(0, stride, 4)] for r in rows]


def main():
    if len(sys.argv) != 3:
        sys.exit(2)
    try:
        a, b = pixels(sys.argv[1]), pixels(sys.argv[2])
    except (OSError, ValueError, zlib.error) as error:
        print(error)
        sys.exit(2)
    if a[:2] != b[:2]:
        print(f"sizes differ: {a[0]}x{a[1]} and {b[0]}x{b[1]}")
        sys.exit(1)
    differ = [(x, y) for y in range(a[1]) for x in range(a[0]) if a[2][y][x] != b[2][y][x]]
    if differ:
        print(f"{len(differ)} pixels differ, the first at {differ[0]}")
        sys.exit(1)


if __name__ == "__main__":
    main()
