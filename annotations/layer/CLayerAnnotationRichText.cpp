// The layer's side of in-place free-text editing: opening the rich-text
// editor over a model, handing it the view's input, and writing the edit
// back as one undo step when it ends.
#include <algorithm>
#include <memory>
#include <string>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/layer/AnnotPropertyUndo.h"
#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/model/AnnotMarks.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "annotations/richedit/RichEditText.h"
#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "book/BookRenderer.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/UndoStack.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/TextString.h"
#include "document/PageAnnotation.h"
#include "talk/Talk.h"
#include "talk/TalkClient.h"
#include "ui/core/InputMethod.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "view/creators/CUndoAnnotCreate.h"
#include "view/creators/CreatorServices.h"
#include "writer/RichTextDoc.h"

namespace {

// The editor's window grows this much around the annotation at opening.
constexpr int kOpeningMargin = 2;
// The freed area repainted once the editor closes.
constexpr int kClosingMargin = 10;
// Told when the edited annotation left its page before the commit.
constexpr int kAnnotGoneString = 39103;

CTavroFreeTextAnnot *FreeTextOf(CTavroAnnotation *model) {
    return model && model->type == kAnnotFreeText ? dynamic_cast<CTavroFreeTextAnnot *>(model) : nullptr;
}

std::u16string WideOf(const DynString *s) { return s ? tavro::DecodedText(s) : std::u16string(); }

}  // namespace

bool CLayerAnnotation::RichTextEditorOpen() const { return m_activeEditor && m_activeEditor->IsOpen(); }

int CLayerAnnotation::OpenRichTextEditor(CTavroAnnotation *model) {
    CPDFBook *book = m_book;
    if (!book || !book->m_renderer || !book->m_renderer->OkToEditAnnots() || !IsEditable() || !FreeTextOf(model))
        return 0;
    if (RichTextEditorOpen()) CloseRichTextEditor();
    DrawSelectionXor(nullptr, 0, 0, nullptr);
    ClearSelection();
    PageAnnotEditor *service = tavro::BookAnnotEditor(book);
    PageAnnotation *annot = nullptr;
    if (service) {
        tavro::AnnotPageSelection pageSelection(*service, model->page);
        if (pageSelection.locked()) annot = service->GetAnnot(service->FindAnnotByObjNum(model->annotNumber));
    }
    if (!annot) return 0;
    const plat::ui::Rect r = book->PageRectToDevice(model->page, annot->rect).normalized().inflated(kOpeningMargin);
    if (!m_richEdit) {
        m_richEdit = std::make_unique<CAnnotRichTextEdit>(book);
        m_richEdit->Create(m_view, r);
    }
    m_activeEditor = m_richEdit.get();
    // A typewriter just placed by its tool is still a point: its first line
    // starts there.
    const double *mr = model->rect;
    const bool placed = FreeTextOf(model)->typewriter && mr[0] == mr[2] && mr[1] == mr[3];
    const double baseline[4] = {mr[0], mr[1], mr[0], mr[1]};
    m_activeEditor->LoadFromAnnot(annot, nullptr, placed ? baseline : nullptr);
    if (!m_activeEditor->IsOpen()) {
        m_activeEditor = nullptr;
        return 0;
    }
    m_activeEditor->Show(true);
    m_activeEditor->OnSetFocus();
    return 1;
}

void CLayerAnnotation::CloseRichTextEditor() {
    // The commit's own deletions and events come back here: once only.
    if (!m_activeEditor || m_closingEditor) return;
    m_closingEditor = true;
    CAnnotRichTextEdit *editor = m_activeEditor;
    CommitRichTextEditor();
    editor->Show(false);
    editor->LoadFromAnnot(nullptr, nullptr, nullptr);
    editor->InvalidateBox(kClosingMargin, kClosingMargin, 0);
    m_activeEditor = nullptr;
    m_closingEditor = false;
    Invalidate();
}

