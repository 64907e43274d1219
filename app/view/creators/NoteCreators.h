#pragma once
// The creators of text: the text box over a dragged rectangle and the
// typewriter at a click, each handed to the in-place text editor, and the
// sticky note at a click, whose pop-up opens once it is made.
#include "view/creators/CToolAnnotCreator.h"

class CToolAnnotFreeText : public CToolAnnotCreator {
public:
    // toolId 216 the text box, 215 the typewriter.
    CToolAnnotFreeText(CPDFBook *book, plat::Window *view, unsigned toolId);
    bool OnLButtonDown(unsigned flags, tavro::BookPoint point) override;

    // A text box is at least this many client pixels wide and tall.
    static constexpr int kMinBoxPixels = 5;

private:
    bool Typewriter() const { return m_toolId == unsigned(tavro::kToolTypewriter); }
};

// Returns to the hand once the note is made.
class CToolAnnotStickyNote : public CToolAnnotCreator {
public:
    CToolAnnotStickyNote(CPDFBook *book, plat::Window *view);
    bool OnLButtonDown(unsigned flags, tavro::BookPoint point) override;
};
