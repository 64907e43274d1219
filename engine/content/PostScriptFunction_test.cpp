#include "content/PostScriptFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/engine/EngineMessages.h"
#include "support/engine/StreamTestSupport.h"

using namespace tavro::test;
using tavro::FunctionPtr;

namespace {

PDFValue NumArray(const std::vector<double> &nums) {
    PDFValue v;
    v.initArray(nullptr);
    for (double d : nums) v.arrayAppend(Real(d));
    return v;
}

// A type 4 function over program with `inputs` inputs on [-1e6 1e6] and
// `outputs` outputs on [lo hi].
FunctionPtr Compile(const std::string &program, int inputs, int outputs, double lo = -1e12, double hi = 1e12) {
    std::vector<double> domain, range;
    for (int i = 0; i < inputs; ++i) domain.insert(domain.end(), {-1e6, 1e6});
    for (int i = 0; i < outputs; ++i) range.insert(range.end(), {lo, hi});
    PDFValue dict = Dict({{"FunctionType", Int(4)}, {"Domain", NumArray(domain)}, {"Range", NumArray(range)}});
    PDFValue v;
    v.initStream(MakeMemStream(program, dict));
    FunctionPtr f(Function::parse(&v, nullptr, 0));
    v.clear();
    return f;
}

std::vector<double> Evaluate(Function *f, const std::vector<double> &in) {
    double x[32] = {}, y[32] = {};
    for (size_t i = 0; i < in.size(); ++i) x[i] = in[i];
    f->transform(x, y);
    return std::vector<double>(y, y + f->getOutputCount());
}

struct OpCase {
    const char *program;
    std::vector<double> in;
    std::vector<double> out;
    const char *message;  // the one message expected, or null for none
};

void CheckCases(const std::vector<OpCase> &cases) {
    for (const OpCase &c : cases) {
        SCOPED_TRACE(c.program);
        EngineMessages log;
        FunctionPtr f = Compile(c.program, int(c.in.size()), int(c.out.size()));
        ASSERT_TRUE(f) << log.joined();
        // Messages count from compiling too: with no inputs the program runs
        // only there, and later evaluations come from the cache.
        const std::vector<double> got = Evaluate(f.get(), c.in);
        for (size_t i = 0; i < c.out.size(); ++i)
            EXPECT_NEAR(got[i], c.out[i], 1e-9 * std::max(1.0, std::fabs(c.out[i]))) << "output " << i;
        if (c.message)
            EXPECT_GE(log.count(c.message), 1) << log.joined();
        else
            EXPECT_TRUE(log.all().empty()) << log.joined();
    }
}

}  // namespace

TEST(PostScriptFunction, StackOperators) {
    CheckCases({
        {"{ 2 copy add }", {1, 2}, {1, 2, 3}, nullptr},
        {"{ 2 copy add }", {1, 2}, {3}, nullptr},
        {"{ 0 copy }", {5}, {5}, "Invalid copy param value"},
        {"{ 3 copy }", {1, 2}, {1, 2}, "Stack underflow in PostScript function"},
        {"{ 3 1 roll }", {1, 2, 3}, {3, 1, 2}, nullptr},
        {"{ 3 -1 roll }", {1, 2, 3}, {2, 3, 1}, nullptr},
        {"{ 3 4 roll }", {1, 2, 3}, {3, 1, 2}, nullptr},
        {"{ 3 -4 roll }", {1, 2, 3}, {2, 3, 1}, nullptr},
        {"{ 0 1 roll }", {1, 2}, {1, 2}, nullptr},
        {"{ 2 2 roll }", {1, 2}, {1, 2}, nullptr},
        {"{ 5 1 roll }", {1, 2}, {1, 2}, nullptr},
        {"{ exch }", {1, 2}, {2, 1}, nullptr},
        {"{ dup }", {7}, {7, 7}, nullptr},
        {"{ pop }", {1, 2}, {1}, nullptr},
        {"{ pop pop 9 }", {1}, {9}, "Stack underflow in PostScript function"},
        {"{ 1 index }", {1, 2}, {1, 2, 1}, nullptr},
        {"{ 0 index }", {1, 2}, {1, 2, 2}, nullptr},
        {"{ 2 index }", {1, 2}, {1, 2}, "Invalid index param value"},
        {"{ -1 index }", {1, 2}, {1, 2}, "Invalid index param value"},
    });
}

