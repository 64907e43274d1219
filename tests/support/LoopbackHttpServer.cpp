#include "support/LoopbackHttpServer.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace tavro::test {
namespace {

// How long the server may take to start (it may first make its authority).
constexpr int kStartMillis = 30000;
constexpr char kPython[] = "/usr/bin/python3";

std::string ScriptPath() { return std::string(TAVRO_SOURCE_DIR) + "/tests/support/http_test_server.py"; }

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(bool tls, const std::string &tlsFolder) : tls_(tls) {
    if (!folder_.valid()) return;
    tlsFolder_ = tlsFolder.empty() ? folder_.file("tls") : tlsFolder;
    std::string logFolder = folder_.file("log");
    if (::mkdir(logFolder.c_str(), 0700) != 0) return;
    if (tls_) ::mkdir(tlsFolder_.c_str(), 0700);
    int in[2], out[2];
    if (::pipe(in) != 0) return;
    if (::pipe(out) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    std::vector<std::string> args = {kPython, ScriptPath(), "--log", logFolder};
    if (tls_) {
        args.push_back("--tls");
        args.push_back(tlsFolder_);
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::close(in[0]);
        ::close(in[1]);
        ::close(out[0]);
        ::close(out[1]);
        std::vector<char *> argv;
        for (std::string &arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execv(kPython, argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    stdinFd_ = in[1];
    std::string line;
    pollfd wait = {out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && ::poll(&wait, 1, kStartMillis) > 0) {
        char buffer[64];
        ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    if (line.rfind("PORT ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
}

LoopbackHttpServer::~LoopbackHttpServer() {
    if (stdinFd_ >= 0) ::close(stdinFd_);
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::string LoopbackHttpServer::url(const std::string &path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::string LoopbackHttpServer::caFile() const { return tlsFolder_ + "/ca.pem"; }

std::vector<std::string> LoopbackHttpServer::requests() const {
    std::vector<std::string> all;
    for (int i = 0;; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "log/req-%04d.bin", i);
        std::string bytes;
        if (!folder_.readFile(name, &bytes)) break;
        all.push_back(bytes);
    }
    return all;
}

std::string RequestBody(const std::string &request) {
    size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

std::string RequestHead(const std::string &request) { return request.substr(0, request.find("\r\n\r\n")); }

}  // namespace tavro::test
