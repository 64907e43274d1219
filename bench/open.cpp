// The hot spots of opening a document: the whole open of a small file, a
// large dictionary, objects spread over many object streams, and the PNG Up
// predictor of cross-reference and image streams.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/EngineError.h"
#include "core/ObjParser.h"
#include "core/Stream.h"
#include "core/TokenLexer.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "support/PdfBuilder.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/StreamTestSupport.h"

using namespace tavro::test;

namespace {

void Quiet(void *, int, int64_t, const char *) {}

// A small document opened from memory: header, table, catalog and pages.
void BM_OpenSmallDocument(benchmark::State &state) {
    SetEngineErrorCallback(&Quiet, nullptr);
    const std::string pdf = PdfBuilder::minimalDocument(4, "0 0 m 100 100 l S");
    for (auto _ : state) {
        auto doc = OpenPdfBytes(pdf);
        benchmark::DoNotOptimize(doc->getPageCount());
    }
}
BENCHMARK(BM_OpenSmallDocument);

// A dictionary of n keys parsed and looked up key by key (a font's width
// table or a name map written as one dictionary).
void BM_LargeDictionary(benchmark::State &state) {
    const int n = int(state.range(0));
    std::string text = "<<";
    for (int i = 0; i < n; ++i) text += " /K" + std::to_string(i) + " " + std::to_string(i);
    text += " >>";
    for (auto _ : state) {
        ObjParser parser(nullptr, std::make_unique<TokenLexer>(nullptr, MakeMemStream(text)), false);
        tavro::ScopedValue dict, v;
        parser.getObject(&dict);
        dict->dictGetRaw("K0", &v);
        benchmark::DoNotOptimize(v->getInt());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_LargeDictionary)->Arg(64)->Arg(1024)->Arg(16384)->Complexity();

// Objects in 200 object streams of 5 members each, fetched stream after
// stream three times over (as the page-tree walk and the pages' resources
// come back to the same streams).
void BM_ManyObjectStreams(benchmark::State &state) {
    SetEngineErrorCallback(&Quiet, nullptr);
    PdfBuilder b;
    b.setXRefForm(PdfBuilder::XRefForm::Stream);
    b.setObjectsPerStream(5);
    b.addPageTree(1, "0 0 m 5 5 l S");
    const int count = 1000;
    const int first = b.addCompressedObject("<< /N 0 >>");
    for (int i = 1; i < count; ++i) b.addCompressedObject("<< /N " + std::to_string(i) + " >>");
    const std::string pdf = b.build();
    for (auto _ : state) {
        auto doc = OpenPdfBytes(pdf);
        if (!doc->isOk()) {
            state.SkipWithError("the document does not open");
            break;
        }
        int64_t sum = 0;
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < count; i += 5) {
                tavro::ScopedValue obj;
                doc->getXRef()->fetch(first + i, 0, &obj);
                sum += obj->isDict();
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ManyObjectStreams)->Unit(benchmark::kMillisecond);

// A 2000 x 2000 RGB image, every row PNG-Up filtered, through Flate.
void BM_PngUpPredictor(benchmark::State &state) {
    const int columns = 2000, rows = 2000, colors = 3;
    std::string raw;
    uint32_t x = 1;
    for (int y = 0; y < rows; ++y) {
        raw.push_back(2);  // Up
        // Mostly zero differences (a smooth image): Flate inflates these
        // fast, so the predictor's own loop shows.
        for (int i = 0; i < columns * colors; ++i) {
            x = x * 1103515245u + 12345u;
            raw.push_back(static_cast<char>(i % 64 ? 0 : (x >> 24) & 3));
        }
    }
    const std::string data = Deflate(raw);
    PDFValue parms = Dict(
        {{"Predictor", Int(12)}, {"Columns", Int(columns)}, {"Colors", Int(colors)}, {"BitsPerComponent", Int(8)}});
    int64_t bytes = 0;
    for (auto _ : state) {
        std::unique_ptr<Stream> s(Stream::makeFilter("FlateDecode", MakeMemStream(data), &parms));
        s->rewind();
        char buf[16384];
        for (int n; (n = s->readBlock(buf, sizeof buf)) > 0;) bytes += n;
        s->close();
    }
    parms.clear();
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PngUpPredictor)->Unit(benchmark::kMillisecond);

}  // namespace
