#pragma once
// The creators of text markup: highlight, underline and strike-out over
// the text dragged across (never past the page the press was on), and the
// highlight of a dragged area. They stay current.
#include "view/creators/CToolAnnotCreator.h"

class CToolAnnotTextMarkup : public CToolAnnotCreator {
public:
    bool OnLButtonDown(unsigned flags, tavro::BookPoint point) override;

protected:
    // The text page is made at once, so the first drag does not wait.
    CToolAnnotTextMarkup(CPDFBook *book, plat::Window *view, unsigned toolId);
};

class CToolAnnotHighlight : public CToolAnnotTextMarkup {
public:
    // toolId 218 marks text, 766 an area (areaMode).
    CToolAnnotHighlight(CPDFBook *book, plat::Window *view, unsigned toolId, bool areaMode);
    bool OnLButtonDown(unsigned flags, tavro::BookPoint point) override;

private:
    // Over a dragged rectangle, text or not.
    bool TrackArea(tavro::BookPoint point);

    bool m_areaMode;
};

class CToolAnnotStrikeOut : public CToolAnnotTextMarkup {
public:
    CToolAnnotStrikeOut(CPDFBook *book, plat::Window *view);
};

class CToolAnnotUnderline : public CToolAnnotTextMarkup {
public:
    CToolAnnotUnderline(CPDFBook *book, plat::Window *view);
};
