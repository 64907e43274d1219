#pragma once
// The creators of the drawn shapes: rectangle, oval and line from the two
// ends of a drag, the redaction mark over a dragged rectangle. Each stays
// current, so several can be drawn in a row; a press without a drag makes
// nothing.
#include "view/creators/CToolAnnotCreator.h"

class CToolAnnotShape : public CToolAnnotCreator {
public:
    bool OnLButtonDown(unsigned flags, tavro::BookPoint point) override;

protected:
    enum class Kind { Rectangle, Ellipse, Line, Redact };
    CToolAnnotShape(CPDFBook *book, plat::Window *view, unsigned toolId, Kind kind);

private:
    Kind m_kind;
};

class CToolAnnotRectangle : public CToolAnnotShape {
public:
    CToolAnnotRectangle(CPDFBook *book, plat::Window *view);
};

class CToolAnnotEllipse : public CToolAnnotShape {
public:
    CToolAnnotEllipse(CPDFBook *book, plat::Window *view);
};

class CToolAnnotLine : public CToolAnnotShape {
public:
    CToolAnnotLine(CPDFBook *book, plat::Window *view);
};

class CToolAnnotRedact : public CToolAnnotShape {
public:
    CToolAnnotRedact(CPDFBook *book, plat::Window *view);
};
