#!/usr/bin/env python3
"""Draws the program icon and writes it as an .ico with one 256 x 256, 32-bit PNG image.

Usage: make_icon.py OUTPUT.ico [OUTPUT.png]
"""
import math
import struct
import sys
import zlib

SIZE = 256
CORNER = 56  # radius of the rounded square
TOP = (0x2D, 0x7F, 0xF9)
BOTTOM = (0x6A, 0x3D, 0xE8)
# The letter K as three strokes (from, to) and their half width.
STROKES = (((92, 64), (92, 192)), ((100, 132), (170, 64)), ((116, 118), (172, 192)))
STROKE_HALF_WIDTH = 14


def rounded_square_distance(x, y):
    half = SIZE / 2
    qx = abs(x - half) - (half - CORNER)
    qy = abs(y - half) - (half - CORNER)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - CORNER


def segment_distance(x, y, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def coverage(distance):
    # Signed distance to an edge, in pixels, as anti-aliased coverage.
    return max(0.0, min(1.0, 0.5 - distance))


def pixels():
    rows = []
    for y in range(SIZE):
        row = bytearray([0])  # PNG filter type "none"
        t = y / (SIZE - 1)
        background = [round(TOP[i] + (BOTTOM[i] - TOP[i]) * t) for i in range(3)]
        for x in range(SIZE):
            cx, cy = x + 0.5, y + 0.5
            shape = coverage(rounded_square_distance(cx, cy))
            letter = max(coverage(segment_distance(cx, cy, a, b) - STROKE_HALF_WIDTH) for a, b in STROKES)
            colour = [round(c + (255 - c) * letter) for c in background]
            row += bytes(colour) + bytes([round(255 * shape)])
        rows.append(bytes(row))
    return b"".join(rows)


def png(raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8 bits per channel, RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico(image):
    # One directory entry; width and height 0 mean 256.
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    image = png(pixels())
    with open(sys.argv[1], "wb") as out:
        out.write(ico(image))
    if len(sys.argv) == 3:
        with open(sys.argv[2], "wb") as out:
            out.write(image)


if __name__ == "__main__":
    main()
