// The annotation layer's document events: page changes, undo and redo,
// opening, saving and closing, the annotation-change kinds every part of
// the program sends it, the automatic save and the document-ready load.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/model/AnnotMarkups.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "base/Utf16.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/UndoStack.h"
#include "book/ViewerSettings.h"
#include "gdiplus/GpBitmap.h"
#include "talk/Talk.h"
#include "talk/TalkClient.h"
#include "text/PDFTextExtractor.h"
#include "text/TextSelection.h"
#include "view/ViewConstants.h"
#include "view/creators/CreatorServices.h"
#include "view/creators/PopupNoteEdits.h"

namespace {

// The layer's own kind: select the model kept by number once the page
// change that showing it asked for has settled.
constexpr int kAnnotsSelectKept = 0x61;
// A page change settles within a few posted events; then the model is
// given up.
constexpr int kMaxSelectTries = 8;
constexpr int kKindsAddedBit = 0x100000;
constexpr int kKindsRemovedBit = 0x200000;
constexpr int kToolHandedOver = 32;

// A file we may write and that is not marked read-only (a privileged user
// may write those too, but the mark says to leave it alone).
bool IsWritableFile(const std::string &path) {
    struct stat st {};
    if (access(path.c_str(), W_OK) != 0 || stat(path.c_str(), &st) != 0) return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

int KindOf(intptr_t arg) { return int((arg & kDocEventKindMask) >> 16); }
int IndexOf(intptr_t arg) { return int(arg & kDocEventIndexMask); }

}  // namespace

void CLayerAnnotation::PageLeft() {
    CloseRichTextEditor();
    ClosePopupNote();
    ClearSelection();
}

void CLayerAnnotation::OnDocClosed() {
    CloseRichTextEditor();
    m_richEdit.reset();
    ClosePopupNote();
    EndNoteGroup();
    ClearSelection();
    m_annotsLoaded = false;
}

int CLayerAnnotation::OnDocEvent(uint32_t code, intptr_t arg) {
    switch (code) {
        case DOC_EVENT_PAGE_LEAVE:
        case DOC_EVENT_BEFORE_CLOSE:
        case DOC_EVENT_BEFORE_SAVE_PROMPT:
        case DOC_EVENT_FULL_SCREEN_BEGIN:
        case DOC_EVENT_FULL_SCREEN_END: PageLeft(); return 0;
        case DOC_EVENT_ANNOTS_CHANGED: return OnAnnotsChanged(arg);
        case DOC_EVENT_PAGE_ENTER:
            // The open notes of the pages now shown get their pictures.
            tavro::RefreshPopupNotes(m_book, m_view);
            return 0;
        case DOC_EVENT_TOOL_CHANGED:
            // A tool change ends an in-place edit.
            CloseRichTextEditor();
            ClosePopupNote();
            return 0;
        case kToolHandedOver:
        case DOC_EVENT_ANNOT_LIST_RESET: ClosePopupNote(); return 0;
        case DOC_EVENT_DOWNLOAD_PROGRESS:
            if (arg == kDownloadFinishedEcho) DocumentReady();
            return 0;
        case DOC_EVENT_VIEW_ATTACHED: DocumentReady(); return 0;
        case DOC_EVENT_DOC_CLOSED: OnDocClosed(); return 0;
        case DOC_EVENT_BATCH_EDIT:
            if (arg == 0) Deselect();
            return 0;
        case DOC_EVENT_UNDO_BEGIN:
            ClosePopupNote();
            Deselect();
            m_pendingChanges = 0;
            return 0;
        case DOC_EVENT_UNDO_END:
            // One notice for all the models the step added or removed.
            if (m_pendingChanges & kKindsRemovedBit)
                Post(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsRemoved, -1));
            else if (m_pendingChanges & kKindsAddedBit)
                Post(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsAdded, -1));
            m_pendingChanges = 0;
            return 0;
        case DOC_EVENT_BEFORE_SAVE:
            // What is being typed goes into the file too.
            CloseRichTextEditor();
            SyncTalks(nullptr);
            return 0;
        case DOC_EVENT_ANNOT_FONT_FACE_SET:
        case DOC_EVENT_ANNOT_FONT_SIZE_SET:
        case DOC_EVENT_ANNOT_LINE_COLOR_SET:
        case DOC_EVENT_ANNOT_FONT_COLOR_SET:
        case DOC_EVENT_ANNOT_FILL_COLOR_SET:
        case DOC_EVENT_ANNOT_NO_FILL_SET:
        case DOC_EVENT_ANNOT_OPACITY_SET:
        case DOC_EVENT_ANNOT_OPACITY_STEP:
        case DOC_EVENT_ANNOT_LINE_WIDTH_SET: return OnStyleRequest(code, arg);
        case DOC_EVENT_EDITOR_DONE:
            // lParam 0 only tells that the caret moved.
            if (arg != 0 && m_activeEditor && arg == reinterpret_cast<intptr_t>(m_activeEditor)) CloseRichTextEditor();
            return 0;
        default: return 0;
    }
}