void CLayerAnnotation::CommitRichTextEditor() {
    CAnnotRichTextEdit *editor = m_activeEditor;
    CTavroAnnotManager *manager = Manager();
    if (!HasDocument() || !manager || !RichTextEditorOpen()) return;
    PageAnnotation *annot = editor->GetAnnot();
    const int number = annot->ref.num;
    CTavroAnnotation *model = manager->GetAnnotation(manager->FindByObjNum(number));
    const int index = manager->IndexOf(model);
    CTavroFreeTextAnnot *text = FreeTextOf(model);
    CRichTextDoc *doc = editor->GetDocument();
    const tavro::DynStringPtr xhtml(doc ? doc->ToXhtml(-1, -1) : nullptr);
    const std::u16string rich = WideOf(xhtml.get());
    const std::u16string plain = editor->GetPlainText();
    const bool changed = !model || plain != model->contents || editor->IsModified();
    const bool newTypewriter = text && text->typewriter && editor->GetBaselineBox();
    // The laid-out text's bounds on the rectangle they were laid out on
    // (restoring the appearance puts the old rectangle back).
    double newRect[4] = {0, 0, 0, 0};
    if (newTypewriter) {
        const TQuad b = editor->GetTextBounds();
        const double *a = editor->GetAnnotRect();
        newRect[0] = b.xMin + a[0], newRect[1] = b.yMin + a[1], newRect[2] = b.xMax + a[0], newRect[3] = b.yMax + a[1];
    }
    editor->RestoreSavedAppearance();
    PageAnnotEditor *service = tavro::BookAnnotEditor(m_book);
    CTalkClient *talks = tavro::BookTalkClient(m_book);
    CUndoStack *undo = m_book->m_undoStack.get();
    if (!model || !service) {
        m_book->FlushAnnotChanges();
        return;
    }
    if (plain.empty() && text && text->typewriter) {
        ClearSelection();
        if (newTypewriter) {
            // Never written: it goes without a trace in the undo history.
            if (CTalk *talk = talks && !model->name.empty() ? talks->FindTalk(model->name) : nullptr) {
                talks->DeleteTalk(talk);
                model->SetName(u"");
            }
            {
                tavro::AnnotPageSelection pageSelection(*service, model->page);
                const int at = pageSelection.locked() ? service->FindAnnotByObjNum(number) : -1;
                if (at >= 0) service->RemoveAnnot(at);
            }
            manager->RemoveAnnotation(index, 0);
        } else {
            SelectModel(model, false);
            const bool grouped = undo && undo->BeginGroup(m_book->m_firstShownPage) > 0;
            DeleteSelected();
            if (grouped) undo->EndGroup();
            ClearSelection();
        }
        m_book->FlushAnnotChanges();
        return;
    }
    if (!changed) {
        m_book->FlushAnnotChanges();
        return;
    }
    bool written = false;
    {
        tavro::AnnotPageSelection pageSelection(*service, model->page);
        const int at = pageSelection.locked() ? service->FindAnnotByObjNum(number) : -1;
        if (at >= 0) {
            const bool grouped = undo && undo->BeginGroup(model->page) > 0;
            std::u16string oldContents, oldRich;
            double oldRect[4] = {0, 0, 0, 0}, oldBounds[4] = {0, 0, 0, 0};
            if (!newTypewriter) {
                oldContents = WideOf(service->GetStringValue(at, "Contents").get());
                oldRich = WideOf(service->GetStringValue(at, "RC").get());
                service->GetRect(at, &oldRect[0], &oldRect[1], &oldRect[2], &oldRect[3]);
                service->GetRect(at, &oldBounds[0], &oldBounds[1], &oldBounds[2], &oldBounds[3], true);
            }
            if (newTypewriter && (newRect[0] != newRect[2] || newRect[1] != newRect[3]))
                service->SetRect(at, false, newRect[0], newRect[1], newRect[2], newRect[3]);
            service->SetStringValue(at, "RC", tavro::DynStringPtr(xhtml ? DynString::fromCopy(xhtml.get()) : nullptr));
            service->SetHiddenInView(at, false);
            service->SetContents(at, plain);
            double rect[4] = {0, 0, 0, 0}, bounds[4] = {0, 0, 0, 0};
            service->GetRect(at, &rect[0], &rect[1], &rect[2], &rect[3]);
            service->GetRect(at, &bounds[0], &bounds[1], &bounds[2], &bounds[3], true);
            model->SetContents(plain);
            std::copy(rect, rect + 4, model->rect);
            model->SetShapeRect(bounds[0], bounds[1], bounds[2], bounds[3]);
            if (CTalk *talk = talks && !model->name.empty() ? talks->FindTalk(model->name) : nullptr) {
                talk->SetContent(plain);
                talk->SetAppearance(model->page, model->ToXml().c_str());
                talks->changed = 1;
            }
            if (newTypewriter) {
                RecordAnnotCreateUndo(m_book, model->page, number, at);
                Post(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsAdded, index));
                Post(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsSelectAndShow, index));
            } else if (undo && undo->GetState() != CUndoStack::kUndoing && undo->GetState() != CUndoStack::kRedoing) {
                undo->Push(std::make_unique<CUndoAnnotSetRichContents>(model->page, number, oldRich, rich, oldContents,
                                                                       plain, oldRect, rect, oldBounds, bounds));
            }
            if (grouped) undo->EndGroup();
            written = true;
        }
    }
    // Once the page is let go: the renderer's lock comes before the
    // editor's (loading a page's annotations takes them in that order).
    if (written) {
        if (m_book->m_bitmaps) m_book->m_bitmaps->InvalidateAnnotBitmaps(model->page, number);
        model->DropCachedImage(m_book);
    }
    m_book->FlushAnnotChanges();
    if (!written) {
        // The annotation left its page meanwhile: nothing is written, and
        // the model and its talk record keep the old text too.
        if (plat::Prompt *prompt = plat::services().prompt)
            prompt->messageBox(plat::Utf16ToUtf8(LoadResourceString(kAnnotGoneString)), "",
                               unsigned(plat::Icon::Warning));
        return;
    }
    manager->m_changed = 1;
    m_book->m_modified = 1;
    Post(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsChanged, index));
}

