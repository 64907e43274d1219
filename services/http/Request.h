#pragma once
// One HTTP or HTTPS exchange: connect, open a GET or POST, send (whole or
// in pieces), read the status and the response, close. WebRequest drives
// the platform's exchange; nothing is shared between two exchanges but
// the process-wide cookie jar.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat {
class InetExchange;
}
class HttpPostData;
class CHttpForm;

// Progress (user data, bytes done, bytes total): 0 cancels. Status (user
// data, text, 0).
using RequestProgressCallback = int32_t (*)(void *user, int64_t done, int64_t total);
using RequestStatusCallback = void (*)(void *user, const char16_t *text, int32_t reserved);

// Error codes of the layer itself; a status other than 200 or 206 leaves
// the status as the code, a network failure the platform's error number.
enum RequestError : int32_t {
    kRequestInvalidUrl = -1,
    kRequestCancelled = -5,
    kRequestCannotCreateFile = -6,
    kRequestResponseTooLarge = -7,
    kRequestCannotOpenFile = -10,
};

// Response text kept in memory at most; a larger body fails with
// kRequestResponseTooLarge (files are written as they arrive).
constexpr size_t kMaxResponseTextBytes = size_t(64) << 20;
// A body written to a file is at most this long unless the caller sets
// another limit (the largest document the program opens).
constexpr int64_t kDefaultMaxFileBytes = int64_t(2) << 30;

class Request {
public:
    Request();
    virtual ~Request();
    Request(const Request &) = delete;
    Request &operator=(const Request &) = delete;

    virtual int32_t Connect(const std::u16string &server, int32_t port) = 0;
    virtual int32_t OpenRequest(const char16_t *objectPath, bool post, bool secure) = 0;
    virtual int32_t SendRequest(const char16_t *headers, int32_t headerLength, const uint8_t *body,
                                int32_t bodyLength) = 0;
    virtual int32_t SendRequestEx(int32_t totalLength) = 0;
    virtual int32_t EndRequest() = 0;
    virtual int32_t CloseRequest() = 0;
    virtual int32_t Close() = 0;
    virtual int32_t AddHeader(const std::u16string &name, const std::u16string &value, bool replace) = 0;
    virtual int32_t SetCookie(const std::u16string &url, const std::u16string &name, const std::u16string &value) = 0;
    virtual int32_t Write(const uint8_t *bytes, int32_t length) = 0;
    virtual int32_t Read(uint8_t *buffer, int32_t length) = 0;

    int32_t QueryStatus();
    std::u16string GetBaseUrl() const;
    int32_t OpenUrl(const std::u16string &url);
    int32_t ApplyFormHeaders(const CHttpForm &form);
    int32_t ApplyCookieJar();
    int64_t SendFile(const std::u16string &path, int64_t sent, int64_t total);
    // The body into the file, through a part file beside it
    // ("<path>.tavro-part-<pid>-XXXXXX", removed on failure; those of gone
    // processes are removed first). A body announced or found longer than
    // maxFileBytes fails with kRequestResponseTooLarge.
    int32_t ReadToFile(const std::u16string &path);
    int32_t ReadResponseText();
    int32_t WriteText(const std::string &text);
    int32_t PostBody(const HttpPostData &body);

    void SetError(int32_t code, const std::u16string &text);
    void Status(const std::u16string &text) const;

    int32_t errorCode = 0;
    std::u16string errorText;
    std::string responseText;
    int32_t statusCode = -1;
    std::u16string statusText;
    std::u16string httpVersion;
    std::u16string contentType;
    int32_t contentLength = 0;
    int64_t announcedLength = -1;  // Content-Length unclamped, -1 when absent
    int64_t maxFileBytes = kDefaultMaxFileBytes;
    std::u16string setCookie;
    std::u16string sentHeaders;
    std::u16string responseHeaders;
    std::u16string userAgent;
    std::u16string server;
    int32_t port = 0;
    std::u16string objectPath;
    bool secure = false;
    void *userData = nullptr;
    RequestProgressCallback progress = nullptr;
    RequestStatusCallback statusCallback = nullptr;

protected:
    // What QueryStatus reads of the response; false when there is none.
    struct ResponseInfo {
        int32_t status = 0;
        std::string reason, version, contentType, contentLength, setCookie, rawHeaders;
    };
    virtual bool ReadResponseInfo(ResponseInfo *info) = 0;
};

class WebRequest : public Request {
public:
    WebRequest();
    ~WebRequest() override;

    int32_t Connect(const std::u16string &server, int32_t port) override;
    int32_t OpenRequest(const char16_t *objectPath, bool post, bool secure) override;
    int32_t SendRequest(const char16_t *headers, int32_t headerLength, const uint8_t *body,
                        int32_t bodyLength) override;
    int32_t SendRequestEx(int32_t totalLength) override;
    int32_t EndRequest() override;
    int32_t CloseRequest() override;
    int32_t Close() override;
    int32_t AddHeader(const std::u16string &name, const std::u16string &value, bool replace) override;
    int32_t SetCookie(const std::u16string &url, const std::u16string &name, const std::u16string &value) override;
    int32_t Write(const uint8_t *bytes, int32_t length) override;
    int32_t Read(uint8_t *buffer, int32_t length) override;

    // Ends a running exchange from another thread.
    void Cancel();

protected:
    bool ReadResponseInfo(ResponseInfo *info) override;

private:
    // The cookie jar applied, headers and session cookies handed to the exchange.
    void prepare(const std::vector<std::string> &extraHeaders);
    void failFromExchange();
    void keepResponseCookies();
    // Replaces the exchange under the lock Cancel takes.
    void setExchange(std::unique_ptr<plat::InetExchange> next);

    bool session_ = false;  // Connect was called
    // Set and reset only by the requesting thread; Cancel reads it from
    // others under exchangeLock_.
    std::unique_ptr<plat::InetExchange> exchange_;
    std::mutex exchangeLock_;
    bool post_ = false;
    std::string url_;
    std::vector<std::string> pendingHeaders_;  // "Name: value" lines added before the send
};

// The process-wide cookie jar: key URL to cookie text. Every function locks it.
int32_t UpdateCookieJar(const std::u16string &key, const std::u16string &cookies);
std::u16string CookieJarEntry(const std::u16string &key);
void ClearCookieJar();  // for tests

using CookieMap = std::map<std::u16string, std::u16string>;
int32_t ParseCookies(const std::u16string &text, CookieMap *map);
std::u16string JoinCookies(const CookieMap &map);

bool SplitUrl(const std::u16string &url, std::u16string *scheme, std::u16string *host, std::u16string *path);
void SplitAtDelimiter(const std::u16string &text, std::u16string *head, std::u16string *tail,
                      const std::u16string &delimiters);

namespace tavro {
// The cookies set for an address ("name=value; ..."), as the session sends
// them with a request to it; SetSessionCookie is what WebRequest::SetCookie stores.
std::string SessionCookiesFor(const std::string &url);
void SetSessionCookie(const std::string &url, const std::string &name, const std::string &value);
void ClearSessionCookies();
// The port in "host:port" (0 when none) and the host before it.
void SplitHostPort(std::u16string *host, int32_t *port);
}  // namespace tavro
