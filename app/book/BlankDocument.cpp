#include "book/BlankDocument.h"

#include <cstdio>
#include <vector>

namespace tavro {

namespace {

// The objects in the order they are written; the cross-reference table
// gives each its true offset.
struct BlankObject {
    int number;
    const char *body;
};

const BlankObject kObjects[] = {
    {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.2 841.92] /Contents 4 0 R /Resources 5 0 R >>"},
    {4, "<< /Length 4 >>\r\nstream\r\nq\nQ\n\r\nendstream"},
    {5, "<< /ProcSet [/PDF] >>"},
    {2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>"},
    {1, "<< /Type /Catalog /Pages 2 0 R >>"},
    {6, "<< /Creator (Tavro Maker) /Producer (Tavro Maker) /CreationDate (D:20110807152334+09'00') "
        "/ModDate (D:20110807152334+09'00') >>"},
};
constexpr int kObjectCount = 7;  // with the free entry 0

std::string Build() {
    std::string text = "%PDF-1.4\r\n%\xE2\xE3\xCF\xD3\r\n";
    std::vector<size_t> offsets(kObjectCount, 0);
    char line[64];
    for (const BlankObject &o : kObjects) {
        offsets[size_t(o.number)] = text.size();
        snprintf(line, sizeof line, "%d 0 obj\r\n", o.number);
        text += line;
        text += o.body;
        text += "\r\nendobj\r\n";
    }
    const size_t xref = text.size();
    snprintf(line, sizeof line, "xref\r\n0 %d\r\n", kObjectCount);
    text += line;
    text += "0000000000 65535 f\r\n";
    for (int i = 1; i < kObjectCount; ++i) {
        snprintf(line, sizeof line, "%010zu 00000 n\r\n", offsets[size_t(i)]);
        text += line;
    }
    text += "trailer\r\n<< /Size 7 /Info 6 0 R /Root 1 0 R /ID [<5461766F72426C616E6B446F632D3031> "
            "<5461766F72426C616E6B446F632D3031>] >>\r\n";
    snprintf(line, sizeof line, "startxref\r\n%zu\r\n%%%%EOF\r\n", xref);
    text += line;
    return text;
}

}  // namespace

const std::string &BlankDocumentText() {
    static const std::string text = Build();
    return text;
}

}  // namespace tavro
