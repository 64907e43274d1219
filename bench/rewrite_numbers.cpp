// Rewriting a document whose object numbers are far apart (objects 1-3 and
// one numbered up to 2^31 - 1, no cross-reference data): time and peak
// memory must follow the objects present, not the highest number, for the
// plain and compacting rewrites and for an incremental update.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "core/EngineError.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "support/engine/DocumentTestUtil.h"
#include "writer/XBuffer.h"
#include "writer/XPDObj.h"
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

// How the document is written.
enum Mode { kPlain, kCompact, kUpdate, kXRefStream };

// One rewrite into memory: whole (plain, compact with object streams and
// renumbering, or with the numbers kept in a cross-reference stream) or as an
// incremental update that edits the catalog.
size_t Rewrite(const std::string &pdf, int mode) {
    std::unique_ptr<XTavroWriter> w;
    if (mode == kUpdate)
        w = std::make_unique<XTavroIncrementalWriter>(int64_t(pdf.size()));
    else
        w = std::make_unique<XTavroWriter>();
    if (w->AttachDocument(OpenPdfBytes(pdf).release()) != xwOk) return 0;
    w->compact = w->useObjectStreams = w->renumber = mode == kCompact;
    w->useXRefStream = mode == kCompact || mode == kXRefStream;
    if (mode == kUpdate) {
        XRefTable *x = w->getDocument()->getXRef();
        XPDObj *catalog = w->EditObject(x->getRootNum(), x->getRootGen());
        if (!catalog || !catalog->value.isDict()) return 0;
        catalog->value.getDict()->set("Edited", tavro::IntValue(1));
    }
    auto outOwner = std::make_unique<XBuffer>();
    XBuffer *out = outOwner.get();
    out->InitMemory(4096, XBuffer::kDefaultGrowStep);
    w->SetOutput(std::move(outOwner));
    return w->Write() == xwOk ? size_t(out->getLength()) : 0;
}

// The peak resident size in KiB of a child process that rewrites once.
long ChildPeakKiB(const std::string &pdf, int mode) {
    const pid_t child = fork();
    if (child == 0) _exit(Rewrite(pdf, mode) > 0 ? 0 : 1);
    int status = 0;
    struct rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return -1;
    return usage.ru_maxrss;
}

void BM_RewriteFarNumbers(benchmark::State &state) {
    SetEngineErrorCallback(&Quiet, nullptr);
    const std::string pdf = FarNumbers(state.range(0));
    const int mode = int(state.range(1));
    if (Rewrite(pdf, mode) == 0) {
        state.SkipWithError("the rewrite failed");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(Rewrite(pdf, mode));
    state.counters["peak_kib"] = double(ChildPeakKiB(pdf, mode));
}
BENCHMARK(BM_RewriteFarNumbers)
    ->ArgsProduct({{4, 1000, 1000000, 1000000000, 2147483647}, {kPlain, kCompact, kUpdate, kXRefStream}})
    ->ArgNames({"highest", "mode"});

}  // namespace