int CLayerAnnotation::OnAnnotsChanged(intptr_t arg) {
    CTavroAnnotManager *manager = Manager();
    if (!HasDocument() || !manager) return 0;
    const int kind = KindOf(arg);
    CTavroAnnotation *model = IndexOf(arg) == kDocEventAllItems ? nullptr : manager->GetAnnotation(IndexOf(arg));
    CUndoStack *undo = m_book->m_undoStack.get();
    if (undo && (undo->GetState() == CUndoStack::kUndoing || undo->GetState() == CUndoStack::kRedoing)) {
        if (kind == kAnnotsAdded) m_pendingChanges |= kKindsAddedBit;
        if (kind == kAnnotsRemoved) m_pendingChanges |= kKindsRemovedBit;
        if (kind == kAnnotsSelectAndShow && model && m_book->IsPageVisible(model->page) &&
            manager->IsShown(model, model->page))
            SelectModel(model, true);
        return 0;
    }
    int answer = 0;
    switch (kind) {
        case 0: answer = 1; break;
        case kAnnotsOpenPopup:
            if (model) OpenPopupNote(model);
            m_noteFromDoubleClick = false;
            // A new note's group waits for a pop-up that did not open.
            if (!HasPopupNote()) EndNoteGroup();
            answer = model ? 1 : 0;
            break;
        case kAnnotsBeginNoteGroup:
            BeginNoteGroup();
            answer = 1;
            break;
        case kAnnotsClosePopup:
            CloseNote(model);
            answer = model ? 1 : 0;
            break;
        case kAnnotsPopupStaleFirst:
        case kAnnotsPopupStaleFirst + 1:
        case kAnnotsPopupStaleFirst + 2:
        case kAnnotsPopupStaleLast:
            // Drawn afresh: the picture is made again before the next paint.
            if (model && model->popupOpen > 0) {
                model->SetPopupBitmap(nullptr);
                Invalidate();
            }
            break;
        case kAnnotsAdded: TakeMarkedText(model); break;
        case kAnnotsSelected: UpdateStyleControls(model && model->type != kAnnotRedact ? 1 : 0); break;
        case kAnnotsCloseNoteWindow:
        case kAnnotsChanged: ClosePopupNote(); break;
        case kAnnotsRemoved:
            if (model) {
                UnselectModel(model);
                if (model->type == kAnnotSound) Send(DOC_EVENT_MEDIA_STOP, model->annotNumber);
            }
            ClosePopupNote();
            break;
        case kAnnotsSelectAndShow:
            if (model) SelectAndShow(model->annotNumber);
            break;
        case kAnnotsSelectKept: SelectAndShow(0); break;
        case kAnnotsOpenEditor:
            ClosePopupNote();
            answer = OpenRichTextEditor(model);
            break;
        case kAnnotsUnselect:
            if (model && m_selection.contains(model)) Redraw([&] { UnselectModel(model); });
            break;
        case kAnnotsDelete:
            if (model) {
                ClearSelection();
                m_selection.add(model, manager->IndexOf(model));
                // A deletion asked for from elsewhere is one undo step too.
                const bool grouped = undo && undo->BeginGroup(model->page) > 0;
                DeleteSelected();
                if (grouped) undo->EndGroup();
                Invalidate();
            }
            break;
        default: break;
    }
    m_book->FlushAnnotChanges();
    AutoSave();
    return answer;
}

void CLayerAnnotation::TakeMarkedText(CTavroAnnotation *model) {
    auto *markup = dynamic_cast<CTavroMarkupAnnot *>(model);
    if (!markup || (markup->type != kAnnotHighlight && markup->type != kAnnotUnderline) ||
        !markup->markedText.empty() || markup->range[0] < 0)
        return;
    CPDFTextExtractor *text = m_book->GetTextPage();
    const std::unique_ptr<CTextSelection> selection(text ? text->SelectTextRange(markup->page, true, false,
                                                                                 markup->range[0], markup->range[1],
                                                                                 markup->range[2], markup->range[3])
                                                         : nullptr);
    if (selection) markup->SetMarkedText(selection->text);
}

