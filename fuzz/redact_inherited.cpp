// Arbitrary bytes as the resources a page tree hands down and as the
// content of the two pages inheriting them, a redaction box from the
// first bytes: page 1 is redacted (its inherited resources become its
// own and what it lost leaves the nodes above), and both pages are drawn
// again.
#include <cstdint>
#include <string>
#include <vector>

#include "DocumentBytes.h"
#include "SmallPdf.h"
#include "device/OutputDev.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

namespace {

constexpr size_t kHeader = 2;

struct Plain : OutputDev {
    bool isTopDown() override { return true; }
    bool wantsGlyphCalls() override { return false; }
    bool interpretsType3Glyphs() override { return false; }
};

std::string StreamObject(const std::string &entries, const std::string &data) {
    return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < kHeader || size > (1u << 16)) return 0;
    tavro::fuzz::QuietEngineErrors();
    tavro::fuzz::UseDefaultEngineConfig();
    // The rest: node resources, then the contents of page 1 and page 2,
    // separated by NUL bytes.
    const std::string rest(reinterpret_cast<const char *>(data + kHeader), size - kHeader);
    std::vector<std::string> parts(3);
    size_t part = 0;
    for (char c : rest) {
        if (c == 0 && part + 1 < parts.size())
            ++part;
        else
            parts[part] += c;
    }
    const std::string pdf = tavro::fuzz::SmallPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Resources << /Font << /F1 5 0 R >> "
        "/XObject << /Fm1 6 0 R /Fm2 7 0 R >> " +
            parts[0] + " >> >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 8 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 9 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 100]",
                     "BT /F1 9 Tf 20 50 Td (Form one) Tj ET /Fm2 Do"),
        StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 50 50] /Resources << /XObject << /Fm1 6 0 R >> >>",
                     "0 0 1 rg 5 5 20 20 re f"),
        StreamObject("", parts[1]),
        StreamObject("", parts[2]),
    });
    XTavroIncrementalWriter writer(CDocUpdateEditor::kNoBaseFile);
    if (writer.AttachDocument(
            tavro::fuzz::OpenDocumentBytes(reinterpret_cast<const uint8_t *>(pdf.data()), pdf.size())) != xwOk)
        return 0;
    EngineDocument *doc = writer.getDocument();
    if (!doc->isOk() || !doc->getPage(1)) return 0;
    CDocUpdateEditor editor(nullptr);
    editor.AttachWriter(&writer, 0);
    {
        const double x = (data[0] & 15) * 6, y = (data[0] >> 4) * 6;
        const double w = 1 + (data[1] & 15) * 6, h = 1 + (data[1] >> 4) * 6;
        std::vector<TBox> boxes = {TBox(x, y, x + w, y + h)};
        CPageEditSession session(&editor);
        session.RedactRegions(1, boxes, 0, 0, 0, 0, 0);
    }
    Plain plain;
    for (int p = 1; p <= doc->getPageCount() && p <= 2; ++p)
        if (DocPage *page = doc->getPage(p))
            page->displaySlice(&plain, 0, 0, -1, -1, -1, -1, false, 1, 0, -1, nullptr, nullptr, 72, 72);
    editor.DetachWriter();
    return 0;
}
