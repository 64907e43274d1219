#include "shell/RendererBook.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Utf16.h"
#include "book/CMyPDF.h"
#include "gdiplus/GpBitmap.h"
#include "shell/CTavroEditorDoc.h"
#include "shell/DocumentFramework.h"
#include "shell/ShellHelpers.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"

namespace tavro {
namespace {

// The annotation mode of the renderer that draws every annotation.
constexpr int kAllAnnotations = 1;

struct CancelFlags {
    const std::atomic<bool> *job;
    const std::atomic<bool> *closing;
    bool any() const { return (job && job->load()) || closing->load(); }
};

int CheckCancel(void *data) { return static_cast<const CancelFlags *>(data)->any() ? 1 : 0; }

std::string FileNameOf(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

RendererBook::RendererBook() : renderer_(std::make_unique<CMyPDF>()) {}
RendererBook::~RendererBook() { CloseDocument(); }

bool RendererBook::IsOpen() const { return renderer_->IsOpen(); }

bool RendererBook::openPath(const std::string &path) {
    CloseDocument();
    std::lock_guard<std::mutex> hold(renderLock_);
    errorText_.clear();
    errorCode_ = 0;
    if (!renderer_->OpenFile(plat::Utf8ToUtf16(path), nullptr, 0) || !renderer_->IsOpen()) {
        std::u16string text;
        int code = 0;
        if (renderer_->GetOpenErrorText(&text, &code)) {
            errorText_ = plat::Utf16ToUtf8(text);
            errorCode_ = code;
        }
        renderer_->Close();
        // A book shown in a window tells the user itself.
        if (plat::Prompt *prompt = plat::services().prompt; prompt && sender_)
            prompt->messageBox(path + "\n\n" + errorText_, std::string(), kMbOk | kMbIconWarning);
        return false;
    }
    filePath_ = path;
    firstShownPage_ = 1;
    return true;
}

bool RendererBook::OpenFile(const std::string &path) {
    if (!openPath(path)) return false;
    title_ = FileNameOf(path);
    displayName_.clear();
    return true;
}

bool RendererBook::OpenMemoryDocument(const std::string &path, const std::string &title) {
    if (!openPath(path)) return false;
    title_ = title.empty() ? "Untitled" : title;
    displayName_ = title_;
    return true;
}

void RendererBook::CloseDocument() {
    closing_ = true;
    std::lock_guard<std::mutex> hold(renderLock_);
    if (renderer_->IsOpen()) renderer_->Close();
    filePath_.clear();
    closing_ = false;
}

bool RendererBook::writeCopy(const std::string &path) {
    if (!IsOpen() || modified_) return false;
    if (SameFile(path, filePath_)) return true;
    std::vector<uint8_t> bytes;
    int64_t size = 0;
    if (access(filePath_.c_str(), R_OK) != 0) return false;
    ReadFileToBuffer(&bytes, &size, filePath_);
    if (bytes.empty()) return false;
    return WriteBufferToFile(bytes.data(), size_t(size), path);
}

bool RendererBook::SaveDocument(const std::string &path) { return writeCopy(path); }
bool RendererBook::SaveCopyAs(const std::string &path) { return writeCopy(path); }

bool RendererBook::OkToSave() const { return IsOpen() && renderer_->OkToSave(); }
bool RendererBook::OkToAddNotes() const { return IsOpen() && renderer_->OkToAddNotes(); }
bool RendererBook::HasSecurityHandler() const { return IsOpen() && renderer_->m_securityHandler != nullptr; }

intptr_t RendererBook::SendEvent(uint32_t code, intptr_t lParam) { return sender_ ? sender_(code, lParam) : 0; }

int RendererBook::pageCount() const { return IsOpen() ? renderer_->m_pageCount.load() : 0; }

void RendererBook::pageSize(int page, double dpi, int *width, int *height) const {
    *width = *height = 0;
    if (IsOpen()) renderer_->GetPageSizePixels(dpi, page, 0, width, height);
}

std::unique_ptr<plat::Bitmap> RendererBook::renderPage(int page, double dpi, const std::atomic<bool> *cancel) const {
    std::lock_guard<std::mutex> hold(renderLock_);
    if (!IsOpen() || page < 1 || page > pageCount()) return nullptr;
    CancelFlags flags{cancel, &closing_};
    std::unique_ptr<plat::Bitmap> bitmap =
        renderer_->RenderPage(false, page, 0, 0, nullptr, kAllAnnotations, CheckCancel, &flags, dpi);
    if (flags.any()) return nullptr;
    return bitmap;
}

}  // namespace tavro
