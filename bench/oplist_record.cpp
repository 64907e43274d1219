// Recorded operator lists on a page of a million operators: recording,
// replay, and how long another thread's object fetch waits for the
// document lock while the page is being recorded (recording holds the lock
// from start to end).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "content/GfxOpList.h"
#include "core/RefKeyedCache.h"
#include "core/XRefTable.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/NullOutputDev.h"
#include "support/engine/RenderFixtures.h"

namespace {

constexpr int kOperators = 1000000;
constexpr int kRecorded = 1;
constexpr ObjRef kPageRef{3, 0};

using NullDevice = tavro::test::NullOutputDev;
// US Letter.
constexpr int kPageWidth = 612, kPageHeight = 792;

std::unique_ptr<EngineDocument> BigPage() {
    std::string content;
    content.reserve(static_cast<size_t>(kOperators) * 8);
    for (int i = 0; i < kOperators / 5; ++i) content += "1 0 0 rg 0 0 m 5 5 l 9 0 l f\n";
    return tavro::test::OpenPdfBytes(
        tavro::test::PageDocument(content, kPageWidth, kPageHeight, "", {"<< /Small true >>"}));
}

EngineDocument *SharedPage() {
    static std::unique_ptr<EngineDocument> doc = BigPage();
    return doc.get();
}

void Display(EngineDocument *doc, int mode) {
    NullDevice dev;
    doc->getPage(1)->display(&dev, 0, 0, false, 1, 0, mode, nullptr, nullptr, 72, 72);
}

void BM_RecordAndReplayPage(benchmark::State &state) {
    EngineDocument *doc = SharedPage();
    for (auto _ : state) {
        GfxOpList::cacheOf(doc->getXRef())->remove(kPageRef);
        Display(doc, kRecorded);
    }
    state.SetItemsProcessed(state.iterations() * kOperators);
}
BENCHMARK(BM_RecordAndReplayPage)->Unit(benchmark::kMillisecond);

void BM_ReplayPage(benchmark::State &state) {
    EngineDocument *doc = SharedPage();
    Display(doc, kRecorded);
    for (auto _ : state) Display(doc, kRecorded);
    state.SetItemsProcessed(state.iterations() * kOperators);
}
BENCHMARK(BM_ReplayPage)->Unit(benchmark::kMillisecond);

// The time a fetch of a small object waits when it asks for the document
// lock just after a render thread began recording the big page (manual
// time); "record_ms" is the length of the recording itself.
void BM_FetchWaitWhileRecording(benchmark::State &state) {
    EngineDocument *doc = SharedPage();
    XRefTable *xref = doc->getXRef();
    std::recursive_mutex documentLock;
    xref->setFetchLock(&documentLock);
    double recordSeconds = 0;
    for (auto _ : state) {
        GfxOpList::cacheOf(xref)->remove(kPageRef);
        std::atomic<bool> started{false};
        std::chrono::steady_clock::time_point recordStart;
        std::chrono::steady_clock::time_point recordEnd;
        std::thread render([&] {
            // The first lock the display takes is for its interpreter; the
            // recording follows at once.
            recordStart = std::chrono::steady_clock::now();
            started.store(true);
            Display(doc, kRecorded);
            recordEnd = std::chrono::steady_clock::now();
        });
        while (!started.load()) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto asked = std::chrono::steady_clock::now();
        {
            tavro::XRefLockHolder hold(xref);
            PDFValue obj;
            xref->fetch(5, 0, &obj);
            obj.clear();
        }
        const auto got = std::chrono::steady_clock::now();
        render.join();
        state.SetIterationTime(std::chrono::duration<double>(got - asked).count());
        recordSeconds += std::chrono::duration<double>(recordEnd - recordStart).count();
    }
    xref->setFetchLock(nullptr);
    state.counters["record_ms"] = recordSeconds * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FetchWaitWhileRecording)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
