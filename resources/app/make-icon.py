#!/usr/bin/env python3
"""Draws the program icon (a blue tile with a white magnifier) at 16, 24, 32,
48 and 64 pixels into tolvar.ico (32-bit DIB images). Run once; the icon is
committed."""
import math
import struct
import sys


def pixel(size, x, y):
    s = size
    cx, cy = (x + 0.5) / s, (y + 0.5) / s
    # Rounded tile.
    r = 0.2
    dx = max(abs(cx - 0.5) - (0.5 - r), 0)
    dy = max(abs(cy - 0.5) - (0.5 - r), 0)
    if math.hypot(dx, dy) > r:
        return (0, 0, 0, 0)
    top, bottom = (74, 144, 255), (40, 96, 230)
    t = cy
    col = tuple(int(top[i] * (1 - t) + bottom[i] * t) for i in range(3))
    # Magnifier: ring and handle.
    gx, gy, gr = 0.44, 0.42, 0.2
    d = math.hypot(cx - gx, cy - gy)
    ring = abs(d - gr) < 0.055
    hx, hy = cx - (gx + gr * 0.7), cy - (gy + gr * 0.7)
    along = (hx + hy) / math.sqrt(2)
    across = abs(hx - hy) / math.sqrt(2)
    handle = 0 <= along <= 0.24 and across < 0.055
    if ring or handle:
        col = (255, 255, 255)
    return col + (255,)


def image(size):
    rows = []
    for y in reversed(range(size)):
        row = b""
        for x in range(size):
            r, g, b, a = pixel(size, x, y)
            row += bytes((b, g, r, a))
        rows.append(row)
    xor = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + mask


def main(out):
    sizes = [16, 24, 32, 48, 64]
    images = [image(s) for s in sizes]
    data = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        data += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    data += b"".join(images)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tolvar.ico")
