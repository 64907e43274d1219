#pragma once
// Outside programs, libraries, printers and the web, recorded and scripted.
#include "ui/core/HttpClient.h"
#include "ui/core/Launcher.h"
#include "ui/core/ModuleLoader.h"
#include "ui/core/PrinterBackend.h"

#include <map>
#include <mutex>

namespace plat::test {

class TestLauncher : public Launcher {
public:
    bool open(const std::string &target, const std::string &question) override {
        opened_.push_back(target);
        return result_ && IsOpenableTarget(target);
    }
    bool startSelf(const std::vector<std::string> &arguments) override {
        started_.push_back(arguments);
        return result_;
    }
    void setResult(bool result) { result_ = result; }
    const std::vector<std::string> &opened() const { return opened_; }
    const std::vector<std::vector<std::string>> &started() const { return started_; }

private:
    bool result_ = true;
    std::vector<std::string> opened_;
    std::vector<std::vector<std::string>> started_;
};

// Loads nothing; records what was asked for. Safe from worker threads.
class TestModuleLoader : public ModuleLoader {
public:
    std::unique_ptr<Module> load(const std::string &fileName) override {
        std::lock_guard<std::mutex> lock(mutex_);
        asked_.push_back(fileName);
        return nullptr;
    }
    std::vector<std::string> asked() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return asked_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> asked_;
};

// The printers the test gives; jobs keep their pages for the test.
class TestPrinterBackend : public PrinterBackend {
public:
    struct Job {
        PrintJobOptions options;
        std::vector<Image> pages;
        bool ended = false;
        bool aborted = false;
    };
    void setPrinters(std::vector<PrinterInfo> printers) { printers_ = std::move(printers); }
    std::vector<PrinterInfo> printers() override { return printers_; }
    std::unique_ptr<PrintJob> begin(const PrintJobOptions &options) override;
    const std::vector<Job> &jobs() const { return jobs_; }

private:
    std::vector<PrinterInfo> printers_;
    std::vector<Job> jobs_;
};

// Answers by address; an address without an answer gets status 0. Safe
// from worker threads.
class TestHttpClient : public HttpClient {
public:
    void setResponse(const std::string &url, HttpResponse response) {
        std::lock_guard<std::mutex> lock(mutex_);
        responses_[url] = std::move(response);
    }
    HttpResponse fetch(const HttpRequest &request) override;
    std::vector<HttpRequest> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, HttpResponse> responses_;
    std::vector<HttpRequest> requests_;
};

}  // namespace plat::test
