// Area helpers shared by the page edit operations: rectangles, quads and
// path lists turned into each other and into path operators, and the
// registration of the fonts and XObjects that pages and forms name.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "content/GfxXObject.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "pageedit/PathList.h"
#include "pageedit/PolygonOps.h"
#include "pageedit/rewrite/PageEditSession.h"

namespace {

// Deepest chain of nested forms, patterns and page-tree nodes a walk of
// resources follows; real files nest a few levels.
constexpr int kMaxResourceDepth = 64;
// Most page-tree levels followed up for inherited resources.
constexpr int kMaxTreeDepth = 64;

void Normalize(TBox &b) {
    if (b.x0 > b.x1) std::swap(b.x0, b.x1);
    if (b.y0 > b.y1) std::swap(b.y0, b.y1);
}

// "%.2g" of the engine: at most two decimals, no trailing zeros.
void AppendCoordinate(std::string &out, double v) {
    char buffer[64];
    const double rounded = std::round(v * 100) / 100;
    snprintf(buffer, sizeof buffer, "%.2f", rounded == 0 ? 0.0 : rounded);
    std::string s = buffer;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    out += s;
}

}  // namespace

std::unique_ptr<TPathList> UnionOfQuads(const std::vector<TQuad> &quads) {
    std::unique_ptr<TPathList> result;
    for (const TQuad &q : quads) {
        auto list = std::make_unique<TPathList>();
        list->MoveTo(q.p[0].x, q.p[0].y);
        for (int i = 1; i < 4; ++i) list->LineTo(q.p[i].x, q.p[i].y);
        list->ClosePath();
        list->GetBounds();
        list->SplitSelfCrossings();
        list->XorOverlaps();
        if (!result) {
            result = std::move(list);
        } else if (std::unique_ptr<TPathList> united = UnionPathLists(*result, *list)) {
            result = std::move(united);
        }
    }
    return result;
}

std::unique_ptr<TPathList> UnionOfPathLists(const std::vector<TPathList *> &lists) {
    std::unique_ptr<TPathList> result;
    for (TPathList *source : lists) {
        if (!source) continue;
        auto list = std::make_unique<TPathList>();
        list->Assign(*source);
        list->GetBounds();
        list->SplitSelfCrossings();
        // Crossing strokes of one lasso keep their overlap.
        list->XorOverlaps(TPathList::OverlapRule::Union);
        if (!result) {
            result = std::move(list);
        } else if (std::unique_ptr<TPathList> united = UnionPathLists(*result, *list)) {
            result = std::move(united);
        }
    }
    return result;
}

std::unique_ptr<TPathList> PathListFromRects(std::vector<TBox> &rects) {
    auto list = std::make_unique<TPathList>();
    for (TBox &r : rects) {
        Normalize(r);
        list->AddRect(r.x0, r.y0, r.x1, r.y1);
    }
    return list;
}

void WritePathListOperators(std::string &out, const TPathList &list, int reversed) {
    for (int p = 0; p < list.count(); ++p) {
        TPath copy;
        copy.Assign(*list.path(p));
        if (reversed) copy.Reverse();
        for (int i = 0; i < copy.count(); ++i) {
            const TPathPoint &pt = copy.points[size_t(i)];
            switch (pt.kind()) {
                case PK_MOVE:
                case PK_LINE:
                    AppendCoordinate(out, pt.x);
                    out += ' ';
                    AppendCoordinate(out, pt.y);
                    out += pt.kind() == PK_MOVE ? " m\n" : " l\n";
                    break;
                case PK_CURVE:
                    if (i < 2) break;
                    for (int k = 2; k >= 1; --k) {
                        AppendCoordinate(out, copy.points[size_t(i - k)].x);
                        out += ' ';
                        AppendCoordinate(out, copy.points[size_t(i - k)].y);
                        out += ' ';
                    }
                    AppendCoordinate(out, pt.x);
                    out += ' ';
                    AppendCoordinate(out, pt.y);
                    out += " c\n";
                    break;
                default: break;
            }
        }
        out += "h\n";
    }
}

TBox BoundsOfRects(std::vector<TBox> &rects) {
    TBox result;
    for (size_t i = 0; i < rects.size(); ++i) {
        Normalize(rects[i]);
        if (i == 0)
            result = rects[i];
        else
            result.Union(rects[i]);
    }
    return result;
}

std::vector<TBox> CopyRects(std::vector<TBox> &rects) {
    for (TBox &r : rects) Normalize(r);
    return rects;
}

std::vector<TQuad> QuadsFromRects(std::vector<TBox> &rects) {
    std::vector<TQuad> quads;
    for (TBox &r : rects) {
        Normalize(r);
        quads.push_back(ConvexQuad(r.x0, r.y0, r.x1, r.y0, r.x1, r.y1, r.x0, r.y1));
    }
    return quads;
}

