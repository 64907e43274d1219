#pragma once
// The hook through which the application makes web requests.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace plat {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<uint8_t> body;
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
