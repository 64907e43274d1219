#pragma once
// The logic of the page pane's thumbnail list behind a host: the grid laid
// out for the bound book, painting the visible cells into the host's back
// buffer (labels, frames, thumbnails from the book's cache, missing ones
// requested once for the visible range and waited for on timer 33093),
// selection frames as exact XOR on that buffer, following the view's
// current page, and presses and rubber bands that select pages.
#include <cstdint>
#include <functional>
#include <string>

#include "book/BookPaint.h"
#include "panes/ThumbnailGrid.h"
#include "ui/core/Geometry.h"
#include "ui/core/Timers.h"

class CPDFBook;

namespace tavro {

// 0x00BBGGRR colours of the list.
constexpr uint32_t kThumbnailFrameColor = 0xDDDDDD;   // RGB(221, 221, 221)
constexpr uint32_t kThumbnailSelectColor = 0xC0E637;  // RGB(55, 230, 192), XORed
constexpr uint32_t kThumbnailLabelColor = 0x7D7D7D;   // RGB(125, 125, 125)
constexpr uint32_t kThumbnailMarkedBack = 0x1D3BEA;   // RGB(234, 59, 29)
constexpr uint32_t kThumbnailMarkedText = 0xFFFFFF;
// The timer that waits for missing thumbnails, and its period.
constexpr int kThumbnailTimerId = 33093;
constexpr int kThumbnailWaitMs = 1000;
// "Largest integer": every visible thumbnail again from the cache.
constexpr int kSyncAllThumbnails = 0x7FFFFFFF;

// What the list asks of its window. Rectangles are client pixels.
class ThumbnailListHost {
public:
    virtual ~ThumbnailListHost() = default;
    virtual plat::ui::Size clientSize() const = 0;
    // The grid point at the client's top left.
    virtual plat::ui::Point scrollPosition() const = 0;
    virtual void setScrollSizes(plat::ui::Size total, plat::ui::Size page, plat::ui::Size line) = 0;
    virtual void scrollToY(int y) = 0;
    virtual bool isShown() const = 0;
    // The back buffer, client-sized; empty when there is none yet.
    virtual PixelBuffer pixels() = 0;
    // The area is painted again (Paint) before it shows.
    virtual void invalidate(const plat::ui::Rect &area) = 0;
    // The buffer changed there: show it as it is.
    virtual void showPixels(const plat::ui::Rect &area) = 0;
    // A label centred in the rectangle on one line, over a back colour when given.
    virtual void drawLabel(const PixelBuffer &pixels, const plat::ui::Rect &rect, const std::u16string &text,
                           uint32_t textColor, const uint32_t *backColor) = 0;
    virtual uint32_t backgroundColor() const = 0;
    virtual void hideFloatingPopup() {}
};

class ThumbnailListCore {
public:
    // The size comes from the profile ("PageThumbnail", "Size").
    explicit ThumbnailListCore(ThumbnailListHost *host);
    // Stops the timer; a size other than the default goes to the profile.
    ~ThumbnailListCore();
    ThumbnailListCore(const ThumbnailListCore &) = delete;
    ThumbnailListCore &operator=(const ThumbnailListCore &) = delete;

    void SetMetrics(int dpi, int labelHeight);
    void SetBook(CPDFBook *book);
    CPDFBook *book() const { return book_; }
    // Clamped to 40..240; the size in force.
    int SetThumbnailSize(int size);
    int thumbnailSize() const { return grid_.size(); }
    // Follows the book's current page; page > 0 is scrolled into view.
    void RefreshLayout(int page);
    // -1, a page, or kSyncAllThumbnails.
    void SyncCurrentPage(int page);
    // After a resize or a change of the book's pages.
    void Layout();
    // Paints the client area into the back buffer.
    void Paint(const plat::ui::Rect &area);
    // A left press at a client point. trackBand runs the rubber band from
    // there and gives it in client pixels; false when it was cancelled.
    void Press(plat::ui::Point at, bool shift, bool ctrl, const std::function<bool(plat::ui::Rect *band)> &trackBand);

    const ThumbnailGrid &grid() const { return grid_; }
    const ThumbnailSelection &selection() const { return selection_; }
    int missing() const { return missing_; }
    bool timerRunning() const;
    // The thumbnail frame of a page in grid pixels.
    plat::ui::Rect FrameRect(int page) const;
    // The page label shown, or " %d ".
    std::u16string LabelOf(int page) const;
    // The selection, the marked page and each visible page with its marks;
    // nothing without a document.
    std::string DumpRows() const;

private:
    bool HasDocument() const;
    plat::ui::Rect Visible() const;
    plat::ui::Rect ToClient(const plat::ui::Rect &grid) const;
    void DrawLabel(const PixelBuffer &pixels, int page, bool marked, const plat::ui::Rect &clip);
    // Draws the thumbnails of the range meeting clip; how many are missing.
    int DrawThumbnails(const PixelBuffer &pixels, int first, int last, const plat::ui::Rect &clip);
    void RequestMissing(int first, int last);
    void XorSelectionFrames(const plat::ui::Rect &clip, bool show);
    void MarkCurrentPage();
    void SetCurrent(int page);
    void StopTimer();
    void OnTimer();

    ThumbnailListHost *host_;
    CPDFBook *book_ = nullptr;
    ThumbnailGrid grid_;
    int dpi_ = 96;
    ThumbnailSelection selection_;
    bool selecting_ = false;
    int missing_ = 0;
    plat::TimerId timer_ = 0;
    int rotation_ = 0;
    bool rightToLeft_ = false;
};

// Pixels of a rectangle's two-pixel outline (one each side of its edges)
// within clip: filled with an opaque colour or XORed with one.
void FillFramePixels(const PixelBuffer &pixels, const plat::ui::Rect &frame, const plat::ui::Rect &clip,
                     uint32_t colorRef);
void XorFramePixels(const PixelBuffer &pixels, const plat::ui::Rect &frame, const plat::ui::Rect &clip,
                    uint32_t colorRef);

}  // namespace tavro
