// The File backstage's Save As Type, Reduce File Size, Set Password and
// Remove Password on the open document. The editor module's entry points
// get the document's file, or a copy of it as it stands under its own name
// in the instance's temporary folder when it has pending edits. A result
// written onto the document's own file replaces it by rename, and the
// document opens anew from it.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "base/Utf16.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "commands/CommandIds.h"
#include "editormodule/TavroEditorModule.h"
#include "editormodule/saveas/FileRewrite.h"
#include "shell/CTavroEditorDoc.h"
#include "shell/ShellHelpers.h"
#include "shell/ShellModules.h"
#include "shell/ShellStrings.h"
#include "shell/ui/BookView.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/CTavroEditorApp.h"
#include "ui/core/ModuleLoader.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"

namespace tavro {
namespace {

// The program's messages of these commands.
constexpr int kStrRewriteFailed = 36031;
constexpr int kStrNotPermissionsPassword = 36032;

bool SameFileAs(const std::string &a, const std::string &b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string FileNameOf(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file the entry points read: the document's own, or a copy of it as
// it stands (edits included) under its name in a private folder of the
// instance's temporary folder, removed with this object.
class RewriteSource {
public:
    explicit RewriteSource(CPDFBook &book) {
        const std::string own = plat::Utf16ToUtf8(book.GetFilePath());
        if (!book.m_modified) {
            path_ = own;
            return;
        }
        const std::string instance = GetAppTempFolder();
        if (instance.empty()) return;
        folder_ = instance + "/rewriteXXXXXX";
        if (!mkdtemp(folder_.data())) {
            folder_.clear();
            return;
        }
        const std::string copy = folder_ + "/" + FileNameOf(own);
        if (book.SaveCopyAs(copy) == 1) path_ = copy;
    }
    ~RewriteSource() {
        if (folder_.empty()) return;
        if (!path_.empty()) unlink(path_.c_str());
        rmdir(folder_.c_str());
    }
    RewriteSource(const RewriteSource &) = delete;
    RewriteSource &operator=(const RewriteSource &) = delete;
    const std::string &path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

void Tell(int stringId, const char *fallback) {
    if (plat::Prompt *prompt = plat::services().prompt)
        prompt->messageBox({ShellString(stringId, fallback), {}, plat::Buttons::Ok, plat::Icon::Warning});
}

// The command's name: the caption after its tip.
std::string CommandName(int id) {
    const std::string text = ShellString(id);
    const size_t cut = text.rfind('\n');
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

// Where a result goes: the save dialog on the document's own path.
std::string ChooseTarget(int command, const std::string &own) {
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt) return {};
    plat::FileDialogRequest request;
    request.mode = plat::FileDialogRequest::Mode::Save;
    request.title = CommandName(command);
    request.filters = FileFiltersFromText(SaveAsFilter());
    request.defaultExtension = "pdf";
    request.fileName = own;
    const std::optional<plat::FileDialogResult> chosen = prompt->fileDialog(request);
    return chosen && !chosen->paths.empty() ? chosen->paths.front() : std::string();
}

}  // namespace

void *CMainFrame::EditorModuleEntry(const char *name) {
    if (!editorModule_) editorModule_ = LoadEditorModule();
    return editorModule_ ? editorModule_->symbol(name) : nullptr;
}

bool CMainFrame::RunFileRewriteCommand(int id) {
    if (id != kCmdSaveAsType && id != kCmdReduceFileSize && id != kCmdSetPassword && id != kCmdRemovePassword)
        return false;
    CPDFBook *book = activeView_ ? activeView_->book() : nullptr;
    CTavroEditorApp *app = CTavroEditorApp::instance();
    CTavroEditorDoc *doc = app ? app->document() : nullptr;
    if (!book || !book->IsOpen() || !doc) return true;
    const std::string own = plat::Utf16ToUtf8(book->GetFilePath());
    // A result written where the document's file is takes its place.
    auto deliver = [&](const std::string &result, const std::string &target) {
        if (target.empty()) return;
        const bool replacing = SameFileAs(target, own);
        if (result != target && !CopyFileOver(result, target)) {
            Tell(kStrRewriteFailed, "The document could not be written.");
            return;
        }
        if (replacing) doc->ReopenFrom(own);
    };
    std::vector<char16_t> out(kModuleBufferUnits, 0);
    switch (id) {
        case kCmdSaveAsType: {
            auto show = reinterpret_cast<TAVRO_ShowSaveAsDlgWFn>(EditorModuleEntry("TAVRO_ShowSaveAsDlgW"));
            RewriteSource source(*book);
            if (!show || source.path().empty()) return true;
            const std::u16string path = plat::Utf8ToUtf16(source.path());
            const std::u16string name = plat::Utf8ToUtf16(FileNameOf(own));
            // The export writes where the user chose; nothing else changes.
            show(path.c_str(), out.data(), name.c_str(), 100, 0);
            return true;
        }
        case kCmdReduceFileSize: {
            const std::string target = ChooseTarget(id, own);
            if (target.empty()) return true;
            // Pending edits go in; the book's own file is replaced by rename.
            if (book->SaveCompacted(target) != 1) {
                Tell(kStrRewriteFailed, "The document could not be written.");
                return true;
            }
            deliver(target, target);
            return true;
        }
        case kCmdSetPassword: {
            auto show = reinterpret_cast<TAVRO_ShowExportPageFn>(EditorModuleEntry("TAVRO_ShowEncrypt"));
            RewriteSource source(*book);
            if (!show || source.path().empty()) return true;
            const std::u16string path = plat::Utf8ToUtf16(source.path());
            const int result = show(path.c_str(), out.data());
            if (result == kModuleNoFile) Tell(kStrRewriteFailed, "The document could not be written.");
            if (result != kModuleDone) return true;
            // The module's copy lives until it unloads: taken now.
            deliver(plat::Utf16ToUtf8(out.data()), ChooseTarget(id, own));
            return true;
        }
        case kCmdRemovePassword: {
            auto ask = reinterpret_cast<TAVRO_ShowExportPageFn>(EditorModuleEntry("TAVRO_ShowDecrypt"));
            RewriteSource source(*book);
            if (!ask || source.path().empty()) return true;
            const std::u16string path = plat::Utf8ToUtf16(source.path());
            if (ask(path.c_str(), out.data()) != kModuleDone) return true;
            // The password stays in this scope only; the buffer is wiped.
            std::string password = plat::Utf16ToUtf8(out.data());
            std::fill(out.begin(), out.end(), u'\0');
            const std::string target = ChooseTarget(id, own);
            if (target.empty()) return true;
            const int written = SaveDecryptedFile(source.path(), password, target);
            std::fill(password.begin(), password.end(), '\0');
            if (written == kRewriteNeedsOwnerPassword || written == kRewriteCannotOpen) {
                Tell(kStrNotPermissionsPassword, "The password is not the document's permissions password.");
                return true;
            }
            if (written != kRewriteDone) {
                Tell(kStrRewriteFailed, "The document could not be written.");
                return true;
            }
            deliver(target, target);
            return true;
        }
        default: return true;
    }
}

}  // namespace tavro
