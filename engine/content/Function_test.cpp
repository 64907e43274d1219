#include "content/Function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "core/MemStream.h"
#include "core/XRefTable.h"
#include "support/PdfBuilder.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/ResourceTestDoc.h"
#include "support/engine/StreamTestSupport.h"

using namespace tavro::test;
using tavro::FunctionPtr;
using tavro::ScopedValue;

namespace {

PDFValue Nums(const std::vector<double> &nums) {
    PDFValue v;
    v.initArray(nullptr);
    for (double d : nums) v.arrayAppend(Real(d));
    return v;
}

PDFValue Ints(const std::vector<int> &nums) {
    PDFValue v;
    v.initArray(nullptr);
    for (int i : nums) v.arrayAppend(Int(i));
    return v;
}

// Packs values of `bits` bits each, most significant bit first, without
// padding.
std::string Pack(const std::vector<uint64_t> &values, int bits) {
    std::string out;
    uint64_t acc = 0;
    int held = 0;
    for (uint64_t v : values) {
        for (int b = bits - 1; b >= 0; --b) {
            acc = (acc << 1) | ((v >> b) & 1);
            if (++held == 8) {
                out.push_back(char(acc));
                acc = 0;
                held = 0;
            }
        }
    }
    if (held) out.push_back(char(acc << (8 - held)));
    return out;
}

FunctionPtr ParseStream(PDFValue dict, const std::string &data) {
    PDFValue v;
    v.initStream(MakeMemStream(data, dict));
    FunctionPtr f(Function::parse(&v, nullptr, 0));
    v.clear();
    return f;
}

FunctionPtr ParseDict(PDFValue dict) {
    FunctionPtr f(Function::parse(&dict, nullptr, 0));
    dict.clear();
    return f;
}

double Eval1(Function *f, double x, int output = 0) {
    double in[32] = {x}, out[32] = {};
    f->transform(in, out);
    return out[output];
}

double Eval2(Function *f, double x, double y, int output = 0) {
    double in[32] = {x, y}, out[32] = {};
    f->transform(in, out);
    return out[output];
}

// A table of PDF objects read through a real cross-reference table.
using Doc = XRefTestDoc;

PDFValue Ref(int num) {
    PDFValue v;
    v.initRef(num, 0);
    return v;
}

}  // namespace

// ---------------------------------------------------------------------------
// Parsing and the shared base

TEST(Function, ParseRejectsWhatIsNoFunction) {
    struct Case {
        const char *what;
        PDFValue value;
        const char *message;
    };
    Case cases[] = {
        {"integer", Int(3), "Expected function dictionary or stream"},
        {"other name", Name("Default"), "Expected function dictionary or stream"},
        {"unresolvable ref", Ref(4), "Expected function dictionary or stream"},
        {"no type", Dict({{"Domain", Nums({0, 1})}}), "Function type is missing or wrong type"},
        {"real type", Dict({{"FunctionType", Real(2)}}), "Function type is missing or wrong type"},
        {"type 1", Dict({{"FunctionType", Int(1)}}), "Unimplemented function type (1)"},
        {"no domain", Dict({{"FunctionType", Int(2)}, {"N", Int(1)}}), "Function is missing domain"},
        {"33 inputs", Dict({{"FunctionType", Int(2)}, {"Domain", Nums(std::vector<double>(66, 0))}, {"N", Int(1)}}),
         "Functions with more than 32 inputs are unsupported"},
        {"33 outputs",
         Dict({{"FunctionType", Int(2)}, {"Domain", Nums({0, 1})}, {"Range", Nums(std::vector<double>(66, 0))}}),
         "Functions with more than 32 outputs are unsupported"},
        {"bad domain", Dict({{"FunctionType", Int(2)}, {"Domain", Arr({Int(0), Name("x")})}, {"N", Int(1)}}),
         "Illegal value in function domain array"},
        {"bad range",
         Dict({{"FunctionType", Int(2)}, {"Domain", Nums({0, 1})}, {"Range", Arr({Null(), Int(1)})}, {"N", Int(1)}}),
         "Illegal value in function range array"},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        EngineMessages log;
        EXPECT_FALSE(FunctionPtr(Function::parse(&c.value, nullptr, 0)));
        c.value.clear();
        ASSERT_EQ(log.all().size(), 1u) << log.joined();
        EXPECT_EQ(log.all()[0].text, c.message);
        EXPECT_EQ(log.all()[0].category, 1);
        EXPECT_EQ(log.all()[0].position, -1);
    }
}

