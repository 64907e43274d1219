#!/usr/bin/env python3
"""Prints the PDFDocEncoding code-to-Unicode table as a C++ initializer.

Usage: gen-pdfdoc-table.py PDFDocEncoding.tsv glyphlist.txt

The encoding file has one "code<TAB>glyph name" line per code (empty name
where the code is undefined); glyph names map to Unicode through the glyph
list. The engine's own choices override the file: codes 0x00-0x17 stand for
themselves, 0x7F, 0x9F and 0xAD are undefined (0), and 0xA0 is the euro sign.
The output is pasted into engine/core/PDFDocEncoding.cpp.
"""
import sys


def main():
    enc_path, agl_path = sys.argv[1], sys.argv[2]
    agl = {}
    with open(agl_path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or ";" not in line:
                continue
            name, codes = line.strip().split(";", 1)
            agl.setdefault(name, int(codes.split()[0], 16))

    table = [0] * 256
    with open(enc_path, encoding="utf-8") as f:
        for line in f:
            code, _, name = line.rstrip("\n").partition("\t")
            code = int(code)
            if name:
                if name not in agl:
                    sys.exit("unknown glyph name %r at code %d" % (name, code))
                table[code] = agl[name]

    for code in range(0x18):
        table[code] = code
    for code in (0x7F, 0x9F, 0xAD):
        table[code] = 0
    table[0xA0] = 0x20AC

    for row in range(0, 256, 8):
        cells = ", ".join("0x%04x" % v for v in table[row:row + 8])
        print("    %s,  // %02x" % (cells, row))


if __name__ == "__main__":
    main()
