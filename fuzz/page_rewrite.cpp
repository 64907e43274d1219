// Arbitrary bytes as the content of a page, rewritten by the content
// rewriter with flags and a redaction quad taken from the first bytes: the
// new content must keep q/Q and BT/ET balanced as it is drawn.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>

#include "DocumentBytes.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "pageedit/rewrite/XObjScanOutputDev.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

namespace {

const char kPage[] =
    "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
    "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
    "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 20 20] /Resources << /Font << /F1 5 0 R >> "
    "/XObject << /X 4 0 R >> /Properties << /L 6 0 R >> >> >> endobj\n"
    "4 0 obj << /Subtype /Form /BBox [0 0 10 10] /Length 28 >> stream\n0 0 5 5 re f BT (a) Tj ET Q\nendstream "
    "endobj\n5 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj\n"
    "6 0 obj << /Type /OCG /Name (L) >> endobj\n"
    "trailer << /Root 1 0 R >>\n%%EOF\n";

struct Plain : OutputDev {
    bool isTopDown() override { return true; }
    bool wantsGlyphCalls() override { return false; }
    bool interpretsType3Glyphs() override { return false; }
};

// Draws the page and aborts when its own content's groups or text objects
// do not balance, read as the interpreter reads it (inline image data is
// skipped as the interpreter skips it, not lexed as operators).
struct BalanceCheck : Plain {
    bool wantsOperatorTrace() override { return true; }
    int traceOperator(GfxDrawState *, const char *op, PDFValue *, int, bool) override {
        if (depth > 0) return 0;
        if (!strcmp(op, "q")) ++saves;
        if (!strcmp(op, "Q") && --saves < 0) abort();
        if (!strcmp(op, "BT") && ++texts > 1) abort();
        if (!strcmp(op, "ET") && --texts < 0) abort();
        return 0;
    }
    // Forms, soft masks and pattern cells have content of their own.
    void beginFormXObject(GfxDrawState *, PDFValue *, const double *, const double *, bool) override { ++depth; }
    void endFormXObject(GfxDrawState *, PDFValue *, bool) override { --depth; }
    void setPatternPainting(bool on) override { depth += on ? 1 : -1; }
    int depth = 0, saves = 0, texts = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2 || size > (1u << 18)) return 0;
    tavro::fuzz::QuietEngineErrors();
    tavro::fuzz::UseDefaultEngineConfig();
    const uint8_t flags = data[0], where = data[1];
    std::unique_ptr<EngineDocument> doc = tavro::fuzz::OpenPageWithContent(kPage, data + 2, size - 2);
    if (!doc) return 0;
    EngineDocument *raw = doc.release();
    XTavroIncrementalWriter writer(CDocUpdateEditor::kNoBaseFile);
    if (writer.AttachDocument(raw) != xwOk) return 0;
    CDocUpdateEditor editor(nullptr);
    editor.AttachWriter(&writer, 0);
    {
        ScannedXObjectTable xobjects, fonts;
        XObjScanOutputDev dev(&writer, &editor, &xobjects, &fonts, flags & 1, flags & 2 ? 1 : 0, flags & 4 ? 1 : 0,
                              flags & 8 ? 1 : 0, 0, 0);
        if (flags & 16) {
            const double x = where & 15, y = where >> 4;
            dev.setRedactionQuads({ConvexQuad(x, y, x + 4, y, x + 4, y + 4, x, y + 4)});
        }
        std::unordered_set<int32_t> removal = {int32_t(where)};
        if (flags & 32) dev.setRemovalSet(&removal);
        raw->getPage(1)->displaySlice(&dev, 0, 0, -1, -1, -1, -1, false, 1, -1, -1, nullptr, nullptr, 72, 72);
    }
    BalanceCheck check;
    raw->getPage(1)->displaySlice(&check, 0, 0, -1, -1, -1, -1, false, 1, 0, -1, nullptr, nullptr, 72, 72);
    if (check.saves != 0 || check.texts != 0) abort();
    editor.DetachWriter();
    return 0;
}