TEST(Function, IdentityCopiesAllInputs) {
    PDFValue name = Name("Identity");
    FunctionPtr f(Function::parse(&name, nullptr, 0));
    name.clear();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getType(), -1);
    EXPECT_EQ(f->getInputCount(), 32);
    EXPECT_EQ(f->getOutputCount(), 32);
    double in[32], out[32] = {};
    for (int i = 0; i < 32; ++i) in[i] = i * 1.5 - 7;
    f->transform(in, out);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(out[i], in[i]);
}

TEST(Function, OddDomainUsesCompletePairs) {
    FunctionPtr f = ParseDict(Dict({{"FunctionType", Int(2)}, {"Domain", Nums({0, 1, 5})}, {"N", Int(1)}}));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getInputCount(), 1);
}

TEST(Function, ReferenceCountAndClone) {
    FunctionPtr f = ParseDict(Dict({{"FunctionType", Int(2)}, {"Domain", Nums({0, 1})}, {"N", Int(2)}}));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getRefCount(), 1);
    Function::AddRef(f.get());
    EXPECT_EQ(f->getRefCount(), 2);
    Function::Release(f.get());
    EXPECT_EQ(f->getRefCount(), 1);
    FunctionPtr copy(f->clone());
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_EQ(Eval1(copy.get(), 0.5), 0.25);

    // The lock, once installed, guards the same counts.
    tavro::RefCountLock *lock = NewRefCountLock();
    SetRefCountLock(lock);
    Function::AddRef(f.get());
    Function::Release(f.get());
    SetRefCountLock(nullptr);
    DeleteRefCountLock(lock);
    EXPECT_EQ(f->getRefCount(), 1);
}

// ---------------------------------------------------------------------------
// Sampled functions

namespace {

// A one-input sampled function over [0 1] with 8-bit samples.
FunctionPtr Sampled1(const std::vector<uint64_t> &samples, std::vector<std::pair<const char *, PDFValue>> extra = {}) {
    PDFValue dict = Dict({{"FunctionType", Int(0)},
                          {"Domain", Nums({0, 1})},
                          {"Range", Nums({0, 1})},
                          {"Size", Ints({int(samples.size())})},
                          {"BitsPerSample", Int(8)}});
    for (auto &e : extra) dict.getDict()->set(e.first, e.second);
    return ParseStream(dict, Pack(samples, 8));
}

}  // namespace

TEST(SampledFunction, InterpolatesAndClampsAtTheDomainEdges) {
    FunctionPtr f = Sampled1({0, 51, 255});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getType(), 0);
    EXPECT_DOUBLE_EQ(Eval1(f.get(), 0), 0);
    EXPECT_DOUBLE_EQ(Eval1(f.get(), 0.25), 25.5 / 255);
    EXPECT_DOUBLE_EQ(Eval1(f.get(), 0.5), 51.0 / 255);
    EXPECT_DOUBLE_EQ(Eval1(f.get(), 0.75), 153.0 / 255);
    // The domain maximum uses the last cell with all weight on its upper
    // sample: the last sample exactly.
    EXPECT_EQ(Eval1(f.get(), 1), 1.0);
    EXPECT_EQ(Eval1(f.get(), 7), 1.0);
    // Below the domain, and NaN, give the first sample.
    EXPECT_EQ(Eval1(f.get(), -3), 0.0);
    EXPECT_EQ(Eval1(f.get(), NAN), 0.0);
    // Again at a point just evaluated, and after another one.
    EXPECT_DOUBLE_EQ(Eval1(f.get(), 0.25), 25.5 / 255);
}