std::vector<TQuad> QuadsFromPoints(const double *p, int count) {
    std::vector<TQuad> quads;
    for (int k = 0; k + 4 <= count; k += 4) {
        const double *q = p + 2 * k;
        quads.push_back(ConvexQuad(q[4], q[5], q[6], q[7], q[2], q[3], q[0], q[1]));
    }
    return quads;
}

namespace {

// Most corners of a polygon area: ear clipping takes time in their square.
constexpr size_t kMaxPolygonCorners = 4096;
// Twice the area below which three corners count as one line.
constexpr double kFlatArea = 1e-9;

double Cross(const TFPoint &a, const TFPoint &b, const TFPoint &c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Inside the counter-clockwise triangle a b c or on its edges.
bool InTriangle(const TFPoint &p, const TFPoint &a, const TFPoint &b, const TFPoint &c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

}  // namespace

bool QuadsFromPolygon(const std::vector<TFPoint> &polygon, std::vector<TQuad> *out) {
    out->clear();
    // Corners without repeats (the closing one included) and straight runs.
    std::vector<TFPoint> ring;
    for (const TFPoint &p : polygon) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        if (ring.empty() || ring.back().x != p.x || ring.back().y != p.y) ring.push_back(p);
    }
    while (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y) ring.pop_back();
    if (ring.size() < 3 || ring.size() > kMaxPolygonCorners) return false;
    double area = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const TFPoint &a = ring[i], &b = ring[(i + 1) % ring.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (std::fabs(area) < kFlatArea) return false;
    if (area < 0) std::reverse(ring.begin(), ring.end());
    // Ear clipping: each pass cuts one convex corner whose triangle holds
    // no other corner; a ring that has none left is not a simple polygon.
    while (ring.size() > 3) {
        const size_t n = ring.size();
        bool cut = false;
        for (size_t i = 0; i < n && !cut; ++i) {
            const TFPoint &a = ring[(i + n - 1) % n], &b = ring[i], &c = ring[(i + 1) % n];
            const double turn = Cross(a, b, c);
            if (std::fabs(turn) < kFlatArea) {
                ring.erase(ring.begin() + long(i));  // a corner on a straight run
                cut = true;
                break;
            }
            if (turn < 0) continue;
            bool empty = true;
            for (size_t k = 0; k < n && empty; ++k) {
                if (k == i || k == (i + 1) % n || k == (i + n - 1) % n) continue;
                empty = !InTriangle(ring[k], a, b, c);
            }
            if (!empty) continue;
            out->push_back(ConvexQuad(a.x, a.y, b.x, b.y, c.x, c.y, c.x, c.y));
            ring.erase(ring.begin() + long(i));
            cut = true;
        }
        if (!cut) {
            out->clear();
            return false;
        }
    }
    if (ring.size() == 3 && std::fabs(Cross(ring[0], ring[1], ring[2])) >= kFlatArea)
        out->push_back(
            ConvexQuad(ring[0].x, ring[0].y, ring[1].x, ring[1].y, ring[2].x, ring[2].y, ring[2].x, ring[2].y));
    return !out->empty();
}

// ---------------------------------------------------------------------------
// Resources

namespace {

struct ResourceWalk {
    XRefTable *xref;
    ScannedXObjectTable &xobjects;
    ScannedXObjectTable &fonts;
    std::unordered_set<int32_t> visited;

    void fontsOf(const PDFValue &resources) {
        tavro::ScopedValue fontDict;
        resources.dictGetResolved("Font", &fontDict);
        for (int i = 0; fontDict->isDict() && i < fontDict->getDict()->getLength(); ++i) {
            const PDFValue &v = fontDict->getDict()->getValueAt(i);
            if (v.isReference()) AddScanned(fonts, v.getRefNum(), v.getRefGen(), 0);
        }
    }

    void xobjectsOf(const PDFValue &resources, int depth) {
        tavro::ScopedValue dict;
        resources.dictGetResolved("XObject", &dict);
        for (int i = 0; dict->isDict() && i < dict->getDict()->getLength(); ++i) {
            const PDFValue &raw = dict->getDict()->getValueAt(i);
            if (!raw.isRef() || FindScanned(xobjects, raw.getRefNum())) continue;
            tavro::ScopedValue value;
            raw.resolve(xref, &value);
            if (!value->isStream()) continue;
            tavro::XObjectPtr x(GfxXObject::create(&raw, xref, nullptr));
            if (!x) continue;
            if (x->getKind() == xobjImage) {
                AddScanned(xobjects, raw.getRefNum(), raw.getRefGen(), 1);
                // Masks count as images of their own.
                auto *image = static_cast<GfxImageXObject *>(x.get());
                if (GfxImageXObject *mask = image->getMaskImage()) {
                    const ObjRef key = mask->getCacheKey();
                    if (key.num > 0) AddScanned(xobjects, key.num, key.gen, 1);
                }
            } else if (x->getKind() == xobjForm) {
                AddScanned(xobjects, raw.getRefNum(), raw.getRefGen(), 0);
                walk(value.get(), raw.getRefNum(), depth + 1);
            }
        }
    }

    void patternsOf(const PDFValue &resources, int depth) {
        tavro::ScopedValue dict;
        resources.dictGetResolved("Pattern", &dict);
        for (int i = 0; dict->isDict() && i < dict->getDict()->getLength(); ++i) {
            const PDFValue &raw = dict->getDict()->getValueAt(i);
            tavro::ScopedValue value;
            raw.resolve(xref, &value);
            if (value->isStream()) walk(value.get(), raw.isRef() ? raw.getRefNum() : 0, depth + 1);
        }
    }

    void resourcesOf(const PDFValue &resources, int depth) {
        if (!resources.isDict()) return;
        fontsOf(resources);
        xobjectsOf(resources, depth);
        patternsOf(resources, depth);
    }

    // A page, form or pattern (dictionary or stream).
    void walk(const PDFValue &value, int32_t num, int depth) {
        if (depth > kMaxResourceDepth) return;
        if (num > 0 && !visited.insert(num).second) return;
        PDFValue dict;
        if (value.isStream()) {
            PDFDict *d = value.getStream()->getDict();
            d->addRef();
            dict.initDictTake(d);
        } else if (value.isDict()) {
            value.copyTo(&dict);
        } else {
            return;
        }
        const bool page = dict.isDictOfType("Page");
        tavro::ScopedValue group, s;
        dict.dictGetResolved("Group", &group);
        if (!page && group->isDict()) {
            group->dictGetResolved("S", &s);
            // A transparency group's resources are never deleted for lack
            // of use.
            if (s->isName("Transparency")) {
                dict.clear();
                return;
            }
        }
        tavro::ScopedValue resources;
        dict.dictGetResolved("Resources", &resources);
        resourcesOf(resources.get(), depth);
        if (page) {
            // Resources inherited from the page tree.
            tavro::ScopedValue parent;
            dict.dictGetResolved("Parent", &parent);
            for (int level = 0; level < kMaxTreeDepth && parent->isDict(); ++level) {
                tavro::ScopedValue inherited, next;
                parent->dictGetResolved("Resources", &inherited);
                resourcesOf(inherited.get(), depth + 1);
                parent->dictGetResolved("Parent", &next);
                parent->clear();
                next->copyTo(&parent.get());
            }
        }
        dict.clear();
    }
};

}  // namespace

void CollectPageResources(XRefTable *xref, ScannedXObjectTable &xobjects, ScannedXObjectTable &fonts,
                          const PDFValue &value) {
    ResourceWalk walk{xref, xobjects, fonts, {}};
    walk.walk(value, 0, 0);
}

void MarkAppearanceResourcesUsed(XRefTable *xref, ScannedXObjectTable &xobjects, ScannedXObjectTable &fonts,
                                 const PDFValue &stream, const PDFValue &reference) {
    // An explicit work list with a visited set: appearances may name forms
    // that name each other.
    struct Item {
        PDFValue stream;
        int32_t num;
        int depth;
    };
    std::vector<Item> work;
    std::unordered_set<int32_t> visited;
    Item first{PDFValue(), reference.isReference() ? reference.getRefNum() : 0, 0};
    stream.copyTo(&first.stream);
    work.push_back(first);
    while (!work.empty()) {
        Item item = work.back();
        work.pop_back();
        if (item.num > 0 && !visited.insert(item.num).second) {
            item.stream.clear();
            continue;
        }
        if (ScannedXObject *r = item.num > 0 ? FindScanned(xobjects, item.num) : nullptr) {
            if (r->useCount <= 0) ++r->useCount;
        }
        if (!item.stream.isStream() || item.depth > kMaxResourceDepth) {
            item.stream.clear();
            continue;
        }
        PDFValue dict;
        PDFDict *d = item.stream.getStream()->getDict();
        d->addRef();
        dict.initDictTake(d);
        tavro::ScopedValue resources, fontDict, xobjectDict;
        dict.dictGetResolved("Resources", &resources);
        if (resources->isDict()) {
            resources->dictGetResolved("Font", &fontDict);
            for (int i = 0; fontDict->isDict() && i < fontDict->getDict()->getLength(); ++i) {
                const PDFValue &v = fontDict->getDict()->getValueAt(i);
                if (!v.isReference()) continue;
                if (ScannedXObject *r = FindScanned(fonts, v.getRefNum())) ++r->useCount;
            }
            resources->dictGetResolved("XObject", &xobjectDict);
            for (int i = 0; xobjectDict->isDict() && i < xobjectDict->getDict()->getLength(); ++i) {
                const PDFValue &v = xobjectDict->getDict()->getValueAt(i);
                if (!v.isReference()) continue;
                Item next{PDFValue(), v.getRefNum(), item.depth + 1};
                v.resolve(xref, &next.stream);
                work.push_back(next);
            }
        }
        dict.clear();
        item.stream.clear();
    }
}
