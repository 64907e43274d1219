// Arbitrary bytes opened as a document with a writer attached: the
// annotation lists of the first pages made editable (direct dictionaries
// become writer objects), every annotation changed through the accessors
// and the geometry operations, and the document written into memory.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "DocumentBytes.h"
#include "MemoryOutput.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/PDFValue.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "writer/XTavroWriter.h"

namespace {

constexpr int kPages = 4;
constexpr int kAnnots = 32;

void Edit(PageAnnotation *a, PDFDict *d) {
    double r = 0, g = 0, b = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    a->getStrokeColor(d, &r, &g, &b);
    a->setStrokeColor(d, 1, 0, 0);
    a->setFillColor(d, -1, 0, 0);
    const double dashes[] = {3, 1};
    a->setBorder(d, 1, dashes, 2, 2);
    const tavro::DynStringPtr fontName(a->getFontName(d));
    a->setFontName(d, "Helvetica-Bold");
    a->setFontSize(d, a->getFontSize(d) + 1);
    a->setFontColor(d, 0, 0, 1);
    a->setLineHeight(d, 14);
    a->setTextDecoration(d, "underline");
    a->setQuadding(d, 2);
    a->setRotation(d, a->getRotation(d) + 90);
    a->setLineEndings(d, "Circle", "OpenArrow");
    a->setAppearanceState(d, "Off");
    a->forgetAppearanceForm(d, "N");
    SetAnnotContents(d, DynString::fromCStr("edited"));
    a->translate(d, 5, -5);
    a->getGeometryBounds(d, &x1, &y1, &x2, &y2);
    const int points = a->getGeometryPoints(d, 0, nullptr);
    if (points > 0 && points < 1 << 16) {
        auto *p = static_cast<double *>(malloc(sizeof(double) * 2 * size_t(points)));
        a->getGeometryPoints(d, 0, p);
        a->setGeometryPoints(d, p, points, true);
        free(p);
    }
    a->fitToRect(d, 10, 10, 100, 60);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tavro::fuzz::QuietEngineErrors();
    XTavroWriter writer;
    if (writer.AttachDocument(tavro::fuzz::OpenDocumentBytes(data, size)) != xwOk) return 0;
    EngineDocument *doc = writer.getDocument();
    for (int p = 1; p <= kPages && p <= doc->getPageCount(); ++p) {
        DocPage *page = doc->getPage(p);
        PageAnnotationList *list = page ? page->getAnnotList(true) : nullptr;
        for (int i = 0; list && i < list->getCount() && i < kAnnots; ++i) {
            PageAnnotation *a = list->getAnnot(i);
            XPDObj *obj = writer.EditObject(a->ref.num, a->ref.gen);
            if (obj && obj->value.isDict()) Edit(a, obj->value.getDict());
        }
    }
    tavro::fuzz::WriteToMemory(writer);
    return 0;
}