TEST(SampledFunction, SizeOneAxisInterpolatesAlongTheOthersOnly) {
    for (int flat = 0; flat < 2; ++flat) {
        SCOPED_TRACE(flat);
        std::vector<int> size = flat == 0 ? std::vector<int>{1, 3} : std::vector<int>{3, 1};
        PDFValue dict = Dict({{"FunctionType", Int(0)},
                              {"Domain", Nums({0, 1, 0, 1})},
                              {"Range", Nums({0, 1})},
                              {"Size", Ints(size)},
                              {"BitsPerSample", Int(8)}});
        FunctionPtr f = ParseStream(dict, Pack({0, 102, 255}, 8));
        ASSERT_TRUE(f);
        for (double other : {0.0, 0.3, 1.0}) {
            const double a = flat == 0 ? Eval2(f.get(), other, 0.25) : Eval2(f.get(), 0.25, other);
            const double b = flat == 0 ? Eval2(f.get(), other, 1.0) : Eval2(f.get(), 1.0, other);
            EXPECT_DOUBLE_EQ(a, 51.0 / 255);
            EXPECT_EQ(b, 1.0);
        }
    }
    // Every axis of size 1: the single sample everywhere.
    PDFValue dict = Dict({{"FunctionType", Int(0)},
                          {"Domain", Nums({0, 1, 0, 1})},
                          {"Range", Nums({0, 1})},
                          {"Size", Ints({1, 1})},
                          {"BitsPerSample", Int(8)}});
    FunctionPtr one = ParseStream(dict, Pack({102}, 8));
    ASSERT_TRUE(one);
    EXPECT_DOUBLE_EQ(Eval2(one.get(), 0.7, 0.2), 0.4);
}

TEST(SampledFunction, BilinearWithSeveralOutputs) {
    // 2 x 2 points, two outputs each: output 0 ramps along x, output 1 along y.
    PDFValue dict = Dict({{"FunctionType", Int(0)},
                          {"Domain", Nums({0, 1, 0, 1})},
                          {"Range", Nums({0, 1, 0, 1})},
                          {"Size", Ints({2, 2})},
                          {"BitsPerSample", Int(8)}});
    FunctionPtr f = ParseStream(dict, Pack({0, 0, 255, 0, 0, 255, 255, 255}, 8));
    ASSERT_TRUE(f);
    EXPECT_DOUBLE_EQ(Eval2(f.get(), 0.25, 0.75, 0), 0.25);
    EXPECT_DOUBLE_EQ(Eval2(f.get(), 0.25, 0.75, 1), 0.75);
    EXPECT_EQ(Eval2(f.get(), 1, 1, 0), 1.0);
    EXPECT_EQ(Eval2(f.get(), 1, 1, 1), 1.0);
}

TEST(SampledFunction, EncodeAndDecode) {
    // Encode reversed: the domain minimum reads the last sample.
    FunctionPtr rev = Sampled1({0, 51, 255}, {{"Encode", Nums({2, 0})}});
    ASSERT_TRUE(rev);
    EXPECT_EQ(Eval1(rev.get(), 0), 1.0);
    EXPECT_EQ(Eval1(rev.get(), 1), 0.0);
    EXPECT_DOUBLE_EQ(Eval1(rev.get(), 0.5), 51.0 / 255);
    // Encode onto part of the table.
    FunctionPtr part = Sampled1({0, 51, 255}, {{"Encode", Nums({1, 2})}});
    ASSERT_TRUE(part);
    EXPECT_DOUBLE_EQ(Eval1(part.get(), 0), 51.0 / 255);
    // Decode maps 0..1 onto its interval, and the result is clipped to Range.
    FunctionPtr dec = Sampled1({0, 51, 255}, {{"Decode", Nums({1, -1})}});
    ASSERT_TRUE(dec);
    EXPECT_EQ(Eval1(dec.get(), 0), 1.0);
    EXPECT_DOUBLE_EQ(Eval1(dec.get(), 0.5), 0.6);
    EXPECT_EQ(Eval1(dec.get(), 1), 0.0);
    // Encode or Decode of the wrong length is ignored.
    FunctionPtr ignored = Sampled1({0, 51, 255}, {{"Encode", Nums({2})}, {"Decode", Nums({1, 0, 1})}});
    ASSERT_TRUE(ignored);
    EXPECT_EQ(Eval1(ignored.get(), 1), 1.0);
}