TEST(PostScriptFunction, Arithmetic) {
    CheckCases({
        {"{ add }", {1.5, 2}, {3.5}, nullptr},
        {"{ 1 2 add }", {}, {3}, nullptr},
        {"{ sub }", {1, 2.5}, {-1.5}, nullptr},
        {"{ mul }", {3, -2}, {-6}, nullptr},
        {"{ 1 2 div }", {}, {0.5}, nullptr},
        {"{ 7 2 idiv }", {}, {3}, nullptr},
        {"{ -7 2 idiv }", {}, {-3}, nullptr},
        {"{ -7 2 mod }", {}, {-1}, nullptr},
        {"{ 7 -2 mod }", {}, {1}, nullptr},
        {"{ 7 0 idiv }", {}, {0}, nullptr},
        {"{ 7 0 mod }", {}, {0}, nullptr},
        {"{ 7.0 2 idiv }", {}, {0}, "Type mismatch in PostScript function"},
        {"{ -3 abs }", {}, {3}, nullptr},
        {"{ abs }", {-2.5}, {2.5}, nullptr},
        {"{ 3 neg }", {}, {-3}, nullptr},
        {"{ neg }", {-2.5}, {2.5}, nullptr},
        // Integer results beyond 32 bits become reals.
        {"{ 2147483647 1 add }", {}, {2147483648.0}, nullptr},
        {"{ -2147483648 neg }", {}, {2147483648.0}, nullptr},
        {"{ 65536 65536 mul }", {}, {4294967296.0}, nullptr},
        {"{ 2 10 exp }", {}, {1024}, nullptr},
        {"{ 16 sqrt }", {}, {4}, nullptr},
        {"{ 100 log }", {}, {2}, nullptr},
        {"{ 1 ln }", {}, {0}, nullptr},
        {"{ 12 10 and }", {}, {8}, nullptr},
        {"{ 12 10 or }", {}, {14}, nullptr},
        {"{ 12 10 xor }", {}, {6}, nullptr},
        {"{ 0 not }", {}, {-1}, nullptr},
        {"{ 1 4 bitshift }", {}, {16}, nullptr},
        {"{ -16 -2 bitshift }", {}, {1073741820}, nullptr},
        {"{ 1 32 bitshift }", {}, {0}, nullptr},
        {"{ -1 -40 bitshift }", {}, {0}, nullptr},
        {"{ 5 0 bitshift }", {}, {5}, nullptr},
    });
}

// Integer and real results are told apart by an operator that takes only
// integers.
TEST(PostScriptFunction, IntegerAndRealResults) {
    CheckCases({
        {"{ 1 2 add 0 bitshift }", {}, {3}, nullptr},
        {"{ 1 2.0 add 0 bitshift }", {}, {3, 0}, "Type mismatch in PostScript function"},
        {"{ 3 round 0 bitshift }", {}, {3}, nullptr},
        {"{ 3 cvr 0 bitshift }", {}, {3, 0}, "Type mismatch in PostScript function"},
        {"{ 3.7 cvi 0 bitshift }", {}, {3}, nullptr},
        {"{ -3.7 cvi }", {}, {-3}, nullptr},
        {"{ 100000000000000000000.0 cvi }", {}, {2147483647}, nullptr},
        {"{ 4294967296 0 bitshift }", {}, {4294967296.0, 0}, "Type mismatch in PostScript function"},
    });
}

TEST(PostScriptFunction, TrigonometryInDegrees) {
    CheckCases({
        {"{ 90 sin }", {}, {1.0}, nullptr},
        {"{ 0 cos }", {}, {1.0}, nullptr},
        {"{ 180 cos }", {}, {-1.0}, nullptr},
        {"{ 0 -1 atan }", {}, {180.0}, nullptr},
        {"{ -1 0 atan }", {}, {270.0}, nullptr},
        {"{ 1 1 atan }", {}, {45.0}, nullptr},
        {"{ 1 0 atan }", {}, {90.0}, nullptr},
    });
}

TEST(PostScriptFunction, Rounding) {
    CheckCases({
        {"{ 2.5 round }", {}, {3.0}, nullptr},
        {"{ -2.5 round }", {}, {-3.0}, nullptr},
        {"{ -2.4 round }", {}, {-2.0}, nullptr},
        {"{ -2.5 truncate }", {}, {-2.0}, nullptr},
        {"{ 2.7 truncate }", {}, {2.0}, nullptr},
        {"{ -2.5 floor }", {}, {-3.0}, nullptr},
        {"{ -2.5 ceiling }", {}, {-2.0}, nullptr},
        {"{ 2.1 ceiling }", {}, {3.0}, nullptr},
    });
}

