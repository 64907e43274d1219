#include "shell/ui/PopupNoteWindows.h"

#include <QAbstractScrollArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <memory>
#include <string>

#include "annotations/layer/PopupNoteWindow.h"
#include "annotations/model/CTavroAnnotation.h"
#include "book/CPDFBook.h"
#include "book/UndoStack.h"
#include "gdiplus/GpBitmap.h"
#include "panes/ui/CPaneAnnotation.h"
#include "shell/ui/CPopupNoteDlg.h"
#include "talk/Talk.h"
#include "ui/qt/QtWindow.h"
#include "view/creators/PopupNoteEdits.h"

namespace tavro {

namespace {

// The widget whose client coordinates are the view's.
QWidget *ViewSurface(plat::Window *view) {
    auto *window = dynamic_cast<plat::QtWindow *>(view);
    QWidget *widget = window ? window->widget() : nullptr;
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget)) return area->viewport();
    return widget;
}

// Owns a note window; the window goes once the event that ended it is over.
class NoteHolder {
public:
    explicit NoteHolder(CPopupNoteDlg *dialog) : dialog_(dialog) {}
    ~NoteHolder() {
        if (dialog_) dialog_->Dismiss();
    }
    NoteHolder(const NoteHolder &) = delete;
    NoteHolder &operator=(const NoteHolder &) = delete;
    CPopupNoteDlg *get() const { return dialog_.data(); }

private:
    QPointer<CPopupNoteDlg> dialog_;
};

class LiveNote : public PopupNoteWindow {
public:
    LiveNote(CPDFBook *book, CTavroAnnotation *model, CPopupNoteDlg *dialog)
        : book_(book), model_(model), note_(dialog) {}

    CTavroAnnotation *Model() const override { return model_; }

    // The edit's end: the text when it changed, then the place and size
    // when the window moved or was resized (the layer opened the group).
    void Commit() override {
        CPopupNoteDlg *dialog = note_.get();
        if (!dialog) return;
        const std::u16string text = dialog->GetNoteText();
        if (text != CPopupNoteDlg::NormalizeBreaks(model_->contents))
            ApplyPopupNoteEdit(book_, model_, model_->name, model_->annotNumber, text, false);
        if (dialog->SyncToAnnotation() > 0) {
            const CPopupNoteDlg::PopupGeometry &g = dialog->Geometry();
            SetAnnotPopupOpen(book_, model_, 1, g.width, g.height, g.x, g.y);
        }
    }

    plat::ui::Rect Area() const override {
        CPopupNoteDlg *dialog = note_.get();
        if (!dialog) return {};
        const QRect r = dialog->geometry();
        return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    }

    // The note's own focus: a click on the ribbon's gallery makes the main
    // window active, and the note's edit is still the one keys go to.
    bool TextHasFocus() const override {
        CPopupNoteDlg *dialog = note_.get();
        return dialog && dialog->isVisible() && dialog->edit() && dialog->focusWidget() == dialog->edit();
    }

    void SetColor(uint32_t color) override {
        if (CPopupNoteDlg *dialog = note_.get()) dialog->SetNoteColor(color);
    }

private:
    CPDFBook *book_;
    CTavroAnnotation *model_;
    NoteHolder note_;
};

class ReplyEditor : public ReplyEditorWindow {
public:
    ReplyEditor(const ReplyEditorRequest &request, CPopupNoteDlg *dialog)
        : book_(request.book), model_(request.model), talkKey_(request.entry->talkId), number_(request.entry->number),
          note_(dialog), opened_(dialog->GetNoteText()) {}

    void Commit() override {
        CPopupNoteDlg *dialog = note_.get();
        if (!dialog) return;
        CUndoStack *undo = book_->m_undoStack.get();
        if (undo) undo->BeginGroup(model_->page);
        const std::u16string text = dialog->GetNoteText();
        if (text != opened_) ApplyPopupNoteEdit(book_, model_, talkKey_, number_, text, true);
        if (undo) undo->EndGroup();
    }
    QWidget *widget() override { return note_.get(); }

private:
    CPDFBook *book_;
    CTavroAnnotation *model_;
    std::u16string talkKey_;
    int number_;
    NoteHolder note_;
    std::u16string opened_;
};

std::unique_ptr<PopupNoteWindow> MakeLiveNote(CPDFBook *book, plat::Window *view, CTavroAnnotation *model) {
    QWidget *surface = ViewSurface(view);
    if (!surface || !model) return nullptr;
    auto *dialog = new CPopupNoteDlg(surface, CPopupNoteDlg::kTemplateNote);
    dialog->annotation = model;
    dialog->book = book;
    dialog->talkKey = model->name;
    dialog->objectNumber = model->annotNumber;
    dialog->liveEdit = true;
    auto note = std::make_unique<LiveNote>(book, model, dialog);
    dialog->OnInitDialog();
    dialog->SyncFromAnnotation();
    dialog->show();
    dialog->raise();
    dialog->edit()->setFocus(Qt::OtherFocusReason);
    return note;
}

std::unique_ptr<plat::Bitmap> RenderSnapshot(CPDFBook *book, plat::Window *view, CTavroAnnotation *model) {
    QWidget *surface = ViewSurface(view);
    if (!surface) return nullptr;
    CPopupNoteDlg dialog(surface, CPopupNoteDlg::kTemplateNote);
    dialog.annotation = model;
    dialog.book = book;
    dialog.talkKey = model->name;
    dialog.objectNumber = model->annotNumber;
    dialog.readOnly = true;
    dialog.OnInitDialog();
    dialog.SyncFromAnnotation();
    return dialog.CaptureSnapshot();
}

std::unique_ptr<ReplyEditorWindow> MakeReplyEditor(const ReplyEditorRequest &request) {
    if (!request.owner || !request.book || !request.model || !request.entry) return nullptr;
    auto *dialog = new CPopupNoteDlg(request.owner, CPopupNoteDlg::kTemplateReply);
    dialog->annotation = request.model;
    dialog->book = request.book;
    dialog->talkKey = request.entry->talkId;
    dialog->objectNumber = request.entry->number;
    dialog->liveEdit = dialog->replyMode = dialog->listEditor = true;
    dialog->ownerClose = request.close;
    dialog->OnInitDialog();
    dialog->SyncFromAnnotation();
    return std::make_unique<ReplyEditor>(request, dialog);
}

}  // namespace

void InstallPopupNotes() {
    SetPopupNoteMaker(MakeLiveNote);
    SetPopupSnapshotRenderer(RenderSnapshot);
    SetReplyEditorMaker(MakeReplyEditor);
}

}  // namespace tavro
