// Saving: the pending edits as an incremental update, or, without edits, a
// plain copy of the source bytes; saving under another name moves the open
// document there. Files are the same when they are the same device and
// inode, so another spelling of the open file saves in place and a name
// differing only in letter case is another file.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "core/DynStringPtr.h"
#include "core/EngineFiles.h"
#include "core/Stream.h"
#include "document/EngineDocument.h"
#include "text/TextFindTool.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"

namespace {

bool SameFile(const std::string &a, const std::string &b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Writes the document's source bytes over the target, replaced atomically
// (a temporary file beside it, synced with its folder, renamed into
// place); the folder must exist (a save never makes folders) and an
// existing target stays whole when anything fails.
bool CopySourceBytes(CMyPDF &renderer, const std::string &to) {
    std::lock_guard<std::recursive_mutex> lock(renderer.m_docLock);
    SetLastSystemErrorCode(0);
    const bool ok = renderer.m_doc->getBaseStream()->saveToFile(tavro::MakeDynString(to.c_str()).get(), 0, nullptr);
    if (!ok) errno = LastSystemErrorCode.load();
    return ok;
}

}  // namespace

void CPDFBook::StopBackgroundWork() {
    CancelRenderJobs(2);
    WaitRenderJobs();
    CancelFindNextThreads();
    WaitFindNextThreads();
    CancelPageScanThreads();
    WaitPageScanThreads();
}

namespace {

// The note after the system's reason: the path, and that the file there
// was kept as it was.
constexpr int kSaveFailedString = 39152;

// The system's text of the last file error, the path and what was kept, in
// a message box of a bound book.
void ShowSaveError(CPDFBookView *view, int error, const std::string &path) {
    if (!view || !view->IsBound() || error == 0) return;
    const std::u16string reason = FormatSystemErrorText(error);
    if (reason.empty()) return;
    const std::string kept = FormatResourceString(kSaveFailedString, path);
    if (plat::Prompt *prompt = plat::services().prompt)
        prompt->messageBox(plat::Utf16ToUtf8(reason) + "\n\n" + kept, "Tavro Reader", 0);
}

// The whole document written compacted; 0 without the maker.
int SaveWholeCompacted(CPDFBook &book, const std::string &path) {
    const auto &save = tavro::GetBookServiceFactory().saveCompacted;
    return save && save(book, path) > 0 ? 1 : 0;
}

}  // namespace

int CPDFBook::SaveCopyAs(const std::string &path) {
    if (!IsOpen() || !m_renderer->OkToSave()) return 0;
    const std::string current = plat::Utf16ToUtf8(GetFilePath());
    if (SameFile(path, current)) return 1;
    StopBackgroundWork();
    errno = 0;
    int result;
    if (m_compactNextSave)
        result = SaveWholeCompacted(*this, path);
    else if (m_editing && m_modified)
        result = m_editing->SaveUpdate(path) > 0 ? 1 : 0;
    else
        result = CopySourceBytes(*m_renderer, path) ? 1 : 0;
    if (!result) ShowSaveError(m_bookView.get(), errno, path);
    return result;
}

int CPDFBook::SaveDocument(const std::string &path) {
    if (!IsOpen() || !m_renderer->OkToSave()) return 0;
    StopBackgroundWork();
    const std::string current = plat::Utf16ToUtf8(GetFilePath());
    int result;
    if (m_compactNextSave) {
        // The compacted file replaces the document: it opens anew from it.
        errno = 0;
        if (!SaveWholeCompacted(*this, path)) {
            ShowSaveError(m_bookView.get(), errno, path);
            return 0;
        }
        const int page = m_currentPage;
        const std::u16string title = m_title, name = m_displayName;
        if (OpenFile(path) != 1) return 0;
        SetCurrentPage(page, false);
        m_title = title != name ? title : DocumentTitleFromPath(plat::Utf8ToUtf16(path));
        return 1;
    }
    if (!SameFile(path, current)) {
        result = SaveCopyAs(path);
        if (result && !m_renderer->ReopenFile(plat::Utf8ToUtf16(path))) {
            // A document opened from memory (downloaded or blank) has no file
            // to rebind: it opens anew from the saved one, and closing it
            // removes its temporary file.
            const int page = m_currentPage;
            const std::u16string title = m_title, name = m_displayName;
            if (OpenFile(path) != 1) return 0;
            SetCurrentPage(page, false);
            m_title = title != name ? title : DocumentTitleFromPath(plat::Utf8ToUtf16(path));
            m_displayName.clear();
            m_modified = 0;
            return 1;
        }
        if (result) {
            // A downloaded or blank document's own file was temporary.
            if (!m_displayName.empty() || m_untitled) unlink(current.c_str());
            if (m_title == m_displayName) m_title = DocumentTitleFromPath(plat::Utf8ToUtf16(path));
            m_displayName.clear();
            m_untitled = 0;
        }
        if (!result) return 0;
    } else {
        errno = 0;
        result = m_editing && m_modified ? (m_editing->SaveUpdate(path) > 0 ? 1 : 0) : 1;
        if (!result) {
            ShowSaveError(m_bookView.get(), errno, path);
            return 0;
        }
    }
    m_modified = 0;
    if (m_bookmarkTags) m_bookmarkTags->DocumentSaved();
    if (m_annotManager) m_annotManager->ClearModified();
    return result;
}