void CLayerAnnotation::SelectAndShow(int annotNumber) {
    CTavroAnnotManager *manager = Manager();
    if (annotNumber == 0) {
        annotNumber = m_keptSelection;
    } else {
        m_keptSelection = annotNumber;
        m_keptTries = 0;
        ClosePopupNote();
        if (!m_selection.empty()) Redraw([this] { ClearSelection(); });
    }
    CTavroAnnotation *model = manager ? manager->GetAnnotation(manager->FindByObjNum(annotNumber)) : nullptr;
    if (!model || annotNumber == 0) {
        m_keptSelection = 0;
        return;
    }
    if (!m_book->IsPageVisible(model->page)) {
        // Never a message loop here: the page change settles through the
        // events it posts, and the model is looked up again after them.
        if (m_keptTries == 0) m_book->SetCurrentPage(model->page, true);
        if (++m_keptTries <= kMaxSelectTries)
            Post(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsSelectKept, -1));
        else
            m_keptSelection = 0;
        return;
    }
    m_keptSelection = 0;
    if (!manager->IsShown(model, model->page)) return;
    Redraw([&] { SelectModel(model, false); });
    Invalidate();
    double shape[4];
    model->GetShapeRect(shape);
    Send(DOC_EVENT_SHOW_RECT, reinterpret_cast<intptr_t>(shape));
}

// --- talk records and the automatic save

int CLayerAnnotation::SyncTalks(CTavroAnnotation *only) {
    CTavroAnnotManager *manager = Manager();
    CTalkClient *talks = tavro::BookTalkClient(m_book);
    if (!manager || !talks) return 0;
    int changed = 0;
    const auto sync = [&](CTavroAnnotation *m) {
        if (!m || m->name.empty()) return;
        CTalk *talk = talks->FindTalk(m->name);
        if (!talk) return;
        const std::string xml = m->ToXml();
        if (talk->GetAppearanceXml() == xml) return;
        talk->SetAppearance(m->page, xml.c_str());
        ++changed;
    };
    if (only) {
        sync(only);
    } else {
        for (int i = 0; i < manager->GetCount(); ++i) sync(manager->GetAnnotation(i));
    }
    if (changed) {
        talks->changed = 1;
        MarkChanged();
        Post(DOC_EVENT_ANNOTS_CHANGED, kDocEventAllItems);
    }
    return changed;
}

void CLayerAnnotation::AutoSave() {
    CTavroAnnotManager *manager = Manager();
    if (!manager || !tavro::ViewSettings().AutoSaveAnnotation || !manager->m_changed) return;
    // Not in the middle of an edit: its own notice comes after it.
    if (CUndoStack *undo = m_book->m_undoStack.get(); undo && undo->GetState() != CUndoStack::kIdle) return;
    SyncTalks(nullptr);
    const bool temporary = m_book->IsTemporaryDocument();
    if (!temporary && m_book->m_renderer && m_book->m_renderer->OkToSave() && m_book->CanEditAnnots()) {
        const std::string path = plat::Utf16ToUtf8(m_book->GetFilePath());
        // A file we may not write is left alone; after a failure the user
        // saves (one report, not one a change).
        if (!m_autoSaveFailed && IsWritableFile(path)) {
            const int saved = saveDocument ? saveDocument(path) : m_book->SaveDocument(path);
            if (saved > 0)
                manager->m_changed = 0;
            else
                m_autoSaveFailed = true;
        }
    } else if (temporary && m_book->CanEditAnnots()) {
        // A downloaded document keeps its notes in its side file.
        CTalkClient *talks = tavro::BookTalkClient(m_book);
        const std::string path = GetTalkFilePath();
        if (talks && !path.empty()) talks->SaveTalksFile(nullptr, plat::Utf8ToUtf16(path));
        MarkChanged();
    }
    if (manager->m_changed) m_book->m_modified = 1;
}

std::string CLayerAnnotation::GetTalkFilePath() const {
    const std::string folder = tavro::AnnotationFolder();
    if (folder.empty() || !m_book || m_book->m_docKey.empty()) return {};
    // The key names a file of the folder: nothing in it leaves the folder.
    std::string name;
    for (const char c : m_book->m_docKey) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                           c == '_' || c == '{' || c == '}';
        name += plain ? c : '_';
    }
    return folder + "/" + name + ".xml";
}

void CLayerAnnotation::DocumentReady() {
    PageLeft();
    CTavroAnnotManager *manager = Manager();
    if (!HasDocument() || !manager || m_annotsLoaded) return;
    m_annotsLoaded = true;
    if (m_book->CanEditAnnots() && m_book->IsTemporaryDocument() && m_book->m_talkClient) {
        // The notes of a downloaded document live in its side file.
        std::ifstream in(GetTalkFilePath(), std::ios::binary);
        if (in) {
            std::stringstream bytes;
            bytes << in.rdbuf();
            for (const tavro::TalkRecord &record : m_book->m_talkClient->LoadTalksText(bytes.str()))
                if (!manager->HasModel(record.name)) manager->AddTalkModel(record);
            ClearSelection();
            Invalidate();
        }
    }
    manager->m_changed = 0;
}
