#pragma once
// One HTTP or HTTPS exchange over libcurl, driven step by step: the caller
// pushes an upload piece by piece and pulls the response as it arrives, as
// the request layer above expects of the platform. Certificates and host
// names are always verified; a stalled peer ends the exchange.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

// Process-wide options of every exchange.
struct InetSettings {
    std::string caFile;  // trust anchors (PEM) in place of the system's; empty = the system's
    long connectTimeoutSeconds = 30;
    // An exchange slower than stallBytesPerSecond for stallSeconds fails (a
    // peer that drips a byte now and then is as good as stalled), and one
    // that lasts longer than deadlineSeconds in all.
    long stallSeconds = 60;
    long stallBytesPerSecond = 512;
    long deadlineSeconds = 3600;
    std::string userAgent = "TavroReader";
};
InetSettings GetInetSettings();
void SetInetSettings(const InetSettings &settings);

// Error numbers, as the platform's Internet functions number them.
enum InetError : int32_t {
    kInetErrorGeneric = 12000 + 4,  // an internal error
    kInetErrorTimeout = 12000 + 2,
    kInetErrorNameNotResolved = 12000 + 7,
    kInetErrorCancelled = 12000 + 17,
    kInetErrorCannotConnect = 12000 + 29,
    kInetErrorConnectionReset = 12000 + 31,
    kInetErrorSecureToPlainRedirect = 12000 + 40,
    kInetErrorInvalidCertificateAuthority = 12000 + 45,
    kInetErrorSecurityChannel = 12000 + 157,
    kInetErrorRedirectLimit = 12000 + 156,
};

enum class InetVerb { Get, Post };

class InetExchange {
public:
    InetExchange();
    ~InetExchange();
    InetExchange(const InetExchange &) = delete;
    InetExchange &operator=(const InetExchange &) = delete;

    // Prepares a request to an absolute http or https address; false when
    // libcurl refuses it.
    bool open(const std::string &url, InetVerb verb);
    // "Name: value" header lines, and the Cookie header's text.
    void setHeaders(const std::vector<std::string> &lines);
    void setCookies(const std::string &cookieText);

    // Sends the request with its whole body and waits for the response
    // headers; false on failure (errorCode and errorText say why).
    bool send(const std::string &body);
    // Starts a request whose body of total bytes follows through write().
    bool beginUpload(int64_t total);
    // Body bytes of an upload begun with beginUpload: the count taken, or -1.
    int64_t write(const uint8_t *data, size_t count);
    // Ends the upload and waits for the response headers.
    bool endUpload();

    // Response body bytes: the count read, 0 at the end, -1 on failure.
    int64_t read(uint8_t *buffer, size_t count);
    // Ends the exchange from any thread; the waiting call fails with
    // kInetErrorCancelled.
    void cancel();

    // The final response (after redirects).
    int32_t status() const { return status_; }
    const std::string &reason() const { return reason_; }
    const std::string &version() const { return version_; }
    const std::string &rawHeaders() const { return rawHeaders_; }
    // The value of the first header of that name (any case), empty if none.
    std::string header(const std::string &name) const;
    std::vector<std::string> headerValues(const std::string &name) const;
    const std::vector<std::pair<std::string, std::string>> &headers() const { return headers_; }
    // The address the final response came from.
    std::string effectiveUrl() const;

    int32_t errorCode() const { return errorCode_; }
    const std::string &errorText() const { return errorText_; }

private:
    struct Curl;
    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static size_t onBody(char *data, size_t size, size_t count, void *self);
    static size_t onUpload(char *data, size_t size, size_t count, void *self);
    static int onProgress(void *self, int64_t, int64_t, int64_t, int64_t);
    bool start(bool upload, int64_t total);
    template <typename Ready>
    bool pump(Ready ready);
    void fail(int32_t code, const std::string &text);
    void resume();
    void headerLine(const std::string &line);
    void setWakeHandle(void *multi);

    std::unique_ptr<Curl> curl_;
    std::string url_;
    InetVerb verb_ = InetVerb::Get;
    std::vector<std::string> headerLines_;
    std::string cookies_;
    bool started_ = false;
    bool done_ = false;
    bool headersDone_ = false;
    bool paused_ = false;
    bool uploadEnded_ = false;
    bool secureOrigin_ = false;
    bool refusedRedirect_ = false;
    bool headersRefused_ = false;
    std::atomic<bool> cancelled_{false};
    // The multi handle cancel wakes, from any thread; open and the
    // destructor change it under the lock.
    void *wakeMulti_ = nullptr;
    std::mutex wakeLock_;
    std::string body_;           // bytes of the upload not yet taken
    std::string received_;       // response bytes not yet read
    size_t receivedOffset_ = 0;  // where read() continues in received_
    int32_t status_ = 0;
    std::string reason_, version_, rawHeaders_;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::string blockLocation_;
    int32_t errorCode_ = 0;
    std::string errorText_;
};

}  // namespace plat
