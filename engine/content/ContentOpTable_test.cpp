#include "content/ContentOpTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/PDFValue.h"
#include "support/engine/EngineMessages.h"

namespace {

using tavro::test::EngineMessages;

// Every keyword in table order.
const char *const kKeywords[kContentOpCount] = {
    "\"", "'",  "B",  "B*", "BDC", "BI", "BMC", "BT", "BX",  "CS", "DP", "Do", "EI",  "EMC", "ET",
    "EX", "F",  "G",  "ID", "J",   "K",  "M",   "MP", "Q",   "RG", "S",  "SC", "SCN", "T*",  "TD",
    "TJ", "TL", "Tc", "Td", "Tf",  "Tj", "Tm",  "Tr", "Ts",  "Tw", "Tz", "W",  "W*",  "b",   "b*",
    "c",  "cm", "cs", "d",  "d0",  "d1", "f",   "f*", "g",   "gs", "h",  "i",  "j",   "k",   "l",
    "m",  "n",  "q",  "re", "rg",  "ri", "s",   "sc", "scn", "sh", "v",  "w",  "y",
};

TEST(ContentOpTable, HasItsRowsInAscendingPackedOrderAndFindsEveryKeyword) {
    EXPECT_EQ(PackContentOpName("BDC"), 0x42444300u);
    EXPECT_EQ(PackContentOpName("'"), 0x27000000u);
    EXPECT_EQ(PackContentOpName("re"), 0x72650000u);
    for (int i = 0; i < kContentOpCount; ++i) {
        const ContentOpEntry &row = kContentOpTable[i];
        if (i > 0) {
            EXPECT_LT(kContentOpTable[i - 1].name, row.name) << i;
        }
        EXPECT_EQ(row.name & 0xFF, 0u) << i;
        EXPECT_EQ(row.name, PackContentOpName(kKeywords[i])) << kKeywords[i];
        EXPECT_EQ(FindContentOp(PackContentOpName(kKeywords[i])), &row) << kKeywords[i];
        const int n = row.argCount < 0 ? -row.argCount : row.argCount;
        if (n == 0) {
            EXPECT_EQ(row.argTypes[0], static_cast<int32_t>(OpArgType::None)) << kKeywords[i];
        }
        for (int j = n == 0 ? 1 : n; j < 33; ++j) EXPECT_EQ(row.argTypes[j], 0) << kKeywords[i];
    }
    // Four or more characters never match; neither do near misses.
    for (const char *kw : {"BDCx", "scnn", "Tjj", "a", "BD", "Z", "\x7F", ""})
        EXPECT_EQ(FindContentOp(PackContentOpName(kw)), nullptr) << kw;
}

TEST(ContentOpTable, SharedHandlersAndVariableCounts) {
    auto row = [](const char *kw) { return *FindContentOp(PackContentOpName(kw)); };
    EXPECT_EQ(row("BDC").handler, row("BMC").handler);
    EXPECT_EQ(row("F").handler, row("f").handler);
    EXPECT_EQ(row("sc").argCount, -4);
    EXPECT_EQ(row("SCN").argCount, -33);
    EXPECT_EQ(row("scn").argTypes[32], static_cast<int32_t>(OpArgType::SCN));
    EXPECT_EQ(row("Tf").argTypes[0], static_cast<int32_t>(OpArgType::Name));
    EXPECT_EQ(row("d").argTypes[0], static_cast<int32_t>(OpArgType::Array));
    EXPECT_EQ(row("DP").argTypes[1], static_cast<int32_t>(OpArgType::Props));
}

// The interpreter's use of the table, reduced to lookup, the operand check,
// the compatibility depth and the error count.
struct MiniDispatcher {
    int compatDepth = 0;
    int errors = 0;
    std::vector<std::pair<ContentOpHandler, int>> ran;  // handler, operands passed

