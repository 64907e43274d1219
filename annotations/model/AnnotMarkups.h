#pragma once
// Markup of page text: highlight, underline and strike-out. Each keeps the
// text range it covers, a parallelogram per marked run (older data: plain
// rectangles) and, for underline and strike-out, the line through each run.
// They are never moved or resized.
#include <array>
#include <memory>
#include <vector>

#include "annotations/model/CTavroAnnotation.h"
#include "geometry/PlaneGeometry.h"

class CTextSelection;

class CTavroMarkupAnnot : public CTavroAnnotation {
public:
    using Quad = std::array<double, 4>;  // x1, y1, x2, y2

    bool IsEditable() const override { return false; }
    bool CanResize() const override { return false; }
    int HitTest(CPDFBook *book, int x, int y) override;
    void DrawOutline(CPDFBook *book, tavro::AnnotCanvas *canvas, const plat::ui::Rect *rect) override;
    int WriteXml(xmlDocPtr doc, xmlNodePtr element) override;
    int ReadXml(xmlNodePtr element) override;

    int32_t range[4] = {-1, -1, -1, -1};
    std::vector<Quad> rectangles;  // highlight and underline (version 1)
    std::vector<TOrientedBox> boxes;
    std::vector<Quad> lines;  // underline and strike-out
    int32_t rectangleHighlight = 0;

protected:
    CTavroMarkupAnnot(int type, uint32_t color, int minVersion);
    // The boxes (and lines) of a selection; lineShare: where across the run
    // the line goes (0 none).
    void BuildFromSelection(const CTextSelection *selection, const int32_t *textRange, double lineShare, bool keepText);
    void AddBox(const TOrientedBox &box);
    const char *ElementName() const;
};

class CTavroHighlightAnnot : public CTavroMarkupAnnot {
public:
    explicit CTavroHighlightAnnot(int minVersion = 1);
    CTavroHighlightAnnot(const CTextSelection *selection, int r0, int r1, int r2, int r3);
};

class CTavroUnderlineAnnot : public CTavroMarkupAnnot {
public:
    explicit CTavroUnderlineAnnot(int minVersion = 1);
    CTavroUnderlineAnnot(const CTextSelection *selection, int r0, int r1, int r2, int r3);
};

class CTavroStrikeOutAnnot : public CTavroMarkupAnnot {
public:
    explicit CTavroStrikeOutAnnot(int minVersion = 1);
    CTavroStrikeOutAnnot(const CTextSelection *selection, int r0, int r1, int r2, int r3);
};

// Allocating factories: null when memory is short.
std::unique_ptr<CTavroHighlightAnnot> NewHighlightModel(const CTextSelection *selection, int r0, int r1, int r2,
                                                        int r3);
std::unique_ptr<CTavroUnderlineAnnot> NewUnderlineModel(const CTextSelection *selection, int r0, int r1, int r2,
                                                        int r3);
std::unique_ptr<CTavroStrikeOutAnnot> NewStrikeOutModel(const CTextSelection *selection, int r0, int r1, int r2,
                                                        int r3);
