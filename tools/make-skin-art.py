#!/usr/bin/env python3
"""Draws the built-in skin pictures (pure Python, zlib) into the shell's
art folder:
  skin-229..232.png  the progress box: plain, cleared (no Cancel mark),
                     hot and pushed; 345 x 50, corners in the key colour
                     RGB(0, 255, 0); the bar's groove at (10, 21, 300 x 6)
                     carries the fill colour in its first column; the Cancel
                     mark at (321, 15, 16 x 17).
  skin-354..357.png  the full-screen scrollers: left, right, up, down;
                     42 x 48, a dark disc with a white arrow on the key colour.
  skin-358..360.png  the full-screen button bar: plain, hot and pushed;
                     240 x 40, first, previous, next and last page cells and
                     the page box's well on their areas, corners in the key
                     colour.
Run from the source folder:
    tools/make-skin-art.py resources/shell/art
"""
import os
import struct
import sys
import zlib

KEY = (0, 255, 0)


def png(width, height, rows):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def canvas(width, height, colour):
    return [[colour] * width for _ in range(height)]


def rounded(rows, radius, colour):
    """Fills a rounded panel over the whole canvas; the corners stay as they are."""
    height, width = len(rows), len(rows[0])
    for y in range(height):
        for x in range(width):
            cx = min(max(x, radius), width - 1 - radius)
            cy = min(max(y, radius), height - 1 - radius)
            if (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius:
                rows[y][x] = colour(x, y) if callable(colour) else colour


def fill(rows, x0, y0, w, h, colour):
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            rows[y][x] = colour


def cross(rows, x0, y0, w, h, colour, shift=0):
    for i in range(min(w, h) - 4):
        for t in (0, 1):
            a, b = x0 + 2 + i + shift, y0 + 2 + i + t + shift
            rows[b][a] = colour
            rows[b][x0 + w - 3 - i + shift] = colour


def progress_box(kind):
    width, height = 345, 50
    rows = canvas(width, height, KEY)
    rounded(rows, 8, lambda x, y: (46 + y // 3, 58 + y // 3, 78 + y // 3))
    # The groove; its first column is the fill colour the bar stretches.
    fill(rows, 10, 21, 300, 6, (28, 32, 40))
    fill(rows, 10, 21, 1, 6, (64, 156, 255))
    if kind == "cleared":
        return png(width, height, rows)
    face = {"plain": (70, 82, 104), "hot": (110, 128, 160), "pushed": (36, 42, 56)}[kind]
    mark = {"plain": (220, 224, 232), "hot": (255, 255, 255), "pushed": (200, 204, 212)}[kind]
    fill(rows, 321, 15, 16, 17, face)
    cross(rows, 321, 16, 16, 16, mark, 1 if kind == "pushed" else 0)
    return png(width, height, rows)


def scroller(direction):
    width, height = 42, 48
    rows = canvas(width, height, KEY)
    cx, cy, r = width / 2 - 0.5, height / 2 - 0.5, 19
    for y in range(height):
        for x in range(width):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                rows[y][x] = (40, 44, 52)
    # A white triangle pointing the scroller's way.
    for y in range(height):
        for x in range(width):
            u, v = x - cx, y - cy
            if direction == "left":
                along, across = -u, v
            elif direction == "right":
                along, across = u, v
            elif direction == "up":
                along, across = -v, u
            else:
                along, across = v, u
            if -7 <= along <= 7 and abs(across) <= (7 - along) * 0.8:
                rows[y][x] = (255, 255, 255)
    return png(width, height, rows)


def triangle(rows, cx, cy, half, pointing, colour):
    """A solid arrow head of height 2 * half + 1 pointing left or right."""
    for dy in range(-half, half + 1):
        reach = half - abs(dy)
        for dx in range(reach + 1):
            x = cx - half // 2 + dx if pointing == "right" else cx + half // 2 - dx
            rows[cy + dy][x] = colour


# The built-in bar's areas (x, y, width, height): first page, previous page,
# the page box, next page, last page; a button is its area less 2 pixels at
# the sides and 3 at the top and bottom.
BAR_AREAS = [(10, 2, 35, 34), (39, 2, 27, 34), (70, 10, 80, 20), (154, 2, 27, 34), (175, 2, 35, 34)]


def button_bar(kind):
    width, height = 240, 40
    rows = canvas(width, height, KEY)
    rounded(rows, 6, (52, 58, 70))
    face = {"plain": (70, 78, 94), "hot": (104, 118, 144), "pushed": (34, 38, 48)}[kind]
    glyph = (230, 232, 238)
    for i, (x, y, w, h) in enumerate(BAR_AREAS):
        if i == 2:
            # The page box's place: a light well the box lies in.
            fill(rows, x, y, w, h, (200, 204, 212))
            continue
        fill(rows, x + 2, y + 3, w - 4, h - 6, face)
        cx, cy = x + w // 2, y + h // 2
        pointing = "left" if i < 2 else "right"
        if i in (0, 4):
            # First and last: an arrow against a bar.
            triangle(rows, cx + (2 if i == 0 else -2), cy, 6, pointing, glyph)
            fill(rows, cx - 6 if i == 0 else cx + 5, cy - 6, 2, 13, glyph)
        else:
            triangle(rows, cx, cy, 6, pointing, glyph)
    return png(width, height, rows)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources/shell/art"
    pictures = {
        229: progress_box("plain"),
        230: progress_box("cleared"),
        231: progress_box("hot"),
        232: progress_box("pushed"),
        354: scroller("left"),
        355: scroller("right"),
        356: scroller("up"),
        357: scroller("down"),
        358: button_bar("plain"),
        359: button_bar("hot"),
        360: button_bar("pushed"),
    }
    for number, data in pictures.items():
        with open(os.path.join(out, "skin-%d.png" % number), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
