#include "view/creators/PopupNoteEdits.h"

#include <memory>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/load/AnnotDates.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "gdiplus/GpBitmap.h"
#include "talk/Talk.h"
#include "talk/TalkClient.h"
#include "view/ViewConstants.h"
#include "view/creators/CreatorServices.h"

namespace {

using tavro::AnnotPageSelection;
using tavro::BookAnnotEditor;
using tavro::BookAnnotManager;
using tavro::BookTalkClient;

tavro::PopupSnapshotRenderer &Renderer() {
    static tavro::PopupSnapshotRenderer renderer;
    return renderer;
}

bool UndoRecording(CPDFBook *book) {
    return book->m_undoStack && book->m_undoStack->GetState() == CUndoStack::kRecording;
}

// A group of the book's undo stack for a page, open for the holder's life.
class UndoGroup {
public:
    UndoGroup(CPDFBook *book, int page) : m_undo(book->m_undoStack.get()) {
        if (m_undo) m_undo->BeginGroup(page);
    }
    ~UndoGroup() {
        if (m_undo) m_undo->EndGroup();
    }
    UndoGroup(const UndoGroup &) = delete;
    UndoGroup &operator=(const UndoGroup &) = delete;

private:
    CUndoStack *m_undo;
};

// The Popup of the annotation at index on the selected page: its
// rectangle (always, or only when changed) and its Open flag; one made
// when it has none. True when one was made.
bool WritePopup(PageAnnotEditor &editor, int at, int open, double x, double y, int width, int height, bool changed) {
    const int popupNum = editor.GetRefValue(at, "Popup");
    const int popupAt = popupNum > 0 ? editor.FindAnnotByObjNum(popupNum) : -1;
    if (popupAt < 0) {
        editor.CreatePopup(at, open > 0, x, y - height, x + width, y);
        return true;
    }
    if (!changed) return false;
    editor.SetRect(popupAt, false, x, y - height, x + width, y);
    if (editor.GetBoolValue(popupAt, "Open") != (open > 0 ? 1 : 0)) editor.SetBoolValue(popupAt, "Open", open > 0);
    return false;
}

// The model's XML as its talk entry's appearance.
void SyncTalkAppearance(CPDFBook *book, CTavroAnnotation *model) {
    CTalkClient *talks = BookTalkClient(book);
    CTalk *talk = talks && !model->name.empty() ? talks->FindTalk(model->name) : nullptr;
    if (talk && talk->SetAppearance(model->page, model->ToXml().c_str())) talks->changed = 1;
}

// A free text's rectangle as the editor has it now, into the model.
void TakeFreeTextRect(PageAnnotEditor &editor, int at, CTavroAnnotation *model) {
    double r[4];
    if (editor.GetRect(at, &r[0], &r[1], &r[2], &r[3]) <= 0) return;
    std::copy(r, r + 4, model->rect);
    model->SetShapeRect(r[0], r[1], r[2], r[3]);
}

CTavroAnnotation *ModelByNumber(CPDFBook *book, int number, int *index) {
    CTavroAnnotManager *manager = BookAnnotManager(book);
    *index = manager ? manager->FindByObjNum(number) : -1;
    return manager ? manager->GetAnnotation(*index) : nullptr;
}

std::u16string TextOf(PageAnnotEditor &editor, int at, const char *key) {
    tavro::DynStringPtr value = editor.GetStringValue(at, key);
    return DecodeTextString(value.get());
}

}  // namespace

