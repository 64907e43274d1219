// Rewriting a document whose object numbers are far apart (objects 1-3 and
// one numbered up to 2^31 - 1, no cross-reference data): time and peak
// memory must follow the objects present, not the highest number.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "core/EngineError.h"
#include "document/EngineDocument.h"
#include "support/DocumentTestUtil.h"
#include "writer/XBuffer.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/XTavroWriter.h"

using namespace tavro::test;

namespace {

void Quiet(void *, int, int64_t, const char *) {}

std::string FarNumbers(int64_t highest) {
    const std::string far = std::to_string(highest);
    return "%PDF-1.4\n"
           "1 0 obj<</Type/Catalog/Pages 2 0 R/Far " +
           far +
           " 0 R>>endobj\n"
           "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
           "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n" +
           far + " 0 obj(far)endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
}

// One rewrite into memory (compact: object streams and renumbering).
size_t Rewrite(const std::string &pdf, bool compact) {
    XTavroWriter w;
    if (w.AttachDocument(OpenPdfBytes(pdf).release()) != xwOk) return 0;
    w.compact = w.useXRefStream = w.useObjectStreams = w.renumber = compact;
    auto *out = new XBuffer;
    out->InitMemory(4096, XBuffer::kDefaultGrowStep);
    w.SetOutput(out);
    return w.Write() == xwOk ? size_t(out->getLength()) : 0;
}

// The peak resident size in KiB of a child process that rewrites once.
long ChildPeakKiB(const std::string &pdf, bool compact) {
    const pid_t child = fork();
    if (child == 0) _exit(Rewrite(pdf, compact) > 0 ? 0 : 1);
    int status = 0;
    struct rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return -1;
    return usage.ru_maxrss;
}

void BM_RewriteFarNumbers(benchmark::State &state) {
    SetEngineErrorCallback(&Quiet, nullptr);
    const std::string pdf = FarNumbers(state.range(0));
    const bool compact = state.range(1) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(Rewrite(pdf, compact));
    state.counters["peak_kib"] = double(ChildPeakKiB(pdf, compact));
}
BENCHMARK(BM_RewriteFarNumbers)
    ->ArgsProduct({{4, 1000, 1000000, 1000000000, 2147483647}, {0, 1}})
    ->ArgNames({"highest", "compact"});

}  // namespace
