// The annotation layer's input: the left button (pop-up notes, handles,
// selection), double-clicks, the context menus, the arrow keys, its
// commands, deleting and the pop-up note window.
#include <algorithm>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/layer/AnnotToolCommands.h"
#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/layer/PopupNoteWindow.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/UndoStack.h"
#include "commands/CommandIds.h"
#include "document/LinkAction.h"
#include "document/PageAnnotation.h"
#include "gdiplus/GpBitmap.h"
#include "talk/TalkClient.h"
#include "view/ViewConstants.h"
#include "view/attach/CLayerEmbeddedFile.h"
#include "view/creators/CUndoAnnotRemove.h"
#include "view/creators/CreatorServices.h"
#include "view/creators/PopupNoteEdits.h"
#include "writer/update/EmbeddedFileStore.h"

using plat::ui::Rect;
using tavro::BookPoint;

namespace {

// Arrow keys move the selection this many pixels, with Shift one.
constexpr int kArrowStep = 10;
constexpr int kFineArrowStep = 1;

// A note shown for a page away: 150 x 120 grown by 4 per author character.
constexpr int kNoteBaseWidth = 150;
constexpr int kNoteBaseHeight = 120;
constexpr int kNoteGrowthPerChar = 4;
constexpr int kNoteRepaintMargin = 5;
constexpr int kBaseNoteDpi = 96;

constexpr int kCmdOpenPopupNote = 33033;
constexpr int kCmdClosePopupNote = 33032;
constexpr int kCmdOpenAttachedFile = 33213;
constexpr int kCmdSaveAttachedFile = 33214;
constexpr int kCmdPlaySound = 33218;
// The main action of an annotation.
constexpr char kMainTrigger[] = "/";

// A note's area in the view's pixels, from its place and 96-dpi size.
plat::ui::Rect NoteArea(CPDFBook *book, const CTavroAnnotation *model) {
    const tavro::BookPoint at = book->PagePointToDevice(model->page, float(model->popupX), float(model->popupY));
    const int dpi = book->m_bookView ? book->m_bookView->GetDpi() : kBaseNoteDpi;
    const int scale = std::max(dpi, kBaseNoteDpi);
    return {at.x, at.y, at.x + model->popupWidth * scale / kBaseNoteDpi,
            at.y + model->popupHeight * scale / kBaseNoteDpi};
}

}  // namespace

// --- the left button

bool CLayerAnnotation::PressOnHandle(unsigned flags, BookPoint point, bool *consumed) {
    int code = -1;
    CTavroAnnotation *model = HitTestSelectionHandles(&code, point);
    if (!model) return false;
    // Another tool takes presses on the handles itself.
    if (!HandToolCurrent()) {
        *consumed = false;
        return true;
    }
    Redraw([&] {
        ClearSelection();
        SelectModel(model, (flags & tavro::MK_CONTROL) != 0);
    });
    double oldRect[4];
    model->GetShapeRect(oldRect);
    if (PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book)) {
        tavro::AnnotPageSelection selection(*editor, model->page);
        const int index = selection.locked() ? editor->FindAnnotByObjNum(model->annotNumber) : -1;
        if (index >= 0) editor->GetRect(index, &oldRect[0], &oldRect[1], &oldRect[2], &oldRect[3], true);
    }
    const plat::ui::Rect device = m_book->PageRectToDevice(model->page, oldRect).normalized();
    const bool lineEnd = code > kHitPointBase && model->type == kAnnotLine;
    if (code >= 0 && code < kHitBody) {
        *consumed = TrackSelectionHandle(model, code, oldRect, device, point);
        return true;
    }
    if (lineEnd) {
        *consumed = TrackSelectionHandle(model, code, oldRect, device, point);
        return true;
    }
    return false;
}

bool CLayerAnnotation::OnLButtonDown(unsigned flags, BookPoint point) {
    if (!HasDocument()) return true;
    const int popup = m_book->HitTestAnnotPopup(point.x, point.y);
    if (CTavroAnnotation *model = popup >= 0 && Manager() ? Manager()->GetAnnotation(popup) : nullptr) {
        OpenPopupNote(model);
        SelectModel(model, false);
        Invalidate();
        return true;
    }
    ClosePopupNote();
    bool consumed = true;
    if (PressOnHandle(flags, point, &consumed)) return consumed;

    CTavroAnnotation *model = m_book->AnnotAt(point.x, point.y);
    if (!model) {
        // The view selects text or pans.
        if (!m_selection.empty()) {
            ClearSelection();
            Invalidate();
        }
        return false;
    }
    if (!HandToolCurrent() && m_feedback) m_feedback->SendViewCommand(tavro::kToolHand);
    SelectModel(model, (flags & tavro::MK_CONTROL) != 0);
    Invalidate();
    if (IsSelectionMovable()) TrackMoveDrag(point);
    return true;
}

