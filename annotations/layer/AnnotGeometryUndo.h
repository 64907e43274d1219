#pragma once
// The undo records of annotation geometry: a move by an offset, a new
// rectangle (a resize, a matched size) and new line end points. Each finds
// its annotation by page and number, never by pointer, so that it stays
// valid when the models are built again; applying one announces the model
// as changed and as to be selected, which selects it again.
#include "annotations/layer/AnnotPlacement.h"
#include "book/UndoStack.h"

namespace tavro {

// A line's start and end points in page space.
struct LinePoints {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const LinePoints &) const = default;
};

}  // namespace tavro

class CUndoAnnotMove : public CUndoInfo {
public:
    CUndoAnnotMove(int page, int annotNumber, double dx, double dy)
        : m_page(page), m_annotNumber(annotNumber), m_dx(dx), m_dy(dy) {}
    int Undo() override { return MoveBy(-m_dx, -m_dy); }
    int Redo() override { return MoveBy(m_dx, m_dy); }

private:
    // A model no longer loaded leaves the annotation alone to move; 0 when
    // neither is found.
    int MoveBy(double dx, double dy);

    int m_page;
    int m_annotNumber;
    double m_dx, m_dy;
};

class CUndoAnnotSetRect : public CUndoInfo {
public:
    CUndoAnnotSetRect(int page, int annotNumber, const tavro::AnnotBox &oldRect, const tavro::AnnotBox &newRect)
        : m_page(page), m_annotNumber(annotNumber), m_old(oldRect), m_new(newRect) {}
    int Undo() override { return Apply(m_old); }
    int Redo() override { return Apply(m_new); }
    // 1 when the model was found and changed, else 0.
    int Apply(const tavro::AnnotBox &rect);

private:
    int m_page;
    int m_annotNumber;
    tavro::AnnotBox m_old, m_new;
};

class CUndoAnnotSetLinePoints : public CUndoInfo {
public:
    CUndoAnnotSetLinePoints(int page, int annotNumber, const tavro::LinePoints &oldPoints,
                            const tavro::LinePoints &newPoints, const tavro::AnnotBox &oldRect,
                            const tavro::AnnotBox &newRect)
        : m_page(page), m_annotNumber(annotNumber), m_oldPoints(oldPoints), m_newPoints(newPoints), m_oldRect(oldRect),
          m_newRect(newRect) {}
    int Undo() override { return Apply(m_oldPoints, m_oldRect); }
    int Redo() override { return Apply(m_newPoints, m_newRect); }
    // 1 when a line model was found and changed, else 0.
    int Apply(const tavro::LinePoints &points, const tavro::AnnotBox &rect);

private:
    int m_page;
    int m_annotNumber;
    tavro::LinePoints m_oldPoints, m_newPoints;
    tavro::AnnotBox m_oldRect, m_newRect;
};
