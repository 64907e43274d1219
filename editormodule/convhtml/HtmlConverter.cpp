#include "editormodule/convhtml/HtmlConverter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/ReplacedFile.h"
#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "editormodule/ConverterApi.h"
#include "editormodule/convhtml/HtmlPage.h"
#include "text/PDFTextExtractor.h"
#include "text/PageTextLock.h"
#include "text/TextWordRec.h"

namespace tavro {
namespace {

constexpr double kPercent = 100.0;
// A picture's longer side is kept at most this many pixels, as Save As
// Type's own pictures are (a square of it is 192 MB of 24-bit pixels):
// the scale is the caller's, not bounded by the page.
constexpr double kMaxPictureSide = 8000;
constexpr const char *kImageFolder = "image";

// A folder of our own to write into: a real folder, not a link to one
// elsewhere, so nothing is written outside the folder the caller chose.
bool IsOwnFolder(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file name of ours that may be written: absent, or a plain file (a link
// would be written through at its target).
bool MayWrite(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

bool WriteFile(const std::string &path, std::string_view bytes) {
    plat::ReplacedFile file;
    FILE *out = file.Open(path.c_str());
    return out && fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && file.Commit();
}

}  // namespace

HtmlConverter::HtmlConverter(std::string programFolder) : programFolder_(std::move(programFolder)) {
    header_ = kHtmlPageHeader;
}

HtmlConverter::~HtmlConverter() { Clear(); }

std::string HtmlConverter::PageFileName(int page) { return "page_" + std::to_string(page) + ".xhtml"; }

std::string HtmlConverter::PictureName(int page) {
    return std::string(kImageFolder) + "/page_" + std::to_string(page) + ".jpg";
}

void HtmlConverter::Clear() {
    book_.reset();
    bookPath_.clear();
    if (engineStarted_) ShutdownEngineGlobals();
    engineStarted_ = false;
}

bool HtmlConverter::Open(const std::string &pdfPath) {
    if (book_ && bookPath_ == pdfPath) return true;
    book_.reset();
    bookPath_.clear();
    // The library's copy of the engine has globals of its own.
    if (!engineStarted_) engineStarted_ = InitEngineGlobals(programFolder_.c_str(), nullptr) == 1;
    auto book = std::make_unique<CPDFBook>("ConvHtml");
    if (book->OpenFile(pdfPath) != 1) return false;
    book_ = std::move(book);
    bookPath_ = pdfPath;
    return true;
}

int HtmlConverter::ConvertPage(const std::string &pdfPath, const std::string &htmlFolder, int page, double scale) {
    if (pdfPath.empty() || htmlFolder.empty() || page < 1 || !std::isfinite(scale) || scale <= 0)
        return kHtmlBadArguments;
    const std::string imageFolder = htmlFolder + "/" + kImageFolder;
    if (!IsOwnFolder(htmlFolder)) return kHtmlBadFolder;
    if (!IsOwnFolder(imageFolder) && mkdir(imageFolder.c_str(), 0755) != 0) return kHtmlBadFolder;
    if (!IsOwnFolder(imageFolder)) return kHtmlBadFolder;
    if (!Open(pdfPath)) return kHtmlCannotOpen;
    if (page > book_->m_pageCount) return kHtmlNoSuchPage;

    // The page as shown, in points, and the zoom of the picture.
    double box[4] = {};
    if (!book_->GetPageCropBox(page, box)) return kHtmlNoSuchPage;
    double w = std::fabs(box[2] - box[0]), h = std::fabs(box[3] - box[1]);
    if (book_->ShownPageRotation(page) % 180 != 0) std::swap(w, h);
    const double longer = std::max(w, h);
    if (longer <= 0) return kHtmlNoSuchPage;
    const double zoom = std::min(scale / kPercent, kMaxPictureSide / longer);
    const int side = std::max(1, int(std::lround(longer * zoom)));

    const std::string picture = htmlFolder + "/" + PictureName(page);
    if (!MayWrite(picture) || book_->SavePageImage(page, side, picture) != 1) return kHtmlPictureFailed;

    HtmlPageLayout layout;
    layout.width = w * zoom;
    layout.height = h * zoom;
    layout.picture = PictureName(page);
    // Words only where the document lets its text be copied.
    if (CPDFTextExtractor *text = book_->CanCopy() ? book_->GetTextPage() : nullptr) {
        // Words are in the shown page's space at 72 dpi, top left first.
        PageTextLock held(*text, page, false, false);
        for (int i = 0; held.entry && i < held.entry->WordCount(); ++i) {
            const TextWordRec *word = held.entry->Word(i);
            HtmlWord out;
            out.left = word->xMin * zoom;
            out.top = word->yMin * zoom;
            out.width = (word->xMax - word->xMin) * zoom;
            out.height = (word->yMax - word->yMin) * zoom;
            out.fontSize = word->fontSize * zoom;
            out.text.assign(word->text.begin(), word->text.end());
            layout.words.push_back(std::move(out));
        }
    }
    const std::string pageFile = htmlFolder + "/" + PageFileName(page);
    if (!MayWrite(pageFile) || !WriteFile(pageFile, BuildHtmlPage(header_, layout))) return kHtmlWriteFailed;
    return kHtmlOk;
}

}  // namespace tavro
