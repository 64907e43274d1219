// The annotation layer's commands over all annotations: the pop-up notes
// of every model, show and hide all, the author and type filters, Delete
// All, and flattening all or the selected annotations into the pages.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/flatten/AnnotFlatten.h"
#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/layer/CUndoPageContent.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "book/BookRenderer.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/UndoStack.h"
#include "bookscripts/BookAnnotExchange.h"
#include "commands/CommandIds.h"
#include "core/DynString.h"
#include "core/StrHash.h"
#include "document/PageAnnotation.h"
#include "talk/Talk.h"
#include "talk/TalkClient.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "view/ViewConstants.h"
#include "view/creators/CUndoAnnotRemove.h"
#include "view/creators/CreatorServices.h"

namespace {

using namespace tavro;

// Strings of the confirmations.
constexpr int kDeleteAllCaption = 286;
constexpr int kDeleteAllText = 287;
constexpr int kFlattenAllCaption = 302;
constexpr int kFlattenAllText = 303;
constexpr int kFlattenSelectedCaption = 304;
constexpr int kFlattenSelectedText = 305;
constexpr unsigned kAskDeleteFlags = unsigned(plat::Icon::Information) | unsigned(plat::Buttons::YesNo);
constexpr unsigned kAskFlattenFlags = unsigned(plat::Icon::Question) | unsigned(plat::Buttons::YesNo);

// The type filter's commands and the model types they toggle.
struct TypeFilter {
    int command;
    int type;
};
constexpr TypeFilter kTypeFilters[] = {
    {33049, kAnnotHighlight}, {33050, kAnnotStickyNote}, {33051, kAnnotLine},       {33052, kAnnotInk},
    {33053, kAnnotUnderline}, {33054, kAnnotRectangle},  {33055, kAnnotEllipse},    {33056, kAnnotStrikeOut},
    {33057, kAnnotFreeText},  {33058, kAnnotStamp},      {33059, kAnnotFileAttach}, {33060, kAnnotRedact},
    {33061, kAnnotSound},
};
// The range the filter commands come from: an id of it without an entry
// of its own toggles nothing.
constexpr int kFirstFilterCommand = 33039;
constexpr int kLastFilterCommand = 33061;

int TypeOfFilter(int id) {
    for (const TypeFilter &f : kTypeFilters)
        if (f.command == id) return f.type;
    return -1;
}

// What Flatten All draws into the pages, by subtype.
constexpr const char *kFlattenedSubtypes[] = {"Highlight", "Underline", "Squiggly", "StrikeOut", "Ink",
                                              "Circle",    "Square",    "Polygon",  "PolyLine",  "Line",
                                              "Caret",     "FreeText",  "Stamp",    "Blind"};
constexpr int kSubtypeBuckets = 31;
// Annotations Flatten All leaves: hidden ones and overlays.
constexpr uint32_t kFlattenSkippedFlags = AnnotHidden | AnnotNoView | AnnotLinkOrMedia | AnnotSuppressed;

// Kinds Flatten Selected leaves: they have no face of their own on the page.
bool FlattensWhenSelected(const CTavroAnnotation *m) {
    return m && m->type != kAnnotStickyNote && m->type != kAnnotFileAttach && m->type != kAnnotRedact &&
           m->type != kAnnotSound;
}

// The text after the string's first line break (all of it without one,
// or when the break comes first).
std::string SecondLine(const std::u16string &text) {
    const size_t at = text.find(u'\n');
    return plat::Utf16ToUtf8(at == std::u16string::npos || at == 0 ? text : text.substr(at + 1));
}

bool Confirm(const std::string &text, int captionId, unsigned flags) {
    plat::Prompt *prompt = plat::services().prompt;
    return prompt &&
           prompt->messageBox(text, plat::Utf16ToUtf8(LoadResourceString(captionId)), flags) == plat::Answer::Yes;
}

bool Recording(CUndoStack *undo) { return undo && undo->GetState() == CUndoStack::kRecording; }

// One page's part of a flatten: its content record and the removal
// records of the annotations taken, pushed once the flatten drew them.
struct FlattenedPage {
    std::unique_ptr<CUndoPageContent> content;
    std::vector<std::pair<int32_t, std::unique_ptr<CUndoAnnotRemove>>> removals;
};

}  // namespace

// --- what the commands check

bool CLayerAnnotation::CanChangeDocument() const {
    return HasDocument() && m_book->m_renderer->OkToChange() && !m_book->m_locked && m_book->m_editing &&
           tavro::BookAnnotEditor(m_book);
}