// --- double-click

bool CLayerAnnotation::OnLButtonDblClk(unsigned, BookPoint point) {
    CTavroAnnotManager *manager = Manager();
    if (!m_book || !manager) return false;
    const int index = m_book->HitTestAnnot(point.x, point.y);
    CTavroAnnotation *model = manager->GetAnnotation(index);
    if (!model) return false;
    if (!m_selection.empty()) {
        Redraw([&] {
            ClearSelection();
            SelectModel(model, false);
        });
    }
    if (model->brem || model->dragDrop) return true;
    switch (model->type) {
        case kAnnotFreeText:
            if (OpenRichTextEditor(model)) m_activeEditor->SetCaretFromPoint(point);
            return true;
        case kAnnotFileAttach: OpenAttachment(model, tavro::kAttachOpen); return true;
        case kAnnotSound: PlaySound(model); return true;
        default:
            // The note window opens once the event is handled; its edit is
            // one undo step.
            m_noteFromDoubleClick = true;
            Post(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsOpenPopup, index));
            return true;
    }
}

void CLayerAnnotation::OpenAttachment(CTavroAnnotation *model, int kind) {
    if (!model || !m_book->m_embeddedFiles) return;
    const int file = m_book->m_embeddedFiles->FindAnnotationFile(model->annotNumber);
    if (file >= 0) Post(DOC_EVENT_ATTACHMENTS_CHANGED, PackDocEventArg(kind, file));
}

void CLayerAnnotation::PlaySound(CTavroAnnotation *model) {
    if (!model) return;
    PageAnnotation *annot = m_book->FindAnnotByRef(model->annotNumber, -1, model->page);
    LinkAction *action = annot ? m_book->GetAnnotTriggerAction(annot, kMainTrigger) : nullptr;
    if (action && action->GetKind() == actionSound) m_book->ExecuteAction(action, annot, nullptr, nullptr);
}

// --- the context menu

CTavroAnnotation *CLayerAnnotation::SoleSelected(int type) const {
    CTavroAnnotation *only = m_selection.size() == 1 ? m_selection.primary() : nullptr;
    return only && only->type == type ? only : nullptr;
}

bool CLayerAnnotation::OnRButtonDown(unsigned, BookPoint point) {
    // Over the text being edited the editor's own menu shows.
    if (RichTextEditorOpen() && m_activeEditor->OnNcHitTest(point) == HTCLIENT) {
        if (m_feedback) m_feedback->ShowContextMenu(m_activeEditor->ContextMenu(), point);
        return true;
    }
    if (m_selection.empty()) return false;
    const int menu = SoleSelected(kAnnotFileAttach) ? tavro::kMenuAnnotAttachment
                     : SoleSelected(kAnnotSound)    ? tavro::kMenuAnnotSound
                                                    : tavro::kMenuAnnotation;
    if (m_feedback) m_feedback->ShowContextMenu(menu, point);
    return true;
}

// --- keys

bool CLayerAnnotation::OnKeyDown(unsigned key, unsigned, unsigned flags) {
    if (!HasDocument()) return false;
    const int step = (flags & tavro::kModShift) ? kFineArrowStep : kArrowStep;
    int dx = 0, dy = 0;
    switch (key) {
        case tavro::VK_LEFT: dx = -step; break;
        case tavro::VK_UP: dy = -step; break;
        case tavro::VK_RIGHT: dx = step; break;
        case tavro::VK_DOWN: dy = step; break;
        default: return false;
    }
    if (!IsSelectionMovable()) return false;
    if (MoveSelection(dx, dy) > 0) {
        MarkChanged();
        Post(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsChanged, -1));
        Invalidate();
    }
    return true;
}

// --- commands

bool CLayerAnnotation::OnCmdMsg(int id) {
    if (RichTextEditorOpen() && m_activeEditor->OnCommand(id)) return true;
    switch (id) {
        case kCmdOpenAttachedFile: OpenAttachment(SoleSelected(kAnnotFileAttach), tavro::kAttachOpen); return true;
        case kCmdSaveAttachedFile: OpenAttachment(SoleSelected(kAnnotFileAttach), tavro::kAttachSave); return true;
        case kCmdPlaySound: PlaySound(SoleSelected(kAnnotSound)); return true;
        case kCmdOpenPopupNote: OpenSelectedNotes(); return true;
        case kCmdClosePopupNote: CloseSelectedNotes(); return true;
        // The batch export: the talk entries are brought up to date from
        // every model here, and the program writes them to its target.
        case tavro::kCmdAnnotExport:
            if (HasDocument()) SyncTalks(nullptr);
            return false;
        default: break;
    }
    if (RunAnnotsCommand(id)) return true;
    if (RunStyleCommand(id)) return true;
    if (tavro::AnnotToolOfCommand(id)) {
        // The view owns the tool from here; a locked document gets none.
        if (IsEditable()) HandOverTool(tavro::MakeAnnotTool(id, m_book, m_view));
        return true;
    }
    return RunPlacementCommand(id);
}