namespace tavro {

void SetPopupSnapshotRenderer(PopupSnapshotRenderer renderer) { Renderer() = std::move(renderer); }

int ShowPopupNoteWindow(CTavroAnnotation *model, CPDFBook *book, plat::Window *view) {
    if (!book || !model || model->popupOpen < 1 || model->popupWidth < 1 || model->popupHeight < 1 ||
        model->popupBitmap || !Renderer())
        return 0;
    std::unique_ptr<plat::Bitmap> snapshot = Renderer()(book, view, model);
    if (!snapshot) return 0;
    model->SetPopupBitmap(std::move(snapshot));
    return 1;
}

void RefreshPopupNotes(CPDFBook *book, plat::Window *view) {
    CTavroAnnotManager *manager = BookAnnotManager(book);
    if (!manager) return;
    for (int i = 0, n = manager->GetCount(); i < n; ++i) {
        CTavroAnnotation *model = manager->GetAnnotation(i);
        if (!model || model->popupOpen < 1) continue;
        if (book->IsPageVisible(model->page) && manager->IsShown(model, model->page))
            ShowPopupNoteWindow(model, book, view);
        else
            model->SetPopupBitmap(nullptr);
    }
}

int SetAnnotPopupOpen(CPDFBook *book, CTavroAnnotation *model, int open, int width, int height, double x, double y) {
    if (!book || !model) return 0;
    int changed = x != model->popupX || y != model->popupY || open != model->popupOpen || width != model->popupWidth ||
                  height != model->popupHeight;
    if (changed) {
        UndoGroup group(book, model->page);
        if (UndoRecording(book))
            book->m_undoStack->Push(std::make_unique<CUndoAnnotPopup>(*model, open, x, y, width, height));
    }
    model->popupOpen = open, model->popupX = x, model->popupY = y;
    model->popupWidth = width, model->popupHeight = height;
    if (PageAnnotEditor *editor = BookAnnotEditor(book)) {
        AnnotPageSelection selection(*editor, model->page);
        const int at = selection.locked() ? editor->FindAnnotByObjNum(model->annotNumber) : -1;
        if (at >= 0 && WritePopup(*editor, at, open, x, y, width, height, changed)) changed = 1;
    }
    if (!changed) return 0;
    SyncTalkAppearance(book, model);
    CTavroAnnotManager *manager = BookAnnotManager(book);
    if (manager) manager->m_changed = 1;
    book->m_modified = 1;
    if (book->m_bookView)
        book->m_bookView->PostEvent(DOC_EVENT_ANNOTS_CHANGED,
                                    PackDocEventArg(0, manager ? manager->IndexOf(model) : -1));
    return 1;
}

int ApplyPopupNoteEdit(CPDFBook *book, CTavroAnnotation *model, const std::u16string &talkKey, int objNum,
                       const std::u16string &text, bool postRefresh) {
    if (!book || !model) return 0;
    int changed = 0;
    bool reply = true;
    int target = objNum;
    CTalkClient *talks = BookTalkClient(book);
    if (CTalk *talk = talks && !talkKey.empty() ? talks->FindTalk(talkKey) : nullptr) {
        if (talk->GetContent() != text && talk->SetContent(text)) {
            changed = 1;
            talks->changed = 1;
        }
        target = talk->number;
    }
    if (model->annotNumber == target) {
        if (model->contents != text) {
            model->SetContents(text);
            changed = 1;
        }
        reply = false;
    }
    CTavroAnnotManager *manager = BookAnnotManager(book);
    if (!changed || !manager) return changed;
    const int index = manager->IndexOf(model);
    if (PageAnnotEditor *editor = BookAnnotEditor(book)) {
        UndoGroup group(book, model->page);
        AnnotPageSelection selection(*editor, model->page);
        const int at = selection.locked() ? editor->FindAnnotByObjNum(target) : -1;
        if (at >= 0) {
            const std::u16string oldContents = TextOf(*editor, at, "Contents");
            const std::u16string oldRich = TextOf(*editor, at, "RC");
            if (UndoRecording(book))
                book->m_undoStack->Push(
                    std::make_unique<CUndoAnnotPopupContents>(*model, target, oldContents, text, oldRich, u""));
            editor->RemoveRichContents(at);
            editor->SetContents(at, text);
            if (model->type == kAnnotFreeText && target == model->annotNumber) TakeFreeTextRect(*editor, at, model);
        }
    }
    manager->m_changed = 1;
    book->m_modified = 1;
    book->FlushAnnotChanges();
    if (index >= 0 && book->m_bookView) {
        if (postRefresh)
            book->m_bookView->PostEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsNoteStale, index));
        book->m_bookView->SendEvent(DOC_EVENT_ANNOTS_CHANGED,
                                    PackDocEventArg(reply ? kAnnotsRepliesChanged : kAnnotsChanged, index));
    }
    return changed;
}

}  // namespace tavro

