#include "annotations/layer/AnnotPropertyUndo.h"

#include <algorithm>
#include <utility>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "book/BookRenderer.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "core/DynStringPtr.h"
#include "core/TextString.h"
#include "talk/Talk.h"
#include "talk/TalkClient.h"
#include "view/creators/CreatorServices.h"

using namespace tavro;

namespace {

CTavroAnnotation *FindModel(CPDFBook *book, int annotNumber, int *index) {
    CTavroAnnotManager *manager = BookAnnotManager(book);
    *index = manager ? manager->FindByObjNum(annotNumber) : -1;
    return manager ? manager->GetAnnotation(*index) : nullptr;
}

}  // namespace

void CUndoAnnotSetPropery::NotifyChanged() {
    if (!m_book) return;
    int index = -1;
    CTavroAnnotation *model = FindModel(m_book, m_annotNumber, &index);
    CPDFBookView *window = m_book->m_bookView.get();
    const bool bound = window && window->IsBound();
    if (bound) window->SendEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsPopupStaleLast, index));
    // The drawn images of the annotation, and the page under it, are the
    // old ones until dropped.
    if (m_book->m_bitmaps) {
        m_book->m_bitmaps->InvalidateAnnotBitmaps(m_page, m_annotNumber);
        if (model)
            m_book->m_bitmaps->InvalidatePageArea(m_page, true, model->rect[0], model->rect[1], model->rect[2],
                                                  model->rect[3]);
    }
    if (model) model->DropCachedImage(m_book);
    m_book->FlushAnnotChanges();
    if (!bound) return;
    window->SendEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsChanged, index));
    window->SendEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsSelectAndShow, index));
    window->Invalidate();
}

CUndoAnnotSetRichContents::CUndoAnnotSetRichContents(int page, int32_t annotNumber, std::u16string oldRich,
                                                     std::u16string newRich, std::u16string oldContents,
                                                     std::u16string newContents, const double *oldRect,
                                                     const double *newRect, const double *oldBounds,
                                                     const double *newBounds)
    : CUndoAnnotSetPropery(page, annotNumber), m_oldRich(std::move(oldRich)), m_newRich(std::move(newRich)),
      m_oldContents(std::move(oldContents)), m_newContents(std::move(newContents)) {
    if (!oldRect || !newRect || !oldBounds || !newBounds) return;
    m_rectsGiven = 1;
    std::copy(oldRect, oldRect + 4, m_oldRect);
    std::copy(newRect, newRect + 4, m_newRect);
    std::copy(oldBounds, oldBounds + 4, m_oldBounds);
    std::copy(newBounds, newBounds + 4, m_newBounds);
}

int CUndoAnnotSetRichContents::Undo() {
    if (!ApplyValue(m_oldRich, m_oldContents, m_rectsGiven ? m_oldRect : nullptr, m_rectsGiven ? m_oldBounds : nullptr))
        return 0;
    NotifyChanged();
    return 1;
}

int CUndoAnnotSetRichContents::Redo() {
    if (!ApplyValue(m_newRich, m_newContents, m_rectsGiven ? m_newRect : nullptr, m_rectsGiven ? m_newBounds : nullptr))
        return 0;
    NotifyChanged();
    return 1;
}

void CUndoAnnotSetRichContents::NotifyChanged() { CUndoAnnotSetPropery::NotifyChanged(); }

int CUndoAnnotSetRichContents::ApplyValue(const std::u16string &rich, const std::u16string &contents,
                                          const double *rect, const double *bounds) {
    if (!m_book) return 0;
    int index = -1;
    CTavroAnnotation *model = FindModel(m_book, m_annotNumber, &index);
    PageAnnotEditor *editor = BookAnnotEditor(m_book);
    if (!editor) return 0;
    int result = 0;
    {
        AnnotPageSelection pageSelection(*editor, m_page);
        const int at = pageSelection.locked() ? editor->FindAnnotByObjNum(m_annotNumber) : -1;
        // An annotation no longer on its page: nothing changes, the model
        // and its talk record neither, so what shows stays what is saved.
        if (at < 0) return 0;
        auto writeRects = [&] {
            if (rect) editor->SetRect(at, false, rect[0], rect[1], rect[2], rect[3]);
            if (bounds) editor->SetRect(at, true, bounds[0], bounds[1], bounds[2], bounds[3]);
        };
        writeRects();
        editor->SetStringValue(at, "RC",
                               DynStringPtr(rich.empty() ? nullptr : MakePDFTextString(rich.c_str(), nullptr)));
        editor->SetHiddenInView(at, false);
        result = editor->SetContents(at, contents);
        writeRects();
    }
    if (model) {
        model->SetContents(contents);
        model->DropCachedImage(m_book);
        if (rect) std::copy(rect, rect + 4, model->rect);
        if (bounds) model->SetShapeRect(bounds[0], bounds[1], bounds[2], bounds[3]);
        CTalkClient *talks = BookTalkClient(m_book);
        if (CTalk *talk = talks && !model->name.empty() ? talks->FindTalk(model->name) : nullptr) {
            talk->SetContent(contents);
            talk->SetAppearance(model->page, model->ToXml().c_str());
            talks->changed = 1;
        }
    }
    return result;
}
