#!/usr/bin/env python3
"""Writes the shell's small PDF fixtures into tests/data/shell:
signed-form.pdf, a page with a signed signature field (the program shows
it locked, with the signed-document bar), and annotated.pdf, a page with a
note, a square, a link and a text field (the batch deletion keeps the link
and the field). Run from the source folder: tools/make-shell-fixtures.py
"""
import os

CONTENT = b"BT /F1 24 Tf 72 720 Td (Tavro shell fixture) Tj ET\n0 0 1 RG 4 w 72 600 300 60 re S\n"


def pdf(objects):
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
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


def stream(data):
    return b"<< /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def page(annots):
    return (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
            b"/Resources << /Font << /F1 5 0 R >> >> /Annots [" + annots + b"] >>")


FONT = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"


def signed():
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] /SigFlags 3 >> >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        page(b"6 0 R"),
        stream(CONTENT),
        FONT,
        b"<< /Type /Annot /Subtype /Widget /FT /Sig /T (Signature1) /F 4 /Rect [72 500 272 540] /P 3 0 R "
        b"/V 7 0 R >>",
        b"<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /Name (Tavro Tester) "
        b"/M (D:20240101000000Z) /ByteRange [0 0 0 0] /Contents <00> >>",
    ])


def annotated():
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [9 0 R] >> >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        page(b"6 0 R 7 0 R 8 0 R 9 0 R"),
        stream(CONTENT),
        FONT,
        b"<< /Type /Annot /Subtype /Text /Rect [400 700 420 720] /Contents (A note) /C [1 1 0] >>",
        b"<< /Type /Annot /Subtype /Square /Rect [100 300 300 400] /C [1 0 0] /BS << /W 3 >> >>",
        b"<< /Type /Annot /Subtype /Link /Rect [72 600 372 660] /Border [0 0 0] "
        b"/A << /S /URI /URI (https://example.org/) >> >>",
        b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (Name) /Rect [72 200 272 230] /P 3 0 R /DA (/Helv 12 Tf 0 g) >>",
    ])


def main():
    folder = os.path.join("tests", "data", "shell")
    os.makedirs(folder, exist_ok=True)
    for name, data in (("signed-form.pdf", signed()), ("annotated.pdf", annotated())):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
