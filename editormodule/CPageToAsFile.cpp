#include "editormodule/CPageToAsFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "base/ReplacedFile.h"
#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "editormodule/CPDFPageChange.h"
#include "editormodule/CTavroEditorModuleApp.h"
#include "editormodule/ConverterApi.h"
#include "editormodule/ModuleStringIds.h"
#include "editormodule/SaveAsStringIds.h"
#include "editormodule/saveas/FileRewrite.h"
#include "editormodule/saveas/TextExport.h"
#include "shell/ShellHelpers.h"
#include "ui/core/ModuleLoader.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"

namespace tavro {
namespace {

using namespace std::chrono_literals;

// How often the waiting thread moves the progress box, and how long the
// outcome stays shown.
constexpr auto kProgressTick = 50ms;
constexpr auto kOutcomeShown = 500ms;
constexpr int kProgressSteps = 100;
// A picture's side is kept at most this many pixels (a square of it is
// 192 MB of 24-bit pixels): the size is the user's, not bounded by the page.
constexpr int kMaxImageSide = 8000;
constexpr double kPointsPerInch = 72.0;

plat::Prompt *ThePrompt() { return plat::services().prompt; }

// A real folder: a link in its place is not one, so nothing is written
// outside the folder the user chose.
bool IsFolder(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The folder made when missing; false when something else is in its way
// (never deleted) or it cannot be made.
bool MakeFolder(const std::string &path) {
    if (IsFolder(path)) return true;
    if (Exists(path)) return false;
    return mkdir(path.c_str(), 0755) == 0;
}

std::string WithExtension(const std::string &path, const std::string &ext) {
    const size_t slash = path.rfind('/'), dot = path.rfind('.');
    const std::string stem =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
    return stem + ext;
}

std::string ExtensionOf(const std::string &path) {
    const size_t slash = path.rfind('/'), dot = path.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(dot) : std::string();
}

std::string Format1(const std::string &pattern, const std::string &value) {
    std::string out = pattern;
    const size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, value);
    return out;
}

}  // namespace

std::string SaveAsBaseName(const std::string &name) {
    const size_t slash = name.rfind('/');
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

CPageToAsFile::CPageToAsFile(const CTavroEditorModuleApp &app, std::string sourcePath, int size)
    : app_(app), sourcePath_(std::move(sourcePath)), size_(size) {}

CPageToAsFile::~CPageToAsFile() = default;

void CPageToAsFile::Message(const std::string &text) const {
    if (plat::Prompt *prompt = ThePrompt())
        prompt->messageBox({text, app_.strings().text(kStrSaveAsTitle), plat::Buttons::Ok, plat::Icon::Information});
}

bool CPageToAsFile::DoModal() {
    plat::Prompt *prompt = ThePrompt();
    if (!prompt) return false;
    if (sourcePath_.empty()) {
        Message(app_.strings().text(kStrFileNotFound));
        return false;
    }
    book_ = std::make_unique<CPDFBook>("PageToAsFile");
    if (book_->OpenFile(sourcePath_) != 1) {
        // Said, not left idle: an open that fails shows nothing else.
        Message(app_.strings().text(kStrCannotOpen));
        return false;
    }
    const int count = book_->m_pageCount;
    plat::DialogFields fields = ModuleDialogCaptions(app_, kSaveAsCaptions);
    fields[kSaveAsCount] = std::to_string(count);
    fields[kSaveAsFirst] = "1";
    fields[kSaveAsLast] = std::to_string(count);
    const bool preset = format_ >= kSaveAsText && format_ <= kSaveAsExcel;
    fields[kSaveAsPreset] = preset ? "1" : "0";
    fields[kSaveAsFormat] = std::to_string(preset ? format_ : kSaveAsText);
    fields[kSaveAsSize] = std::to_string(size_);
    fields[kSaveAsRatio] = "1";
    fields[kSaveAsOrientation] = "-1";
    // The dialog stays up while a choice is cancelled or a library is
    // missing: it comes back as it was.
    for (;;) {
        if (prompt->runDialog(kPageToAsFileDialog, fields) != plat::Answer::Ok) return false;
        ConvertJob job;
        job.firstPage = std::atoi(KeepPageInRange(fields[kSaveAsFirst], count).c_str());
        job.lastPage = std::atoi(KeepPageInRange(fields[kSaveAsLast], count).c_str());
        if (job.lastPage < job.firstPage) continue;  // the dialog does not end so
        job.format = preset ? format_ : std::atoi(fields[kSaveAsFormat].c_str());
        job.ratio = fields[kSaveAsRatio] != "0";
        job.size = std::atoi(fields[kSaveAsSize].c_str());
        job.orientation = std::atoi(fields[kSaveAsOrientation].c_str());
        int ran = 0;
        switch (job.format) {
            case kSaveAsImage: ran = SaveAsImages(job); break;
            case kSaveAsHtml: ran = SaveAsHtml(job); break;
            case kSaveAsHwp: ran = SaveAsHwp(job); break;
            case kSaveAsWord:
            case kSaveAsPowerPoint:
            case kSaveAsExcel: ran = SaveAsOffice(job); break;
            default:
                job.format = kSaveAsText;
                ran = SaveAsText(job);
                break;
        }
        if (ran && (job.library || job.format <= kSaveAsImage) && !job.target.empty()) return true;
    }
}

std::string CPageToAsFile::DefaultFileName(const char *ext) const {
    const std::string base = defaultName_.empty() ? std::string("Untitled") : SaveAsBaseName(defaultName_);
    return base + "." + ext;
}

std::string CPageToAsFile::ChooseFile(int filterString, const char *ext) {
    plat::FileDialogRequest request;
    request.mode = plat::FileDialogRequest::Mode::Save;
    request.title = app_.strings().text(kStrSaveAsTitle);
    request.filters = FileFiltersFromText(app_.strings().text(filterString));
    request.defaultExtension = ext;
    request.fileName = DefaultFileName(ext);
    request.confirmOverwrite = true;
    const std::optional<plat::FileDialogResult> chosen = ThePrompt()->fileDialog(request);
    return chosen && !chosen->paths.empty() ? chosen->paths[0] : std::string();
}

std::string CPageToAsFile::ChooseFolder(int titleString) {
    plat::FileDialogRequest request;
    request.mode = plat::FileDialogRequest::Mode::Folder;
    request.title = app_.strings().text(titleString);
    const std::optional<plat::FileDialogResult> chosen = ThePrompt()->fileDialog(request);
    return chosen && !chosen->paths.empty() ? chosen->paths[0] : std::string();
}

std::unique_ptr<plat::Module> CPageToAsFile::LoadConverter(const char *fileName) {
    plat::ModuleLoader *loader = plat::services().modules;
    std::unique_ptr<plat::Module> library = loader ? loader->load(fileName) : nullptr;
    if (!library) Message(Format1(app_.strings().text(kStrLibraryMissing), fileName));
    return library;
}

int CPageToAsFile::SaveAsText(ConvertJob &job) {
    job.target = ChooseFile(kStrTextFilter, "txt");
    if (job.target.empty()) return 0;
    Convert(job);
    return 1;
}

int CPageToAsFile::SaveAsImages(ConvertJob &job) {
    const std::string folder = ChooseFolder(kStrImageFolderTitle);
    if (folder.empty()) return 0;
    job.name = defaultName_.empty() ? sourcePath_ : defaultName_;
    job.target = folder;
    // Pictures already there are replaced only after one question.
    const std::string base = SaveAsBaseName(job.name);
    bool existing = false;
    for (int p = job.firstPage; p <= job.lastPage && !existing; ++p)
        existing = Exists(folder + "/" + base + "/" + base + "_" + std::to_string(p) + ".jpg");
    if (existing &&
        ThePrompt()->messageBox({app_.strings().text(kStrReplaceFiles), app_.strings().text(kStrSaveAsTitle),
                                 plat::Buttons::YesNo, plat::Icon::Question}) != plat::Answer::Yes)
        return 0;
    Convert(job);
    return 1;
}

int CPageToAsFile::SaveAsHtml(ConvertJob &job) {
    const std::string folder = ChooseFolder(kStrHtmlFolderTitle);
    if (folder.empty()) return 0;
    library_ = LoadConverter(kConvHtmlLibrary);
    if (!library_) return 1;
    job.library = library_.get();
    job.name = defaultName_.empty() ? sourcePath_ : defaultName_;
    job.target = folder;
    Convert(job);
    return 1;
}

int CPageToAsFile::SaveAsHwp(ConvertJob &job) {
    const std::string target = ChooseFile(kStrHwpFilter, "hwp");
    if (target.empty()) return 0;
    library_ = LoadConverter(kHwpLibrary);
    if (!library_) return 1;
    job.library = library_.get();
    job.target = target;
    // An HWP conversion always covers the whole document.
    job.firstPage = 1;
    job.lastPage = book_->m_pageCount;
    Convert(job);
    return 1;
}

int CPageToAsFile::SaveAsOffice(ConvertJob &job) {
    static const char *const kExtensions[] = {"docx", "pptx", "xlsx"};
    const char *ext = kExtensions[job.format - kSaveAsWord];
    const std::string target = ChooseFile(kStrOfficeFilterBase + job.format, ext);
    if (target.empty()) return 0;
    library_ = LoadConverter(kOfficeLibrary);
    if (!library_) return 1;
    job.library = library_.get();
    job.name = sourcePath_;
    job.target = target;
    Convert(job);
    return 1;
}

void CPageToAsFile::Convert(ConvertJob &job) {
    static const int kFormatNames[] = {kStrFormatText, kStrFormatImage,      kStrFormatHtml, kStrFormatHwp,
                                       kStrFormatWord, kStrFormatPowerPoint, kStrFormatExcel};
    std::unique_ptr<plat::Progress> progress = ThePrompt()->beginProgress(app_.strings().text(kStrSaveAsTitle), false);
    if (progress) {
        progress->setText(
            Format1(app_.strings().text(kStrSavingFile), app_.strings().text(kFormatNames[job.format - 1])));
        progress->setRange(0, kProgressSteps);
    }
    // The worker reads the book while this thread only keeps the progress
    // box alive; the job stays here until the worker has ended.
    std::promise<bool> finished;
    std::future<bool> result = finished.get_future();
    std::thread worker([this, &job, &finished] { finished.set_value(RunWorker(job)); });
    int step = 0;
    while (result.wait_for(kProgressTick) != std::future_status::ready)
        if (progress) progress->setPosition(++step % kProgressSteps);
    worker.join();
    const bool ok = result.get();
    if (job.htmlError) {
        std::string text = app_.strings().text(kStrHtmlErrorCode);
        const size_t at = text.find("%d");
        if (at != std::string::npos) text.replace(at, 2, std::to_string(job.htmlError));
        Message(text);
    }
    outputPath_ = ok ? job.target : std::string();
    if (progress) {
        // The work is over: the bar is full before the outcome shows, and
        // stays so while the box keeps answering.
        progress->setPosition(kProgressSteps);
        const std::string outcome = app_.strings().text(ok ? kStrSaveSucceeded : kStrSaveFailed);
        progress->setText(outcome);
        const auto until = std::chrono::steady_clock::now() + kOutcomeShown;
        while (std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(kProgressTick);
            progress->setText(outcome);
        }
    }
    library_.reset();
}

bool CPageToAsFile::RunWorker(ConvertJob &job) {
    switch (job.format) {
        case kSaveAsText: return ConvertText(job);
        case kSaveAsImage: return ConvertImages(job);
        case kSaveAsHtml: return ConvertHtml(job);
        case kSaveAsHwp: return ConvertHwp(job);
        default: return ConvertOffice(job);
    }
}

bool CPageToAsFile::ConvertText(const ConvertJob &job) {
    return SaveTextFile(*book_, job.target, job.firstPage, job.lastPage);
}

int CPageToAsFile::PageImageBox(const ConvertJob &job, int page) {
    if (!job.ratio) return std::clamp(job.size, 1, kMaxImageSide);
    double box[4] = {};
    if (!book_->GetPageCropBox(page, box)) return 0;
    double w = std::fabs(box[2] - box[0]), h = std::fabs(box[3] - box[1]);
    if (book_->ShownPageRotation(page) % 180 != 0) std::swap(w, h);
    const double r = job.size > 0 ? job.size / 100.0 * kPointsPerInch : kPointsPerInch;
    const double side = std::max(std::floor(r / kPointsPerInch * w + 0.5), std::floor(r / kPointsPerInch * h + 0.5));
    return int(std::clamp(side, 1.0, double(kMaxImageSide)));
}

bool CPageToAsFile::ConvertImages(const ConvertJob &job) {
    const std::string base = SaveAsBaseName(job.name);
    const std::string folder = job.target + "/" + base;
    if (!MakeFolder(folder)) return false;
    // Done only when every page was written.
    for (int p = job.firstPage; p <= job.lastPage; ++p) {
        const std::string file = folder + "/" + base + "_" + std::to_string(p) + ".jpg";
        if (book_->SavePageImage(p, PageImageBox(job, p), file) != 1) return false;
    }
    return true;
}

float CPageToAsFile::HtmlScale(const ConvertJob &job, int page) {
    if (job.ratio) return float(job.size);
    double box[4] = {};
    if (!book_->GetPageCropBox(page, box)) return float(job.size);
    double w = std::fabs(box[2] - box[0]), h = std::fabs(box[3] - box[1]);
    if (book_->ShownPageRotation(page) % 180 != 0) std::swap(w, h);
    const double side = job.orientation == 0 ? w : h;
    return side > 0 ? float(job.size * 100.0 / side) : float(job.size);
}

bool CPageToAsFile::ConvertHtml(ConvertJob &job) {
    const std::string base = SaveAsBaseName(job.name);
    const std::string folder = job.target + "/" + base;
    if (!MakeFolder(folder) || !MakeFolder(folder + "/image")) return false;
    if (auto header = reinterpret_cast<SetHtmlHeaderFn>(job.library->symbol("SetHtmlHeader"))) header(kHtmlPageHeader);
    auto convert = reinterpret_cast<PDFtoHTMLFn>(job.library->symbol("PDFtoHTML"));
    bool ok = convert != nullptr;
    for (int p = job.firstPage; ok && p <= job.lastPage; ++p) {
        HtmlErrorRecord error;
        if (convert(sourcePath_.c_str(), folder.c_str(), p, HtmlScale(job, p), 0, 0, 1.0f, 0, &error) != 0) {
            job.htmlError = error.code;
            ok = false;
        }
    }
    if (auto clear = reinterpret_cast<SetHtmlClearMemoryFn>(job.library->symbol("SetHtmlClearMemory"))) clear();
    return ok;
}

bool CPageToAsFile::ConvertHwp(const ConvertJob &job) {
    auto convert = reinterpret_cast<Pdf2HwpAFn>(job.library->symbol("pdf2hwpA"));
    if (!convert) return false;
    // The working copy goes into the process's private folder.
    const std::string copy = SaveBookCopy(app_, *book_);
    if (copy.empty()) return false;
    const std::string made = WithExtension(copy, ".hwp");
    const bool ok = convert(copy.c_str(), made.c_str(), 0, 0) == 1 && CopyFileOver(made, job.target);
    unlink(made.c_str());
    unlink(copy.c_str());
    return ok;
}

bool CPageToAsFile::ConvertOffice(const ConvertJob &job) {
    auto convert = reinterpret_cast<Pdf2OfficeWFn>(job.library->symbol("pdf2OfficeW"));
    if (!convert) return false;
    const std::string copy = SaveBookCopy(app_, *book_);
    if (copy.empty()) return false;
    const std::string made = WithExtension(copy, ExtensionOf(job.target));
    const bool ok = convert(plat::Utf8ToUtf16(copy).c_str(), plat::Utf8ToUtf16(made).c_str(), job.format - kSaveAsHwp,
                            job.firstPage, job.lastPage) == 1 &&
                    CopyFileOver(made, job.target);
    unlink(made.c_str());
    unlink(copy.c_str());
    return ok;
}

}  // namespace tavro
