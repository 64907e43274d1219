#include "inet/InetExchange.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "inet/CurlLibrary.h"

namespace plat {
namespace {

std::mutex settingsLock;
InetSettings settings;

// Response bytes held for the reader before the transfer waits for it.
constexpr size_t kMaxBufferedBytes = 256 * 1024;
// Redirects followed within one exchange.
constexpr long kMaxRedirects = 10;
// A reply's header block is kept whole (for the raw-headers query); a server
// may not make it grow without end.
constexpr size_t kMaxHeaderBytes = 256 * 1024;
// How long one wait for the network lasts before cancellation is checked.
constexpr int kPollMillis = 100;

bool StartsWithNoCase(const std::string &text, const char *prefix) {
    size_t n = std::strlen(prefix);
    return text.size() >= n && strncasecmp(text.data(), prefix, n) == 0;
}

std::string TrimLine(const std::string &text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

bool IsRedirectStatus(int32_t status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

int32_t MapCurlError(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT: return kInetErrorTimeout;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return kInetErrorNameNotResolved;
        case CURLE_COULDNT_CONNECT: return kInetErrorCannotConnect;
        case CURLE_ABORTED_BY_CALLBACK: return kInetErrorCancelled;
        case CURLE_PEER_FAILED_VERIFICATION: return kInetErrorInvalidCertificateAuthority;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE: return kInetErrorSecurityChannel;
        case CURLE_TOO_MANY_REDIRECTS: return kInetErrorRedirectLimit;
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING: return kInetErrorConnectionReset;
        default: return kInetErrorGeneric;
    }
}

}  // namespace

InetSettings GetInetSettings() {
    std::lock_guard<std::mutex> hold(settingsLock);
    return settings;
}

void SetInetSettings(const InetSettings &value) {
    std::lock_guard<std::mutex> hold(settingsLock);
    settings = value;
}

struct InetExchange::Curl {
    CURL *easy = nullptr;
    CURLM *multi = nullptr;
    curl_slist *headers = nullptr;
    bool attached = false;
    char error[CURL_ERROR_SIZE] = {};
    ~Curl() {
        if (attached) plat::Curl().multi_remove_handle(multi, easy);
        if (easy) plat::Curl().easy_cleanup(easy);
        if (multi) plat::Curl().multi_cleanup(multi);
        plat::Curl().slist_free_all(headers);
    }
};

InetExchange::InetExchange() = default;
InetExchange::~InetExchange() { setWakeHandle(nullptr); }

void InetExchange::setWakeHandle(void *multi) {
    std::lock_guard<std::mutex> hold(wakeLock_);
    wakeMulti_ = multi;
}

bool InetExchange::open(const std::string &url, InetVerb verb) {
    setWakeHandle(nullptr);
    if (!LoadCurl()) {
        fail(kInetErrorGeneric, "The network library could not be loaded");
        return false;
    }
    curl_ = std::make_unique<Curl>();
    curl_->easy = plat::Curl().easy_init();
    curl_->multi = plat::Curl().multi_init();
    setWakeHandle(curl_->multi);
    if (!curl_->easy || !curl_->multi) {
        fail(kInetErrorGeneric, "The network library could not start");
        return false;
    }
    url_ = url;
    verb_ = verb;
    secureOrigin_ = StartsWithNoCase(url, "https://");
    InetSettings options = GetInetSettings();
    CURL *easy = curl_->easy;
    plat::Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, curl_->error);
    if (plat::Curl().easy_setopt(easy, CURLOPT_URL, url.c_str()) != CURLE_OK) {
        fail(kInetErrorGeneric, "The address is not valid");
        return false;
    }
    plat::Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A secure exchange never continues in the clear.
    plat::Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secureOrigin_ ? "https" : "http,https");
    plat::Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    plat::Curl().easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    plat::Curl().easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    plat::Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    plat::Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    plat::Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, options.stallBytesPerSecond);
    plat::Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, options.stallSeconds);
    plat::Curl().easy_setopt(easy, CURLOPT_TIMEOUT, options.deadlineSeconds);
    plat::Curl().easy_setopt(easy, CURLOPT_USERAGENT, options.userAgent.c_str());
    if (!options.caFile.empty()) plat::Curl().easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
    plat::Curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &InetExchange::onHeader);
    plat::Curl().easy_setopt(easy, CURLOPT_HEADERDATA, this);
    plat::Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &InetExchange::onBody);
    plat::Curl().easy_setopt(easy, CURLOPT_WRITEDATA, this);
    plat::Curl().easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    plat::Curl().easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &InetExchange::onProgress);
    plat::Curl().easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    return true;
}

void InetExchange::setHeaders(const std::vector<std::string> &lines) { headerLines_ = lines; }

