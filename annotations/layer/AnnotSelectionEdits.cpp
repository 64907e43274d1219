#include "annotations/layer/AnnotSelectionEdits.h"

#include <memory>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/layer/AnnotBookEdits.h"
#include "annotations/model/AnnotShapes.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/UndoStack.h"
#include "commands/CommandIds.h"
#include "view/creators/CreatorServices.h"

namespace tavro {
namespace {

bool Recording(CPDFBook *book) { return book->m_undoStack && book->m_undoStack->GetState() == CUndoStack::kRecording; }

void Push(CPDFBook *book, std::unique_ptr<CUndoInfo> record) {
    if (Recording(book)) book->m_undoStack->Push(std::move(record));
}

// One undo group for as long as it lives (none without a stack).
class UndoGroupScope {
public:
    UndoGroupScope(CPDFBook *book, int page) : stack_(book->m_undoStack.get()) {
        if (stack_) open_ = stack_->BeginGroup(page) > 0;
    }
    ~UndoGroupScope() {
        if (open_) stack_->EndGroup();
    }
    UndoGroupScope(const UndoGroupScope &) = delete;
    UndoGroupScope &operator=(const UndoGroupScope &) = delete;

private:
    CUndoStack *stack_;
    bool open_ = false;
};

int FirstShownPage(CPDFBook *book) {
    int first = 1, last = 1;
    book->GetShownPagePair(&first, &last);
    return first;
}

bool DocumentLoaded(CPDFBook *book) { return book && book->m_renderer && book->m_renderer->IsOpen(); }

// A model moved in its model and its document annotation, recorded.
void MoveModel(CPDFBook *book, CTavroAnnotation &model, PageOffset d) {
    Push(book, std::make_unique<CUndoAnnotMove>(model.page, model.annotNumber, d.dx, d.dy));
    model.MoveBy(d.dx, d.dy);
    MoveAnnotInDocument(book, model.page, model.annotNumber, d.dx, d.dy);
}

// The device offset (dx, dy) in the page's space, through single precision.
PageOffset PageOffsetOf(CPDFBook *book, int page, int dx, int dy) {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    book->DeviceToPagePointOn(page, &x0, &y0, 0, 0);
    book->DeviceToPagePointOn(page, &x1, &y1, dx, dy);
    return {double(x1 - x0), double(y1 - y0)};
}

AnnotBox CropBoxOf(CPDFBook *book, int page) {
    double box[4] = {0, 0, 0, 0};
    book->GetPageCropBox(page, box);
    return AnnotBox::Normalised(box);
}

// The other editable models of the selection, for alignment and sizing.
template <typename Visit>
void ForOthers(const std::vector<CTavroAnnotation *> &selection, const CTavroAnnotation *reference, Visit visit) {
    for (CTavroAnnotation *model : selection)
        if (model && model != reference && model->annotNumber != reference->annotNumber && model->IsEditable())
            visit(*model);
}

void FinishSelectionEdit(CPDFBook *book) {
    book->FlushAnnotChanges();
    AnnounceSelectionEdited(book);
}

// The new shape rectangle of a match: each edge moved as the box's.
AnnotBox MovedLikeBox(const AnnotBox &shape, const AnnotBox &box, const AnnotBox &matched) {
    return {shape.x0 + matched.x0 - box.x0, shape.y0 + matched.y0 - box.y0, shape.x1 + matched.x1 - box.x1,
            shape.y1 + matched.y1 - box.y1};
}

}  // namespace

int MoveAnnotSelection(CPDFBook *book, const std::vector<CTavroAnnotation *> &selection, int dx, int dy) {
    if (!book || (dx == 0 && dy == 0)) return 0;
    int moved = 0;
    {
        UndoGroupScope group(book, FirstShownPage(book));
        for (CTavroAnnotation *model : selection) {
            if (!model || !model->IsEditable() || !book->IsPageVisible(model->page)) continue;
            const PageOffset d = ClampMoveToBox(ModelRect(*model), CropBoxOf(book, model->page),
                                                PageOffsetOf(book, model->page, dx, dy));
            MoveModel(book, *model, d);
            model->DropCachedImage(book);
            ++moved;
        }
    }
    if (moved) book->m_modified = 1;
    book->FlushAnnotChanges();
    return moved;
}

void AlignAnnotSelection(CPDFBook *book, const std::vector<CTavroAnnotation *> &selection,
                         const CTavroAnnotation *reference, int commandId) {
    if (!DocumentLoaded(book) || !reference || selection.size() < 2) return;
    const int rotation = book->ShownPageRotation(reference->page);
    const AnnotBox r = AlignmentBox(*reference);
    {
        UndoGroupScope group(book, FirstShownPage(book));
        ForOthers(selection, reference, [&](CTavroAnnotation &model) {
            MoveModel(book, model, AlignOffset(r, AlignmentBox(model), commandId - kCmdAlignLeft, rotation));
            model.DropCachedImage(book);
        });
    }
    FinishSelectionEdit(book);
}

void MatchAnnotSelectionSize(CPDFBook *book, const std::vector<CTavroAnnotation *> &selection,
                             const CTavroAnnotation *reference, int commandId) {
    if (!DocumentLoaded(book) || !reference || selection.size() < 2) return;
    const int rotation = book->ShownPageRotation(reference->page);
    const AnnotBox r = AlignmentBox(*reference);
    const bool width = commandId != kCmdMatchHeight, height = commandId != kCmdMatchWidth;
    {
        UndoGroupScope group(book, FirstShownPage(book));
        ForOthers(selection, reference, [&](CTavroAnnotation &model) {
            double shapeRect[4];
            model.GetShapeRect(shapeRect);
            const AnnotBox box = AlignmentBox(model);
            const AnnotBox matched = MatchBoxSize(box, r.width(), r.height(), width, height, rotation);
            const AnnotBox shape = MovedLikeBox(AnnotBox::Normalised(shapeRect), box, matched);
            AnnotBox before;
            if (model.annotNumber > 0 && ReadAnnotRect(book, model.page, model.annotNumber, true, &before)) {
                const WrittenRect written = WriteAnnotRect(book, model, true, shape);
                if (model.type != kAnnotLine)
                    model.SetShapeRect(written.bounds.x0, written.bounds.y0, written.bounds.x1, written.bounds.y1);
                Push(book, std::make_unique<CUndoAnnotSetRect>(model.page, model.annotNumber, before, written.bounds));
            }
            model.DropCachedImage(book);
        });
    }
    FinishSelectionEdit(book);
}

bool CanAlignOrSize(CPDFBook *book, const std::vector<CTavroAnnotation *> &selection,
                    const CTavroAnnotation *reference) {
    if (!DocumentLoaded(book) || !reference || selection.size() < 2) return false;
    bool samePage = true;
    ForOthers(selection, reference, [&](CTavroAnnotation &model) { samePage &= model.page == reference->page; });
    return samePage;
}

void CommitAnnotResize(CPDFBook *book, CTavroAnnotation &model, const plat::ui::Rect &deviceRect,
                       const AnnotBox &oldRect) {
    if (!book) return;
    const plat::ui::Rect r = deviceRect.normalized();
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    book->DeviceToPagePointOn(model.page, &x0, &y0, r.left, r.top);
    book->DeviceToPagePointOn(model.page, &x1, &y1, r.right, r.bottom);
    const double corners[4] = {x0, y0, x1, y1};
    AnnotBox rect = AnnotBox::Normalised(corners);
    const WrittenRect written = WriteAnnotRect(book, model, true, rect);
    if (written.found) {
        rect = written.bounds;
        book->FlushAnnotChanges();
    } else {
        model.rect[0] = rect.x0, model.rect[1] = rect.y0, model.rect[2] = rect.x1, model.rect[3] = rect.y1;
    }
    model.SetShapeRect(rect.x0, rect.y0, rect.x1, rect.y1);
    model.DropCachedImage(book);
    {
        UndoGroupScope group(book, model.page);
        Push(book, std::make_unique<CUndoAnnotSetRect>(model.page, model.annotNumber, oldRect, rect));
    }
    AnnounceModelEdited(book, model);
}

void CommitLineEnd(CPDFBook *book, CTavroAnnotation &model, bool startPoint, BookPoint moved) {
    auto *line = dynamic_cast<CTavroLineAnnot *>(&model);
    if (!book || !line) return;
    const LinePoints before{line->points[0], line->points[1], line->points[2], line->points[3]};
    const AnnotBox oldRect = ModelRect(model);
    float x = 0, y = 0;
    book->DeviceToPagePointOn(model.page, &x, &y, moved.x, moved.y);
    // Through single precision, as the drag began.
    const auto f = [](double v) { return double(float(v)); };
    const LinePoints after =
        startPoint ? LinePoints{x, y, f(before.x2), f(before.y2)} : LinePoints{f(before.x1), f(before.y1), x, y};
    line->points[0] = after.x1, line->points[1] = after.y1, line->points[2] = after.x2, line->points[3] = after.y2;
    line->DropCachedImage(book);
    AnnotBox newRect = oldRect;
    if (PageAnnotEditor *editor = BookAnnotEditor(book); editor && model.annotNumber > 0) {
        bool found = false;
        {
            AnnotPageSelection selection(*editor, model.page);
            const int index = selection.locked() ? editor->FindAnnotByObjNum(model.annotNumber) : -1;
            const double xy[4] = {after.x1, after.y1, after.x2, after.y2};
            found = index >= 0 && editor->SetPoints(index, xy, 2, true) > 0 &&
                    editor->GetRect(index, &newRect.x0, &newRect.y0, &newRect.x1, &newRect.y1) > 0;
        }
        if (found) {
            model.rect[0] = newRect.x0, model.rect[1] = newRect.y0, model.rect[2] = newRect.x1,
            model.rect[3] = newRect.y1;
            book->FlushAnnotChanges();
        } else {
            newRect = oldRect;
        }
    }
    {
        UndoGroupScope group(book, model.page);
        Push(book,
             std::make_unique<CUndoAnnotSetLinePoints>(model.page, model.annotNumber, before, after, oldRect, newRect));
    }
    AnnounceModelEdited(book, model);
}

}  // namespace tavro
