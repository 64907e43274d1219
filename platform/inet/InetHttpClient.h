#pragma once
// The application's web-request hook over the platform's exchanges.
#include "ui/core/HttpClient.h"

namespace plat {

class InetHttpClient : public HttpClient {
public:
    HttpResponse fetch(const HttpRequest &request) override;
};

// A response body kept in memory at most; a larger one is an error.
constexpr size_t kMaxFetchBodyBytes = size_t(256) << 20;

}  // namespace plat