void InetExchange::setCookies(const std::string &cookieText) { cookies_ = cookieText; }

bool InetExchange::start(bool upload, int64_t total) {
    if (!curl_ || !curl_->easy || started_) return false;
    CURL *easy = curl_->easy;
    for (const std::string &line : headerLines_)
        curl_->headers = plat::Curl().slist_append(curl_->headers, line.c_str());
    // The body follows at once; a wait for "100 Continue" only delays it.
    curl_->headers = plat::Curl().slist_append(curl_->headers, "Expect:");
    plat::Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, curl_->headers);
    if (!cookies_.empty()) plat::Curl().easy_setopt(easy, CURLOPT_COOKIE, cookies_.c_str());
    if (verb_ == InetVerb::Post) {
        plat::Curl().easy_setopt(easy, CURLOPT_POST, 1L);
        plat::Curl().easy_setopt(easy, CURLOPT_READFUNCTION, &InetExchange::onUpload);
        plat::Curl().easy_setopt(easy, CURLOPT_READDATA, this);
        plat::Curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(upload ? total : 0));
    } else {
        plat::Curl().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    if (plat::Curl().multi_add_handle(curl_->multi, easy) != CURLM_OK) {
        fail(kInetErrorGeneric, "The request could not be started");
        return false;
    }
    curl_->attached = true;
    started_ = true;
    return true;
}