CUndoAnnotPopup::CUndoAnnotPopup(const CTavroAnnotation &model, int open, double x, double y, int width, int height)
    : m_page(model.page), m_annotNumber(model.annotNumber),
      m_old{model.popupOpen, model.popupX, model.popupY, model.popupWidth, model.popupHeight}, m_new{open, x, y, width,
                                                                                                     height} {}

int CUndoAnnotPopup::Apply(const State &s) {
    int index = -1;
    CTavroAnnotation *model = ModelByNumber(m_book, m_annotNumber, &index);
    if (!model) return 0;
    model->popupOpen = s.open, model->popupX = s.x, model->popupY = s.y;
    model->popupWidth = s.width, model->popupHeight = s.height;
    model->SetPopupBitmap(nullptr);
    if (PageAnnotEditor *editor = BookAnnotEditor(m_book)) {
        AnnotPageSelection selection(*editor, m_page);
        const int at = selection.locked() ? editor->FindAnnotByObjNum(m_annotNumber) : -1;
        if (at >= 0) WritePopup(*editor, at, s.open, s.x, s.y, s.width, s.height, true);
    }
    SyncTalkAppearance(m_book, model);
    if (m_book->m_bookView) m_book->m_bookView->Invalidate();
    return 1;
}

CUndoAnnotPopupContents::CUndoAnnotPopupContents(const CTavroAnnotation &model, int target, std::u16string oldContents,
                                                 std::u16string newContents, std::u16string oldRich,
                                                 std::u16string newRich)
    : m_page(model.page), m_annotNumber(model.annotNumber), m_target(target), m_oldRich(std::move(oldRich)),
      m_newRich(std::move(newRich)), m_oldContents(std::move(oldContents)), m_newContents(std::move(newContents)) {}

int CUndoAnnotPopupContents::Apply(const std::u16string &contents, const std::u16string &rich) {
    int index = -1;
    CTavroAnnotation *model = ModelByNumber(m_book, m_annotNumber, &index);
    if (!model) return 0;
    int result = 0;
    const bool own = m_target == m_annotNumber;
    const bool freeText = own && model->type == kAnnotFreeText;
    if (PageAnnotEditor *editor = BookAnnotEditor(m_book)) {
        AnnotPageSelection selection(*editor, m_page);
        const int at = selection.locked() ? editor->FindAnnotByObjNum(m_target) : -1;
        if (at >= 0) {
            if (!rich.empty())
                editor->SetTextValue(at, "RC", rich);
            else
                editor->RemoveRichContents(at);
            result = editor->SetContents(at, contents);
            // Removing an entry that is not there is no failure.
            if (contents.empty()) result = 1;
            if (freeText) TakeFreeTextRect(*editor, at, model);
        }
    }
    if (own) {
        model->SetContents(contents);
        model->SetPopupBitmap(nullptr);
    }
    CTalkClient *talks = BookTalkClient(m_book);
    CTalk *root = talks && !model->name.empty() ? talks->FindTalk(model->name) : nullptr;
    if (CTalk *entry = root ? root->FindByNumber(m_target) : nullptr) entry->SetContent(contents);
    if (freeText) model->DropCachedImage(m_book);
    m_book->FlushAnnotChanges();
    if (CPDFBookView *view = m_book->m_bookView.get()) {
        view->SendEvent(DOC_EVENT_ANNOTS_CHANGED,
                        PackDocEventArg(own ? kAnnotsChanged : tavro::kAnnotsRepliesChanged, index));
        view->SendEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsSelectAndShow, index));
        if (freeText) view->Invalidate();
    }
    return result;
}
