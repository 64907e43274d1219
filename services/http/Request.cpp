#include "http/Request.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/OwnedTemp.h"
#include "base/Utf16.h"
#include "http/HttpForm.h"
#include "http/HttpText.h"
#include "inet/InetExchange.h"

using plat::Utf16ToUtf8;
using plat::Utf8ToUtf16;

namespace {

// Pieces of a response read at a time, and of an upload file.
constexpr int32_t kReadPiece = 4096;
constexpr int32_t kResponseTextPiece = 4095;
constexpr size_t kUploadPiece = 512;
constexpr int32_t kHttpsPort = 443;
constexpr int32_t kHttpPort = 80;

bool IsSuccessStatus(int32_t status) { return status == 200 || status == 206; }

int32_t ClampToInt32(const std::string &digits) {
    long long value = std::atoll(digits.c_str());
    if (value < 0) return 0;
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

}  // namespace

Request::Request() : userAgent(u"TavroReader") {}

Request::~Request() = default;

void Request::SetError(int32_t code, const std::u16string &text) {
    errorCode = code;
    errorText = text;
}

void Request::Status(const std::u16string &text) const {
    if (statusCallback) statusCallback(userData, text.c_str(), 0);
}

int32_t Request::QueryStatus() {
    ResponseInfo info;
    if (!ReadResponseInfo(&info)) return -1;
    statusCode = info.status;
    statusText = Utf8ToUtf16(info.reason);
    httpVersion = Utf8ToUtf16(info.version);
    contentType = Utf8ToUtf16(info.contentType);
    contentLength = ClampToInt32(info.contentLength);
    announcedLength = -1;
    if (!info.contentLength.empty()) {
        char *end = nullptr;
        const long long announced = std::strtoll(info.contentLength.c_str(), &end, 10);
        if (end != info.contentLength.c_str() && announced >= 0) announcedLength = announced;
    }
    setCookie = Utf8ToUtf16(info.setCookie);
    responseHeaders = Utf8ToUtf16(info.rawHeaders);
    if (IsSuccessStatus(statusCode)) return 1;
    SetError(statusCode, statusText);
    return 0;
}

std::u16string Request::GetBaseUrl() const {
    int32_t standard = secure ? kHttpsPort : kHttpPort;
    std::u16string url = secure ? u"https://" : u"http://";
    url += server;
    if (port != standard) url += u":" + Utf8ToUtf16(std::to_string(port));
    return url + u"/";
}

int32_t Request::OpenUrl(const std::u16string &url) {
    Status(u"Connecting...");
    std::u16string scheme, host, path;
    SplitUrl(url, &scheme, &host, &path);
    bool isSecure = tavro::EqualsNoCase(scheme, u"https");
    int32_t serverPort = 0;
    tavro::SplitHostPort(&host, &serverPort);
    if (serverPort == 0) serverPort = isSecure ? kHttpsPort : kHttpPort;
    if (path.empty() || path[0] != u'/') path.insert(path.begin(), u'/');
    if (host.empty() || (scheme != u"http" && scheme != u"https")) {
        SetError(kRequestInvalidUrl, u"ERROR: Invalid URL(" + url + u")");
        return 0;
    }
    int32_t connected = Connect(host, serverPort);
    if (connected < 1) return connected;
    return OpenRequest(path.c_str(), false, isSecure);
}

int32_t Request::ApplyFormHeaders(const CHttpForm &form) {
    int32_t applied = 0;
    for (const auto &field : form.Fields()) {
        const std::string &name = field.first;
        if (name.empty() || name.back() != ':') continue;
        ++applied;
        std::u16string value = tavro::DecodeHeaderText(field.second);
        if (strcasecmp(name.c_str(), "Cookie:") == 0) {
            UpdateCookieJar(GetBaseUrl(), value);
            continue;
        }
        AddHeader(Utf8ToUtf16(name), value, false);
    }
    return applied;
}

int32_t Request::ApplyCookieJar() {
    std::u16string base = GetBaseUrl();
    std::u16string entry = CookieJarEntry(base);
    if (entry.empty()) return 0;
    CookieMap cookies;
    ParseCookies(entry, &cookies);
    for (const auto &cookie : cookies)
        if (!tavro::EqualsNoCase(cookie.first, u"path")) SetCookie(base, cookie.first, cookie.second);
    return 0;
}

int64_t Request::SendFile(const std::u16string &path, int64_t sent, int64_t total) {
    FILE *file = std::fopen(Utf16ToUtf8(path).c_str(), "rb");
    if (!file) {
        SetError(kRequestCannotOpenFile, u"ERROR: Cannot Open File(" + path + u")");
        return -1;
    }
    uint8_t piece[kUploadPiece];
    while (true) {
        size_t n = std::fread(piece, 1, sizeof piece, file);
        if (n == 0) break;
        if (Write(piece, static_cast<int32_t>(n)) < 0) {
            std::fclose(file);
            return -1;
        }
        sent += static_cast<int64_t>(n);
        if (progress && progress(userData, sent, total) == 0) {
            std::fclose(file);
            return 0;
        }
    }
    std::fclose(file);
    return sent;
}

int32_t Request::ReadToFile(const std::u16string &path) {
    Status(path);
    // The response is written beside its destination and takes the name
    // only once it is complete, so no partial file ever carries it.
    std::string target = Utf16ToUtf8(path);
    plat::SweepOrphanedTemps(target, plat::kPartTempKind);
    if (announcedLength > maxFileBytes) {
        SetError(kRequestResponseTooLarge, u"ERROR: Response too large");
        return kRequestResponseTooLarge;
    }
    std::string temporary = plat::OwnedTempPrefix(target, plat::kPartTempKind) + "XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        SetError(kRequestCannotCreateFile, u"ERROR: Cannot Open File(" + path + u")");
        return -1;
    }
    int32_t result = 1;
    int64_t total = 0;
    uint8_t piece[kReadPiece];
    while (true) {
        int32_t n = Read(piece, kReadPiece);
        if (n == 0) break;
        if (n < 0) {
            result = n;
            break;
        }
        const uint8_t *at = piece;
        for (int32_t left = n; left > 0;) {
            ssize_t written = ::write(fd, at, static_cast<size_t>(left));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                // The system's reason, a full disk most often.
                SetError(kRequestCannotCreateFile, u"ERROR: Cannot Write File(" + path + u"): " +
                                                       Utf8ToUtf16(std::strerror(errno ? errno : EIO)));
                result = -1;
                break;
            }
            at += written;
            left -= static_cast<int32_t>(written);
        }
        if (result < 0) break;
        total += n;
        if (total > maxFileBytes) {
            SetError(kRequestResponseTooLarge, u"ERROR: Response too large");
            result = kRequestResponseTooLarge;
            break;
        }
        if (progress && progress(userData, total, contentLength) == 0) {
            SetError(kRequestCancelled, u"ERROR: HTTP Request Canceled");
            result = -1;
            break;
        }
    }
    if (result > 0 && ::fsync(fd) != 0) result = -1;
    ::close(fd);
    if (result > 0 && std::rename(temporary.c_str(), target.c_str()) != 0) {
        SetError(kRequestCannotCreateFile, u"ERROR: Cannot Open File(" + path + u")");
        result = -1;
    }
    if (result < 0) {
        ::unlink(temporary.c_str());
        return result;
    }
    return 1;
}

