#!/usr/bin/env python3
"""Draws the two built-in fallback icons as 32 x 32 RGBA PNGs:
program.png (an application window) and document.png (a blank page).
Run from this folder; the PNGs are committed, this script only remakes them."""
import struct
import zlib

SIZE = 32
CLEAR = (0, 0, 0, 0)


def png(pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def program():
    border, title, body, button = (52, 72, 96, 255), (48, 110, 200, 255), (250, 251, 252, 255), (230, 80, 70, 255)
    img = [[CLEAR] * SIZE for _ in range(SIZE)]
    for y in range(3, 29):
        for x in range(1, 31):
            edge = x in (1, 30) or y in (3, 28)
            img[y][x] = border if edge else (title if y < 9 else body)
    for y in range(5, 8):
        for x in range(25, 28):
            img[y][x] = button
    for y in (13, 17, 21):
        for x in range(5, 22 if y != 21 else 16):
            img[y][x] = (190, 198, 210, 255)
    return img


def document():
    outline, paper, fold = (120, 124, 130, 255), (255, 255, 255, 255), (214, 218, 224, 255)
    img = [[CLEAR] * SIZE for _ in range(SIZE)]
    left, right, top, bottom, corner = 6, 25, 2, 29, 7
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            cut = x > right - corner and y < top + corner and (x - (right - corner)) > (y - top)
            if cut:
                continue
            diagonal = x > right - corner and y < top + corner and (x - (right - corner)) == (y - top)
            edge = x in (left, right) or y in (top, bottom) or diagonal
            img[y][x] = outline if edge else paper
    for y in range(top + 1, top + corner):
        for x in range(right - corner + 1, right - corner + (y - top)):
            img[y][x] = fold
    return img


if __name__ == "__main__":
    for name, draw in (("program.png", program), ("document.png", document)):
        with open(name, "wb") as f:
            f.write(png(draw()))
