#pragma once
// The press feedback of a link while the left button is held: the link is
// drawn pressed in its highlight style ("N" none, "I" inverted, "O"
// outlined, "P" pushed) into the view's back buffer, drawn again whenever
// the pointer crosses the link's edge, and restored at the end. Inverted,
// outlined and pushed quadrilaterals are exact XOR (drawing twice restores
// the pixels); a pushed rectangle shows a copy of its pixels moved by two
// and puts the saved pixels back.
#include <string>
#include <vector>

#include "book/BookGeometry.h"
#include "view/ViewTrackers.h"

namespace tavro {

class CLinkTracker : public CRectTracker {
public:
    // rect: the link on the screen; quads: four device points each (may be
    // empty); mode: the highlight name ("" draws nothing).
    CLinkTracker(ViewFeedback *view, const plat::ui::Rect &rect, std::vector<BookPoint> quads, std::string mode,
                 int borderWidth);
    ~CLinkTracker() override;

    // Tracks from the press point; true when the button came up over the
    // link (false outside it, or for Escape and the right button).
    bool Track(BookPoint start);
    bool IsInside() const { return inside_; }
    // Whether a client point lies on the link (its rectangle and, with
    // quadrilaterals, one of them).
    bool HitsLink(BookPoint p) const;

    static constexpr uint32_t kPushPenColor = 0xC8C8C8;  // RGB(200, 200, 200)
    static constexpr int kPushPenWidth = 2;
    static constexpr int kPushOffset = 2;

protected:
    void OnChangedRect(const plat::ui::Rect &before) override;
    void DrawTrackerRect(const plat::ui::Rect &) override {}

private:
    void Draw();
    void DrawPushedRect(const PixelBuffer &pixels, const plat::ui::Rect &area);
    void Show(const plat::ui::Rect &changed);

    plat::ui::Rect rect_;
    std::vector<BookPoint> quads_;
    std::string mode_;
    int border_;
    bool inside_ = true;
    // A pushed rectangle without quadrilaterals: its pixels before.
    plat::ui::Rect savedRect_;
    std::vector<uint32_t> saved_;
};

}  // namespace tavro
