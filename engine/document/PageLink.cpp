#include "document/PageLink.h"

#include <algorithm>
#include <cmath>

#include "core/EngineError.h"
#include "core/PDFValue.h"
#include "document/MediaAction.h"

namespace {

constexpr int kNumbersPerQuad = 8;
constexpr int kPointsPerQuad = 4;
// Edges this close to horizontal or vertical are tested as such.
constexpr double kFlatSlope = 0.001;
constexpr double kFlatRatio = 10;
// Points within this band of a slanted edge are decided by distance.
constexpr double kEdgeBand = 0.05;

double Clamp(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

// Stores four points in the order third, fourth, second, first, which
// turns the usual markup order (upper left, upper right, lower left, lower
// right) counter-clockwise.
LinkQuad ReorderedQuad(const double *xy) {
    static constexpr int kOrder[kPointsPerQuad] = {2, 3, 1, 0};
    LinkQuad q;
    for (int i = 0; i < kPointsPerQuad; ++i) {
        q.x[i] = xy[2 * kOrder[i]];
        q.y[i] = xy[2 * kOrder[i] + 1];
    }
    return q;
}

}  // namespace

bool IsInsideEdge(double x1, double y1, double x2, double y2, double px, double py) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double adx = std::fabs(dx);
    const double ady = std::fabs(dy);
    if (dy == 0 || (adx > ady && ady < kFlatSlope && adx / ady > kFlatRatio)) return x2 > x1 ? py > y1 : py < y1;
    if (dx == 0 || (adx < ady && adx < kFlatSlope && ady / adx > kFlatRatio)) return y2 > y1 ? px < x1 : px > x1;
    const double e = px - x1;
    const double f = py - y1;
    if (dx * f - kEdgeBand > dy * e) return true;
    if (dy * e > dx * f + kEdgeBand || e * dx < 0 || f * dy < 0) return false;
    return dx * dx + dy * dy < e * e + f * f;
}

PageLink::PageLink(EngineDocument *doc, const PDFValue *annot, int pageNum, int32_t num, int32_t gen)
    : annotNum(num), annotGen(gen) {
    tavro::ScopedValue rect;
    annot->dictGetResolved("Rect", &rect);
    if (!rect->isArray()) {
        EmitEngineError(errSyntaxError, -1, "Annotation rectangle is wrong type");
        return;
    }
    double r[4];
    for (int i = 0; i < 4; ++i) {
        tavro::ScopedValue v;
        if (i < rect->arrayGetLength()) rect->arrayGetResolved(i, &v);
        if (!v->isNumber()) {
            EmitEngineError(errSyntaxError, -1, "Bad annotation rectangle");
            return;
        }
        r[i] = v->getNum();
    }
    x1 = std::min(r[0], r[2]);
    x2 = std::max(r[0], r[2]);
    y1 = std::min(r[1], r[3]);
    y2 = std::max(r[1], r[3]);

    const ObjRef ref{num, gen};
    tavro::ScopedValue subtype;
    annot->dictGetResolved("Subtype", &subtype);
    if (subtype->isName("Link")) {
        tavro::ScopedValue a, aRaw, dest;
        annot->dictGetResolved("A", &a);
        annot->dictGetResolved("Dest", &dest);
        if ((a->isNull() || a->isNone()) && !dest->isNull() && !dest->isNone()) {
            action = LinkGoTo::FromDest(&dest.get());
        } else {
            annot->dictGetRaw("A", &aRaw);
            action = LinkAction::Parse(doc, &a.get(), &aRaw.get(), &ref, 0);
        }
        readQuadPoints(annot, true);
    } else if (subtype->isName("RichMedia")) {
        action = LinkAction::ParseRichMedia(doc, annot, &ref);
    } else if (subtype->isName("Movie")) {
        tavro::ScopedValue movie, a;
        annot->dictGetResolved("Movie", &movie);
        annot->dictGetResolved("A", &a);
        if (movie->isDict() && !(a->isBool() && !a->getBool())) action = LinkMovie::Parse(&movie.get(), &ref, nullptr);
    } else if (subtype->isName("Screen")) {
        readScreen(doc, annot, ref, pageNum);
    }
    if (action && (action->GetKind() == actionUnknown || !action->IsOk())) action = nullptr;
    if (!action) return;
    ok = true;
    if (auto *rendition = dynamic_cast<LinkRendition *>(action.get())) {
        for (int i = 0; i < rendition->GetAreaCount(); ++i)
            if (rendition->GetArea(i)->pageNum < 1) rendition->GetArea(i)->pageNum = pageNum;
    }
}

PageLink::~PageLink() = default;

