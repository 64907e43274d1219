#include "editormodule/CPDFPageChange.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "book/CPDFBook.h"
#include "bookscripts/BookPageEdits.h"
#include "editormodule/CTavroEditorModuleApp.h"
#include "editormodule/ModuleStringIds.h"
#include "ui/core/Profile.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"

namespace tavro {
namespace {

plat::Prompt *ThePrompt() { return plat::services().prompt; }

bool Exists(const std::string &path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

// The file name without folder and extension.
std::string BaseName(const std::string &path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Where the folder dialog of separate files starts: the converters'
// "FolderDir", else the user's documents folder.
std::string ConverterFolder() {
    std::string folder;
    if (plat::Profile *profile = plat::services().profile)
        if (plat::ReadString(*profile, kEditorSettingsKey, "FolderDir", &folder) && !folder.empty()) return folder;
    const char *home = getenv("HOME");
    if (!home || !*home) return {};
    const std::string documents = std::string(home) + "/Documents";
    return Exists(documents) ? documents : home;
}

std::vector<plat::FileFilter> PdfFilters(const CTavroEditorModuleApp &app) {
    return {{app.strings().text(kStrPdfFilter), {"*.pdf"}}};
}

}  // namespace

std::string SaveBookCopy(const CTavroEditorModuleApp &app, CPDFBook &book) {
    const std::string name = app.NewOutputFile();
    if (name.empty()) return {};
    if (book.SaveCopyAs(name) > 0) return name;
    unlink(name.c_str());
    return {};
}

std::string KeepPageInRange(const std::string &text, int count) {
    char *end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || n < 1) return "1";
    if (n > count) return std::to_string(count);
    return std::to_string(n);
}

CPDFPageChange::CPDFPageChange(const CTavroEditorModuleApp &app, int mode, std::string sourcePath, int page,
                               CPDFBook *hostBook)
    : app_(app), mode_(mode), sourcePath_(std::move(sourcePath)), page_(page), book_(hostBook) {}

CPDFPageChange::~CPDFPageChange() = default;

void CPDFPageChange::Error(int stringId) const {
    if (plat::Prompt *prompt = ThePrompt())
        prompt->messageBox({app_.strings().text(stringId), app_.strings().text(kStrPageChangeTitle), plat::Buttons::Ok,
                            plat::Icon::Error});
}

bool CPDFPageChange::OpenOwnBook() {
    // The name only labels the book.
    ownBook_ = std::make_unique<CPDFBook>("WatermarkDlg");
    if (ownBook_->OpenFile(sourcePath_) != 1) {
        ownBook_.reset();
        Error(kStrCannotOpen);
        return false;
    }
    book_ = ownBook_.get();
    return true;
}

void CPDFPageChange::SaveOutputCopy() { outputPath_ = SaveBookCopy(app_, *book_); }

bool CPDFPageChange::DoModal() {
    if (!book_ && !OpenOwnBook()) return false;
    const bool own = ownBook_ != nullptr;
    switch (mode_) {
        case kPageChangeInsert:
        case kPageChangeDelete:
        case kPageChangeDuplicate: {
            if (!own) return true;
            int result = 0;
            if (mode_ == kPageChangeInsert) result = InsertEmptyPage(*book_, page_);
            if (mode_ == kPageChangeDelete) result = DeletePage(*book_, page_);
            if (mode_ == kPageChangeDuplicate) result = DuplicatePage(*book_, page_, page_);
            // A refused or failed change produces no file, not a copy.
            if (result > 0) SaveOutputCopy();
            return true;
        }
        case kPageChangeImport: RunImport(); return true;
        case kPageChangeExtract: return RunExtract();
        default: return false;
    }
}

void CPDFPageChange::RunImport() {
    plat::Prompt *prompt = ThePrompt();
    if (!prompt) return;
    plat::FileDialogRequest request;
    request.mode = plat::FileDialogRequest::Mode::Open;
    request.title = app_.strings().text(kStrImportTitle);
    request.filters = PdfFilters(app_);
    request.defaultExtension = "pdf";
    const std::optional<plat::FileDialogResult> chosen = prompt->fileDialog(request);
    if (!chosen || chosen->paths.empty() || chosen->paths[0].empty()) return;
    if (!ownBook_) {
        importPath_ = chosen->paths[0];
        return;
    }
    if (ImportPages(*book_, page_, chosen->paths[0]) > 0) SaveOutputCopy();
}

bool CPDFPageChange::RunExtract() {
    plat::Prompt *prompt = ThePrompt();
    if (!prompt) return false;
    const int count = book_->m_pageCount;
    plat::DialogFields fields = ModuleDialogCaptions(app_, kPageChangeCaptions);
    fields[kPageChangeCount] = std::to_string(count);
    fields[kPageChangeFirst] = "1";
    fields[kPageChangeLast] = std::to_string(count);
    fields[kPageChangeSeparate] = "0";
    if (prompt->runDialog(kPageChangeDialog, fields) != plat::Answer::Ok) return false;
    const int first = std::atoi(KeepPageInRange(fields[kPageChangeFirst], count).c_str());
    const int last = std::atoi(KeepPageInRange(fields[kPageChangeLast], count).c_str());
    if (last < first) return false;  // the dialog does not end so
    plat::FileDialogRequest request;
    request.filters = PdfFilters(app_);
    request.defaultExtension = "pdf";
    if (fields[kPageChangeSeparate] == "1") {
        request.mode = plat::FileDialogRequest::Mode::Folder;
        request.title = app_.strings().text(kStrSelectFolder);
        request.folder = ConverterFolder();
    } else {
        request.mode = plat::FileDialogRequest::Mode::Save;
        request.title = app_.strings().text(kStrExportTitle);
        request.confirmOverwrite = true;
    }
    const std::optional<plat::FileDialogResult> chosen = prompt->fileDialog(request);
    // A cancelled file or folder dialog still ends the dialog as with OK.
    if (!chosen || chosen->paths.empty() || chosen->paths[0].empty()) return true;
    const std::string &path = chosen->paths[0];
    if (!ownBook_) {
        target_ = path;
        return true;
    }
    if (request.mode == plat::FileDialogRequest::Mode::Folder) {
        ExtractSeparate(first, last, path);
    } else if (ExtractPages(*book_, {first, last}, path) > 0) {
        outputPath_ = path;
    }
    return true;
}

void CPDFPageChange::ExtractSeparate(int first, int last, const std::string &folder) {
    const std::string base = folder + "/" + BaseName(sourcePath_) + "_";
    bool existing = false;
    for (int p = first; p <= last && !existing; ++p) existing = Exists(base + std::to_string(p) + ".pdf");
    // Asked once for all the files it would replace.
    if (existing) {
        plat::Prompt *prompt = ThePrompt();
        if (!prompt ||
            prompt->messageBox({app_.strings().text(kStrReplaceFiles), app_.strings().text(kStrPageChangeTitle),
                                plat::Buttons::YesNo, plat::Icon::Question}) != plat::Answer::Yes)
            return;
    }
    for (int p = first; p <= last; ++p)
        if (ExtractPages(*book_, {p, p}, base + std::to_string(p) + ".pdf") <= 0) return;
    outputPath_ = folder;
}

}  // namespace tavro
