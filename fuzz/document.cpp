// Arbitrary bytes opened as a document (header check, cross-reference table
// with the retry by reconstruction, catalog, page tree, name trees, page
// labels), then every page, label, attachment and the metadata read.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/MemStream.h"
#include "core/PDFValue.h"
#include "core/PtrList.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageLabelRun.h"

namespace {

void Quiet(void *, int, int64_t, const char *) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    SetEngineErrorCallback(&Quiet, nullptr);
    char *copy = static_cast<char *>(malloc(size + 1));
    if (size) memcpy(copy, data, size);
    PDFValue noDict;
    noDict.initNull();
    auto *stream = new MemStream(copy, 0, int(size), noDict, true);
    EngineDocument doc(stream, nullptr);
    if (!doc.isOk()) return 0;
    DocCatalog *cat = doc.getCatalog();
    const int pages = cat->getPageCount();
    char16_t label[64];
    for (int i = 1; i <= pages && i <= 2000; ++i) {
        if (const PageLabelRun *run = cat->findLabelRun(i)) run->formatLabel(i, label, 64);
        double box[4];
        doc.getMeasureBBox(i, box, box + 1, box + 2, box + 3);
        {
            std::lock_guard<std::recursive_mutex> guard(cat->getLock());
            if (i <= 50) cat->loadPage(i);
        }
        tavro::ScopedValue annot;
        cat->getPage(i)->findAnnotEntry(1, &annot);
    }
    cat->findPage(1, 0);
    for (const char *name : {"a", "Chapter1", "\xfe\xff\0a"}) {
        DynString *key = DynString::fromBytes(name, name[0] == '\xfe' ? 4 : int(strlen(name)));
        tavro::ScopedValue dest;
        cat->lookupDestArray(key, &dest);
        DeleteDynString(key);
    }
    doc.getMapScale();
    return 0;
}
