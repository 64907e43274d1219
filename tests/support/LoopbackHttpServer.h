#pragma once
// The network tests' server: http_test_server.py on 127.0.0.1 at a free
// port, HTTP or HTTPS under a test authority made for it, logging every
// request byte for byte. Stopped when the object goes away.
#include <sys/types.h>

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace tavro::test {

class LoopbackHttpServer {
public:
    // With tls, the authority lives in tlsFolder (made when empty).
    explicit LoopbackHttpServer(bool tls = false, const std::string &tlsFolder = std::string());
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    // "http://127.0.0.1:PORT" + path (https with tls).
    std::string url(const std::string &path) const;
    // The authority's certificate (PEM) of an HTTPS server.
    std::string caFile() const;
    // The bytes of every request received so far, in order.
    std::vector<std::string> requests() const;

private:
    TempDir folder_;
    std::string tlsFolder_;
    bool tls_ = false;
    pid_t pid_ = -1;
    int stdinFd_ = -1;
    int port_ = 0;
};

// The body of a logged request (after the blank line), and its head.
std::string RequestBody(const std::string &request);
std::string RequestHead(const std::string &request);

}  // namespace tavro::test
