#include "view/creators/ShapeCreators.h"

#include <memory>

#include "annotations/model/AnnotMarks.h"
#include "annotations/model/AnnotShapes.h"
#include "book/CPDFBook.h"
#include "bookscripts/BookPageEdits.h"
#include "view/ViewTrackers.h"

namespace {

// New shapes are drawn with a pen of one point.
constexpr double kShapeLineWidth = 1;

}  // namespace

CToolAnnotShape::CToolAnnotShape(CPDFBook *book, plat::Window *view, unsigned toolId, Kind kind)
    : CToolAnnotCreator(book, view, toolId), m_kind(kind) {
    m_cursor = tavro::kCursorCrosshair;
}

CToolAnnotRectangle::CToolAnnotRectangle(CPDFBook *book, plat::Window *view)
    : CToolAnnotShape(book, view, tavro::kToolRectangle, Kind::Rectangle) {}
CToolAnnotEllipse::CToolAnnotEllipse(CPDFBook *book, plat::Window *view)
    : CToolAnnotShape(book, view, tavro::kToolEllipse, Kind::Ellipse) {}
CToolAnnotLine::CToolAnnotLine(CPDFBook *book, plat::Window *view)
    : CToolAnnotShape(book, view, tavro::kToolLine, Kind::Line) {}
CToolAnnotRedact::CToolAnnotRedact(CPDFBook *book, plat::Window *view)
    : CToolAnnotShape(book, view, tavro::kToolRedact, Kind::Redact) {}

bool CToolAnnotShape::OnLButtonDown(unsigned, tavro::BookPoint point) {
    if (!HasManager()) return false;
    const int page = m_book->m_currentPage;
    tavro::ScopedTrackingCursor cursor(m_feedback, tavro::kCursorCrosshair);
    std::unique_ptr<tavro::CShapeTracker> tracker;
    switch (m_kind) {
        case Kind::Ellipse: tracker = std::make_unique<tavro::CEllipseTracker>(m_feedback, point.x, point.y); break;
        case Kind::Line: tracker = std::make_unique<tavro::CLineTracker>(m_feedback, point.x, point.y); break;
        default: tracker = std::make_unique<tavro::CRectangleTracker>(m_feedback, point.x, point.y); break;
    }
    if (tracker->TrackRubberBand(point) && tracker->m_moved == 1) {
        // Both ends in the space of the pressed page, wherever the drag
        // ended.
        const TFPoint s = PagePointOn(page, tracker->m_start), e = PagePointOn(page, tracker->m_end);
        std::unique_ptr<CTavroAnnotation> model;
        switch (m_kind) {
            case Kind::Rectangle: model = NewRectangleModel(kShapeLineWidth, s.x, s.y, e.x, e.y); break;
            case Kind::Ellipse: model = NewEllipseModel(kShapeLineWidth, s.x, s.y, e.x, e.y); break;
            case Kind::Line: model = NewLineModel(kShapeLineWidth, s.x, s.y, e.x, e.y); break;
            case Kind::Redact: model = tavro::CreateRedactAnnot(float(s.x), float(s.y), float(e.x), float(e.y)); break;
        }
        if (model) {
            model->page = page;
            CreateAnnotation(std::move(model), 0, 0);
        }
    }
    RepaintBand(tracker->m_start, tracker->m_end);
    return true;
}
