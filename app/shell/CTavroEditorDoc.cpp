#include "shell/CTavroEditorDoc.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "commands/CommandIds.h"
#include "shell/CommandLine.h"
#include "shell/PasswordPrompt.h"
#include "shell/ShellFolders.h"
#include "shell/ShellHelpers.h"
#include "shell/ShellStrings.h"

namespace {

// Document events the class sends to the book's window.
constexpr uint32_t kEventDocClosed = 1024;
constexpr uint32_t kEventBeforeClose = 1280;
constexpr uint32_t kEventBeforeSavePrompt = 1282;
constexpr uint32_t kEventSaved = 2560;

constexpr int kContinuousOneColumn = 3;
constexpr int kContinuousTwoColumns = 4;
constexpr unsigned kSavePromptHelpId = 61699;

constexpr int kFileTooLargeString = 99;
constexpr int kUntitledString = 106;
constexpr int kSavePromptString = 118;
constexpr int kNotAuthorisedString = 3230;
constexpr int kNoConverterString = 39001;

// Kinds the Open dialog offers that need a converter outside the program.
bool NeedsConverter(const std::string &path) {
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string ext = path.substr(dot + 1);
    for (char &c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    static const char *const kinds[] = {"docx", "pptx", "xlsx", "hwp",  "txt", "jpg",
                                        "jpeg", "png",  "tif",  "tiff", "bmp"};
    return std::any_of(std::begin(kinds), std::end(kinds), [&](const char *k) { return ext == k; });
}

std::string Untitled() { return tavro::ShellString(kUntitledString, "Untitled"); }

}  // namespace

namespace tavro {

bool SameFile(const std::string &a, const std::string &b) {
    struct stat sa, sb;
    if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return a == b;
}

}  // namespace tavro

CTavroEditorDoc::CTavroEditorDoc(tavro::DocumentHost &host, std::unique_ptr<tavro::DocBook> book)
    : Document(host), book_(std::move(book)) {
    for (const char *flag : {"SUPPORT_BREM", "SUPPORT_ANIMATION", "SUPPORT_DRAGDROP"}) book_->SetProperty(flag);
}

CTavroEditorDoc::~CTavroEditorDoc() {
    if (book_->IsOpen()) book_->CloseDocument();
}

bool CTavroEditorDoc::IsModified() const { return Document::IsModified() || book_->modified(); }

void CTavroEditorDoc::SetModifiedFlag(bool modified) {
    Document::SetModifiedFlag(modified);
    book_->setModified(modified);
}

bool CTavroEditorDoc::OnNewDocument() {
    if (!Document::OnNewDocument()) return false;
    if (book_->IsOpen()) {
        book_->CloseDocument();
        book_->SendEvent(kEventBeforeClose, 0);
    }
    book_->ClearUndoStack();
    SetModifiedFlag(false);
    SetTitle({});
    return true;
}

bool CTavroEditorDoc::failOpen() {
    book_->SendEvent(kEventDocClosed, 0);
    OnNewDocument();
    return false;
}

bool CTavroEditorDoc::OnOpenDocument(const std::string &path) {
    openedFromWorkFolder_ = false;
    // An open document stays until the new one has opened.
    const bool keeping = book_->IsOpen();
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && int64_t(st.st_size) > tavro::kMaxDocumentFileSize) {
        host().messageBox(tavro::ShellString(kFileTooLargeString, "File is too large to open!"), tavro::kMbOk, 0);
        return keeping ? false : failOpen();
    }
    if (NeedsConverter(path)) {
        const std::string text = tavro::ShellString(kNoConverterString, "No converter is installed:\n%s");
        host().messageBox(tavro::FormatShellString(text, path), tavro::kMbOk, 0);
        return keeping ? false : failOpen();
    }
    tavro::CommandLineValues &cmd = tavro::CommandLine();
    const bool memory = cmd.memoryOpen;
    // The file is tried first (its password asked once and replayed), so
    // that a damaged file or a cancelled prompt leaves the open one alone.
    tavro::RememberedPassword password;
    if (keeping && !memory && book_->HasWindow()) {
        tavro::WaitCursor wait(host());
        if (!book_->ProbeFile(path)) return false;
        password.replayNext();
    }

