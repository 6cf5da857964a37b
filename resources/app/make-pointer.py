#!/usr/bin/env python3
"""Draws the first-run guide's pointer (a dark arrow with a light outline, its
tip 2 pixels from the top-left corner) as a 26 x 32 RGBA PNG into
guide_pointer.png. Run once; the picture is committed."""
import struct
import sys
import zlib

W, H = 26, 32
# The arrow's outline in pixels, tip first.
ARROW = [(2, 2), (2, 24), (7.5, 19), (11.5, 28), (15.5, 26.2), (11.6, 17.6), (18.5, 17.6)]


def inside(poly, x, y):
    hit = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def distance_to_edges(poly, x, y):
    best = 1e9
    for i in range(len(poly)):
        ax, ay = poly[i]
        bx, by = poly[(i + 1) % len(poly)]
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        best = min(best, ((x - px) ** 2 + (y - py) ** 2) ** 0.5)
    return best


def pixel(x, y):
    n = 4
    dark = light = 0
    for sy in range(n):
        for sx in range(n):
            px, py = x + (sx + 0.5) / n, y + (sy + 0.5) / n
            if inside(ARROW, px, py):
                if distance_to_edges(ARROW, px, py) < 1.3:
                    light += 1
                else:
                    dark += 1
            elif distance_to_edges(ARROW, px, py) < 0.6:
                light += 1
    total = n * n
    a = (dark + light) / total
    if a == 0:
        return (0, 0, 0, 0)
    mix = light / (dark + light)
    col = [int(28 + (250 - 28) * mix), int(30 + (250 - 30) * mix), int(38 + (252 - 38) * mix)]
    return (col[0], col[1], col[2], int(round(a * 255)))


def png(path):
    rows = b""
    for y in range(H):
        rows += b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(W))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    png(sys.argv[1] if len(sys.argv) > 1 else "guide_pointer.png")
