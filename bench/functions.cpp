// Evaluation speed of PDF functions as shadings and tint transforms use
// them: a type 4 calculator program and a type 0 sample table, each at a
// new point every call (and, for comparison, at a repeated point).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "content/Function.h"
#include "core/MemStream.h"
#include "core/PDFValue.h"

namespace {

PDFValue NumArray(std::initializer_list<double> nums) {
    PDFValue a, v;
    a.initArray(nullptr);
    for (double d : nums) a.arrayAppend(*v.initReal(d));
    return a;
}

tavro::FunctionPtr FromStream(PDFValue dict, const std::string &data) {
    char *buf = static_cast<char *>(malloc(data.size() + 1));
    memcpy(buf, data.data(), data.size());
    PDFValue stream;
    stream.initStream(new MemStream(buf, 0, int(data.size()), dict, true));
    tavro::FunctionPtr f(Function::parse(&stream, nullptr, 0));
    stream.clear();
    return f;
}

// A CMYK-to-RGB style tint transform of the kind found in print PDFs.
tavro::FunctionPtr MakeCalculatorPlain() {
    PDFValue dict, v;
    dict.initDict(nullptr);
    dict.getDict()->set("FunctionType", *v.initInt(4));
    dict.getDict()->set("Domain", NumArray({0, 1, 0, 1, 0, 1, 0, 1}));
    dict.getDict()->set("Range", NumArray({0, 1, 0, 1, 0, 1}));
    // c m y k -> r g b: 1 - min(1, x + k) per channel, blue first.
    return FromStream(dict, "{ 4 1 roll "
                            "3 index add dup 1 gt { pop 1 } if 1 exch sub 3 1 roll "
                            "3 index add dup 1 gt { pop 1 } if 1 exch sub 3 1 roll "
                            "3 index add dup 1 gt { pop 1 } if 1 exch sub 3 1 roll "
                            "4 -1 roll pop }");
}

// Three inputs, three outputs, 17 points per axis, 16-bit samples.
tavro::FunctionPtr MakeSampled() {
    PDFValue dict, v;
    dict.initDict(nullptr);
    dict.getDict()->set("FunctionType", *v.initInt(0));
    dict.getDict()->set("Domain", NumArray({0, 1, 0, 1, 0, 1}));
    dict.getDict()->set("Range", NumArray({0, 1, 0, 1, 0, 1}));
    PDFValue size;
    size.initArray(nullptr);
    for (int i = 0; i < 3; ++i) size.arrayAppend(*v.initInt(17));
    dict.getDict()->set("Size", size);
    dict.getDict()->set("BitsPerSample", *v.initInt(16));
    std::string data;
    uint32_t seed = 12345;
    for (int i = 0; i < 17 * 17 * 17 * 3; ++i) {
        seed = seed * 1103515245u + 12345u;
        data.push_back(char(seed >> 24));
        data.push_back(char(seed >> 16));
    }
    return FromStream(dict, data);
}

void Evaluate(benchmark::State &state, Function *f, bool repeat) {
    if (!f) {
        state.SkipWithError("function not built");
        return;
    }
    double in[32] = {}, out[32];
    const int m = f->getInputCount();
    uint32_t step = 0;
    for (auto _ : state) {
        if (!repeat) {
            ++step;
            for (int i = 0; i < m; ++i) in[i] = double((step * (2 * i + 7)) % 1000) / 1000.0;
        }
        f->transform(in, out);
        benchmark::DoNotOptimize(out[0]);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Type4Calculator(benchmark::State &state) {
    tavro::FunctionPtr f = MakeCalculatorPlain();
    Evaluate(state, f.get(), false);
}
BENCHMARK(BM_Type4Calculator);

void BM_Type4CalculatorRepeatedPoint(benchmark::State &state) {
    tavro::FunctionPtr f = MakeCalculatorPlain();
    Evaluate(state, f.get(), true);
}
BENCHMARK(BM_Type4CalculatorRepeatedPoint);

void BM_Type0Sampled3D(benchmark::State &state) {
    tavro::FunctionPtr f = MakeSampled();
    Evaluate(state, f.get(), false);
}
BENCHMARK(BM_Type0Sampled3D);

void BM_Type0SampledRepeatedPoint(benchmark::State &state) {
    tavro::FunctionPtr f = MakeSampled();
    Evaluate(state, f.get(), true);
}
BENCHMARK(BM_Type0SampledRepeatedPoint);

}  // namespace
