// Arbitrary bytes opened as a document; every object that looks like a font
// dictionary is made into a font (kind detection, descriptors, encodings,
// Differences, widths, W/W2, CMaps, ToUnicode, CIDToGIDMap, embedded
// programs), text is decoded through it, and every dictionary is also read
// as a Font resource dictionary (cache keys, direct fonts, loops).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "DocumentBytes.h"
#include "content/EngineConfig.h"
#include "content/font/FontSource.h"
#include "content/font/GfxFont.h"
#include "content/font/GfxFontTable.h"
#include "core/EngineError.h"
#include "core/MemStream.h"
#include "core/PDFValue.h"
#include "core/XRefTable.h"

namespace {

constexpr int kMaxObjects = 400;

void Exercise(GfxFont *f, XRefTable *xref) {
    static const char text[] = "\x00\x41\x42\xff\x81\x40\x20";
    uint32_t code, u[8];
    int n;
    double dx, dy, ox, oy;
    for (int i = 0; i < int(sizeof text) - 1;)
        i += f->GetNextChar(text + i, int(sizeof text) - 1 - i, &code, u, 8, &n, &dx, &dy, &ox, &oy);
    std::unique_ptr<FontSourceInfo> source(f->FindFontSource(xref));
    if (f->IsCIDFont()) {
        auto *c = static_cast<GfxCIDFont *>(f);
        double a, b, d, e;
        for (uint32_t cid : {0u, 1u, 2u, 100u, 0xFFFFu}) c->getMetrics(cid, &a, &b, &d, &e);
        c->hasUniformWidths();
    } else {
        tavro::ScopedValue proc;
        static_cast<Gfx8BitFont *>(f)->getCharProc(0x41, &proc);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tavro::fuzz::QuietEngineErrors();
    tavro::fuzz::UseDefaultEngineConfig();
    std::unique_ptr<MemStream> stream = tavro::fuzz::MemStreamOfBytes(data, size);
    // The table alone: the catalog and page tree have targets of their own.
    std::unique_ptr<XRefTable> table(new XRefTable(stream.get(), false, nullptr));
    if (!table->isOk()) table.reset(new XRefTable(stream.get(), true, nullptr));
    XRefTable *xref = table.get();
    if (!xref->isOk()) return 0;
    const int last = xref->getLastObjNum() < kMaxObjects ? xref->getLastObjNum() : kMaxObjects;
    for (int num = 1; num <= last; ++num) {
        tavro::ScopedValue v;
        if (!xref->fetch(num, 0, &v)->isDict()) continue;
        PDFDict *dict = v->getDict();
        if (dict->hasKey("Subtype") || dict->hasKey("BaseFont")) {
            GfxFont *f = GfxFont::Create(xref, "F", num, 0, dict);
            if (f) {
                if (f->isValid) Exercise(f, xref);
                f->Release();
            }
        }
        const ObjRef owner{num, 0};
        GfxFontTable fonts(xref, num % 2 ? &owner : nullptr, dict);
        for (int i = 0; i < fonts.getFontCount(); ++i) Exercise(fonts.getFont(i), xref);
    }
    return 0;
}