TEST(SampledFunction, EveryWidthFromOneToThirtyTwoBits) {
    for (int bits = 1; bits <= 32; ++bits) {
        SCOPED_TRACE(bits);
        const uint64_t max = (uint64_t(1) << bits) - 1;
        const std::vector<uint64_t> values = {max, 0, max / 3, 1 % (max + 1), max - max / 5};
        PDFValue dict = Dict({{"FunctionType", Int(0)},
                              {"Domain", Nums({0, double(values.size() - 1)})},
                              {"Range", Nums({0, double(max)})},
                              {"Size", Ints({int(values.size())})},
                              {"Decode", Nums({0, double(max)})},
                              {"BitsPerSample", Int(bits)}});
        FunctionPtr f = ParseStream(dict, Pack(values, bits));
        ASSERT_TRUE(f);
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(Eval1(f.get(), double(i)), double(values[i]), 1e-6 * double(max)) << "sample " << i;
    }
}

TEST(SampledFunction, ShortSampleDataStaysInRange) {
    PDFValue dict = Dict({{"FunctionType", Int(0)},
                          {"Domain", Nums({0, 1})},
                          {"Range", Nums({0, 0.5})},
                          {"Size", Ints({4})},
                          {"BitsPerSample", Int(12)}});
    FunctionPtr f = ParseStream(dict, std::string("\x10", 1));
    ASSERT_TRUE(f);
    for (double x : {0.0, 0.4, 1.0}) {
        const double y = Eval1(f.get(), x);
        EXPECT_GE(y, 0.0);
        EXPECT_LE(y, 0.5);
    }
}

TEST(SampledFunction, DictionaryErrors) {
    auto base = [](std::vector<std::pair<const char *, PDFValue>> changes) {
        PDFValue d = Dict({{"FunctionType", Int(0)},
                           {"Domain", Nums({0, 1})},
                           {"Range", Nums({0, 1})},
                           {"Size", Ints({2})},
                           {"BitsPerSample", Int(8)}});
        for (auto &c : changes) {
            if (c.second.isNone())
                d.getDict()->remove(c.first);
            else
                d.getDict()->set(c.first, c.second);
        }
        return d;
    };
    struct Case {
        const char *what;
        PDFValue dict;
        const char *message;
    };
    Case cases[] = {
        {"no range", base({{"Range", PDFValue()}}), "Type 0 function is missing range"},
        {"17 inputs", base({{"Domain", Nums(std::vector<double>(34, 0))}}),
         "Sampled functions with more than 16 inputs are unsupported"},
        {"no size", base({{"Size", PDFValue()}}), "Function has missing or invalid size array"},
        {"size too short", base({{"Size", Ints({})}}), "Function has missing or invalid size array"},
        {"real size", base({{"Size", Nums({2.5})}}), "Illegal value in function size array"},
        {"zero size", base({{"Size", Ints({0})}}), "Illegal non-positive value in function size array"},
        {"negative size", base({{"Size", Ints({-4})}}), "Illegal non-positive value in function size array"},
        {"no bits", base({{"BitsPerSample", PDFValue()}}), "Function has missing or invalid BitsPerSample"},
        {"zero bits", base({{"BitsPerSample", Int(0)}}), "Function has missing or invalid BitsPerSample"},
        {"33 bits", base({{"BitsPerSample", Int(33)}}), "Function has missing or invalid BitsPerSample"},
        {"bad encode", base({{"Encode", Arr({Int(0), Name("a")})}}), "Illegal value in function encode array"},
        {"bad decode", base({{"Decode", Arr({Int(0), Null()})}}), "Illegal value in function decode array"},
        // Sizes whose product would overflow or exhaust memory are refused
        // before anything is sized from them.
        {"huge table", base({{"Domain", Nums({0, 1, 0, 1, 0, 1})}, {"Size", Ints({65536, 65536, 65536})}}),
         "Sampled function table is too large"},
        {"overflowing table",
         base({{"Domain", Nums(std::vector<double>(32, 0))}, {"Size", Ints(std::vector<int>(16, 2147483647))}}),
         "Sampled function table is too large"},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        EngineMessages log;
        EXPECT_FALSE(ParseStream(c.dict, std::string(64, '\x40')));
        ASSERT_EQ(log.all().size(), 1u) << log.joined();
        EXPECT_EQ(log.all()[0].text, c.message);
    }

    EngineMessages log;
    EXPECT_FALSE(ParseDict(base({})));
    EXPECT_EQ(log.count("Type 0 function isn't a stream"), 1);
}

TEST(SampledFunction, SixteenInputsAreAccepted) {
    std::vector<double> domain;
    for (int i = 0; i < 16; ++i) domain.insert(domain.end(), {0, 1});
    PDFValue dict = Dict({{"FunctionType", Int(0)},
                          {"Domain", Nums(domain)},
                          {"Range", Nums({0, 1})},
                          {"Size", Ints(std::vector<int>(16, 2))},
                          {"BitsPerSample", Int(1)}});
    // Sample 1 only at the corner where every input is at its maximum.
    std::vector<uint64_t> samples(65536, 0);
    samples.back() = 1;
    FunctionPtr f = ParseStream(dict, Pack(samples, 1));
    ASSERT_TRUE(f);
    double in[32], out[32];
    std::fill(in, in + 16, 1.0);
    f->transform(in, out);
    EXPECT_EQ(out[0], 1.0);
    std::fill(in, in + 16, 0.5);
    f->transform(in, out);
    EXPECT_DOUBLE_EQ(out[0], 1.0 / 65536);
}

TEST(SampledFunction, ConcurrentEvaluationsAgree) {
    std::vector<uint64_t> ramp;
    for (int i = 0; i < 256; ++i) ramp.push_back(uint64_t(i));
    FunctionPtr f = Sampled1(ramp);
    ASSERT_TRUE(f);
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20000; ++i) {
                const double x = ((i * 7 + t * 13) % 256) / 255.0;
                if (std::fabs(Eval1(f.get(), x) - x) > 1e-12) ++wrong[size_t(t)];
            }
        });
    }
    for (std::thread &t : threads) t.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// ---------------------------------------------------------------------------
// Exponential functions

TEST(ExponentialFunction, Evaluates) {
    FunctionPtr plain = ParseDict(Dict({{"FunctionType", Int(2)}, {"Domain", Nums({0, 1})}, {"N", Real(2)}}));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->getType(), 2);
    EXPECT_EQ(plain->getOutputCount(), 1);
    EXPECT_EQ(Eval1(plain.get(), 0.5), 0.25);
    // The input is clipped to the domain.
    EXPECT_EQ(Eval1(plain.get(), 3), 1.0);
    EXPECT_EQ(Eval1(plain.get(), -3), 0.0);

    FunctionPtr rgb = ParseDict(Dict({{"FunctionType", Int(2)},
                                      {"Domain", Nums({0, 1})},
                                      {"C0", Nums({1, 0, 0.5})},
                                      {"C1", Nums({0, 1, 0.5})},
                                      {"Range", Nums({0, 1, 0, 0.5, 0, 1})},
                                      {"N", Int(1)}}));
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->getOutputCount(), 3);
    EXPECT_EQ(Eval1(rgb.get(), 0.75, 0), 0.25);
    EXPECT_EQ(Eval1(rgb.get(), 0.75, 1), 0.5);  // clipped to its range
    EXPECT_EQ(Eval1(rgb.get(), 0.75, 2), 0.5);
}

TEST(ExponentialFunction, DictionaryErrors) {
    struct Case {
        const char *what;
        PDFValue dict;
        const char *message;
    };
    Case cases[] = {
        {"two inputs", Dict({{"FunctionType", Int(2)}, {"Domain", Nums({0, 1, 0, 1})}, {"N", Int(1)}}),
         "Exponential function with more than one input"},
        {"C0 shorter than Range",
         Dict({{"FunctionType", Int(2)},
               {"Domain", Nums({0, 1})},
               {"Range", Nums({0, 1, 0, 1, 0, 1})},
               {"C0", Nums({0, 0})},
               {"C1", Nums({1, 1})},
               {"N", Int(1)}}),
         "Function's C0 array is wrong length"},
        {"no C0 with three ranges",
         Dict({{"FunctionType", Int(2)}, {"Domain", Nums({0, 1})}, {"Range", Nums({0, 1, 0, 1, 0, 1})}, {"N", Int(1)}}),
         "Function's C0 array is wrong length"},
        {"33 C0 values",
         Dict({{"FunctionType", Int(2)},
               {"Domain", Nums({0, 1})},
               {"C0", Nums(std::vector<double>(33, 0))},
               {"N", Int(1)}}),
         "Functions with more than 32 outputs are unsupported"},
        {"bad C0", Dict({{"FunctionType", Int(2)}, {"Domain", Nums({0, 1})}, {"C0", Arr({Name("x")})}, {"N", Int(1)}}),
         "Illegal value in function C0 array"},
        {"C1 length",
         Dict({{"FunctionType", Int(2)},
               {"Domain", Nums({0, 1})},
               {"C0", Nums({0, 0})},
               {"C1", Nums({1})},
               {"N", Int(1)}}),
         "Function's C1 array is wrong length"},
        {"no C1 with two outputs",
         Dict({{"FunctionType", Int(2)}, {"Domain", Nums({0, 1})}, {"C0", Nums({0, 0})}, {"N", Int(1)}}),
         "Function's C1 array is wrong length"},
        {"bad C1", Dict({{"FunctionType", Int(2)}, {"Domain", Nums({0, 1})}, {"C1", Arr({Null()})}, {"N", Int(1)}}),
         "Illegal value in function C1 array"},
        {"no N", Dict({{"FunctionType", Int(2)}, {"Domain", Nums({0, 1})}}), "Function has missing or invalid N"},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        EngineMessages log;
        EXPECT_FALSE(ParseDict(c.dict));
        ASSERT_EQ(log.all().size(), 1u) << log.joined();
        EXPECT_EQ(log.all()[0].text, c.message);
    }
}

// ---------------------------------------------------------------------------
// Stitching functions

namespace {

PDFValue Linear(double c0, double c1) {
    return Dict(
        {{"FunctionType", Int(2)}, {"Domain", Nums({0, 1})}, {"C0", Nums({c0})}, {"C1", Nums({c1})}, {"N", Int(1)}});
}

}  // namespace

TEST(StitchingFunction, SelectsAndEncodesSubfunctions) {
    FunctionPtr f = ParseDict(Dict({{"FunctionType", Int(3)},
                                    {"Domain", Nums({0, 2})},
                                    {"Functions", Arr({Linear(0, 1), Linear(10, 20)})},
                                    {"Bounds", Nums({0.5})},
                                    {"Encode", Nums({0, 1, 1, 0})}}));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getType(), 3);
    EXPECT_EQ(f->getOutputCount(), 1);
    EXPECT_DOUBLE_EQ(Eval1(f.get(), 0.25), 0.5);
    // An input on the inner bound selects the later subfunction.
    EXPECT_EQ(Eval1(f.get(), 0.5), 20.0);
    EXPECT_DOUBLE_EQ(Eval1(f.get(), 1.25), 15.0);
    EXPECT_EQ(Eval1(f.get(), 2), 10.0);
    EXPECT_EQ(Eval1(f.get(), 9), 10.0);  // clipped to the domain
    EXPECT_EQ(Eval1(f.get(), -1), 0.0);
}

TEST(StitchingFunction, EqualBoundsGiveScaleZero) {
    FunctionPtr f = ParseDict(Dict({{"FunctionType", Int(3)},
                                    {"Domain", Nums({0, 1})},
                                    {"Functions", Arr({Linear(0, 1), Linear(0, 1)})},
                                    {"Bounds", Nums({1})},
                                    {"Encode", Nums({0, 1, 0.3, 0.9})}}));
    ASSERT_TRUE(f);
    EXPECT_DOUBLE_EQ(Eval1(f.get(), 0.999), 0.999);
    // Only the domain maximum reaches the last subfunction, at its first
    // Encode value.
    EXPECT_DOUBLE_EQ(Eval1(f.get(), 1), 0.3);
}

