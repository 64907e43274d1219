#include "support/ui/TestOutside.h"

namespace plat::test {
namespace {

class TestPrintJob : public PrintJob {
public:
    TestPrintJob(std::vector<TestPrinterBackend::Job> &jobs, size_t index) : jobs_(jobs), index_(index) {}
    bool addPage(const Image &page, double, double) override {
        jobs_[index_].pages.push_back(page);
        return true;
    }
    bool end() override { return jobs_[index_].ended = true; }
    void abort() override { jobs_[index_].aborted = true; }

private:
    std::vector<TestPrinterBackend::Job> &jobs_;
    size_t index_;
};

}  // namespace

std::unique_ptr<PrintJob> TestPrinterBackend::begin(const PrintJobOptions &options) {
    jobs_.push_back({options, {}, false, false});
    return std::make_unique<TestPrintJob>(jobs_, jobs_.size() - 1);
}

HttpResponse TestHttpClient::fetch(const HttpRequest &request) {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
    auto it = responses_.find(request.url);
    if (it != responses_.end()) return it->second;
    HttpResponse none;
    none.error = "no scripted answer for " + request.url;
    return none;
}

}  // namespace plat::test
