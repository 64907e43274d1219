// Arbitrary bytes opened as a document: the annotations of the first pages
// get appearances built from their dictionaries (on copies, with and
// without a document-update editor and its font manager, both redaction
// faces, with and without the rectangle recomputed), and the pages are
// drawn with them.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "DocumentBytes.h"
#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "support/engine/NullOutputDev.h"
#include "support/engine/RecordingFontManager.h"
#include "support/engine/TestAppearanceEditor.h"

namespace {

constexpr int kPages = 4;
constexpr int kAnnots = 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tavro::fuzz::QuietEngineErrors();
    tavro::fuzz::UseDefaultEngineConfig();
    std::unique_ptr<EngineDocument> doc(tavro::fuzz::OpenDocumentBytes(data, size));
    if (!doc->isOk()) return 0;
    for (int p = 1; p <= kPages && p <= doc->getPageCount(); ++p) {
        DocPage *page = doc->getPage(p);
        PageAnnotationList *list = page ? page->getAnnotList(true) : nullptr;
        for (int i = 0; list && i < list->getCount() && i < kAnnots; ++i) {
            PageAnnotation *a = list->getAnnot(i);
            PDFValue dict;
            doc->getXRef()->fetch(a->ref.num, a->ref.gen, &dict);
            if (dict.isDict()) {
                for (int mode = 0; mode < 4; ++mode) {
                    PDFValue copy;
                    dict.copyTo(&copy);
                    tavro::test::RecordingFontManager fonts;
                    tavro::test::TestAppearanceEditor editor;
                    editor.fonts = &fonts;
                    a->buildAppearance(copy.getDict(), nullptr, mode & 1, (mode & 2) ? &editor : nullptr, nullptr,
                                       (mode & 1) ? "R" : "N");
                    a->dropAppearanceForm();
                    copy.clear();
                }
            }
            dict.clear();
        }
        tavro::test::NullOutputDev out;
        page->display(&out, 0, 0, false, 1, 1, 0, nullptr, nullptr, 72, 72);
    }
    return 0;
}