// --- the filters

void CLayerAnnotation::ReapplyFilters() {
    CTavroAnnotManager *manager = Manager();
    PageAnnotLookup *lookup = m_book && m_book->m_annotEditing ? m_book->m_annotEditing->PageLookup() : nullptr;
    if (!manager || !lookup) return;
    for (int page = 1; page <= m_book->m_pageCount; ++page) manager->ApplyFiltersToPage(lookup, page);
    m_book->FlushAnnotChanges();
}

std::u16string CLayerAnnotation::FilterAuthorName(int index) const {
    CTalkClient *talks = tavro::BookTalkClient(m_book);
    // A complete identity names the document's talkers.
    if (talks && !talks->docId.empty() && !talks->uci.empty() && talks->TalkerCount() > 0) {
        CTalker *talker = index < 0 ? talks->ownTalker.get() : talks->GetTalker(size_t(index));
        return talker ? talker->GetValue(u"nm") : std::u16string();
    }
    CTavroAnnotManager *manager = Manager();
    if (!manager) return {};
    return index < 0 ? manager->m_defaultAuthor : manager->GetAuthorName(index);
}

void CLayerAnnotation::RunFilterCommand(int id) {
    CTavroAnnotManager *manager = Manager();
    if (!HasDocument() || !manager) return;
    bool closeNote = true, dropHidden = true;
    switch (id) {
        case kCmdShowAllAnnots:
        case kCmdHideAllAnnots: {
            const int all = id == kCmdShowAllAnnots ? 1 : 0;
            manager->m_shownAuthors.clear();
            manager->m_shownTypes.clear();
            manager->m_showAllAuthors = all;
            manager->m_showAllTypes = all;
            break;
        }
        case kCmdAllAuthors:
            manager->m_shownAuthors.clear();
            manager->m_showAllAuthors = manager->m_showAllAuthors ? 0 : 1;
            closeNote = manager->m_showAllAuthors != 0;
            dropHidden = false;
            break;
        case kCmdOnlyMine:
            manager->m_shownAuthors.clear();
            manager->m_showAllAuthors = 0;
            manager->m_shownAuthors.insert(FilterAuthorName(-1));
            break;
        case kCmdAllTypes:
            manager->m_shownTypes.clear();
            manager->m_showAllTypes = manager->m_showAllTypes ? 0 : 1;
            closeNote = manager->m_showAllTypes != 0;
            dropHidden = false;
            break;
        default:
            if (id >= kCmdFirstAuthorFilter && id <= kCmdLastAuthorFilter) {
                if (manager->m_showAllAuthors) {
                    manager->m_showAllAuthors = 0;
                    manager->m_shownAuthors.clear();
                }
                const std::u16string name = FilterAuthorName(id - kCmdFirstAuthorFilter);
                if (!manager->m_shownAuthors.erase(name)) manager->m_shownAuthors.insert(name);
            } else {
                const int type = TypeOfFilter(id);
                if (type < 0) return;
                if (manager->m_showAllTypes) {
                    manager->m_showAllTypes = 0;
                    manager->m_shownTypes.clear();
                }
                if (!manager->m_shownTypes.erase(type)) manager->m_shownTypes.insert(type);
            }
            break;
    }
    if (closeNote) ClosePopupNote();
    if (dropHidden) DropHiddenFromSelection();
    ReapplyFilters();
    Invalidate();
}

// --- pop-up notes of every model

void CLayerAnnotation::ShowAllNotes(bool show) {
    CTavroAnnotManager *manager = Manager();
    if (!HasDocument() || !manager || manager->GetCount() == 0) return;
    CUndoStack *undo = m_book->m_undoStack.get();
    const bool grouped = undo && undo->BeginGroup(0) > 0;
    // Pointers first: showing a note may reorder nothing, but the list is
    // the manager's.
    std::vector<CTavroAnnotation *> models;
    for (int i = 0; i < manager->GetCount(); ++i) models.push_back(manager->GetAnnotation(i));
    for (CTavroAnnotation *model : models) {
        if (show)
            ShowNote(model);
        else
            CloseNote(model);
    }
    if (grouped) undo->EndGroup();
    Invalidate();
}

// --- Delete All