int32_t Request::ReadResponseText() {
    responseText.clear();
    uint8_t piece[kResponseTextPiece];
    while (true) {
        int32_t n = Read(piece, kResponseTextPiece);
        if (n == 0) return 1;
        if (n < 0) return n;
        if (responseText.size() + static_cast<size_t>(n) > kMaxResponseTextBytes) {
            SetError(kRequestResponseTooLarge, u"ERROR: Response too large");
            return kRequestResponseTooLarge;
        }
        responseText.append(reinterpret_cast<const char *>(piece), static_cast<size_t>(n));
    }
}

int32_t Request::WriteText(const std::string &text) {
    return Write(reinterpret_cast<const uint8_t *>(text.data()), static_cast<int32_t>(text.size()));
}

// The exchange over the platform layer.

WebRequest::WebRequest() = default;

WebRequest::~WebRequest() { Close(); }

int32_t WebRequest::Connect(const std::u16string &serverName, int32_t serverPort) {
    server = serverName;
    port = serverPort;
    session_ = true;
    return 1;
}

int32_t WebRequest::OpenRequest(const char16_t *path, bool post, bool isSecure) {
    if (!session_) return 0;
    if (path) objectPath = path;
    secure = isSecure;
    sentHeaders.clear();
    responseHeaders.clear();
    std::u16string base = GetBaseUrl();
    base.pop_back();  // the path brings its own '/'
    url_ = Utf16ToUtf8(base + objectPath);
    post_ = post;
    pendingHeaders_.clear();
    setExchange(std::make_unique<plat::InetExchange>());
    if (!exchange_->open(url_, post ? plat::InetVerb::Post : plat::InetVerb::Get)) {
        failFromExchange();
        setExchange(nullptr);
        return -1;
    }
    return 1;
}

void WebRequest::prepare(const std::vector<std::string> &extraHeaders) {
    ApplyCookieJar();
    std::vector<std::string> lines = pendingHeaders_;
    lines.insert(lines.end(), extraHeaders.begin(), extraHeaders.end());
    exchange_->setHeaders(lines);
    exchange_->setCookies(tavro::SessionCookiesFor(url_));
}

