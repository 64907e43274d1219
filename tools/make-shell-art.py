#!/usr/bin/env python3
"""Draws the program's own artwork for the shell: the program icon (SVG,
for the desktop's hicolor theme), and as PNG files (pure Python, zlib) the
ribbon's File icon 300, the splash picture 559 (the program
writes the product name on it), the signed-document bar's seal 696 and the
secured-document badge, and the backstage Sample page's pictures (the
category icons 4353, the Download and Open buttons 4355 and 4356, the
small download icon 4357) into the art folder. Run from the source folder:
    tools/make-shell-art.py resources/shell
"""
import os
import struct
import sys
import zlib

SIZE = 256


def program_icon():
    # A rounded tile, an open page with a folded corner, text lines and a
    # bookmark ribbon.
    page_left, page_top, page_right, page_bottom, fold = 64, 40, 192, 216, 36
    lines = []
    for i, width in enumerate([96, 84, 96, 64, 90, 72]):
        y = 104 + i * 16
        lines.append(f'<rect x="{page_left + 16}" y="{y}" width="{width}" height="6" rx="3" fill="#9fb3c8"/>')
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">
  <defs>
    <linearGradient id="tile" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#2f80c8"/>
      <stop offset="1" stop-color="#1b4f86"/>
    </linearGradient>
  </defs>
  <rect x="8" y="8" width="240" height="240" rx="44" fill="url(#tile)"/>
  <path d="M{page_left} {page_top} H{page_right - fold} L{page_right} {page_top + fold} V{page_bottom} H{page_left} Z"
        fill="#ffffff"/>
  <path d="M{page_right - fold} {page_top} V{page_top + fold} H{page_right} Z" fill="#d5dee8"/>
  <rect x="{page_left + 16}" y="72" width="64" height="12" rx="4" fill="#1b4f86"/>
  {"".join(lines)}
  <path d="M160 152 h24 v64 l-12 -12 l-12 12 Z" fill="#e2483d"/>