int CLayerAnnotation::DeleteAllAnnots(bool withUndo) {
    CTavroAnnotManager *manager = Manager();
    CTalkClient *talks = tavro::BookTalkClient(m_book);
    PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book);
    if (!IsEditable() || !manager || manager->GetCount() == 0 || !talks) return 0;
    ClosePopupNote();
    ClearSelection();
    CUndoStack *undo = withUndo ? m_book->m_undoStack.get() : nullptr;
    const bool grouped = undo && undo->BeginGroup(0) > 0;
    std::vector<CTavroAnnotation *> models;
    for (int i = 0; i < manager->GetCount(); ++i) models.push_back(manager->GetAnnotation(i));
    int removed = 0;
    for (CTavroAnnotation *model : models) {
        if (!model || model->brem || model->dragDrop || model->annotNumber <= 0) continue;
        if (editor) {
            tavro::AnnotPageSelection selection(*editor, model->page);
            // A reply taken with its parent is gone already.
            const int index = selection.locked() ? editor->FindAnnotByObjNum(model->annotNumber) : -1;
            if (index >= 0) {
                if (Recording(undo))
                    undo->Push(
                        std::make_unique<CUndoAnnotRemove>(m_book, model->page, model->annotNumber, index, false));
                if (editor->RemoveAnnot(index) > 0) ++removed;
            }
        }
        if (!model->name.empty()) {
            if (CTalk *talk = talks->FindTalk(model->name)) talks->DeleteTalk(talk);
            model->SetName(std::u16string());
        }
    }
    m_book->FlushAnnotChanges();
    Invalidate();
    // The models of the annotations that stayed stay; all others go, the
    // redaction marks' too (their annotations are gone).
    for (int i = manager->GetCount(); i-- > 0;) {
        const CTavroAnnotation *m = manager->GetAnnotation(i);
        if (m && (m->brem || m->dragDrop)) continue;
        manager->RemoveAnnotation(i, 0);
    }
    if (grouped) undo->EndGroup();
    MarkChanged();
    Post(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsRemoved, -1));
    Invalidate();
    return removed;
}

// --- flattening

void CLayerAnnotation::AfterFlatten() {
    tavro::AnnotationsImported(*m_book);
    MarkChanged();
    m_book->DropContentCaches();
    if (m_book->m_bitmaps) m_book->m_bitmaps->ReloadPageObjects();
    Invalidate();
    Send(DOC_EVENT_DOC_CHANGED, 0);
}

int CLayerAnnotation::FlattenSelectedAnnots() {
    PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book);
    if (!CanChangeDocument() || !editor) return 0;
    std::vector<CTavroAnnotation *> models;
    for (const auto &e : m_selection.entries())
        if (FlattensWhenSelected(e.model)) models.push_back(e.model);
    if (models.empty()) return 0;
    CUndoStack *undo = m_book->m_undoStack.get();
    const bool grouped = undo && undo->BeginGroup(models.front()->page) > 0;
    std::map<int, FlattenedPage> pages;
    if (Recording(undo))
        for (CTavroAnnotation *m : models)
            if (!pages.count(m->page)) pages[m->page].content = std::make_unique<CUndoPageContent>(m_book, m->page);
    int flattened = 0;
    for (CTavroAnnotation *m : models) {
        tavro::AnnotPageSelection selection(*editor, m->page);
        const int index = selection.locked() ? editor->FindAnnotByObjNum(m->annotNumber) : -1;
        if (index < 0) continue;
        auto record = std::make_unique<CUndoAnnotRemove>(m_book, m->page, m->annotNumber, index, true);
        const std::string form = "A" + std::to_string(m->annotNumber);
        // Only an annotation the flatten drew leaves the page.
        if (!FlattenSelected(*editor, index, form.c_str()) || editor->FindAnnotByObjNum(m->annotNumber) >= 0) continue;
        ++flattened;
        if (pages.count(m->page)) pages[m->page].removals.emplace_back(m->annotNumber, std::move(record));
    }
    for (auto &[page, done] : pages) {
        if (done.removals.empty()) continue;
        done.content->TakeNewContent();
        undo->Push(std::move(done.content));
        for (auto &[number, record] : done.removals) undo->Push(std::move(record));
    }
    if (grouped) undo->EndGroup();
    Deselect();
    if (flattened > 0) AfterFlatten();
    return flattened;
}