TEST(PostScriptFunction, ComparisonsAndConditionals) {
    CheckCases({
        {"{ 0.5 gt { 1 } { 0 } ifelse }", {0.7}, {1}, nullptr},
        {"{ 0.5 gt { 1 } { 0 } ifelse }", {0.2}, {0}, nullptr},
        {"{ 1 2 lt { 1 } { 0 } ifelse }", {}, {1}, nullptr},
        {"{ 2 2 le { 1 } { 0 } ifelse }", {}, {1}, nullptr},
        {"{ 2 2 ge { 1 } { 0 } ifelse }", {}, {1}, nullptr},
        {"{ 2 2.5 gt { 1 } { 0 } ifelse }", {}, {0}, nullptr},
        {"{ 1 1.0 eq { 1 } { 0 } ifelse }", {}, {1}, nullptr},
        {"{ 1 2 ne { 1 } { 0 } ifelse }", {}, {1}, nullptr},
        {"{ true true eq { 1 } { 0 } ifelse }", {}, {1}, nullptr},
        {"{ true false ne { 1 } { 0 } ifelse }", {}, {1}, nullptr},
        {"{ true false and { 1 } { 0 } ifelse }", {}, {0}, nullptr},
        {"{ true false or { 1 } { 0 } ifelse }", {}, {1}, nullptr},
        {"{ true true xor { 1 } { 0 } ifelse }", {}, {0}, nullptr},
        {"{ false not { 1 } { 0 } ifelse }", {}, {1}, nullptr},
        {"{ true { 5 } if }", {}, {5}, nullptr},
        {"{ false { 5 } if 6 }", {}, {6}, nullptr},
        // Nested blocks in both branches.
        {"{ dup 0.5 gt { 0.75 gt { 2 } { 1 } ifelse } { pop 0 } ifelse }", {0.9}, {2}, nullptr},
        {"{ dup 0.5 gt { 0.75 gt { 2 } { 1 } ifelse } { pop 0 } ifelse }", {0.6}, {1}, nullptr},
        {"{ dup 0.5 gt { 0.75 gt { 2 } { 1 } ifelse } { pop 0 } ifelse }", {0.1}, {0}, nullptr},
        {"{ 1 { 5 } if }", {}, {1}, "Type mismatch in PostScript function"},
        {"{ 1 true eq }", {}, {0, 0}, "Type mismatch in PostScript function"},
    });
}

TEST(PostScriptFunction, CommentsBetweenTokens) {
    CheckCases({
        {"{ 1 % one\r2 %two\n add %{ } unbalanced\n}", {}, {3}, nullptr},
        {"%lead\n{1 2{3}if}", {}, {2}, "Type mismatch in PostScript function"},
        {"{1 2.5-1 add}", {}, {3.5}, nullptr},
    });
}

TEST(PostScriptFunction, OutputsAreClippedAndMissingOnesAreZero) {
    EngineMessages log;
    FunctionPtr f = Compile("{ pop 5 }", 1, 2, 0.25, 1);
    ASSERT_TRUE(f);
    EXPECT_GE(log.count("Stack underflow in PostScript function"), 1);
    log.clear();
    const std::vector<double> out = Evaluate(f.get(), {3});
    // The top of the stack is the last output; the first is missing.
    EXPECT_EQ(out, (std::vector<double>{0.25, 1}));
    EXPECT_EQ(log.count("Stack underflow in PostScript function"), 1);
}

TEST(PostScriptFunction, StackOverflowPushesNothing) {
    std::string program = "{";
    for (int i = 0; i < 101; ++i) program += " 1";
    program += " }";
    EngineMessages log;
    FunctionPtr f = Compile(program, 0, 1);
    ASSERT_TRUE(f);
    EXPECT_EQ(log.count("Stack overflow in PostScript function"), 1);
    EXPECT_EQ(Evaluate(f.get(), {}), std::vector<double>{1});
}

TEST(PostScriptFunction, RepeatedPointIsServedFromTheCache) {
    FunctionPtr f = Compile("{ 2 mul }", 1, 1);
    ASSERT_TRUE(f);
    EXPECT_EQ(Evaluate(f.get(), {3}), std::vector<double>{6});
    EXPECT_EQ(Evaluate(f.get(), {3}), std::vector<double>{6});
    EXPECT_EQ(Evaluate(f.get(), {-4}), std::vector<double>{-8});
    // NaN never matches the cached input, and runs again.
    const std::vector<double> nan = Evaluate(f.get(), {NAN});
    EXPECT_TRUE(std::isnan(nan[0]));
    FunctionPtr copy(f->clone());
    EXPECT_EQ(Evaluate(copy.get(), {1.5}), std::vector<double>{3});
}

