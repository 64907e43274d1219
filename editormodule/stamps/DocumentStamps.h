#pragma once
// Stamping an open document through a page-editing session on its update
// editor: header and footer items on their pages, watermarks on the pages
// of their scope, and the stamps found again and removed. Everything stays
// as pending edits of the editor's incremental writer; the owner saves.
#include <cstdint>
#include <map>
#include <string>

class CPageEditSession;

namespace tavro::stamps {

class CHeaderFooterData;

// The item on every page from first to last (1-based, clamped) that its
// subset takes; with record (and an XML form that can be made), the item
// is recorded in the catalog so that removal finds it. Items of an empty
// format stamp nothing. The number of pages stamped.
int InsertHeaderFooter(CPageEditSession &session, const CHeaderFooterData &item, int firstPage, int lastPage,
                       bool record = true);
// The stamps of recorded items drawn inside the tag (kHeaderTag or
// kFooterTag) off every page, their records and forms deleted. The number
// of placements removed.
int RemoveHeaderFooter(CPageEditSession &session, const char *tag);

// A text form for a watermark: lines separated by LF, colour bytes.
int32_t CreateTextXObject(CPageEditSession &session, const std::u16string &text, uint8_t r, uint8_t g, uint8_t b,
                          const char *psName, int align, double width, double height, double fontSize);

struct WatermarkPlacement {
    int firstPage = 1;
    int lastPage = 1;
    int subset = 0;     // 0 all, 1 odd, 2 even
    int position = 11;  // vertical x 10 + horizontal: 0 bottom/left, 1 middle, 2 top/right
    int rotation = 0;   // degrees, counter-clockwise
    int opacity = 50;   // percent
    int moveX = 0;      // points away from the bound edge
    int moveY = 0;
    double width = 0;  // the box; 0 to measure the form (rotated bounds)
    double height = 0;
    std::string settings;  // the watermark's XML form kept with it, or empty
};
// Source s (an image or form XObject) as a watermark in a new group on
// the pages of the placement: the watermark form's number when the last
// page handled was stamped, else 0. A failed insertion leaves nothing
// behind.
int32_t InsertWatermark(CPageEditSession &session, int32_t source, const WatermarkPlacement &placement);
// The placements of watermark form n (0 or less: of every watermark, whose
// forms are then deleted) off every page; the number removed.
int RemoveWatermark(CPageEditSession &session, int32_t n);
// Every watermark form on the pages with its settings string (empty when
// it has none), once; the number added.
int ReadWatermarks(CPageEditSession &session, std::map<int32_t, std::string> *table);

// The shown-page boxes (left, top, right, bottom; origin at the shown top
// left corner, y downwards, whole points truncated) of a w by h stamp on a
// page shown pw by ph.
void HeaderFooterShownBox(const CHeaderFooterData &item, int pw, int ph, double w, double h, int box[4]);
void WatermarkShownBox(const WatermarkPlacement &placement, int pw, int ph, double w, double h, int box[4]);
// Width and height of the w by h box turned by degrees (counter-clockwise).
void RotatedBounds(double degrees, double *w, double *h);

// The header and footer records of the catalog as (name, XML form) pairs.
std::multimap<std::string, std::string> ReadHeaderFooterRecords(CPageEditSession &session);

}  // namespace tavro::stamps