int CLayerAnnotation::FlattenAllAnnots() {
    PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book);
    if (!CanChangeDocument() || !editor) return 0;
    StrHash kinds(true, kSubtypeBuckets);
    for (const char *name : kFlattenedSubtypes) kinds.add(DynString::fromCStr(name), nullptr);
    CUndoStack *undo = m_book->m_undoStack.get();
    const bool grouped = undo && undo->BeginGroup(m_book->m_currentPage) > 0;
    // What the flatten will take, page by page, before it runs: the
    // removal records need the annotations where they stand.
    std::map<int, FlattenedPage> pages;
    for (int page = 1; page <= m_book->m_pageCount && Recording(undo); ++page) {
        tavro::AnnotPageSelection selection(*editor, page);
        if (!selection.locked()) continue;
        std::vector<int> taken;
        for (int i = 0; i < editor->GetAnnotCount(); ++i) {
            const PageAnnotation *a = editor->GetAnnot(i);
            if (!a || a->ref.num <= 0 || (a->flags & kFlattenSkippedFlags) || a->isSubtype("Widget")) continue;
            const char *subtype = a->getSubtypeName();
            int bucket = 0;
            if (subtype && kinds.findNodeCStr(subtype, &bucket)) taken.push_back(i);
        }
        if (taken.empty()) continue;
        FlattenedPage &done = pages[page];
        done.content = std::make_unique<CUndoPageContent>(m_book, page);
        // From the last to the first: undo puts them back first to last.
        for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
            const int32_t number = editor->GetAnnotObjNum(*it);
            done.removals.emplace_back(number, std::make_unique<CUndoAnnotRemove>(m_book, page, number, *it, false));
        }
    }
    const bool ok = FlattenAll(*editor, &kinds) != 0;
    int flattened = 0;
    for (auto &[page, done] : pages) {
        if (!ok) break;
        tavro::AnnotPageSelection selection(*editor, page);
        std::vector<std::unique_ptr<CUndoAnnotRemove>> gone;
        for (auto &[number, record] : done.removals)
            if (selection.locked() && editor->FindAnnotByObjNum(number) < 0) gone.push_back(std::move(record));
        if (gone.empty()) continue;
        flattened += int(gone.size());
        done.content->TakeNewContent();
        undo->Push(std::move(done.content));
        for (auto &record : gone) undo->Push(std::move(record));
    }
    if (grouped) undo->EndGroup();
    // Without undo there are no records to count: any change reloads.
    if (ok && (flattened > 0 || !grouped)) AfterFlatten();
    return flattened;
}

// --- stamps and the reviewer

void CLayerAnnotation::OnManageStamps() {
    plat::DialogFields fields;
    if (plat::Prompt *prompt = plat::services().prompt) prompt->runDialog(kStampLibraryDialogName, fields);
    // Whatever it answered, the stamps may have changed.
    Send(DOC_EVENT_ANNOT_COMMAND_DONE, 0);
}

void CLayerAnnotation::OnUserInfo() {
    CTalkClient *talks = tavro::BookTalkClient(m_book);
    plat::Prompt *prompt = plat::services().prompt;
    // The notes service's identity is not the user's to change.
    if (!HasDocument() || !talks || !talks->ownTalker || talks->HasIdentity() || !prompt) return;
    static constexpr const char16_t *kKeys[] = {u"nm", u"telno", u"email", u"company"};
    plat::DialogFields fields;
    for (const char16_t *key : kKeys)
        fields[plat::Utf16ToUtf8(key)] = plat::Utf16ToUtf8(talks->ownTalker->GetValue(key));
    if (prompt->runDialog(kUserInfoDialogName, fields) != plat::Answer::Ok) return;
    for (const char16_t *key : kKeys)
        talks->ownTalker->SetValue(key, plat::Utf8ToUtf16(fields[plat::Utf16ToUtf8(key)]));
    talks->ownTalker->SaveMySelf();
    if (CTavroAnnotManager *manager = Manager()) manager->SetDefaultAuthor(talks->ownTalker->GetValue(u"nm"));
}

// --- the command table

