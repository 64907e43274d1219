// Opening a document by address: the response body is read into the
// document's stream file as it arrives, with a progress box that can
// cancel, and opened as a stream document. Only http and https; a body
// shorter than its Content-Length, a cancel, or more than the open limit
// fails and leaves no file.
#include <algorithm>
#include <cstdio>
#include <string>

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/DocumentKey.h"
#include "book/ViewerSettings.h"
#include "core/CachedBlockStream.h"
#include "http/Request.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"

namespace {

// The largest document the program opens; the settings' "MaxDownloadMB"
// (1 to 2047) sets a smaller one.
constexpr int64_t kMaxDownloadBytes = int64_t(1) << 31;
constexpr char kMaxDownloadSetting[] = "MaxDownloadMB";
constexpr int kMaxDownloadMB = 2047;
constexpr int kReadBlock = 102400;
constexpr int kProgressSteps = 1000;

bool IsWebAddress(const std::string &address) {
    std::string low = address.substr(0, 8);
    std::transform(low.begin(), low.end(), low.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return low.rfind("http://", 0) == 0 || low.rfind("https://", 0) == 0;
}

std::u16string HttpErrorText(const Request &request) {
    char head[32];
    snprintf(head, sizeof head, "HTTP Error:(%d) ", request.statusCode);
    return plat::Utf8ToUtf16(head) + request.statusText;
}

int64_t DownloadLimit() {
    int megabytes = 0;
    if (ReadSettingDword(kMaxDownloadSetting, &megabytes) && megabytes >= 1 && megabytes <= kMaxDownloadMB)
        return int64_t(megabytes) << 20;
    return kMaxDownloadBytes;
}

}  // namespace

int CPDFBook::OpenUrl(const std::string &address) {
    if (IsOpen()) CloseDocument();
    m_errorText.clear();
    m_errorCode = 0;
    m_printJob = 0;
    m_title = m_displayName = plat::Utf8ToUtf16(address);
    m_docKey = MakeDocumentKey(address);
    if (!IsWebAddress(address)) {
        m_errorText = u"HTTP Error:(0) " + plat::Utf8ToUtf16(address);
        m_errorCode = 1;
        return OpenFilledStream(nullptr, [](CachedBlockStream *) { return false; });
    }
    WebRequest request;
    return OpenFilledStream(nullptr, [&](CachedBlockStream *stream) {
        if (request.OpenUrl(plat::Utf8ToUtf16(address)) <= 0 || request.SendRequest(nullptr, 0, nullptr, 0) <= 0) {
            m_errorText = HttpErrorText(request);
            m_errorCode = 1;
            return false;
        }
        // A body announced over the limit is refused before reading.
        const int64_t limit = DownloadLimit();
        const int64_t length = request.contentLength;
        if (request.announcedLength > limit || length >= kMaxDownloadBytes - 1) {
            m_errorText = HttpErrorText(request);
            m_errorCode = 1;
            return false;
        }
        plat::Prompt *prompt = plat::services().prompt;
        std::unique_ptr<plat::Progress> progress =
            prompt ? prompt->beginProgress(plat::Utf16ToUtf8(m_displayName), true) : nullptr;
        if (progress) progress->setRange(0, kProgressSteps);
        std::string block(kReadBlock, '\0');
        int64_t total = 0;
        for (;;) {
            if (progress && progress->cancelled()) return false;
            const int n = request.Read(reinterpret_cast<uint8_t *>(block.data()), kReadBlock);
            if (n < 0) break;
            if (n == 0) break;
            total += n;
            if (total > limit) {
                m_errorText = plat::Utf8ToUtf16("The document is larger than " + std::to_string(limit >> 20) + " MB");
                m_errorCode = 1;
                return false;
            }
            if (stream->writeAt(block.data(), n, -1) != n) return false;
            if (progress && length > 0) progress->setPosition(int(total * kProgressSteps / length));
        }
        if ((length > 0 && total < length) || total == 0) {
            m_errorText = HttpErrorText(request);
            m_errorCode = 1;
            return false;
        }
        return true;
    });
}
