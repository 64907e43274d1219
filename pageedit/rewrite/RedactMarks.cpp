#include "pageedit/rewrite/RedactMarks.h"

#include <algorithm>

#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"

namespace {

// QuadPoints of one mark beyond this many points are a damaged file.
constexpr int kMaxQuadPoints = 1 << 16;

}  // namespace

std::vector<PageAnnotation *> CollectRedactAnnots(EngineDocument *doc, int page) {
    std::vector<PageAnnotation *> out;
    DocPage *p = doc && doc->getCatalog() ? doc->getCatalog()->getPage(page) : nullptr;
    PageAnnotationList *list = p ? p->getAnnotList(true) : nullptr;
    for (int i = 0; list && i < list->getCount(); ++i)
        if (PageAnnotation *a = list->getAnnot(i); a && a->isSubtype("Redact")) out.push_back(a);
    return out;
}

namespace tavro {

std::vector<std::array<double, 8>> RedactMarkCorners(EngineDocument *doc, int page) {
    std::vector<std::array<double, 8>> out;
    for (PageAnnotation *a : CollectRedactAnnots(doc, page)) {
        ScopedValue dict;
        int count = 0;
        std::vector<double> points;
        if (a->ref.num > 0) doc->getXRef()->fetch(a->ref.num, a->ref.gen, &dict);
        if (dict->isDict()) {
            count = std::min(a->getGeometryPoints(dict->getDict(), 0, nullptr), kMaxQuadPoints);
            points.resize(size_t(std::max(count, 0)) * 2 + 8);
            if (count > 0) count = std::min(count, a->getGeometryPoints(dict->getDict(), 0, points.data()));
        }
        if (count >= 4) {
            // QuadPoints order: upper left, upper right, lower left, lower
            // right.
            for (int q = 0; q + 4 <= count; q += 4) {
                const double *p = &points[size_t(q) * 2];
                out.push_back({p[4], p[5], p[6], p[7], p[2], p[3], p[0], p[1]});
            }
        } else {
            const double *r = a->rect;
            out.push_back({r[0], r[1], r[2], r[1], r[2], r[3], r[0], r[3]});
        }
    }
    return out;
}

}  // namespace tavro
