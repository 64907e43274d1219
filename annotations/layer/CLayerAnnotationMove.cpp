// The annotation layer's drags and moves through the trackers: the move
// drag and the arrow keys move the selection, a handle press resizes a
// model or drags a line end; each change is one undo group.
#include <vector>

#include "annotations/layer/AnnotDrags.h"
#include "annotations/layer/AnnotSelectionEdits.h"
#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "book/CPDFBook.h"
#include "book/DocEvents.h"

namespace {

std::vector<CTavroAnnotation *> Models(const tavro::AnnotSelection &selection) {
    std::vector<CTavroAnnotation *> models;
    for (const auto &e : selection.entries()) models.push_back(e.model);
    return models;
}

}  // namespace

tavro::AnnotDragContext CLayerAnnotation::DragContext() {
    return {m_book, m_feedback, [this](int dx, int dy, const plat::ui::Rect *replacement) {
                DrawSelectionXor(nullptr, dx, dy, replacement);
            }};
}

int CLayerAnnotation::MoveSelection(int dx, int dy) {
    return HasDocument() ? tavro::MoveAnnotSelection(m_book, Models(m_selection), dx, dy) : 0;
}

bool CLayerAnnotation::TrackSelectionHandle(CTavroAnnotation *model, int code, const double *, const plat::ui::Rect &,
                                            tavro::BookPoint point) {
    const bool changed = code >= 0 && code < kHitBody ? tavro::RunAnnotResizeDrag(DragContext(), *model, code, point)
                                                      : tavro::RunLineEndDrag(DragContext(), *model, code, point);
    if (changed) {
        MarkChanged();
        CTavroAnnotManager *manager = Manager();
        Post(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsChanged, manager ? manager->IndexOf(model) : -1));
        Invalidate();
    }
    return true;
}

void CLayerAnnotation::TrackMoveDrag(tavro::BookPoint point) {
    const tavro::BookPoint offset = tavro::RunAnnotMoveDrag(DragContext(), point);
    if ((offset.x == 0 && offset.y == 0) || MoveSelection(offset.x, offset.y) <= 0) return;
    MarkChanged();
    Post(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsChanged, -1));
    Invalidate();
}

bool CLayerAnnotation::RunPlacementCommand(int id) {
    const bool align = id >= tavro::kCmdAlignLeft && id <= tavro::kCmdAlignBottom;
    const bool match = id >= tavro::kCmdMatchWidth && id <= tavro::kCmdMatchSize;
    if (!align && !match) return false;
    const std::vector<CTavroAnnotation *> models = Models(m_selection);
    if (!tavro::CanAlignOrSize(m_book, models, m_selection.primary())) return true;
    Redraw([&] {
        if (align)
            tavro::AlignAnnotSelection(m_book, models, m_selection.primary(), id);
        else
            tavro::MatchAnnotSelectionSize(m_book, models, m_selection.primary(), id);
    });
    MarkChanged();
    Post(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsChanged, -1));
    Invalidate();
    return true;
}

bool CLayerAnnotation::UpdatePlacementCommand(int id, tavro::CmdUI &ui) {
    if ((id < tavro::kCmdAlignLeft || id > tavro::kCmdAlignBottom) &&
        (id < tavro::kCmdMatchWidth || id > tavro::kCmdMatchSize))
        return false;
    ui.enabled = tavro::CanAlignOrSize(m_book, Models(m_selection), m_selection.primary());
    return true;
}
