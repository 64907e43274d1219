#pragma once
// The tool of the scrap layer's commands, one class for eight modes chosen
// by its id: it captures a part of a page for the layer (selected text, a
// rectangle, a freehand outline), erases page content for good (selected
// text, a rectangle on chosen pages, a freehand outline) and picks a text
// line or a text block for editing in place.
#include <array>
#include <string>
#include <vector>

#include "commands/CommandIds.h"
#include "geometry/PlaneGeometry.h"
#include "view/CToolBase.h"

class CLayerScrap;
class CTextSelection;

// The page-range dialog's name and fields ("range": 0 all pages, 1 the
// current page, 2 the pages of "pages").
constexpr char kCropRectDialog[] = "CropRect";
constexpr char kCropRectRangeField[] = "range";
constexpr char kCropRectPagesField[] = "pages";

class CToolCrop : public CToolBase {
public:
    CToolCrop(CPDFBook *book, plat::Window *view, CLayerScrap *layer, unsigned toolId);

    void Activate() override;
    void Deactivate() override;
    bool OnLButtonDown(unsigned flags, tavro::BookPoint point) override;
    bool OnMouseMove(unsigned flags, tavro::BookPoint point) override;
    void Draw(tavro::ViewDC *dc) override;

    static constexpr int kCursorText = 504;
    static constexpr int kCursorRect = 330;
    static constexpr int kCursorFree = 331;

private:
    void ByText(int page, tavro::BookPoint point);
    void Freehand(tavro::BookPoint point);
    void ByRectangle(int page, tavro::BookPoint point);
    void EditLine(int page, float x, float y);
    void EditBlock(int page, float x, float y);
    // The Yes of the question before content is erased for good.
    bool ConfirmErase();
    void PostDocChanged();
    void RepaintAll();

    CLayerScrap *m_scrapLayer;
};

// The pages a "Select Pages" text names, in its order: tabs, line breaks and
// spaces left out, parts split at ","; "a-b" gives a..b (none when b < a),
// another part its leading number (0 without digits).
std::vector<int> ParseScrapPageRange(const std::string &text);
// The pages of the dialog's choice: 0 every page, 1 the current page, 2 the
// text's pages.
std::vector<int> ScrapPages(int range, const std::string &text, int current, int pageCount);

// The oriented box of a selection's boxes, in the direction of its first
// box's baseline edge: whether it holds the point (edges included), and
// its corners (top-left, top-right, bottom-left, bottom-right).
bool OrientedBoundsContain(const CTextSelection &selection, double x, double y);
std::array<TFPoint, 4> OrientedQuad(const CTextSelection &selection);
