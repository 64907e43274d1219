#!/usr/bin/env python3
"""Draws the program's own artwork for the shell: the program icon (SVG,
for the desktop's hicolor theme). Run from the source folder:
    tools/make-shell-art.py resources/shell
"""
import os
import sys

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


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources/shell"
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "tavro-reader.svg"), "w") as f:
        f.write(program_icon())


if __name__ == "__main__":
    main()
