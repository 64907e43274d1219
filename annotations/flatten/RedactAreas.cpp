// The redaction areas of a page, the annotations lying in an area, and the
// removal of those under redaction marks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <unordered_set>

#include "annotations/edit/EditorLocks.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/flatten/AnnotFlatten.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "pageedit/rewrite/RedactMarks.h"

using tavro::ScopedValue;

namespace {

constexpr double kMatrixLimit = 1e10;

std::vector<PageAnnotation *> AnnotsOf(EngineDocument *doc, int page) {
    std::vector<PageAnnotation *> out;
    DocPage *p = doc && doc->getCatalog() ? doc->getCatalog()->getPage(page) : nullptr;
    PageAnnotationList *list = p ? p->getAnnotList(true) : nullptr;
    for (int i = 0; list && i < list->getCount(); ++i)
        if (PageAnnotation *a = list->getAnnot(i)) out.push_back(a);
    return out;
}

// The names of a list split at blanks and ';'.
std::set<std::string> NameSet(const char *list) {
    std::set<std::string> out;
    std::string word;
    for (const char *p = list; p && *p; ++p) {
        if (*p == ' ' || *p == ';' || *p == '\t') {
            if (!word.empty()) out.insert(word);
            word.clear();
        } else {
            word += *p;
        }
    }
    if (!word.empty()) out.insert(word);
    return out;
}

bool ReadRect(const PDFValue &dict, double *r) {
    ScopedValue rect;
    dict.dictGetResolved("Rect", &rect);
    if (!rect->isArray() || rect->arrayGetLength() != 4) return false;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        ScopedValue n;
        rect->arrayGetResolved(i, &n);
        if (!n->isNumber()) return false;
        v[i] = n->getNum();
    }
    r[0] = std::fmin(v[0], v[2]), r[1] = std::fmin(v[1], v[3]);
    r[2] = std::fmax(v[0], v[2]), r[3] = std::fmax(v[1], v[3]);
    return true;
}

bool OverlapsAny(const std::vector<std::unique_ptr<TQuad>> &areas, const double *r) {
    return std::any_of(areas.begin(), areas.end(), [&](const std::unique_ptr<TQuad> &q) { return q->Overlaps(r); });
}

}  // namespace

std::vector<std::unique_ptr<TQuad>> GetRedactAreas(EngineDocument *doc, int page) {
    std::vector<std::unique_ptr<TQuad>> out;
    for (const std::array<double, 8> &c : tavro::RedactMarkCorners(doc, page))
        out.push_back(std::make_unique<TQuad>(TQuad::Convex(c.data())));
    return out;
}

std::vector<std::unique_ptr<TQuad>> AreasOfBoxes(const std::vector<TBox> &boxes) {
    std::vector<std::unique_ptr<TQuad>> out;
    for (const TBox &b : boxes) {
        const double corners[8] = {b.x0, b.y0, b.x1, b.y0, b.x1, b.y1, b.x0, b.y1};
        out.push_back(std::make_unique<TQuad>(TQuad::Convex(corners)));
    }
    return out;
}