    void run(const char *kw, std::vector<PDFValue> args, int64_t pos = 7) {
        const ContentOpEntry *op = FindContentOp(PackContentOpName(kw));
        if (!op) {
            if (compatDepth == 0) EmitEngineError(errSyntaxError, pos, "Unknown operator '{0:s}'", kw);
            ++errors;
        } else {
            int first;
            if (!tavro::CheckContentOpArgs(*op, kw, args.data(), static_cast<int>(args.size()), pos, &first)) {
                ++errors;
            } else {
                if (op->handler == ContentOpHandler::BeginIgnoreUndef)
                    ++compatDepth;
                else if (op->handler == ContentOpHandler::EndIgnoreUndef && compatDepth > 0)
                    --compatDepth;
                ran.emplace_back(op->handler, static_cast<int>(args.size()) - first);
            }
        }
        for (PDFValue &v : args) v.clear();
    }
};

PDFValue Int(int i) { return *PDFValue().initInt(i); }
PDFValue Real(double d) { return *PDFValue().initReal(d); }
PDFValue Name(const char *n) { return *PDFValue().initName(n); }
PDFValue Str(const char *s) { return *PDFValue().initString(DynString::fromCStr(s)); }
PDFValue Dict() { return *PDFValue().initDict(nullptr); }
PDFValue Arr() { return *PDFValue().initArray(nullptr); }

std::vector<PDFValue> Nums(int n) {
    std::vector<PDFValue> v;
    for (int i = 0; i < n; ++i) v.push_back(i % 2 ? Real(0.5) : Int(i));
    return v;
}

TEST(ContentOpTable, OperandChecksGiveTheirMessages) {
    struct Case {
        const char *kw;
        std::vector<PDFValue> args;
        std::string message;  // empty: passes
        int passed;           // operands the handler gets
    };
    std::vector<PDFValue> scn = Nums(32);
    scn.push_back(Name("P1"));
    std::vector<PDFValue> scn34 = Nums(34);
    std::vector<Case> cases;
    cases.push_back({"sc", Nums(5), "Too many (5) args to 'sc' operator", 0});
    cases.push_back({"sc", {}, "", 0});
    cases.push_back({"sc", Nums(3), "", 3});
    cases.push_back({"Tf", {Int(9), Name("F1"), Real(12)}, "", 2});
    cases.push_back({"Tf", {Name("F1")}, "Too few (1) args to 'Tf' operator", 0});
    cases.push_back({"Tf", {Int(12), Name("F1")}, "Arg #0 to 'Tf' operator is wrong type (integer)", 0});
    cases.push_back({"ri", {Name("Perceptual")}, "", 1});
    cases.push_back({"ri", {Int(1)}, "Arg #0 to 'ri' operator is wrong type (integer)", 0});
    cases.push_back({"BDC", {Name("OC"), Dict()}, "", 2});
    cases.push_back({"BDC", {Name("OC"), Name("oc1")}, "", 2});
    cases.push_back({"BDC", {Name("OC"), Str("x")}, "Arg #1 to 'BDC' operator is wrong type (string)", 0});
    cases.push_back({"SCN", std::move(scn), "", 33});
    cases.push_back({"SCN", std::move(scn34), "Too many (34) args to 'SCN' operator", 0});
    cases.push_back({"TJ", {Arr()}, "", 1});
    cases.push_back({"TJ", {Str("x")}, "Arg #0 to 'TJ' operator is wrong type (string)", 0});
    cases.push_back({"J", {Real(1.5)}, "Arg #0 to 'J' operator is wrong type (real)", 0});
    cases.push_back({"\"", {Int(1), Real(2), Str("s")}, "", 3});
    cases.push_back({"re", {Int(0), Int(0), Name("w"), Int(1)}, "Arg #2 to 're' operator is wrong type (name)", 0});
    cases.push_back({"q", {Int(1), Name("x")}, "", 2});  // not checked
    cases.push_back({"ID", {}, "", 0});                  // the handler reports it

    for (Case &c : cases) {
        EngineMessages msgs;
        MiniDispatcher d;
        d.run(c.kw, std::move(c.args), 42);
        if (c.message.empty()) {
            EXPECT_TRUE(msgs.all().empty()) << c.kw << ": " << msgs.joined();
            ASSERT_EQ(d.ran.size(), 1u) << c.kw;
            EXPECT_EQ(d.ran[0].second, c.passed) << c.kw;
        } else {
            ASSERT_EQ(msgs.all().size(), 1u) << c.kw;
            EXPECT_EQ(msgs.all()[0].text, c.message);
            EXPECT_EQ(msgs.all()[0].category, 1);
            EXPECT_EQ(msgs.all()[0].position, 42);
            EXPECT_TRUE(d.ran.empty());
            EXPECT_EQ(d.errors, 1);
        }
    }
}

TEST(ContentOpTable, UnknownOperatorsAreSilentInsideCompatibilitySections) {
    EngineMessages msgs;
    MiniDispatcher d;
    d.run("foo", {});
    d.run("BX", {});
    d.run("bar", {});
    d.run("BDCx", {});
    d.run("EX", {});
    d.run("EX", {});  // without BX: the depth stays 0
    EXPECT_EQ(d.compatDepth, 0);
    d.run("baz", {});
    ASSERT_EQ(msgs.all().size(), 2u) << msgs.joined();
    EXPECT_EQ(msgs.all()[0].text, "Unknown operator 'foo'");
    EXPECT_EQ(msgs.all()[1].text, "Unknown operator 'baz'");
    EXPECT_EQ(d.errors, 4);  // the skipped ones count too
}

}  // namespace
