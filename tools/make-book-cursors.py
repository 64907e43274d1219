#!/usr/bin/env python3
"""Draws the cursors the book asks its window for (pure Python, zlib), as
32 x 32 PNG files with their hot spots listed in cursors.txt:
    132 over a page-turn corner and while a leaf is dragged: a page corner
        folding over, with a curved arrow;
    325 over an annotation: the arrow with a small note beside it;
    509 over an address link: the arrow with a globe beside it;
    30987 over the body of a selected annotation: four arrows to move it.
Run from the source folder:
    tools/make-book-cursors.py resources/book/cursors
"""
import math
import os
import struct
import sys
import zlib

SIZE = 32
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
NOTE = (250, 214, 72, 255)
GLOBE = (52, 120, 200, 255)


def png(pixels):
    raw = b"".join(b"\0" + bytes(pixels[y * SIZE * 4:(y + 1) * SIZE * 4]) for y in range(SIZE))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def draw(shapes):
    """shapes: (test(x, y) -> bool, colour) painted in order over clear pixels."""
    pixels = bytearray(SIZE * SIZE * 4)
    for y in range(SIZE):
        for x in range(SIZE):
            for test, colour in shapes:
                if test(x + 0.5, y + 0.5):
                    pixels[(y * SIZE + x) * 4:(y * SIZE + x) * 4 + 4] = bytes(colour)
    return png(pixels)


def arrow_outline(x, y):
    # The usual pointer: a triangle from the tip at (1, 1), with a stem.
    inside = x >= 1 and y >= 1 and x - 1 <= (y - 1) * 0.62 and y <= 20
    stem = 5 <= x <= 9 and 14 <= y <= 24 and x - 5 <= (y - 14) * 0.45 + 1
    return inside or stem


def arrow_fill(x, y):
    inside = x >= 2.2 and y >= 3 and x - 2.2 <= (y - 3) * 0.55 and y <= 18.5
    stem = 6 <= x <= 8 and 15 <= y <= 22.5 and x - 6 <= (y - 15) * 0.3 + 0.6
    return inside or stem


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def box(l, t, r, b):
    return lambda x, y: l <= x <= r and t <= y <= b


def page_turn():
    page = lambda x, y: 3 <= x <= 28 and 3 <= y <= 28 and x + y <= 44
    fold = lambda x, y: x + y > 44 - 0.01 and x + y <= 47 and x <= 28 and y <= 28 and (x >= 16 or y >= 16)
    edge = lambda x, y: (page(x, y) and not box(4.5, 4.5, 26.5, 26.5)(x, y)) or (abs(x + y - 44) < 0.8 and 16 <= x <= 28 and 16 <= y <= 28)
    arc = lambda x, y: abs(math.hypot(x - 28, y - 28) - 14) <= 1 and x < 24 and y < 24
    head = lambda x, y: 10 <= x <= 16 and 21 <= y <= 27 and (x - 10) + abs(y - 24) <= 6 and x >= 10
    return draw([(page, WHITE), (fold, (200, 200, 200, 255)), (edge, BLACK), (arc, BLACK), (head, BLACK)])


def annotation():
    return draw([(arrow_outline, BLACK), (arrow_fill, WHITE), (box(16, 16, 30, 30), BLACK),
                 (box(17.5, 17.5, 28.5, 28.5), NOTE), (box(19, 21, 27, 22), BLACK), (box(19, 24, 25, 25), BLACK)])


def address():
    return draw([(arrow_outline, BLACK), (arrow_fill, WHITE), (disc(23, 23, 8), BLACK), (disc(23, 23, 6.8), GLOBE),
                 (ring(23, 23, 3.2, 1.1), WHITE), (box(15.5, 22.4, 30.5, 23.6), WHITE),
                 (box(22.4, 15.5, 23.6, 30.5), WHITE)])


def move():
    """Four arrow heads joined by a cross, white edged."""
    c = 15.5

    def arms(w):
        return lambda x, y: (abs(x - c) <= w and abs(y - c) <= 11) or (abs(y - c) <= w and abs(x - c) <= 11)

    def heads(grow):
        def test(x, y):
            dx, dy = x - c, y - c
            for ax, ay in ((dx, dy), (-dx, dy), (dy, dx), (-dy, dx)):
                # a head pointing to +x: from 8 to 14 out, narrowing to the tip
                if 8 - grow <= ax <= 14 + grow and abs(ay) <= (14 + grow - ax) * 0.9:
                    return True
            return False
        return test

    return draw([(arms(2.2), WHITE), (heads(1.2), WHITE), (arms(0.9), BLACK), (heads(0), BLACK)])


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "resources/book/cursors"
    os.makedirs(folder, exist_ok=True)
    cursors = [("132", page_turn(), (16, 16)), ("325", annotation(), (1, 1)), ("509", address(), (1, 1)),
               ("30987", move(), (15, 15))]
    with open(os.path.join(folder, "cursors.txt"), "w") as listing:
        listing.write("# cursor id, file, hot spot x, y (drawn by tools/make-book-cursors.py)\n")
        for name, data, (hx, hy) in cursors:
            with open(os.path.join(folder, "cursor-%s.png" % name), "wb") as f:
                f.write(data)
            listing.write("%s\tcursor-%s.png\t%d\t%d\n" % (name, name, hx, hy))


if __name__ == "__main__":
    main()
