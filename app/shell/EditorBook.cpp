#include "shell/EditorBook.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "base/Utf16.h"
#include "book/BookServices.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/UpdateEditingService.h"
#include "shell/CTavroEditorDoc.h"
#include "shell/ShellHelpers.h"
#include "writer/update/CDocUpdateEditor.h"

namespace tavro {

EditorBook::EditorBook() : book_(std::make_unique<CPDFBook>(kEditorBookName)) { book_->CreateUndoStack(); }

EditorBook::~EditorBook() {
    if (book_->IsOpen()) book_->CloseDocument();
}

bool EditorBook::IsOpen() const { return book_->IsOpen(); }

bool EditorBook::OpenFile(const std::string &path) { return book_->OpenFile(path) != 0; }

bool EditorBook::ProbeFile(const std::string &path) { return book_->ProbeFile(path) != 0; }

bool EditorBook::OpenMemoryDocument(const std::string &path, const std::string &title) {
    const std::u16string wide = plat::Utf8ToUtf16(title);
    return book_->OpenMemoryDocument(path, &wide) != 0;
}

void EditorBook::CloseDocument() { book_->CloseDocument(); }

std::string EditorBook::GetFilePath() const { return IsOpen() ? plat::Utf16ToUtf8(book_->GetFilePath()) : ""; }

bool EditorBook::writeCopy(const std::string &path) {
    const std::string source = GetFilePath();
    if (!IsOpen() || book_->m_modified || source.empty()) return false;
    if (SameFile(path, source)) return true;
    if (access(source.c_str(), R_OK) != 0) return false;
    std::vector<uint8_t> bytes;
    int64_t size = 0;
    ReadFileToBuffer(&bytes, &size, source);
    if (bytes.empty()) return false;
    return WriteBufferToFile(bytes.data(), size_t(size), path);
}

CDocUpdateEditor *EditorBook::updateEditor() const {
    auto *editing = dynamic_cast<UpdateEditingService *>(book_->m_editing.get());
    return editing ? editing->editor() : nullptr;
}

bool EditorBook::saveEdits(const std::string &path) {
    // Whatever command saves, what is being edited in place goes in first
    // (it may be what makes the document modified).
    if (IsOpen()) SendEvent(DOC_EVENT_BEFORE_SAVE, 0);
    CDocUpdateEditor *editor = updateEditor();
    if (!editor || !book_->m_modified) return writeCopy(path);
    // The file's bytes with the pending edits as one update, written to a
    // temporary file and renamed over path.
    if (!editor->Save(path.c_str(), true)) return false;
    return true;
}

bool EditorBook::SaveDocument(const std::string &path) { return saveEdits(path); }
bool EditorBook::SaveCopyAs(const std::string &path) { return saveEdits(path); }

std::string EditorBook::GetErrorText() const { return plat::Utf16ToUtf8(book_->GetErrorText()); }
int EditorBook::GetErrorCode() const { return book_->m_errorCode; }

std::string EditorBook::title() const { return plat::Utf16ToUtf8(book_->m_title); }
void EditorBook::setTitle(const std::string &title) { book_->m_title = plat::Utf8ToUtf16(title); }
std::string EditorBook::displayName() const { return plat::Utf16ToUtf8(book_->GetDisplayName()); }
void EditorBook::setSourceName(const std::string &name) { book_->m_sourceName = plat::Utf8ToUtf16(name); }
bool EditorBook::modified() const { return book_->m_modified != 0; }
void EditorBook::setModified(bool modified) { book_->m_modified = modified ? 1 : 0; }
bool EditorBook::untitled() const { return book_->m_untitled != 0; }
void EditorBook::setUntitled(bool untitled) { book_->m_untitled = untitled ? 1 : 0; }

bool EditorBook::OkToSave() const { return IsOpen() && book_->m_renderer->OkToSave(); }
bool EditorBook::OkToAddNotes() const { return IsOpen() && book_->m_renderer->OkToAddNotes(); }
bool EditorBook::HasSecurityHandler() const { return IsOpen() && book_->m_renderer->GetSecurityHandler() != nullptr; }
bool EditorBook::locked() const { return book_->m_locked != 0; }
int EditorBook::viewMode() const { return book_->m_viewMode; }
int EditorBook::firstShownPage() const { return book_->m_firstShownPage; }
void EditorBook::SetCurrentPage(int page) { book_->SetCurrentPage(page, true); }

bool EditorBook::HasWindow() const { return book_->m_bookView && book_->m_bookView->IsBound(); }

intptr_t EditorBook::SendEvent(uint32_t code, intptr_t lParam) {
    return book_->m_bookView ? book_->m_bookView->SendEvent(int(code), lParam) : 0;
}

void EditorBook::SetProperty(const std::string &key) { book_->m_properties->SetFlag(key); }

void EditorBook::UnregisterOpenWindow() {
    const std::string path = GetFilePath();
    if (path.empty()) return;
    char absolute[PATH_MAX];
    book_->UnregisterOpenWindow(realpath(path.c_str(), absolute) ? absolute : path);
}

}  // namespace tavro
