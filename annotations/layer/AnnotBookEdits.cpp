#include "annotations/layer/AnnotBookEdits.h"

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/model/AnnotShapes.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "view/ViewConstants.h"
#include "view/creators/CreatorServices.h"

namespace tavro {

bool MoveAnnotInDocument(CPDFBook *book, int page, int annotNumber, double dx, double dy) {
    PageAnnotEditor *editor = BookAnnotEditor(book);
    if (!editor || annotNumber <= 0) return false;
    AnnotPageSelection selection(*editor, page);
    const int index = selection.locked() ? editor->FindAnnotByObjNum(annotNumber) : -1;
    return index >= 0 && editor->MoveAnnot(index, dx, dy) > 0;
}

bool ReadAnnotRect(CPDFBook *book, int page, int annotNumber, bool geometry, AnnotBox *out) {
    PageAnnotEditor *editor = BookAnnotEditor(book);
    if (!editor || annotNumber <= 0) return false;
    AnnotPageSelection selection(*editor, page);
    const int index = selection.locked() ? editor->FindAnnotByObjNum(annotNumber) : -1;
    return index >= 0 && editor->GetRect(index, &out->x0, &out->y0, &out->x1, &out->y1, geometry) > 0;
}

WrittenRect WriteAnnotRect(CPDFBook *book, CTavroAnnotation &model, bool rescale, const AnnotBox &rect) {
    WrittenRect written;
    AnnotBox now;
    PageAnnotEditor *editor = BookAnnotEditor(book);
    if (editor && model.annotNumber > 0) {
        AnnotPageSelection selection(*editor, model.page);
        const int index = selection.locked() ? editor->FindAnnotByObjNum(model.annotNumber) : -1;
        if (index >= 0) {
            written.found = true;
            editor->SetRect(index, rescale, rect.x0, rect.y0, rect.x1, rect.y1);
            editor->GetRect(index, &now.x0, &now.y0, &now.x1, &now.y1);
            AnnotBox &b = written.bounds;
            if (editor->GetRect(index, &b.x0, &b.y0, &b.x1, &b.y1, true) <= 0) b = now;
            double points[4];
            auto *line = dynamic_cast<CTavroLineAnnot *>(&model);
            if (line && editor->GetPoints(index, 4, points) >= 4) std::copy_n(points, 4, line->points);
        }
    }
    model.rect[0] = now.x0, model.rect[1] = now.y0, model.rect[2] = now.x1, model.rect[3] = now.y1;
    return written;
}

AnnotBox ModelRect(const CTavroAnnotation &model) { return AnnotBox::Normalised(model.rect); }

AnnotBox AlignmentBox(const CTavroAnnotation &model) {
    if (model.type != kAnnotFreeText) return ModelRect(model);
    double shape[4];
    model.GetShapeRect(shape);
    if (std::equal(shape, shape + 4, model.rect)) return ModelRect(model);
    AnnotBox b = AnnotBox::Normalised(shape);
    const double half = model.GetLineWidth() * 0.5;
    return {b.x0 - half, b.y0 - half, b.x1 + half, b.y1 + half};
}

void MarkAnnotsEdited(CPDFBook *book) {
    if (!book) return;
    if (CTavroAnnotManager *manager = BookAnnotManager(book)) manager->m_changed = 1;
    book->m_modified = 1;
}

void AnnounceModelRestored(CPDFBook *book, int index) {
    CPDFBookView *window = book ? book->m_bookView.get() : nullptr;
    if (!window || !window->IsBound()) return;
    window->SendEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsChanged, index));
    window->SendEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsSelectAndShow, index));
    window->Invalidate();
}

void AnnounceModelEdited(CPDFBook *book, const CTavroAnnotation &model) {
    MarkAnnotsEdited(book);
    CTavroAnnotManager *manager = BookAnnotManager(book);
    CPDFBookView *window = book ? book->m_bookView.get() : nullptr;
    if (!window || !window->IsBound()) return;
    const int index = manager ? manager->IndexOf(&model) : -1;
    window->PostEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsChanged, index));
    window->Invalidate();
}

void AnnounceSelectionEdited(CPDFBook *book) {
    MarkAnnotsEdited(book);
    CPDFBookView *window = book ? book->m_bookView.get() : nullptr;
    if (!window || !window->IsBound()) return;
    window->PostEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsChanged, -1));
    window->Invalidate();
}

}  // namespace tavro