</svg>
'''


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


def seal(size=24):
    # A round blue-green seal with a white tick and two ribbon tails.
    pixels = bytearray(size * size * 4)
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            u, v = x / (size - 1), y / (size - 1)
            dx, dy = x - c, y - c * 0.8
            inside = dx * dx + dy * dy < (size * 0.36) ** 2
            tail = v > 0.62 and (abs(u - 0.36) < 0.09 or abs(u - 0.64) < 0.09) and v < 0.98
            if not (inside or tail):
                continue
            r, g, b = (22, 120, 110) if inside else (200, 60, 50)
            # the tick: two strokes
            t1 = abs((v - 0.42) - (u - 0.30)) < 0.07 and 0.30 < u < 0.45
            t2 = abs((v - 0.57) + (u - 0.45) * 1.4) < 0.08 and 0.43 < u < 0.70
            if inside and (t1 or t2):
                r, g, b = 255, 255, 255
            i = (y * size + x) * 4
            pixels[i:i + 4] = bytes((r, g, b, 255))
    return png(size, size, pixels)


def padlock(size=16):
    # A gold padlock: a body with a key hole under a shackle.
    pixels = bytearray(size * size * 4)
    for y in range(size):
        for x in range(size):
            u, v = (x + 0.5) / size, (y + 0.5) / size
            body = 0.15 < u < 0.85 and 0.45 < v < 0.95
            ring = ((u - 0.5) ** 2 + (v - 0.45) ** 2) ** 0.5
            shackle = v < 0.45 and 0.22 < ring < 0.32
            if not (body or shackle):
                continue
            r, g, b = (196, 150, 30) if body else (110, 110, 120)
            if body and abs(u - 0.5) < 0.07 and 0.58 < v < 0.8:
                r, g, b = 60, 40, 10
            i = (y * size + x) * 4
            pixels[i:i + 4] = bytes((r, g, b, 255))
    return png(size, size, pixels)


def rounded_button(width, height, colour, radius=4):
    # A filled button with rounded corners, its edge softened by coverage.
    pixels = bytearray(width * height * 4)
    for y in range(height):
        for x in range(width):
            dx = max(radius - x - 0.5, 0, x + 0.5 - (width - radius))
            dy = max(radius - y - 0.5, 0, y + 0.5 - (height - radius))
            cover = min(1.0, max(0.0, radius + 0.5 - (dx * dx + dy * dy) ** 0.5)) if dx or dy else 1.0
            if cover <= 0:
                continue
            i = (y * width + x) * 4
            pixels[i:i + 4] = bytes((*colour, int(255 * cover + 0.5)))
    return png(width, height, pixels)


def download_icon(size=12):
    # A white arrow down into a tray, on nothing.
    pixels = bytearray(size * size * 4)
    mid = size // 2

    def ink(x, y):
        if 0 <= x < size and 0 <= y < size:
            i = (y * size + x) * 4
            pixels[i:i + 4] = bytes((255, 255, 255, 255))

    for y in range(0, size - 4):
        ink(mid - 1, y)
        ink(mid, y)
    for k in range(4):
        for w in (0, 1):
            ink(mid - 2 - k + w, size - 5 - k)
            ink(mid + 1 + k - w, size - 5 - k)
    for x in range(size):
        ink(x, size - 2)
        ink(x, size - 1)
    return png(size, size, pixels)


def category_icons(size=32):
    # Two icons side by side: "ALL" as four tiles, a category as a folder.
    width = size * 2
    pixels = bytearray(width * size * 4)

    def put(x, y, colour):
        i = (y * width + x) * 4
        pixels[i:i + 4] = bytes((*colour, 255))

    for y in range(size):
        for x in range(size):
            tile = 6 <= x < 26 and 6 <= y < 26 and not (14 <= x < 18 or 14 <= y < 18)
            if tile:
                put(x, y, (43, 87, 154))
            tab = 5 <= x < 14 and 7 <= y < 10
            body = 5 <= x < 27 and 10 <= y < 25
            if tab or body:
                put(size + x, y, (232, 176, 52) if body and y > 11 else (196, 140, 30))
    return png(width, size, pixels)


# Bitmap 449: the seven line styles of the annotation properties' Style
# list, 76 x 16 each side by side, black lines on silver (the key colour).
DASH_WIDTH, DASH_HEIGHT = 76, 16
DASH_PATTERNS = [
    [(1, 0)],                        # solid
    "round", "square",               # dots
    [(6, 3)],                        # dash
    [(6, 2), (2, 2)],                # dash dots
    [(12, 4)],                       # long-dash
    [(12, 3), (2, 3)],               # long-dash dots
]


def dash_styles():
    width = DASH_WIDTH * len(DASH_PATTERNS)
    pixels = bytearray(bytes((192, 192, 192, 255)) * (width * DASH_HEIGHT))

    def ink(x, y):
        i = (y * width + x) * 4
        pixels[i:i + 4] = bytes((0, 0, 0, 255))

    margin, top = 4, DASH_HEIGHT // 2 - 1
    for n, pattern in enumerate(DASH_PATTERNS):
        x0 = n * DASH_WIDTH
        for x in range(margin, DASH_WIDTH - margin):
            if pattern == "round":
                # Dots of three pixels across, their corners cut.
                d = (x - margin) % 5
                on = [y for y in range(top - 1, top + 2) if d < 3 and not (d != 1 and y != top)]
            elif pattern == "square":
                on = list(range(top, top + 2)) if (x - margin) % 4 < 2 else []
            else:
                period = sum(a + b for a, b in pattern)
                p, on = (x - margin) % period, []
                for a, b in pattern:
                    if p < a:
                        on = [top, top + 1]
                        break
                    p -= a + b
                    if p < 0:
                        break
            for y in on:
                ink(x0 + x, y)
    return png(width, DASH_HEIGHT, pixels)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources/shell"
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "tavro-reader.svg"), "w") as f:
        f.write(program_icon())
    art = os.path.join(out, "art")
    os.makedirs(art, exist_ok=True)
    with open(os.path.join(art, "icon-300.png"), "wb") as f:
        f.write(strip(32, [301], (43, 87, 154)))
    with open(os.path.join(art, "splash-559.png"), "wb") as f:
        f.write(splash())
    with open(os.path.join(art, "seal-696.png"), "wb") as f:
        f.write(seal())
    with open(os.path.join(art, "secured-badge.png"), "wb") as f:
        f.write(padlock())
    with open(os.path.join(art, "dash-449.png"), "wb") as f:
        f.write(dash_styles())
    with open(os.path.join(art, "sample-4353.png"), "wb") as f:
        f.write(category_icons())
    with open(os.path.join(art, "sample-4355.png"), "wb") as f:
        f.write(rounded_button(120, 36, (46, 125, 50)))
    with open(os.path.join(art, "sample-4356.png"), "wb") as f:
        f.write(rounded_button(120, 36, (43, 87, 154)))
    with open(os.path.join(art, "sample-4357.png"), "wb") as f:
        f.write(download_icon())


if __name__ == "__main__":
    main()
