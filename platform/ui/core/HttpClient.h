#pragma once
// The hook through which the application makes web requests.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace plat {

// The longest answer a request takes unless its caller sets a shorter one.
constexpr size_t kMaxFetchBodyBytes = size_t(256) << 20;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<uint8_t> body;
    // A longer answer fails as soon as it is seen to be longer.
    size_t maxBodyBytes = kMaxFetchBodyBytes;
};

struct HttpResponse {
    int status = 0;     // 0: no answer (see error)
    std::string error;  // why there was no answer
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<uint8_t> body;
    bool ok() const { return status >= 200 && status < 300; }
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Blocks until the whole answer is in; call it off the user-interface thread.
    virtual HttpResponse fetch(const HttpRequest &request) = 0;
};

}  // namespace plat
