// Writes the bundled sample document (resources/samples/sample.pdf): a few
// pages of different sizes and rotations with page labels, so that
// `make run` has something to show. Usage: make-sample-pdf out.pdf
#include <cstdio>
#include <string>

#include "support/PdfBuilder.h"
#include "support/TempDir.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make-sample-pdf out.pdf\n");
        return 2;
    }
    tavro::test::PdfBuilder b;
    b.setVersion("1.7");
    const std::string text = "BT /F1 24 Tf 72 700 Td (Tavro Reader sample) Tj ET\n"
                             "0 0 1 rg 72 72 200 100 re f\n";
    const int content = b.addStream("", text, true);
    const int font = b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const std::string res = "/Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>";
    const std::string contents = "/Contents " + std::to_string(content) + " 0 R";
    const int pages = b.addObject("");  // filled in below, once the kids are known
    const std::string parent = "/Parent " + std::to_string(pages) + " 0 R";
    const int p1 = b.addObject("<< /Type /Page " + parent + " " + contents + " >>");
    const int p2 = b.addObject("<< /Type /Page " + parent + " " + contents + " >>");
    const int p3 =
        b.addObject("<< /Type /Page " + parent + " /MediaBox [0 0 595.28 841.89] /Rotate 90 " + contents + " >>");
    b.addObjectAt(pages, 0,
                  "<< /Type /Pages /Kids [" + std::to_string(p1) + " 0 R " + std::to_string(p2) + " 0 R " +
                      std::to_string(p3) + " 0 R] /Count 3 /MediaBox [0 0 612 792] " + res + " >>");
    const int catalog = b.addObject("<< /Type /Catalog /Pages " + std::to_string(pages) +
                                    " 0 R /PageLabels << /Nums [0 << /S /r >> 1 << /S /D /P (A-) >>] >> >>");
    b.setTrailer("Root", std::to_string(catalog) + " 0 R");
    if (!tavro::test::WriteFileBytes(argv[1], b.build())) {
        fprintf(stderr, "make-sample-pdf: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