bool CLayerAnnotation::RunAnnotsCommand(int id) {
    switch (id) {
        case kCmdOpenAllPopups:
        case kCmdCloseAllPopups: ShowAllNotes(id == kCmdOpenAllPopups); return true;
        case kCmdDeleteAllAnnots: {
            if (!IsEditable() || !Manager() || Manager()->GetCount() == 0) return true;
            if (Confirm(SecondLine(LoadResourceString(kDeleteAllText)), kDeleteAllCaption, kAskDeleteFlags))
                DeleteAllAnnots(true);
            return true;
        }
        // The batch mode's: nothing asked, nothing recorded.
        case kCmdAnnotDeleteAll: DeleteAllAnnots(false); return true;
        case kCmdFlattenAnnots:
        case kCmdFlattenAlias:
            if (!m_book) return true;
            if (Confirm(plat::Utf16ToUtf8(LoadResourceString(kFlattenAllText)), kFlattenAllCaption, kAskFlattenFlags)) {
                Deselect();
                FlattenAllAnnots();
            }
            return true;
        case kCmdFlattenSelected:
            if (!m_book) return true;
            if (Confirm(plat::Utf16ToUtf8(LoadResourceString(kFlattenSelectedText)), kFlattenSelectedCaption,
                        kAskFlattenFlags))
                FlattenSelectedAnnots();
            return true;
        case kCmdExportAllAnnots:
        case kCmdExportSelectedAnnots: ExportDialog(id == kCmdExportSelectedAnnots); return true;
        case kCmdImportAnnots: ImportDialog(); return true;
        case kCmdManageStamps: OnManageStamps(); return true;
        case kCmdSelectedAnnotProperties:
            if (CanShowProperties()) OnProperties();
            return true;
        case kCmdReviewer: OnUserInfo(); return true;
        case kCmdAnnotCopy:
            if (CanDo(kCanCopy)) Copy();
            return true;
        case kCmdAnnotPaste:
            if (CanDo(kCanPaste)) Paste();
            return true;
        case kCmdShowAllAnnots:
        case kCmdHideAllAnnots:
        case kCmdAllAuthors:
        case kCmdOnlyMine:
        case kCmdAllTypes: RunFilterCommand(id); return true;
        default:
            if (id >= kFirstFilterCommand && id <= kLastFilterCommand) {
                RunFilterCommand(id);
                return true;
            }
            return false;
    }
}

bool CLayerAnnotation::UpdateAnnotsCommand(int id, tavro::CmdUI &ui) {
    CTavroAnnotManager *manager = Manager();
    const bool open = HasDocument() && manager;
    const int models = manager ? manager->GetCount() : 0;
    switch (id) {
        // Without a model there is no note to open or close.
        case kCmdOpenAllPopups:
        case kCmdCloseAllPopups: ui.enabled = open && models > 0; return true;
        case kCmdAnnotFilterMenu:
        case kCmdExportAllAnnots: ui.enabled = open; return true;
        case kCmdExportSelectedAnnots: ui.enabled = open && !m_selection.empty(); return true;
        case kCmdImportAnnots: ui.enabled = IsEditable() && manager; return true;
        case kCmdManageStamps: ui.enabled = true; return true;
        case kCmdSelectedAnnotProperties: ui.enabled = CanShowProperties(); return true;
        case kCmdReviewer: {
            CTalkClient *talks = tavro::BookTalkClient(m_book);
            ui.enabled = HasDocument() && talks && talks->ownTalker && !talks->HasIdentity();
            return true;
        }
        case kCmdAnnotCopy: ui.enabled = CanDo(kCanCopy); return true;
        case kCmdAnnotPaste: ui.enabled = CanDo(kCanPaste); return true;
        case kCmdDeleteAllAnnots: ui.enabled = IsEditable() && models > 0; return true;
        case kCmdAnnotDeleteAll: ui.enabled = true; return true;
        case kCmdFlattenAnnots:
        case kCmdFlattenAlias: ui.enabled = CanChangeDocument() && models > 0; return true;
        case kCmdFlattenSelected:
            ui.enabled =
                CanChangeDocument() && std::any_of(m_selection.entries().begin(), m_selection.entries().end(),
                                                   [](const auto &e) { return FlattensWhenSelected(e.model); });
            return true;
        case kCmdShowAllAnnots:
            ui.enabled = open && !(manager->m_showAllAuthors && manager->m_showAllTypes);
            return true;
        case kCmdHideAllAnnots: ui.enabled = open && manager->HasShownAnnots() > 0; return true;
        case kCmdAllAuthors:
        case kCmdOnlyMine:
            ui.enabled = open;
            ui.checked = open && (manager->m_showAllAuthors != 0) == (id == kCmdAllAuthors);
            return true;
        case kCmdAllTypes:
            ui.enabled = open;
            ui.checked = open && manager->m_showAllTypes != 0;
            return true;
        default: break;
    }
    if (id < kFirstFilterCommand || id > kLastFilterCommand) return false;
    ui.enabled = open;
    if (!open) return true;
    if (id >= kCmdFirstAuthorFilter && id <= kCmdLastAuthorFilter) {
        ui.checked = !manager->m_showAllAuthors &&
                     manager->m_shownAuthors.count(FilterAuthorName(id - kCmdFirstAuthorFilter)) != 0;
    } else {
        const int type = TypeOfFilter(id);
        ui.checked = type >= 0 && !manager->m_showAllTypes && manager->m_shownTypes.count(type) != 0;
    }
    return true;
}
