// Arbitrary bytes as the content of a page: lexed in both modes (with every
// BI followed by its inline image dictionary and data), then drawn through
// the interpreter on a device that consumes inline data as the base device
// does, and on one that wants the operator trace, then recorded and
// replayed; the page's resources offer a form and a graphics state.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "DocumentBytes.h"
#include "content/ContentLexer.h"
#include "device/OutputDev.h"

namespace {

// A page whose object table is rebuilt by the reader (no xref needed).
const char kPage[] =
    "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
    "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
    "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 20 20] /Resources << /ColorSpace << /C [/Indexed "
    "/DeviceRGB 1 <000000ffffff>] >> /XObject << /X 4 0 R >> /ExtGState << /G << /LW 2 /ca 0.5 >> >> >> >> "
    "endobj\n4 0 obj << /Subtype /Form /BBox [0 0 10 10] /Length 14 >> stream\n0 0 5 5 re f Q\nendstream endobj\n"
    "trailer << /Root 1 0 R >>\n%%EOF\n";

struct Device : OutputDev {
    explicit Device(bool traceA) : trace(traceA) {}
    bool isTopDown() override { return true; }
    bool wantsGlyphCalls() override { return false; }
    bool interpretsType3Glyphs() override { return false; }
    bool wantsOperatorTrace() override { return trace; }
    bool trace;
};

void Lex(const uint8_t *data, size_t size, bool whole) {
    PDFValue content = tavro::fuzz::StreamOfBytes(data, size);
    ContentLexer lexer(nullptr, &content, whole);
    PDFValue args[ContentLexer::kMaxOperands + 1];
    int n = 0;
    while (const char *op = lexer.readOperation(args, &n)) {
        for (int i = 0; i < n; ++i) args[i].clear();
        if (strcmp(op, "BI") == 0) {
            bool hasLength = false;
            if (Stream *s = lexer.readInlineImage(&hasLength)) {
                s->rewind();
                for (int i = 0; i < 4096 && s->readByte() >= 0; ++i) {}
                delete s;
            }
        }
    }
    content.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 20)) return 0;
    tavro::fuzz::QuietEngineErrors();
    Lex(data, size, true);
    Lex(data, size, false);

    std::unique_ptr<EngineDocument> doc = tavro::fuzz::OpenPageWithContent(kPage, data, size);
    if (!doc) return 0;
    DocPage *page = doc->getPage(1);
    for (bool trace : {false, true}) {
        Device dev(trace);
        page->displaySlice(&dev, trace ? 90 : 0, 0, 1, 1, 10, 10, false, 1, 0, -1, nullptr, nullptr, 72, 72);
    }
    // Recorded once, then replayed from the document's cache.
    for (int pass = 0; pass < 2; ++pass) {
        Device dev(false);
        page->display(&dev, 0, 0, false, 1, 0, 1, nullptr, nullptr, 72, 72);
    }
    return 0;
}