bool CLayerAnnotation::OnUpdateCmd(int id, tavro::CmdUI &ui) {
    if (RichTextEditorOpen() && m_activeEditor->OnUpdateCommand(id, ui)) return true;
    switch (id) {
        case kCmdOpenAttachedFile:
        case kCmdSaveAttachedFile: ui.enabled = HasDocument() && SoleSelected(kAnnotFileAttach); return true;
        case kCmdPlaySound: ui.enabled = HasDocument() && SoleSelected(kAnnotSound); return true;
        case kCmdOpenPopupNote:
        case kCmdClosePopupNote: ui.enabled = HasDocument() && !m_selection.empty(); return true;
        default: break;
    }
    if (UpdateAnnotsCommand(id, ui)) return true;
    if (UpdateStyleCommand(id, ui)) return true;
    if (const int tool = tavro::AnnotToolOfCommand(id)) {
        ui.enabled = IsEditable();
        ui.checked = m_bookView && m_bookView->GetLastTool() == tool;
        return true;
    }
    return UpdatePlacementCommand(id, ui);
}

// --- deleting

void CLayerAnnotation::Delete() {
    if (!IsEditable() || m_selection.empty()) return;
    DrawSelectionXor(nullptr, 0, 0, nullptr);
    CUndoStack *undo = m_book->m_undoStack.get();
    const bool grouped = undo && undo->BeginGroup(m_book->m_firstShownPage) > 0;
    DeleteSelected();
    if (grouped) undo->EndGroup();
    ClearSelection();
    Invalidate();
    // The panes hear of it once; its handling saves when that is asked for.
    Post(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsRemoved, -1));
}

void CLayerAnnotation::DeleteSelected() {
    CTavroAnnotManager *manager = Manager();
    PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book);
    CTalkClient *talks = tavro::BookTalkClient(m_book);
    if (!m_book || !m_view || !manager || !talks) return;
    ClosePopupNote();
    CUndoStack *undo = m_book->m_undoStack.get();
    // Models, not the entries: the removals notify and change the selection.
    std::vector<CTavroAnnotation *> models;
    for (const auto &e : m_selection.entries()) models.push_back(e.model);
    int deleted = 0;
    for (size_t i = 0; i < models.size(); ++i) {
        CTavroAnnotation *model = models[i];
        if (!model || manager->IndexOf(model) < 0) continue;
        if (!model->name.empty()) {
            if (CTalk *talk = talks->FindTalk(model->name)) talks->DeleteTalk(talk);
            model->SetName(std::u16string());
        }
        Send(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsRemoved, manager->IndexOf(model)));
        // What leaves the page with it leaves the models too (a reply with
        // a state is a model of its own).
        std::vector<int32_t> gone;
        if (editor && model->annotNumber > 0) {
            tavro::AnnotPageSelection selection(*editor, model->page);
            const int index = selection.locked() ? editor->FindAnnotByObjNum(model->annotNumber) : -1;
            if (index >= 0) {
                auto record = std::make_unique<CUndoAnnotRemove>(m_book, model->page, model->annotNumber, index, true);
                for (const auto &d : record->dependents()) gone.push_back(d.number);
                if (undo && undo->GetState() == CUndoStack::kRecording) undo->Push(std::move(record));
                editor->RemoveAnnot(index);
            }
        }
        manager->RemoveAnnotation(manager->IndexOf(model), 0);
        for (const int32_t number : gone) {
            CTavroAnnotation *dependent = manager->GetAnnotation(manager->FindByObjNum(number));
            if (!dependent) continue;
            m_selection.remove(dependent);
            std::replace(models.begin(), models.end(), dependent, static_cast<CTavroAnnotation *>(nullptr));
            Send(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsRemoved, manager->IndexOf(dependent)));
            manager->RemoveAnnotation(manager->IndexOf(dependent), 0);
        }
        ++deleted;
    }
    ClearSelection();
    if (deleted == 0) return;
    MarkChanged();
    m_book->FlushAnnotChanges();
    Invalidate();
}

// --- pop-up notes

