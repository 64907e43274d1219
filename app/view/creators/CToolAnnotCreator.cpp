#include "view/creators/CToolAnnotCreator.h"

#include <utility>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/load/AnnotWriter.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "platform/ui/core/Window.h"
#include "talk/TalkClient.h"
#include "view/creators/CUndoAnnotCreate.h"
#include "view/creators/CreatorServices.h"

namespace {

// The repaint around a new annotation's shape, in pixels.
constexpr int kCreatedMargin = 5;

}  // namespace

void CToolAnnotCreator::Activate() {
    // Nothing stays selected while an annotation is made.
    if (m_feedback) m_feedback->SendViewCommand(tavro::kCmdDeselect);
    if (m_view) m_view->invalidateAll();
}

void CToolAnnotCreator::Deactivate() {
    if (m_view) m_view->invalidateAll();
}

bool CToolAnnotCreator::IsOverPage(tavro::BookPoint point) const {
    if (!m_book || !m_book->IsOpen()) return false;
    float x = 0, y = 0;
    int page = -1;
    m_book->DeviceToPagePoint(&x, &y, &page, point.x, point.y);
    if (!m_book->IsPageVisible(page)) return false;
    const tavro::BookPoint scroll = m_bookView ? m_bookView->GetScrollPos() : tavro::BookPoint{};
    const plat::ui::Rect r = m_book->GetPageLayoutRect(page);
    return r.contains(point.x + scroll.x, point.y + scroll.y);
}

bool CToolAnnotCreator::OnMouseMove(unsigned, tavro::BookPoint point) {
    if (IsOverPage(point)) return true;
    if (m_view) m_view->setCursor(plat::Cursor::No);
    return false;
}

int CToolAnnotCreator::CreateAnnotation(std::unique_ptr<CTavroAnnotation> model, int relatedObjNum, int reserved) {
    // The writer takes what a model refers to from the model itself.
    (void)relatedObjNum;
    (void)reserved;
    CTavroAnnotManager *manager = tavro::BookAnnotManager(m_book);
    if (!manager || !model) return -1;
    PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book);
    CUndoStack *undo = m_book->m_undoStack.get();
    const int page = model->page;
    if (undo) undo->BeginGroup(page);

    CTalkClient *talks = tavro::BookTalkClient(m_book);
    CTalk *talk = talks ? talks->CreateTalk(nullptr, nullptr, model->name.c_str()) : nullptr;
    if (talk) model->SetName(talk->talkId);
    manager->ApplyDefaultStyle(model.get());
    const int annotNumber = CreatePdfAnnot(*manager, editor, model.get());
    if (annotNumber <= 0) {
        // No annotation on the page: no model, no talk and no undo step
        // that would stand for nothing.
        if (talk) talks->DeleteTalk(talk);
        if (undo) undo->EndGroup();
        return -1;
    }
    if (talk) talk->number = annotNumber;
    m_book->FlushAnnotChanges();
    double shape[4];
    model->GetShapeRect(shape);
    if (m_bookView)
        m_bookView->InvalidateRect(m_book->PageRectToDevice(page, shape).normalized().inflated(kCreatedMargin));

    const int index = manager->AddAnnotation(std::move(model));
    manager->m_changed = 1;
    m_book->m_modified = 1;
    if (m_bookView) {
        m_bookView->PostEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsAdded, index));
        m_bookView->PostEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsSelectAndShow, index));
    }
    int pageIndex = -1;
    if (editor) {
        tavro::AnnotPageSelection selection(*editor, page);
        if (selection.locked()) pageIndex = editor->FindAnnotByObjNum(annotNumber);
    }
    if (pageIndex >= 0) RecordAnnotCreateUndo(m_book, page, annotNumber, pageIndex);
    if (undo) undo->EndGroup();
    return index;
}
