#pragma once
// Free drawing: the strokes drawn one after another on one page make one
// ink annotation. A click without a stroke, a double-click, a stroke on
// another page or the annotation's removal end it; the next stroke starts
// a new one. The tool stays current.
#include "view/creators/CToolAnnotCreator.h"

class CTavroInkAnnot;

class CToolAnnotInk : public CToolAnnotCreator {
public:
    CToolAnnotInk(CPDFBook *book, plat::Window *view);

    bool OnLButtonDown(unsigned flags, tavro::BookPoint point) override;
    bool OnLButtonDblClk(unsigned flags, tavro::BookPoint point) override;
    int OnDocEvent(uint32_t code, intptr_t arg) override;

    // The annotation the next stroke extends; null when a stroke starts a
    // new one.
    const CTavroInkAnnot *CurrentInk() const { return m_currentInk; }

private:
    // Appends the stroke to the current annotation, model and file, as a
    // change of it (no undo step of its own).
    void ExtendCurrent(const std::vector<TFPoint> &stroke);

    // Borrowed: the annotation manager owns it.
    CTavroInkAnnot *m_currentInk = nullptr;
};