std::vector<AnnotId> FindPageAnnotsInArea(int page, EngineDocument *doc, const double *rect,
                                          const std::vector<std::unique_ptr<TQuad>> *areas, const char *include,
                                          const char *exclude, int *widgets) {
    std::vector<AnnotId> out;
    const ObjRef *ref = doc && doc->getCatalog() ? doc->getCatalog()->getPageRef(page) : nullptr;
    if (!ref) return out;
    XRefTable *xref = doc->getXRef();
    ScopedValue pageDict, type, annots;
    xref->fetch(ref->num, ref->gen, &pageDict);
    if (!pageDict->isDict()) return out;
    pageDict->dictGetResolved("Type", &type);
    if (!type->isName("Page")) return out;
    pageDict->dictGetResolved("Annots", &annots);
    if (!annots->isArray()) return out;
    const bool all = include && !strcmp(include, "ALL");
    const std::set<std::string> included = NameSet(include), excluded = NameSet(exclude);
    const std::set<std::string> neverByDefault = {"Popup", "Redact"};
    std::unordered_set<int64_t> chosen;
    auto key = [](int32_t num, int32_t gen) { return (int64_t(num) << 32) ^ uint32_t(gen); };
    struct Reply {
        AnnotId id;
        int32_t targetNum, targetGen;
        bool widget;
    };
    std::vector<Reply> replies;
    for (int i = 0; i < annots->arrayGetLength(); ++i) {
        ScopedValue raw, dict, subtype, irt;
        annots->arrayGetRaw(i, &raw);
        raw->resolve(xref, &dict);
        if (!dict->isDict()) continue;
        dict->dictGetResolved("Subtype", &subtype);
        if (!subtype->isName()) continue;
        const std::string kind = subtype->getName();
        if (!all) {
            const bool take = included.count(kind) ||
                              (!excluded.count(kind) && !neverByDefault.count(kind) && (!include || !*include));
            if (!take) continue;
        }
        if (rect || areas) {
            double r[4];
            if (!ReadRect(dict.get(), r)) continue;
            if (rect) {
                const double x0 = std::fmin(rect[0], rect[2]), y0 = std::fmin(rect[1], rect[3]);
                const double x1 = std::fmax(rect[0], rect[2]), y1 = std::fmax(rect[1], rect[3]);
                if (r[0] > x1 || r[2] < x0 || r[1] > y1 || r[3] < y0) continue;
            }
            if (areas && !OverlapsAny(*areas, r)) continue;
        }
        AnnotId id = raw->isRef() ? AnnotId{raw->getRefNum(), raw->getRefGen()} : AnnotId{-(i + 1), -page};
        const bool widget = kind == "Widget";
        dict->dictGetRaw("IRT", &irt);
        if (irt->isRef()) {
            replies.push_back({id, irt->getRefNum(), irt->getRefGen(), widget});
            continue;
        }
        out.push_back(id);
        chosen.insert(key(id.num, id.gen));
        if (widget && widgets) ++*widgets;
    }
    // Replies follow the annotations they answer, however deep the thread.
    for (bool moved = true; moved;) {
        moved = false;
        for (auto it = replies.begin(); it != replies.end();) {
            if (chosen.count(key(it->targetNum, it->targetGen))) {
                out.push_back(it->id);
                chosen.insert(key(it->id.num, it->id.gen));
                if (it->widget && widgets) ++*widgets;
                it = replies.erase(it);
                moved = true;
            } else {
                ++it;
            }
        }
    }
    return out;
}

int RemoveAnnotsInAreas(PageAnnotEditor &editor, int page, const std::vector<std::unique_ptr<TQuad>> &areas) {
    EngineDocument *doc = editor.document();
    if (!doc || !doc->getCatalog() || !editor.updateEditor()) return 0;
    if (areas.empty()) return 1;
    tavro::DocumentLock lock(*doc);
    std::vector<PageAnnotation *> under;
    for (PageAnnotation *a : AnnotsOf(doc, page)) {
        if (a->isSubtype("Redact")) continue;
        double r[4] = {std::fmin(a->rect[0], a->rect[2]), std::fmin(a->rect[1], a->rect[3]),
                       std::fmax(a->rect[0], a->rect[2]), std::fmax(a->rect[1], a->rect[3])};
        if (OverlapsAny(areas, r)) under.push_back(a);
    }
    if (under.empty()) return 1;
    editor.RemoveAnnots(page, under);
    editor.AddChange(page, 0, 0, 0, 0, 0);
    return 1;
}

int RemoveAnnotsUnderRedactions(PageAnnotEditor &editor, int page) {
    EngineDocument *doc = editor.document();
    if (!doc || !doc->getCatalog() || !editor.updateEditor()) return 0;
    tavro::DocumentLock lock(*doc);
    const int first = page > 0 ? page : 1, last = page > 0 ? page : doc->getPageCount();
    for (int p = first; p <= last; ++p)
        if (!RemoveAnnotsInAreas(editor, p, GetRedactAreas(doc, p))) return 0;
    return 1;
}

void MatrixPreConcatClamped(double *m, const double *n) {
    const double a = n[0] * m[0] + n[1] * m[2], b = n[0] * m[1] + n[1] * m[3];
    const double c = n[2] * m[0] + n[3] * m[2], d = n[2] * m[1] + n[3] * m[3];
    const double e = n[4] * m[0] + n[5] * m[2] + m[4], f = n[4] * m[1] + n[5] * m[3] + m[5];
    const double r[6] = {a, b, c, d, e, f};
    for (int i = 0; i < 6; ++i) m[i] = std::isnan(r[i]) ? 0 : std::clamp(r[i], -kMatrixLimit, kMatrixLimit);
}
