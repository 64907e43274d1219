#!/usr/bin/python3
"""Writes the program's sample documents and their catalogue.

  tools/make-sample-catalog.py [resources/Resource/Samples]

Four one-page PDFs of our own (a planner, a weekly schedule, an invoice
and a notes page) drawn with the standard Helvetica font and lines, and
Sample.ini (UTF-8) naming them in the categories "양식" (forms) and "기타"
(other). Their thumbnails are rendered from them at build time.
"""
import os
import sys

SAMPLES = [
    ("2020_Planner.pdf", "양식", "2020 Planner", ["2020 Planner"] + ["%s 2020" % m for m in (
        "January", "February", "March", "April", "May", "June")], 7),
    ("Weekly_Schedule.pdf", "양식", "Weekly Schedule", ["Weekly Schedule", "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday"], 5),
    ("Invoice.pdf", "양식", "Invoice", ["Invoice", "Item", "Quantity", "Price", "Total"], 8),
    ("Notes.pdf", "기타", "Notes", ["Notes"], 20),
]


def pdf(lines, rules):
    ops = ["0.2 0.35 0.6 RG 1 w"]
    for i in range(rules):
        y = 700 - i * 30
        ops.append("60 %d m 535 %d l S" % (y, y))
    ops.append("BT /F1 28 Tf 60 760 Td (%s) Tj ET" % lines[0])
    for i, text in enumerate(lines[1:]):
        ops.append("BT /F1 14 Tf 64 %d Td (%s) Tj ET" % (706 - i * 30, text))
    content = "\n".join(ops).encode("latin-1")
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        b"/Resources << /Font << /F1 5 0 R >> >> >>",
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for n, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % n + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "resources/Resource/Samples"
    os.makedirs(folder, exist_ok=True)
    ini = ["[CATEGORY]", "TYPE=양식|기타", ""]
    for name, category, title, lines, rules in SAMPLES:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(pdf(lines, rules))
        ini += ["[%s]" % name, "CATEGORY=%s" % category, "TITLENM=%s" % title, "SAMPLEVER=1",
                "THUMBNM=%s" % name.replace(".pdf", ".png"), "DOWN_THUMBVER=1", ""]
    with open(os.path.join(folder, "Sample.ini"), "w", encoding="utf-8") as f:
        f.write("\n".join(ini))


if __name__ == "__main__":
    main()
