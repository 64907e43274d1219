#include "annotations/layer/AnnotGeometryUndo.h"

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/layer/AnnotBookEdits.h"
#include "annotations/model/AnnotShapes.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "book/CPDFBook.h"
#include "view/creators/CreatorServices.h"

using namespace tavro;

namespace {

// The model of an annotation number and its index; null when not loaded.
CTavroAnnotation *FindModel(CPDFBook *book, int annotNumber, int *index) {
    CTavroAnnotManager *manager = BookAnnotManager(book);
    *index = manager ? manager->FindByObjNum(annotNumber) : -1;
    return manager ? manager->GetAnnotation(*index) : nullptr;
}

void Finish(CPDFBook *book, CTavroAnnotation *model, int index) {
    if (model) model->DropCachedImage(book);
    book->FlushAnnotChanges();
    AnnounceModelRestored(book, index);
}

}  // namespace

int CUndoAnnotMove::MoveBy(double dx, double dy) {
    if (!m_book) return 0;
    int index = -1;
    CTavroAnnotation *model = FindModel(m_book, m_annotNumber, &index);
    const bool moved = MoveAnnotInDocument(m_book, m_page, m_annotNumber, dx, dy);
    if (!model && !moved) return 0;
    if (model) model->MoveBy(dx, dy);
    MarkAnnotsEdited(m_book);
    Finish(m_book, model, index);
    return 1;
}

int CUndoAnnotSetRect::Apply(const AnnotBox &rect) {
    if (!m_book) return 0;
    int index = -1;
    CTavroAnnotation *model = FindModel(m_book, m_annotNumber, &index);
    if (!model) return 0;
    WriteAnnotRect(m_book, *model, true, rect);
    if (model->type != kAnnotLine) model->SetShapeRect(rect.x0, rect.y0, rect.x1, rect.y1);
    Finish(m_book, model, index);
    return 1;
}

int CUndoAnnotSetLinePoints::Apply(const LinePoints &points, const AnnotBox &rect) {
    if (!m_book) return 0;
    int index = -1;
    auto *line = dynamic_cast<CTavroLineAnnot *>(FindModel(m_book, m_annotNumber, &index));
    if (!line) return 0;
    if (PageAnnotEditor *editor = BookAnnotEditor(m_book)) {
        AnnotPageSelection selection(*editor, m_page);
        const int at = selection.locked() ? editor->FindAnnotByObjNum(m_annotNumber) : -1;
        if (at >= 0) {
            const double xy[4] = {points.x1, points.y1, points.x2, points.y2};
            editor->SetPoints(at, xy, 2, true);
            editor->SetRect(at, false, rect.x0, rect.y0, rect.x1, rect.y1);
        }
    }
    line->rect[0] = rect.x0, line->rect[1] = rect.y0, line->rect[2] = rect.x1, line->rect[3] = rect.y1;
    line->points[0] = points.x1, line->points[1] = points.y1, line->points[2] = points.x2, line->points[3] = points.y2;
    Finish(m_book, line, index);
    return 1;
}
