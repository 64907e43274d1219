#!/usr/bin/env python3
"""Draws the ribbon's command icon strips (Part 7.205) as PNG files, one
cell per command in the Part's order, the File icon 300 and the splash
picture 559 (Part 7.204; the program writes the product name on it). Pure Python
(zlib), so it runs wherever the build does. Run from the source folder:
    tools/make-shell-icons.py resources/shell/icons
Each cell is a rounded tile in its strip's colour with a white glyph; an
empty cell (id 0) stays transparent.
"""
import os
import struct
import sys
import zlib

# (strip id, cell size, command ids) of the full set, in the Part's order.
STRIPS = [
    (145, 16, [146, 147, 148, 149, 150, 151, 152, 153, 696]),
    (317, 16, [275, 277, 278, 292, 767, 279, 290, 291, 293]),
    (446, 32, [232, 233, 466, 467, 491, 493, 492, 296, 297, 614, 615, 616]),
    (301, 16, [57643, 57644, 57642, 57632, 164, 165, 251, 252, 254, 255]),
    (302, 32, [57634, 57637, 496, 497, 498, 499]),
    (314, 16, [170, 171, 173, 174, 175, 176, 180, 181, 182, 183, 184, 185, 186, 187, 191, 192, 193, 362, 33074, 33075]),
    (316, 32, [179, 188, 142, 599, 600, 602, 603]),
    (310, 16, [197, 198, 200, 201, 202, 203, 204, 205, 211, 212, 1301, 1302, 704, 705]),
    (311, 32, [196, 206, 207, 209]),
    (308, 16, [224, 225, 226, 227, 228, 229]),
    (309, 32, [215, 216, 222, 766, 218, 219, 220, 33024]),
    (307, 32, [239, 240, 248, 235, 236, 237, 244, 245, 246, 1300]),
    (304, 16, [260, 261]),
    (305, 32, [258, 259, 263, 264, 33225, 33226]),
    (303, 32, [266, 477, 604, 700, 57664, 267, 268, 703, 167]),
    (318, 16, [57601, 57603, 57607, 296, 297, 57604, 57602]),
    (445, 16, [386, 388, 33169, 33170, 33167, 33168, 33171, 33172, 33173, 380, 382, 32939, 32940, 32941]),
    (442, 32, [379, 0, 383, 0, 384]),
    (447, 16, [567, 568, 569, 570]),
    (612, 32, [579, 584, 583, 585, 580, 582, 581]),
    (6991, 16, [31192, 31180, 31181, 31182, 31183, 31185, 31186, 31187, 31188]),
]

PALETTE = [(197, 80, 77), (79, 129, 189), (155, 187, 89), (128, 100, 162), (75, 172, 198), (247, 150, 70),
           (31, 73, 125), (183, 71, 42)]


def png(width, height, pixels):
    raw = b"".join(b"\0" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def inside_glyph(kind, u, v):
    """u, v in 0..1 across the tile; true where the glyph is white."""
    cu, cv = u - 0.5, v - 0.5
    if kind == 0:  # disc
        return cu * cu + cv * cv < 0.045
    if kind == 1:  # page with lines
        return 0.3 < u < 0.7 and 0.22 < v < 0.78 and not (0.38 < u < 0.62 and int(v * 10) % 2 == 0 and v > 0.35)
    if kind == 2:  # triangle
        return 0.25 < v < 0.75 and abs(cu) < (v - 0.25) * 0.6
    if kind == 3:  # bars
        return 0.25 < u < 0.75 and (0.25 < v < 0.35 or 0.45 < v < 0.55 or 0.65 < v < 0.75)
    if kind == 4:  # ring
        d = cu * cu + cv * cv
        return 0.03 < d < 0.07
    return abs(cu) + abs(cv) < 0.22  # diamond


def draw_cell(pixels, stride, x0, size, command, colour):
    radius = size * 0.22
    for y in range(size):
        for x in range(size):
            # Rounded tile with a one-pixel darker rim.
            dx = max(radius - x - 0.5, 0, x + 0.5 - (size - radius))
            dy = max(radius - y - 0.5, 0, y + 0.5 - (size - radius))
            if dx * dx + dy * dy > radius * radius:
                continue
            u, v = (x + 0.5) / size, (y + 0.5) / size
            rim = x == 0 or y == 0 or x == size - 1 or y == size - 1
            if inside_glyph(command % 6, u, v):
                r, g, b = 255, 255, 255
            elif rim:
                r, g, b = (c * 3 // 4 for c in colour)
            else:
                r, g, b = colour
            i = (y * stride + x0 + x) * 4
            pixels[i:i + 4] = bytes((r, g, b, 255))


def strip(size, ids, colour):
    width = size * len(ids)
    pixels = bytearray(width * size * 4)
    for n, command in enumerate(ids):
        if command:
            draw_cell(pixels, width, n * size, size, command, colour)
    return png(width, size, pixels)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources/shell/icons"
    os.makedirs(out, exist_ok=True)
    for n, (strip_id, size, ids) in enumerate(STRIPS):
        with open(os.path.join(out, f"strip-{strip_id}.png"), "wb") as f:
            f.write(strip(size, ids, PALETTE[n % len(PALETTE)]))
    with open(os.path.join(out, "icon-300.png"), "wb") as f:
        f.write(strip(32, [301], (43, 87, 154)))
    with open(os.path.join(out, "splash-559.png"), "wb") as f:
        f.write(splash())


def splash(width=480, height=300):
    # A fern-green field darkening downwards, a darker band for the progress
    # line at the top, and a fern frond of leaflets on the right.
    pixels = bytearray(width * height * 4)
    for y in range(height):
        t = y / (height - 1)
        base = (int(28 + (12 - 28) * t), int(74 + (36 - 74) * t), int(58 + (30 - 58) * t))
        for x in range(width):
            r, g, b = base
            if y < 48:
                r, g, b = r * 2 // 3, g * 2 // 3, b * 2 // 3
            for k in range(9):
                cx, cy = 360 + k * 9, 90 + k * 16
                rx, ry = 34 - k * 3, 9 - k * 0.6
                dx, dy = (x - cx) / rx, (y - cy) / ry
                if dx * dx + dy * dy < 1:
                    r, g, b = (r + 86) // 2, (g + 160) // 2, (b + 112) // 2
            i = (y * width + x) * 4
            pixels[i:i + 4] = bytes((r, g, b, 255))
    return png(width, height, pixels)


if __name__ == "__main__":
    main()