int CLayerAnnotation::OpenPopupNote(CTavroAnnotation *model) {
    ClosePopupNote();
    const bool fromDoubleClick = m_noteFromDoubleClick;
    m_noteFromDoubleClick = false;
    const tavro::PopupNoteMaker &maker = tavro::GetPopupNoteMaker();
    if (!model || model->popupOpen < 0 || !maker) return 0;
    // Showing the note is part of the double-click's step.
    CUndoStack *undo = m_book->m_undoStack.get();
    if (fromDoubleClick && undo && !m_noteGroupOpen) m_noteGroupOpen = undo->BeginGroup(model->page) > 0;
    ShowNote(model);
    m_noteWindow = maker(m_book, m_view, model);
    if (!m_noteWindow) return 0;
    model->popupOpen = -1;
    // The live window stands in for the picture until it closes.
    model->SetPopupBitmap(nullptr);
    const plat::ui::Rect area = m_noteWindow->Area();
    tavro::InvalidateWindow(m_view, &area);
    return 1;
}

void CLayerAnnotation::ShowNote(CTavroAnnotation *model) {
    CTavroAnnotManager *manager = Manager();
    if (!model || !manager) return;
    ClosePopupNote();
    if (m_book->IsPageVisible(model->page) && manager->IsShown(model, model->page)) {
        if (tavro::ShowPopupNoteWindow(model, m_book, m_view)) {
            const plat::ui::Rect area = NoteArea(m_book, model);
            tavro::InvalidateWindow(m_view, &area);
        }
    } else if (model->popupWidth <= 0 || model->popupHeight <= 0) {
        const int grown = kNoteGrowthPerChar * int(model->author.size());
        model->popupX = model->rect[2];
        model->popupY = model->rect[1];
        model->popupWidth = kNoteBaseWidth + grown;
        model->popupHeight = kNoteBaseHeight + grown;
    }
    if (model->popupOpen == 0)
        tavro::SetAnnotPopupOpen(m_book, model, 1, model->popupWidth, model->popupHeight, model->popupX, model->popupY);
}

void CLayerAnnotation::CloseNote(CTavroAnnotation *model) {
    if (!model || model->popupOpen == 0) return;
    if (m_noteWindow && m_noteWindow->Model() == model) ClosePopupNote();
    model->SetPopupBitmap(nullptr);
    const plat::ui::Rect area = NoteArea(m_book, model).inflated(kNoteRepaintMargin);
    tavro::InvalidateWindow(m_view, &area);
    tavro::SetAnnotPopupOpen(m_book, model, 0, model->popupWidth, model->popupHeight, model->popupX, model->popupY);
}

void CLayerAnnotation::OpenSelectedNotes() {
    CTavroAnnotation *primary = m_selection.primary();
    if (!HasDocument() || !primary) return;
    // The group holds every note shown and lasts while the primary one's
    // window is open; it ends at once when none opens.
    ClosePopupNote();
    CUndoStack *undo = m_book->m_undoStack.get();
    m_noteGroupOpen = undo && undo->BeginGroup(primary->page) > 0;
    std::vector<CTavroAnnotation *> models;
    for (const auto &e : m_selection.entries()) models.push_back(e.model);
    for (CTavroAnnotation *model : models) ShowNote(model);
    if (!OpenPopupNote(primary)) EndNoteGroup();
    Invalidate();
}

void CLayerAnnotation::CloseSelectedNotes() {
    CTavroAnnotation *primary = m_selection.primary();
    if (!HasDocument() || !primary) return;
    // An open note's edit and group end first: this is a group of its own.
    ClosePopupNote();
    CUndoStack *undo = m_book->m_undoStack.get();
    const bool grouped = undo && undo->BeginGroup(primary->page) > 0;
    std::vector<CTavroAnnotation *> models;
    for (const auto &e : m_selection.entries()) models.push_back(e.model);
    for (CTavroAnnotation *model : models) CloseNote(model);
    if (grouped) undo->EndGroup();
    Invalidate();
}

void CLayerAnnotation::BeginNoteGroup() {
    EndNoteGroup();
    CUndoStack *undo = m_book ? m_book->m_undoStack.get() : nullptr;
    if (undo) m_noteGroupOpen = undo->BeginGroup(m_book->m_currentPage) > 0;
}

void CLayerAnnotation::EndNoteGroup() {
    CUndoStack *undo = m_book ? m_book->m_undoStack.get() : nullptr;
    if (m_noteGroupOpen && undo) undo->EndGroup();
    m_noteGroupOpen = false;
}

void CLayerAnnotation::ClosePopupNote() {
    if (!m_noteWindow) return;
    std::unique_ptr<tavro::PopupNoteWindow> window = std::move(m_noteWindow);
    CTavroAnnotation *model = window->Model();
    if (model) model->popupOpen = 1;
    CUndoStack *undo = m_book ? m_book->m_undoStack.get() : nullptr;
    const bool grouped = undo && model && undo->BeginGroup(model->page) > 0;
    window->Commit();
    if (grouped) undo->EndGroup();
    // The note's group ends here, once, however the note ended.
    EndNoteGroup();
    const plat::ui::Rect area = window->Area().inflated(4);
    window.reset();
    tavro::InvalidateWindow(m_view, &area);
}