TEST(PostScriptFunction, CompileErrors) {
    struct Case {
        const char *program;
        const char *message;
    };
    const Case cases[] = {
        {"{ 1 2 add", "Unexpected end of PostScript function stream"},
        {"{ true { 1 }", "Unexpected end of PostScript function stream"},
        {"{ true { 1 } { 2 }", "Unexpected end of PostScript function stream"},
        {"1 2 add }", "Expected '{' at start of PostScript function"},
        {"", "Expected '{' at start of PostScript function"},
        {"% only a comment", "Expected '{' at start of PostScript function"},
        {"{ true { 1 } { 2 } if }", "Got 'if' operator with two blocks in PostScript function"},
        {"{ true { 1 } ifelse }", "Got 'ifelse' operator with one block in PostScript function"},
        {"{ true { 1 } }", "Expected if/ifelse operator in PostScript function"},
        {"{ true { 1 } add }", "Expected if/ifelse operator in PostScript function"},
        {"{ foo }", "Unknown operator 'foo' in PostScript function"},
        {"{ if }", "Unknown operator 'if' in PostScript function"},
        {"{ 1 /add }", "Unknown operator '/add' in PostScript function"},
        {"{ 1 ( }", "Unknown operator '(' in PostScript function"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program);
        EngineMessages log;
        FunctionPtr f = Compile(c.program, 1, 1);
        EXPECT_FALSE(f);
        EXPECT_EQ(log.count(c.message), 1) << log.joined();
        EXPECT_EQ(log.all().size(), 1u) << log.joined();
        EXPECT_EQ(log.all()[0].category, 1);
        EXPECT_EQ(log.all()[0].position, -1);
    }
}

TEST(PostScriptFunction, DictionaryErrors) {
    EngineMessages log;
    PDFValue noRange = Dict({{"FunctionType", Int(4)}, {"Domain", NumArray({0, 1})}});
    PDFValue v;
    v.initStream(MakeMemStream("{ }", noRange));
    EXPECT_FALSE(FunctionPtr(Function::parse(&v, nullptr, 0)));
    v.clear();
    EXPECT_EQ(log.count("Type 4 function is missing range"), 1);

    PDFValue plain = Dict({{"FunctionType", Int(4)}, {"Domain", NumArray({0, 1})}, {"Range", NumArray({0, 1})}});
    EXPECT_FALSE(FunctionPtr(Function::parse(&plain, nullptr, 0)));
    plain.clear();
    EXPECT_EQ(log.count("Type 4 function isn't a stream"), 1);
}

TEST(PostScriptFunction, DeepNestingIsRefused) {
    std::string program = "{";
    for (int i = 0; i < 5000; ++i) program += " true {";
    EngineMessages log;
    EXPECT_FALSE(Compile(program, 0, 1));
    EXPECT_EQ(log.count("PostScript function nesting is too deep"), 1) << log.joined();

    // Nesting within the limit compiles and runs.
    std::string ok = "{";
    for (int i = 0; i < 50; ++i) ok += " true {";
    ok += " 7";
    for (int i = 0; i < 50; ++i) ok += " } if";
    ok += " }";
    FunctionPtr f = Compile(ok, 0, 1);
    ASSERT_TRUE(f);
    EXPECT_EQ(Evaluate(f.get(), {}), std::vector<double>{7});
}

TEST(PostScriptFunction, ConditionalLayout) {
    FunctionPtr f = Compile("{ { 1 } { 2 } ifelse }", 0, 0);
    ASSERT_TRUE(f);
    auto *ps = static_cast<PostScriptFunction *>(f.get());
    // ifelse, jump to the second block, jump past both, 1 return, 2 return,
    // and the outer return.
    ASSERT_EQ(ps->getCodeLength(), 8);
    EXPECT_EQ(ps->getEntry(0).kind, PsCalcEntry::Op);
    EXPECT_EQ(ps->getEntry(0).intVal, psOpIfelse);
    EXPECT_EQ(ps->getEntry(1).kind, PsCalcEntry::Jump);
    EXPECT_EQ(ps->getEntry(1).intVal, 5);
    EXPECT_EQ(ps->getEntry(2).intVal, 7);
    EXPECT_EQ(ps->getEntry(4).intVal, psOpReturn);
    EXPECT_EQ(ps->getEntry(6).intVal, psOpReturn);
    EXPECT_EQ(ps->getEntry(7).intVal, psOpReturn);
}