void PageLink::readScreen(EngineDocument *doc, const PDFValue *annot, const ObjRef &ref, int pageNum) {
    tavro::ScopedValue a, aa;
    annot->dictGetResolved("A", &a);
    if (a->isDict()) {
        tavro::ScopedValue aRaw;
        annot->dictGetRaw("A", &aRaw);
        action = LinkAction::Parse(doc, &a.get(), &aRaw.get(), &ref, 0);
    }
    annot->dictGetResolved("AA", &aa);
    for (const char *trigger : {"U", "D"}) {
        if (action || !aa->isDict()) break;
        tavro::ScopedValue t, tRaw;
        aa->dictGetResolved(trigger, &t);
        if (!t->isDict()) continue;
        aa->dictGetRaw(trigger, &tRaw);
        action = LinkAction::Parse(doc, &t.get(), &tRaw.get(), &ref, 0);
    }
    if (!action || !action->IsOk()) return;
    auto *rendition = dynamic_cast<LinkRendition *>(action.get());
    bool areaPoints = false;
    for (int i = 0; rendition && i < rendition->GetAreaCount(); ++i) {
        MediaSubtitleInfo *area = rendition->GetArea(i);
        if (area->pageNum < 1) area->pageNum = pageNum;
        if (area->pageNum != pageNum || area->points.size() < kPointsPerQuad) continue;
        areaPoints = true;
        for (size_t q = 0; q + kPointsPerQuad <= area->points.size(); q += kPointsPerQuad) {
            double xy[kNumbersPerQuad];
            for (int k = 0; k < kPointsPerQuad; ++k) {
                xy[2 * k] = area->points[q + size_t(k)].x;
                xy[2 * k + 1] = area->points[q + size_t(k)].y;
            }
            quads.push_back(ReorderedQuad(xy));
        }
    }
    if (!areaPoints) readQuadPoints(annot, false);
}

void PageLink::readQuadPoints(const PDFValue *annot, bool clampToRect) {
    tavro::ScopedValue qp;
    annot->dictGetResolved("QuadPoints", &qp);
    if (!qp->isArray() || qp->arrayGetLength() < kNumbersPerQuad) return;
    const int count = qp->arrayGetLength() / kNumbersPerQuad;
    quads.reserve(size_t(count));
    for (int q = 0; q < count; ++q) {
        double xy[kNumbersPerQuad];
        for (int k = 0; k < kNumbersPerQuad; ++k) {
            tavro::ScopedValue v;
            qp->arrayGetResolved(q * kNumbersPerQuad + k, &v);
            const bool isX = (k & 1) == 0;
            if (clampToRect)
                xy[k] =
                    v->isNumber() ? (isX ? Clamp(v->getNum(), x1, x2) : Clamp(v->getNum(), y1, y2)) : (isX ? x1 : y1);
            else
                xy[k] = v->isNumber() ? v->getNum() : 0;
        }
        if (clampToRect) {
            LinkQuad quad;
            for (int k = 0; k < kPointsPerQuad; ++k) {
                quad.x[k] = xy[2 * k];
                quad.y[k] = xy[2 * k + 1];
            }
            quads.push_back(quad);
        } else {
            quads.push_back(ReorderedQuad(xy));
        }
    }
}

bool PageLink::contains(double x, double y) const {
    if (quads.empty()) return true;
    for (const LinkQuad &q : quads) {
        bool inside = true;
        for (int i = 0; i < kPointsPerQuad && inside; ++i) {
            const int j = (i + 1) % kPointsPerQuad;
            inside = IsInsideEdge(q.x[i], q.y[i], q.x[j], q.y[j], x, y);
        }
        if (inside) return true;
    }
    return false;
}

PageLinkList::PageLinkList(EngineDocument *doc, const PDFValue *annots, int pageNum) {
    if (!annots || !annots->isArray()) return;
    for (int i = 0; i < annots->arrayGetLength(); ++i) {
        tavro::ScopedValue annot, raw, subtype;
        annots->arrayGetResolved(i, &annot);
        if (!annot->isDict()) continue;
        annot->dictGetResolved("Subtype", &subtype);
        if (!subtype->isName("Link") && !subtype->isName("Screen") && !subtype->isName("Movie") &&
            !subtype->isName("RichMedia"))
            continue;
        annots->arrayGetRaw(i, &raw);
        const ObjRef ref = raw->isReference() ? raw->getRef() : ObjRef{0, 0};
        auto link = std::make_unique<PageLink>(doc, &annot.get(), pageNum, ref.num, ref.gen);
        if (link->isOk()) links.push_back(std::move(link));
    }
}
