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

// The repaint around a new annotation's shape or a tracker's figure, in
// pixels.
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

bool CToolAnnotCreator::HasManager() const { return tavro::BookAnnotManager(m_book) != nullptr; }

TFPoint CToolAnnotCreator::PagePoint(tavro::BookPoint point, int *page) const {
    float x = 0, y = 0;
    int found = -1;
    m_book->DeviceToPagePoint(&x, &y, &found, point.x, point.y);
    if (page) *page = found;
    return {x, y};
}

TFPoint CToolAnnotCreator::PagePointOn(int page, tavro::BookPoint point) const {
    float x = 0, y = 0;
    m_book->DeviceToPagePointOn(page, &x, &y, point.x, point.y);
    return {x, y};
}

void CToolAnnotCreator::RepaintBand(tavro::BookPoint a, tavro::BookPoint b) {
    const plat::ui::Rect band = plat::ui::Rect{a.x, a.y, b.x, b.y}.normalized().inflated(kCreatedMargin);
    if (m_feedback)
        m_feedback->Repaint(band);
    else if (m_view)
        m_view->invalidate(band);
}

void CToolAnnotCreator::InvalidateView() {
    if (m_view) m_view->invalidateAll();
}

bool CToolAnnotCreator::OnMouseMove(unsigned, tavro::BookPoint point) {
    if (IsOverPage(point)) return true;
    if (m_view) m_view->setCursor(plat::Cursor::No);
    return false;
}

int CToolAnnotCreator::AddModel(std::unique_ptr<CTavroAnnotation> model, int32_t related) {
    CTavroAnnotManager *manager = tavro::BookAnnotManager(m_book);
    if (!manager || !model) {
        tavro::DropStreamHandle(m_book, related);
        return -1;
    }
    PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book);
    CTalkClient *talks = tavro::BookTalkClient(m_book);
    CTalk *talk = talks ? talks->CreateTalk(nullptr, nullptr, model->name.c_str()) : nullptr;
    if (talk) model->SetName(talk->talkId);
    manager->ApplyDefaultStyle(model.get());
    const int annotNumber = CreatePdfAnnot(*manager, editor, model.get(), related);
    if (annotNumber <= 0) {
        // No annotation on the page: no model and no talk that would stand
        // for nothing.
        if (talk) talks->DeleteTalk(talk);
        return -1;
    }
    if (talk) talk->number = annotNumber;
    m_book->FlushAnnotChanges();
    double shape[4];
    model->GetShapeRect(shape);
    if (m_bookView)
        m_bookView->InvalidateRect(m_book->PageRectToDevice(model->page, shape).normalized().inflated(kCreatedMargin));
    return manager->AddAnnotation(std::move(model));
}

int CToolAnnotCreator::CreateAnnotation(std::unique_ptr<CTavroAnnotation> model, int32_t related, int reserved) {
    (void)reserved;
    if (!HasManager() || !model) {
        tavro::DropStreamHandle(m_book, related);
        return -1;
    }
    CUndoStack *undo = m_book->m_undoStack.get();
    const int page = model->page;
    if (undo) undo->BeginGroup(page);
    const int index = AddModel(std::move(model), related);
    if (index < 0) {
        if (undo) undo->EndGroup();
        return -1;
    }
    CTavroAnnotManager *manager = tavro::BookAnnotManager(m_book);
    const int annotNumber = manager->GetAnnotation(index)->annotNumber;
    manager->m_changed = 1;
    m_book->m_modified = 1;
    if (m_bookView) {
        m_bookView->PostEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsAdded, index));
        m_bookView->PostEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsSelectAndShow, index));
    }
    tavro::RecordAnnotCreateUndoOf(m_book, page, annotNumber);
    if (undo) undo->EndGroup();
    return index;
}