    if (frame_->mainWindowIsFrame()) frame_->beforeOpen();
    tavro::WaitCursor wait(host());
    if (book_->IsOpen()) book_->SendEvent(kEventBeforeClose, 0);
    book_->ClearUndoStack();
    if (book_->IsOpen()) {
        book_->CloseDocument();
        frame_->documentClosed();
    }

    const bool opened = memory ? book_->OpenMemoryDocument(path, cmd.title) : book_->OpenFile(path);
    if (!opened) {
        if (!book_->HasWindow()) {
            book_->CloseDocument();
            const std::string error = book_->GetErrorText();
            if (!error.empty()) host().messageBox(path + "\n\n" + error, tavro::kMbOk, 0);
        }
        return failOpen();
    }

    if (memory) {
        const std::string name = cmd.title.empty() ? Untitled() : cmd.title;
        book_->setModified(false);
        book_->setTitle(name);
        book_->setUntitled(true);
        if (!cmd.displayPath.empty()) book_->setSourceName(cmd.displayPath);
        Document::SetModifiedFlag(false);
        SetTitle(name);
        ClearPathName();
        host().titleChanged();
        tavro::ClearFirstOpenValues();
    } else {
        book_->setUntitled(false);
    }
    const int mode = book_->viewMode();
    if ((mode == kContinuousOneColumn || mode == kContinuousTwoColumns) && !reopening_)
        frame_->postViewCommand(tavro::kCmdFitWidth);
    if (tavro::PathLiesInside(path, GetTempWorkFolder())) {
        SetPathName(path, true);
        openedFromWorkFolder_ = true;
    }
    frame_->showNotice(book_->locked());
    return true;
}

void CTavroEditorDoc::SetPathName(const std::string &path, bool addToRecent) {
    std::string p = path;
    if (book_->IsOpen() && !book_->displayName().empty()) {
        p = book_->GetFilePath();
        addToRecent = false;
    }
    if (book_->untitled()) return;
    // Documents of the work folder are never recent files.
    if (frame_->mainWindowIsFrame() && tavro::PathLiesInside(p, GetTempWorkFolder())) addToRecent = false;
    Document::SetPathName(p, addToRecent);
}

std::string CTavroEditorDoc::temporarySaveTitle() const {
    const std::string &title = GetTitle();
    return SanitizeFileName(!title.empty() && title != book_->displayName() ? title : book_->displayName());
}

void CTavroEditorDoc::keepNames() {
    keptTitle_ = GetTitle();
    keptPath_ = GetPathName();
}

void CTavroEditorDoc::restoreNames() {
    SetTitle(keptTitle_);
    SetPathOnly(keptPath_);
}

bool CTavroEditorDoc::SaveModified() {
    if (book_->IsOpen()) book_->SendEvent(kEventBeforeSavePrompt, 0);
    if (book_->IsOpen() && !book_->IsTemporary()) book_->UnregisterOpenWindow();
    keepNames();
    if (!IsModified() || !book_->OkToSave()) return true;
    if (!book_->IsTemporary()) {
        const bool ok = Document::SaveModified();
        if (ok) SetModifiedFlag(false);
        return ok;
    }
    const std::string name = GetTitle().empty() ? Untitled() : GetTitle();
    const std::string question = tavro::FormatShellString(
        tavro::ShellString(kSavePromptString, "The document(%s) is modified.\nWill you save this modification?"), name);
    switch (host().messageBox(question, tavro::kMbYesNoCancel, kSavePromptHelpId)) {
        case tavro::kIdCancel: return false;
        case tavro::kIdNo: SetModifiedFlag(false); return true;
        default: break;
    }
    const std::string title = temporarySaveTitle();
    SetTitle(title);
    SetPathOnly(title);
    if (DoSave({}, true)) {
        SetModifiedFlag(false);
        return true;
    }
    restoreNames();
    return false;
}

