// The content interpreter on a page of millions of operators: dispatch
// speed, and how soon a display returns once the abort callback says stop.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "content/GfxDrawState.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/NullOutputDev.h"
#include "support/engine/RenderFixtures.h"

namespace {

constexpr int kOperators = 2000000;

using NullDevice = tavro::test::NullOutputDev;
// US Letter.
constexpr int kPageWidth = 612, kPageHeight = 792;

std::unique_ptr<EngineDocument> BigPage() {
    std::string content;
    content.reserve(static_cast<size_t>(kOperators) * 12);
    for (int i = 0; i < kOperators / 4; ++i) content += "1 w 0 0 m 5 5 l S\n";
    return tavro::test::OpenPdfBytes(tavro::test::PageDocument(content, kPageWidth, kPageHeight));
}

EngineDocument *SharedPage() {
    static std::unique_ptr<EngineDocument> doc = BigPage();
    return doc.get();
}

void BM_DispatchPage(benchmark::State &state) {
    EngineDocument *doc = SharedPage();
    NullDevice dev;
    for (auto _ : state) doc->getPage(1)->display(&dev, 0, 0, false, 1, 0, -1, nullptr, nullptr, 72, 72);
    state.SetItemsProcessed(state.iterations() * kOperators);
}
BENCHMARK(BM_DispatchPage)->Unit(benchmark::kMillisecond);

struct AbortFlag {
    std::atomic<int> calls{0};
    std::atomic<bool> stop{false};
    std::chrono::steady_clock::time_point answered;
    static int check(void *data) {
        auto *f = static_cast<AbortFlag *>(data);
        f->calls.fetch_add(1, std::memory_order_relaxed);
        if (!f->stop.load(std::memory_order_relaxed)) return 0;
        f->answered = std::chrono::steady_clock::now();
        return 1;
    }
};

// Time from the render thread being told to stop (while the operators run)
// to the display returning; the counter "exit_us" is the part from the
// callback's answer to the return, without the wait for the next question.
void BM_AbortLatency(benchmark::State &state) {
    EngineDocument *doc = SharedPage();
    double exitSeconds = 0;
    for (auto _ : state) {
        AbortFlag flag;
        NullDevice dev;
        std::chrono::steady_clock::time_point stopped;
        std::chrono::steady_clock::time_point returned;
        std::thread worker([&] {
            doc->getPage(1)->display(&dev, 0, 0, false, 1, 0, -1, &AbortFlag::check, &flag, 72, 72);
            returned = std::chrono::steady_clock::now();
        });
        while (flag.calls.load() < 1000) std::this_thread::yield();
        stopped = std::chrono::steady_clock::now();
        flag.stop.store(true);
        worker.join();
        state.SetIterationTime(std::chrono::duration<double>(returned - stopped).count());
        exitSeconds += std::chrono::duration<double>(returned - flag.answered).count();
    }
    state.counters["exit_us"] = exitSeconds * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AbortLatency)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace
