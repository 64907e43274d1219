#pragma once
// The text selection tool: a drag selects text from the pressed character
// to the one under the pointer (Shift extends from the last anchor), and
// the arrow keys (or the digit keys 4, 6, 8, 2) move a caret through the
// page text, across pages, Shift extending the selection. Its state lives
// in the view's text layer, so it comes back when the tool does.
#include "view/CToolBase.h"

class CLayerText;

class CToolTextSelect : public CToolBase {
public:
    static constexpr int kCursor = 506;
    // layer: the view's text layer; the tool does nothing without one.
    CToolTextSelect(CPDFBook *book, plat::Window *view, unsigned toolId, CLayerText *layer);

    void Activate() override;
    void Deactivate() override;
    bool OnLButtonDown(unsigned flags, tavro::BookPoint point) override;
    bool OnKeyDown(unsigned key) override;

private:
    bool HasDocument() const;
    // Runs XOR drawing on the view, shown as drawn.
    void OnView(const std::function<void()> &draw);
    // Moves the caret by the steps through the pages; 1 when it moved.
    int MoveCaret(int dx, int dy, bool shift);

    CLayerText *m_textLayer;
};