TEST(StitchingFunction, DictionaryErrors) {
    struct Case {
        const char *what;
        PDFValue dict;
        const char *message;
    };
    auto dict = [](PDFValue domain, PDFValue funcs, PDFValue bounds, PDFValue encode) {
        PDFValue d = Dict({{"FunctionType", Int(3)}, {"Domain", domain}});
        if (!funcs.isNone()) d.getDict()->set("Functions", funcs);
        if (!bounds.isNone()) d.getDict()->set("Bounds", bounds);
        if (!encode.isNone()) d.getDict()->set("Encode", encode);
        return d;
    };
    Case cases[] = {
        {"two inputs", dict(Nums({0, 1, 0, 1}), Arr({Linear(0, 1)}), Nums({}), Nums({0, 1})),
         "Stitching function with more than one input"},
        {"no functions", dict(Nums({0, 1}), PDFValue(), Nums({}), Nums({0, 1})),
         "Missing 'Functions' entry in stitching function"},
        {"two-input subfunction",
         dict(Nums({0, 1}), Arr({Dict({{"FunctionType", Int(2)}, {"Domain", Nums({0, 1, 0, 1})}, {"N", Int(1)}})}),
              Nums({}), Nums({0, 1})),
         "Exponential function with more than one input"},
        {"identity subfunction", dict(Nums({0, 1}), Arr({Name("Identity")}), Nums({}), Nums({0, 1})),
         "Incompatible subfunctions in stitching function"},
        {"output counts differ",
         dict(Nums({0, 1}),
              Arr({Linear(0, 1), Dict({{"FunctionType", Int(2)},
                                       {"Domain", Nums({0, 1})},
                                       {"C0", Nums({0, 0})},
                                       {"C1", Nums({1, 1})},
                                       {"N", Int(1)}})}),
              Nums({0.5}), Nums({0, 1, 0, 1})),
         "Incompatible subfunctions in stitching function"},
        {"bounds length", dict(Nums({0, 1}), Arr({Linear(0, 1), Linear(0, 1)}), Nums({}), Nums({0, 1, 0, 1})),
         "Missing or invalid 'Bounds' entry in stitching function"},
        {"bounds type", dict(Nums({0, 1}), Arr({Linear(0, 1), Linear(0, 1)}), Arr({Name("x")}), Nums({0, 1, 0, 1})),
         "Invalid type in 'Bounds' array in stitching function"},
        {"encode length", dict(Nums({0, 1}), Arr({Linear(0, 1)}), Nums({}), Nums({0})),
         "Missing or invalid 'Encode' entry in stitching function"},
        {"encode type", dict(Nums({0, 1}), Arr({Linear(0, 1)}), Nums({}), Arr({Int(0), Null()})),
         "Invalid type in 'Encode' array in stitching function"},
        {"empty functions", dict(Nums({0, 1}), Arr({}), Nums({}), Nums({})),
         "Missing or invalid 'Bounds' entry in stitching function"},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        EngineMessages log;
        EXPECT_FALSE(ParseDict(c.dict));
        ASSERT_EQ(log.all().size(), 1u) << log.joined();
        EXPECT_EQ(log.all()[0].text, c.message);
    }
}

TEST(StitchingFunction, CloneSharesSubfunctions) {
    FunctionPtr f = ParseDict(Dict({{"FunctionType", Int(3)},
                                    {"Domain", Nums({0, 1})},
                                    {"Functions", Arr({Linear(0, 1)})},
                                    {"Bounds", Nums({})},
                                    {"Encode", Nums({0, 1})}}));
    ASSERT_TRUE(f);
    auto *s = static_cast<StitchingFunction *>(f.get());
    Function *sub = s->getFunction(0);
    EXPECT_EQ(sub->getRefCount(), 1);
    {
        FunctionPtr copy(f->clone());
        EXPECT_EQ(static_cast<StitchingFunction *>(copy.get())->getFunction(0), sub);
        EXPECT_EQ(sub->getRefCount(), 2);
        EXPECT_DOUBLE_EQ(Eval1(copy.get(), 0.4), 0.4);
    }
    EXPECT_EQ(sub->getRefCount(), 1);
}

// ---------------------------------------------------------------------------
// Documents: loops and the function cache

TEST(StitchingFunction, SelfContainingFunctionIsALoop) {
    PdfBuilder b;
    const int self = b.addObject("<< /FunctionType 3 /Domain [0 1] /Functions [1 0 R] /Bounds [] /Encode [0 1] >>");
    ASSERT_EQ(self, 1);
    // Two functions that contain each other.
    b.addObject("<< /FunctionType 3 /Domain [0 1] /Functions [3 0 R] /Bounds [] /Encode [0 1] >>");
    b.addObject("<< /FunctionType 3 /Domain [0 1] /Functions [2 0 R] /Bounds [] /Encode [0 1] >>");
    b.addObject("<< /Type /Catalog >>");
    b.setTrailer("Root", "4 0 R");
    Doc doc(b);
    ASSERT_TRUE(doc.xref->isOk());
    for (int num : {1, 2}) {
        SCOPED_TRACE(num);
        EngineMessages log;
        PDFValue ref = Ref(num);
        EXPECT_FALSE(FunctionPtr(Function::parse(&ref, doc.xref, 0)));
        ASSERT_EQ(log.all().size(), 1u) << log.joined();
        EXPECT_EQ(log.all()[0].text, "Loop detected in function objects");
    }
}

