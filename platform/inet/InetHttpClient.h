#pragma once
// The application's web-request hook over the platform's exchanges.
#include "ui/core/HttpClient.h"

namespace plat {

// Bodies are kept in memory up to the request's limit (kMaxFetchBodyBytes
// at most); a larger one is an error.
class InetHttpClient : public HttpClient {
public:
    HttpResponse fetch(const HttpRequest &request) override;
};

}  // namespace plat