int32_t WebRequest::SendRequest(const char16_t *headers, int32_t headerLength, const uint8_t *body,
                                int32_t bodyLength) {
    if (!exchange_) return 0;
    std::u16string headerText;
    if (headers) headerText = headerLength < 0 ? std::u16string(headers) : std::u16string(headers, headerLength);
    std::vector<std::string> lines;
    for (const std::u16string &line : tavro::SplitHeaderLines(headerText)) lines.push_back(Utf16ToUtf8(line));
    prepare(lines);
    std::string bytes;
    if (body && bodyLength > 0) bytes.assign(reinterpret_cast<const char *>(body), static_cast<size_t>(bodyLength));
    if (!exchange_->send(bytes)) {
        failFromExchange();
        return -1;
    }
    sentHeaders += headerText;
    keepResponseCookies();
    return QueryStatus();
}

int32_t WebRequest::SendRequestEx(int32_t totalLength) {
    if (!exchange_) return 0;
    prepare({});
    if (!exchange_->beginUpload(totalLength)) {
        failFromExchange();
        return 0;
    }
    return 1;
}

int32_t WebRequest::EndRequest() {
    if (!exchange_) return 0;
    if (!exchange_->endUpload()) {
        failFromExchange();
        return 0;
    }
    keepResponseCookies();
    return QueryStatus();
}

int32_t WebRequest::CloseRequest() {
    setExchange(nullptr);
    return 1;
}

int32_t WebRequest::Close() {
    CloseRequest();
    session_ = false;
    return 1;
}

int32_t WebRequest::AddHeader(const std::u16string &name, const std::u16string &value, bool replace) {
    if (!exchange_) return 0;
    // A line break in a value would start a header of the caller's choosing.
    if (name.find_first_of(u"\r\n") != std::u16string::npos || value.find_first_of(u"\r\n") != std::u16string::npos)
        return 0;
    std::string fieldName = Utf16ToUtf8(name);
    if (!fieldName.empty() && fieldName.back() == ':') fieldName.pop_back();
    auto sameName = [&](const std::string &line) {
        size_t colon = line.find(':');
        return colon != std::string::npos && strcasecmp(line.substr(0, colon).c_str(), fieldName.c_str()) == 0;
    };
    bool present = false;
    for (const std::string &line : pendingHeaders_) present = present || sameName(line);
    if (present && !replace) return 0;
    if (present) std::erase_if(pendingHeaders_, sameName);
    std::u16string line = name + u" " + value + u"\n";
    pendingHeaders_.push_back(fieldName + ": " + Utf16ToUtf8(value));
    sentHeaders += line;
    return static_cast<int32_t>(line.size());
}

int32_t WebRequest::SetCookie(const std::u16string &url, const std::u16string &name, const std::u16string &value) {
    tavro::SetSessionCookie(Utf16ToUtf8(url), Utf16ToUtf8(name), Utf16ToUtf8(value));
    return 1;
}

int32_t WebRequest::Write(const uint8_t *bytes, int32_t length) {
    if (!exchange_) return 0;
    if (length <= 0) return 0;
    if (exchange_->write(bytes, static_cast<size_t>(length)) < 0) {
        failFromExchange();
        return -1;
    }
    return length;
}

int32_t WebRequest::Read(uint8_t *buffer, int32_t length) {
    if (!exchange_) return 0;
    int32_t got = 0;
    while (got < length) {
        int32_t piece = std::min(kReadPiece, length - got);
        int64_t n = exchange_->read(buffer + got, static_cast<size_t>(piece));
        if (n < 0) {
            failFromExchange();
            return -1;
        }
        if (n < 1) break;
        got += static_cast<int32_t>(n);
    }
    return got;
}

void WebRequest::setExchange(std::unique_ptr<plat::InetExchange> next) {
    std::lock_guard<std::mutex> hold(exchangeLock_);
    exchange_ = std::move(next);
}

void WebRequest::Cancel() {
    std::lock_guard<std::mutex> hold(exchangeLock_);
    if (exchange_) exchange_->cancel();
}

bool WebRequest::ReadResponseInfo(ResponseInfo *info) {
    if (!exchange_ || exchange_->status() == 0) {
        if (exchange_) failFromExchange();
        return false;
    }
    info->status = exchange_->status();
    info->reason = exchange_->reason();
    info->version = exchange_->version();
    info->contentType = exchange_->header("Content-Type");
    info->contentLength = exchange_->header("Content-Length");
    info->setCookie = exchange_->header("Set-Cookie");
    info->rawHeaders = exchange_->rawHeaders();
    return true;
}

void WebRequest::failFromExchange() {
    if (!exchange_ || exchange_->errorCode() == 0) return;
    SetError(exchange_->errorCode(), Utf8ToUtf16(exchange_->errorText()));
}

void WebRequest::keepResponseCookies() {
    // As a browser session does: cookies the server sets go with the next
    // requests to it.
    std::string base = Utf16ToUtf8(GetBaseUrl());
    for (const std::string &value : exchange_->headerValues("Set-Cookie")) {
        std::string pair = value.substr(0, value.find(';'));
        size_t equals = pair.find('=');
        if (equals == std::string::npos || equals == 0) continue;
        tavro::SetSessionCookie(base, pair.substr(0, equals), pair.substr(equals + 1));
    }
}