TEST(Function, NestingOfNineLevelsIsAccepted) {
    // Depths 0 to 8 parse; one more level is a loop.
    for (int levels : {9, 10}) {
        SCOPED_TRACE(levels);
        PdfBuilder b;
        for (int i = 1; i < levels; ++i)
            b.addObject("<< /FunctionType 3 /Domain [0 1] /Functions [" + std::to_string(i + 1) +
                        " 0 R] /Bounds [] /Encode [0 1] >>");
        b.addObject("<< /FunctionType 2 /Domain [0 1] /N 1 >>");
        b.setTrailer("Root", "1 0 R");
        Doc doc(b);
        EngineMessages log;
        PDFValue ref = Ref(1);
        FunctionPtr f(Function::parse(&ref, doc.xref, 0));
        EXPECT_EQ(bool(f), levels == 9) << log.joined();
    }
}

TEST(Function, ParsedOnceThroughTheCache) {
    PdfBuilder b;
    b.addObject("<< /FunctionType 2 /Domain [0 1] /N 1 >>");
    b.addObject("<< /FunctionType 3 /Domain [0 1] /Functions [1 0 R 1 0 R] /Bounds [0.5] /Encode [0 1 0 1] >>");
    b.addObject("<< /Type /Catalog >>");
    b.setTrailer("Root", "3 0 R");
    Doc doc(b);
    ASSERT_TRUE(doc.xref->isOk());

    RefKeyedCache<Function> cache;
    PDFValue ref = Ref(1);
    FunctionPtr a(tavro::ParseFunction(&ref, doc.xref, &cache, 0));
    FunctionPtr again(tavro::ParseFunction(&ref, doc.xref, &cache, 0));
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), again.get());
    EXPECT_EQ(a->getRefCount(), 3);  // the cache and two callers
    EXPECT_EQ(a->getCacheKey(), (ObjRef{1, 0}));
    EXPECT_EQ(cache.getCount(), 1);
    EXPECT_EQ(cache.getByteTotal(), 1076);

    // A stitching function naming the same subfunction twice holds it once,
    // with or without the document's cache.
    PDFValue st = Ref(2);
    FunctionPtr s(tavro::ParseFunction(&st, doc.xref, &cache, 0));
    ASSERT_TRUE(s);
    auto *stitch = static_cast<StitchingFunction *>(s.get());
    EXPECT_EQ(stitch->getFunction(0), a.get());
    EXPECT_EQ(stitch->getFunction(1), a.get());
    FunctionPtr s2(Function::parse(&st, doc.xref, 0));
    ASSERT_TRUE(s2);
    auto *stitch2 = static_cast<StitchingFunction *>(s2.get());
    EXPECT_EQ(stitch2->getFunction(0), stitch2->getFunction(1));

    // Direct objects are never cached.
    PDFValue direct = Linear(0, 1);
    FunctionPtr d(tavro::ParseFunction(&direct, doc.xref, &cache, 0));
    direct.clear();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->getRefCount(), 1);
    EXPECT_EQ(cache.getCount(), 2);
}

TEST(Function, DocumentCacheServesRepeatedParses) {
    PdfBuilder b;
    b.addObject("<< /FunctionType 2 /Domain [0 1] /N 1 >>");
    b.setTrailer("Root", "1 0 R");
    Doc doc(b);
    ASSERT_NE(Function::cacheOf(doc.xref), nullptr);
    PDFValue ref = Ref(1);
    FunctionPtr a(Function::parse(&ref, doc.xref, 0));
    FunctionPtr again(Function::parse(&ref, doc.xref, 0));
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), again.get());
}

TEST(Function, SampledStreamThroughADocument) {
    PdfBuilder b;
    b.addStream("/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8", std::string("\x00\xff", 2),
                true);
    b.setTrailer("Root", "1 0 R");
    Doc doc(b);
    RefKeyedCache<Function> cache;
    PDFValue ref = Ref(1);
    FunctionPtr f(tavro::ParseFunction(&ref, doc.xref, &cache, 0));
    ASSERT_TRUE(f);
    EXPECT_DOUBLE_EQ(Eval1(f.get(), 0.25), 0.25);
}
