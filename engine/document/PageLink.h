#pragma once
// The clickable areas of a page: the rectangle and optional quadrilaterals
// of a Link, Screen, Movie or RichMedia annotation with the action it
// triggers. The document controller tests the rectangle, then contains().
#include <cstdint>
#include <memory>
#include <vector>

#include "document/LinkAction.h"

class EngineDocument;
class PDFValue;

// Whether (px, py) lies on the inner (left) side of the directed edge from
// (x1, y1) to (x2, y2), so counter-clockwise quadrilaterals hold their inside.
bool IsInsideEdge(double x1, double y1, double x2, double y2, double px, double py);

// Four points, counter-clockwise as the edge test expects.
struct LinkQuad {
    double x[4];
    double y[4];
};

class PageLink {
public:
    PageLink(EngineDocument *doc, const PDFValue *annot, int pageNum, int32_t annotNum, int32_t annotGen);
    ~PageLink();
    PageLink(const PageLink &) = delete;
    PageLink &operator=(const PageLink &) = delete;

    bool isOk() const { return ok; }
    // True inside one of the quadrilaterals, or always when there are none.
    bool contains(double x, double y) const;
    LinkAction *getAction() const { return action.get(); }
    int getQuadCount() const { return int(quads.size()); }
    const LinkQuad &getQuad(int i) const { return quads[size_t(i)]; }

    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::vector<LinkQuad> quads;
    tavro::LinkActionPtr action;
    bool ok = false;
    int32_t annotNum;
    int32_t annotGen;

private:
    void readScreen(EngineDocument *doc, const PDFValue *annot, const ObjRef &ref, int pageNum);
    void readQuadPoints(const PDFValue *annot, bool clampToRect);
};

class PageLinkList {
public:
    // annots: the page's Annots (resolved).
    PageLinkList(EngineDocument *doc, const PDFValue *annots, int pageNum);
    ~PageLinkList() = default;
    PageLinkList(const PageLinkList &) = delete;
    PageLinkList &operator=(const PageLinkList &) = delete;

    int getCount() const { return int(links.size()); }
    PageLink *getLink(int i) const { return i >= 0 && i < getCount() ? links[size_t(i)].get() : nullptr; }

private:
    std::vector<std::unique_ptr<PageLink>> links;
};