bool CTavroEditorDoc::OnSaveDocument(const std::string &path) {
    if (!book_->OkToSave()) {
        host().messageBox(tavro::ShellString(kNotAuthorisedString, "You are not authoized to save this document."),
                          tavro::kMbOk, 0);
        return false;
    }
    if (tavro::SameFile(path, book_->GetFilePath()) && !IsModified()) return true;
    // There is no autosave folder of a restart manager here, so every save
    // below is a real one.
    tavro::WaitCursor wait(host());
    // The book's save sends the before-save event itself, as every save does.
    openedFromWorkFolder_ = false;
    const bool ok = book_->SaveDocument(path);
    if (ok) {
        SetModifiedFlag(false);
        if (book_->untitled()) {
            book_->setTitle(path);
            book_->setUntitled(false);
        }
        book_->SendEvent(kEventSaved, 0);
    }
    return ok;
}

void CTavroEditorDoc::OnFileClose() {
    if (!SaveModified()) return;
    OnNewDocument();
}

void CTavroEditorDoc::restoreAfterReopen(bool captured, int x, int y) {
    if (!reopening_) return;
    if (captured) frame_->restoreView(x, y);
    reopening_ = false;
}

bool CTavroEditorDoc::ReopenFrom(const std::string &path) {
    int x = 0, y = 0;
    const bool captured = frame_->captureView(&x, &y);
    book_->setModified(false);
    SetModifiedFlag(false);
    ClearPathName();
    reopening_ = true;
    const bool opened = host().openDocumentFile(path);
    restoreAfterReopen(captured, x, y);
    return opened;
}

void CTavroEditorDoc::OnFileSave() {
    if (!IsModified()) return;
    if (book_->IsTemporary() || openedFromWorkFolder_) {
        OnFileSaveAs();
        return;
    }
    tavro::WaitCursor wait(host());
    int x = 0, y = 0;
    const bool captured = frame_->captureView(&x, &y);
    if (DoFileSave() && !book_->HasSecurityHandler()) {
        const std::string path = GetPathName();
        book_->setModified(false);
        SetModifiedFlag(false);
        ClearPathName();
        reopening_ = true;
        host().openDocumentFile(path);
    }
    restoreAfterReopen(captured, x, y);
}

void CTavroEditorDoc::OnFileSaveAs() {
    if (!CanSaveAs()) return;
    keepNames();
    const bool temporary = book_->IsTemporary();
    if (!temporary) {
        if (!GetTitle().empty()) SetPathOnly(GetTitle());
    } else {
        SetTitle(temporarySaveTitle());
        ClearPathName();
    }
    const std::string proposed =
        temporary && !GetTitle().empty()
            ? GetTitle()
            : tavro::DefaultSaveName(book_->title(), book_->displayName(), book_->GetFilePath(), ".pdf");
    const std::string chosen = host().chooseSavePath(proposed);
    if (chosen.empty()) {
        restoreNames();
        return;
    }
    tavro::WaitCursor wait(host());
    const std::string current = book_->GetFilePath();
    int x = 0, y = 0;
    const bool captured = frame_->captureView(&x, &y);
    if (!tavro::SameFile(chosen, current)) {
        if (book_->SaveCopyAs(chosen)) {
            book_->setModified(false);
            SetModifiedFlag(false);
            reopening_ = true;
            host().openDocumentFile(chosen);
        } else {
            restoreNames();
        }
    } else {
        restoreNames();
        if (DoSave(chosen, true) && !book_->HasSecurityHandler()) {
            book_->setModified(false);
            SetModifiedFlag(false);
            ClearPathName();
            reopening_ = true;
            host().openDocumentFile(chosen);
        }
    }
    restoreAfterReopen(captured, x, y);
}

void CTavroEditorDoc::SaveToCommandLineTarget() {
    if (!CanSaveAs()) return;
    const std::string target = tavro::CommandLine().target;
    if (target.empty()) return;
    keepNames();
    if (book_->IsTemporary()) {
        SetTitle(temporarySaveTitle());
        ClearPathName();
    } else if (!GetTitle().empty()) {
        SetPathOnly(GetTitle());
    }
    const int firstShown = book_->firstShownPage();
    if (tavro::SameFile(target, book_->GetFilePath())) {
        restoreNames();
        book_->SaveDocument(target);
        return;
    }
    if (book_->SaveCopyAs(target)) {
        // Saved: the document and its book both stop asking to save.
        SetModifiedFlag(false);
        host().openDocumentFile(target);
        if (book_->firstShownPage() != firstShown) book_->SetCurrentPage(firstShown);
    } else {
        restoreNames();
    }
}
