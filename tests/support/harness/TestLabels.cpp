// Linked into every test program: holds a test's needs (REQUIRE_TOOL,
// REQUIRE_CORPUS of support/Require.h) and what it did together with its
// suite's name, from which ctest gives it the labels "reference" and
// "corpus" (cmake/TavroHelpers.cmake). A test that runs a reference tool or
// reads the corpus without saying so, or whose name and needs disagree,
// fails, so a label never goes missing quietly.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/TestNeeds.h"

namespace {

using tavro::test::TestNeeds;

bool Holds(const std::vector<std::string> &list, const std::string &name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

class NeedsCheck : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override { tavro::test::TakeTestNeeds(); }

    void OnTestEnd(const testing::TestInfo &info) override {
        const TestNeeds needs = tavro::test::TakeTestNeeds();
        for (const std::string &tool : needs.ran)
            if (!Holds(needs.required, tool))
                ADD_FAILURE() << "runs " << tool << " without REQUIRE_TOOL(\"" << tool << "\")";
        if (needs.corpusRead && !needs.corpusRequired) ADD_FAILURE() << "reads the corpus without REQUIRE_CORPUS()";

        // A skipped test may not have reached all of its needs: only what
        // it said counts then.
        const bool whole = !info.result()->Skipped();
        const std::string suite = info.test_suite_name();
        const bool reference = std::any_of(needs.required.begin(), needs.required.end(), tavro::test::IsReferenceTool);
        const bool referenceName = suite.find("Reference") != std::string::npos;
        const bool corpusName = suite.find("Corpus") != std::string::npos;
        if (reference && !referenceName)
            ADD_FAILURE() << "needs a reference tool: its suite's name holds \"Reference\" so that ctest labels it "
                             "\"reference\"";
        if (whole && !reference && referenceName)
            ADD_FAILURE() << "its suite's name holds \"Reference\" but it needs no reference tool";
        if (needs.corpusRequired && !corpusName)
            ADD_FAILURE() << "needs the corpus: its suite's name holds \"Corpus\" so that ctest labels it \"corpus\"";
        if (whole && !needs.corpusRequired && corpusName)
            ADD_FAILURE() << "its suite's name holds \"Corpus\" but it needs no corpus";
    }
};

// Appended after the result printer, so it is told of a test's end first
// and its failures are printed with the test.
[[maybe_unused]] const bool kInstalled = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new NeedsCheck);
    return true;
}();

}  // namespace