bool InetExchange::send(const std::string &body) {
    body_ = body;
    uploadEnded_ = true;
    if (verb_ == InetVerb::Post && curl_ && curl_->easy)
        plat::Curl().easy_setopt(curl_->easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    if (!start(verb_ == InetVerb::Post, static_cast<int64_t>(body.size()))) return false;
    // The response counts once its headers are in; a body cut short
    // afterwards fails the reads.
    return pump([this] { return headersDone_; });
}

bool InetExchange::beginUpload(int64_t total) {
    if (verb_ != InetVerb::Post || total < 0) return false;
    uploadEnded_ = false;
    return start(true, total);
}

int64_t InetExchange::write(const uint8_t *data, size_t count) {
    if (!started_ || uploadEnded_ || errorCode_ != 0) return -1;
    body_.append(reinterpret_cast<const char *>(data), count);
    resume();
    if (!pump([this] { return body_.empty() || errorCode_ != 0; }) || errorCode_ != 0) return -1;
    return static_cast<int64_t>(count);
}

bool InetExchange::endUpload() {
    if (!started_) return false;
    uploadEnded_ = true;
    resume();
    return pump([this] { return headersDone_; });
}

int64_t InetExchange::read(uint8_t *buffer, size_t count) {
    if (!started_) return -1;
    auto available = [this] { return received_.size() - receivedOffset_; };
    pump([&] { return available() > 0 || errorCode_ != 0; });
    size_t n = std::min(count, available());
    if (n == 0) return errorCode_ != 0 ? -1 : 0;
    std::memcpy(buffer, received_.data() + receivedOffset_, n);
    receivedOffset_ += n;
    if (receivedOffset_ == received_.size()) {
        received_.clear();
        receivedOffset_ = 0;
    } else if (receivedOffset_ > kMaxBufferedBytes) {
        received_.erase(0, receivedOffset_);
        receivedOffset_ = 0;
    }
    resume();
    return static_cast<int64_t>(n);
}

void InetExchange::cancel() {
    cancelled_ = true;
    std::lock_guard<std::mutex> hold(wakeLock_);
    if (wakeMulti_) plat::Curl().multi_wakeup(static_cast<CURLM *>(wakeMulti_));
}

std::string InetExchange::header(const std::string &name) const {
    for (const auto &field : headers_)
        if (strcasecmp(field.first.c_str(), name.c_str()) == 0) return field.second;
    return std::string();
}

std::vector<std::string> InetExchange::headerValues(const std::string &name) const {
    std::vector<std::string> values;
    for (const auto &field : headers_)
        if (strcasecmp(field.first.c_str(), name.c_str()) == 0) values.push_back(field.second);
    return values;
}

std::string InetExchange::effectiveUrl() const {
    char *url = nullptr;
    if (curl_ && curl_->easy && plat::Curl().easy_getinfo(curl_->easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url)
        return url;
    return url_;
}

template <typename Ready>
bool InetExchange::pump(Ready ready) {
    while (true) {
        if (ready()) return true;
        if (done_) return false;
        if (cancelled_) {
            fail(kInetErrorCancelled, "The operation was cancelled");
            done_ = true;
            return false;
        }
        int running = 0;
        CURLMcode code = plat::Curl().multi_perform(curl_->multi, &running);
        if (code != CURLM_OK) {
            fail(kInetErrorGeneric, plat::Curl().multi_strerror(code));
            done_ = true;
            return false;
        }
        int left = 0;
        while (CURLMsg *message = plat::Curl().multi_info_read(curl_->multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            done_ = true;
            CURLcode result = message->data.result;
            if (result == CURLE_OUT_OF_MEMORY && !headersDone_)
                // The library refuses a reply header line longer than it
                // reads (100 KiB), with its out-of-memory code.
                fail(MapCurlError(result), "The server's reply has a header line too long to read");
            else if (result != CURLE_OK)
                fail(MapCurlError(result), curl_->error[0] ? curl_->error : plat::Curl().easy_strerror(result));
            else if (status_ > 0)
                headersDone_ = true;
            else
                fail(kInetErrorConnectionReset, "The server sent no response");
        }
        if (done_ || ready()) continue;
        plat::Curl().multi_poll(curl_->multi, nullptr, 0, kPollMillis, nullptr);
    }
}

void InetExchange::fail(int32_t code, const std::string &text) {
    if (errorCode_ != 0) return;  // the first cause is the one to report
    errorCode_ = code;
    errorText_ = TrimLine(text);
}

void InetExchange::resume() {
    if (!paused_ || !curl_ || !curl_->easy) return;
    paused_ = false;
    plat::Curl().easy_pause(curl_->easy, CURLPAUSE_CONT);
}

void InetExchange::headerLine(const std::string &line) {
    if (StartsWithNoCase(line, "HTTP/")) {
        // A new response: an interim one, a redirect or the final one.
        headers_.clear();
        blockLocation_.clear();
        rawHeaders_ = line;
        std::string text = TrimLine(line);
        size_t space = text.find(' ');
        version_ = text.substr(0, space);
        status_ = 0;
        reason_.clear();
        if (space != std::string::npos) {
            status_ = std::atoi(text.c_str() + space + 1);
            size_t reasonAt = text.find(' ', space + 1);
            if (reasonAt != std::string::npos) reason_ = text.substr(reasonAt + 1);
        }
        return;
    }
    if (line == "\r\n" || line == "\n") {
        if (status_ >= 100 && status_ < 200) return;
        if (IsRedirectStatus(status_) && !blockLocation_.empty()) {
            // The next response follows, unless it would leave a secure
            // address for a plain one (a relative address keeps the scheme).
            if (StartsWithNoCase(effectiveUrl(), "https://") && StartsWithNoCase(blockLocation_, "http://")) {
                fail(kInetErrorSecureToPlainRedirect, "A redirect from a secure address to a plain one was refused");
                refusedRedirect_ = true;
            }
            return;
        }
        headersDone_ = true;
        return;
    }
    if (rawHeaders_.size() + line.size() > kMaxHeaderBytes) {
        fail(kInetErrorGeneric, "The server's reply headers are too long (over 256 KiB)");
        headersRefused_ = true;
        return;
    }
    rawHeaders_ += line;
    size_t colon = line.find(':');
    if (colon == std::string::npos) return;
    std::string name = TrimLine(line.substr(0, colon));
    std::string value = TrimLine(line.substr(colon + 1));
    if (strcasecmp(name.c_str(), "Location") == 0) blockLocation_ = value;
    headers_.emplace_back(name, value);
}

size_t InetExchange::onHeader(char *data, size_t size, size_t count, void *self) {
    auto *exchange = static_cast<InetExchange *>(self);
    size_t bytes = size * count;
    exchange->headerLine(std::string(data, bytes));
    if (exchange->refusedRedirect_ || exchange->headersRefused_) return 0;
    return bytes;
}

size_t InetExchange::onBody(char *data, size_t size, size_t count, void *self) {
    auto *exchange = static_cast<InetExchange *>(self);
    if (exchange->received_.size() - exchange->receivedOffset_ >= kMaxBufferedBytes) {
        exchange->paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    exchange->received_.append(data, size * count);
    return size * count;
}

size_t InetExchange::onUpload(char *data, size_t size, size_t count, void *self) {
    auto *exchange = static_cast<InetExchange *>(self);
    size_t n = std::min(size * count, exchange->body_.size());
    if (n == 0) {
        if (exchange->uploadEnded_) return 0;
        exchange->paused_ = true;
        return CURL_READFUNC_PAUSE;
    }
    std::memcpy(data, exchange->body_.data(), n);
    exchange->body_.erase(0, n);
    return n;
}

int InetExchange::onProgress(void *self, int64_t, int64_t, int64_t, int64_t) {
    return static_cast<InetExchange *>(self)->cancelled_ ? 1 : 0;
}

}  // namespace plat