bool CLayerAnnotation::PreTranslateMessage(const tavro::ViewMessage &msg) {
    using namespace tavro;
    if (!RichTextEditorOpen()) return false;
    CAnnotRichTextEdit *editor = m_activeEditor;
    switch (msg.message) {
        case WM_GETDLGCODE: return true;
        case WM_CHAR:
            for (char16_t c : msg.text) editor->OnChar(c);
            return true;
        case WM_KEYDOWN: return editor->PreTranslateMessage(msg);
        case WM_IME_STARTCOMPOSITION: return editor->OnImeMessage(ImeMessage::StartComposition, 0) != 0;
        case WM_IME_COMPOSITION: return editor->OnImeMessage(ImeMessage::Composition, int(msg.key)) != 0;
        case WM_IME_ENDCOMPOSITION: return editor->OnImeMessage(ImeMessage::EndComposition, int(msg.key)) != 0;
        case WM_IME_REQUEST: {
            TQuad q;
            if (msg.caret && editor->GetCaretQuad(&q))
                *msg.caret = {int(q.xMin), int(q.yMin), int(q.xMax) + 1, int(q.yMax) + 1};
            return true;
        }
        case WM_KILLFOCUS:
            // The editor asks for the end itself when the focus went away.
            editor->OnKillFocus(msg.key != 0);
            return true;
        case WM_LBUTTONDOWN:
            if (editor->OnNcHitTest(msg.point) == HTCLIENT) {
                editor->OnLButtonDown(msg.flags, msg.point);
                return true;
            }
            // A press elsewhere ends the editing and goes on as usual.
            CloseRichTextEditor();
            return false;
        case WM_LBUTTONDBLCLK:
            if (editor->OnNcHitTest(msg.point) != HTCLIENT) return false;
            editor->OnLButtonDblClk(msg.flags, msg.point);
            return true;
        case WM_MOUSEMOVE:
            if (!editor->HasCapture()) return false;
            editor->OnMouseMove(msg.flags, msg.point);
            return true;
        case WM_LBUTTONUP:
            if (!editor->HasCapture()) return false;
            editor->OnLButtonUp(msg.flags, msg.point);
            return true;
        default: return false;
    }
}
