#!/usr/bin/env python3
"""Writes a cidToUnicode file from a collection's "-UCS2" ToUnicode CMap.

Usage: gen-cid-to-unicode.py Adobe-Korea1-UCS2 > Adobe-Korea1.cidToUnicode

The input is the collection's UCS2 mapping resource (bfchar and bfrange
blocks from CIDs to UTF-16). The output has one hexadecimal Unicode value
per line, line n for CID n - 1, up to the highest mapped CID; unmapped CIDs
are 0. Surrogate pairs become the code point. A CID that maps to several
characters (a base character with a variation selector, for example) keeps
the first one, since a line holds one value.

The files under resources/Resource/ToUnicode are made with:
  for c in Korea1 Japan1 CNS1 GB1; do
    tools/gen-cid-to-unicode.py .../pdf2unicode/Adobe-$c-UCS2 \
      > resources/Resource/ToUnicode/Adobe-$c.cidToUnicode
  done
"""
import re
import sys

HEX = re.compile(r"<([0-9A-Fa-f]*)>")


def first_code_point(digits):
    units = [int(digits[i:i + 4], 16) for i in range(0, len(digits) - len(digits) % 4, 4)]
    if not units:
        return 0
    u = units[0]
    if 0xD800 <= u < 0xDC00 and len(units) > 1 and 0xDC00 <= units[1] < 0xE000:
        return 0x10000 + ((u - 0xD800) << 10) + (units[1] - 0xDC00)
    return u


def main():
    text = open(sys.argv[1], encoding="latin-1").read()
    # Comments would only confuse the block reader.
    text = "\n".join(line.split("%", 1)[0] for line in text.splitlines())
    cids = {}
    for block in re.findall(r"beginbfchar(.*?)endbfchar", text, re.S):
        h = HEX.findall(block)
        for i in range(0, len(h) - 1, 2):
            cids[int(h[i], 16)] = first_code_point(h[i + 1])
    for block in re.findall(r"beginbfrange(.*?)endbfrange", text, re.S):
        for m in re.finditer(r"<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*(<[0-9A-Fa-f]*>|\[[^\]]*\])", block):
            lo, hi, dst = int(m.group(1), 16), int(m.group(2), 16), m.group(3)
            if dst.startswith("["):
                for i, d in enumerate(HEX.findall(dst)):
                    if lo + i <= hi:
                        cids[lo + i] = first_code_point(d)
            else:
                digits = dst[1:-1]
                base = first_code_point(digits)
                for cid in range(lo, hi + 1):
                    cids[cid] = base + (cid - lo)
    out = sys.stdout
    for cid in range(max(cids) + 1):
        out.write("%x\n" % cids.get(cid, 0))


if __name__ == "__main__":
    main()
