#include "inet/InetHttpClient.h"

#include "inet/InetExchange.h"

#include <algorithm>

namespace plat {

HttpResponse InetHttpClient::fetch(const HttpRequest &request) {
    HttpResponse response;
    InetExchange exchange;
    InetVerb verb = request.method == "POST" ? InetVerb::Post : InetVerb::Get;
    if (verb == InetVerb::Get && request.method != "GET") {
        response.error = "Only GET and POST requests are made";
        return response;
    }
    std::vector<std::string> lines;
    for (const auto &header : request.headers) lines.push_back(header.first + ": " + header.second);
    if (exchange.open(request.url, verb)) {
        exchange.setHeaders(lines);
        if (exchange.send(std::string(request.body.begin(), request.body.end()))) {
            uint8_t piece[16384];
            int64_t n;
            while ((n = exchange.read(piece, sizeof piece)) > 0) {
                if (response.body.size() + static_cast<size_t>(n) >
                    std::min(request.maxBodyBytes, kMaxFetchBodyBytes)) {
                    response.error = "The answer is too large";
                    response.body.clear();
                    return response;
                }
                response.body.insert(response.body.end(), piece, piece + n);
            }
            if (n == 0) {
                response.status = exchange.status();
                response.headers = exchange.headers();
                return response;
            }
        }
    }
    response.body.clear();
    response.error = exchange.errorText().empty() ? "The request failed" : exchange.errorText();
    return response;
}

}  // namespace plat
