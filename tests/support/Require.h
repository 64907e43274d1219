#pragma once

// What a test needs from outside the tree, said once at the top of its body
// (or its fixture's SetUp): tools on PATH, or the corpus. When something is
// missing the test is skipped with one wording. They are macros because a
// skip has to return from the test itself.
//
// The needs also give the test its ctest labels, through its suite's name:
// a test that needs a reference tool (mutool, qpdf, gs, ...) sits in a suite
// whose name holds "Reference", one that reads the corpus in one whose name
// holds "Corpus" (both: "...CorpusReference"). TestLabels.cpp fails a test
// whose name and needs disagree, or that runs a reference tool or reads the
// corpus without saying so here.

#include <gtest/gtest.h>

#include "support/TestNeeds.h"

// REQUIRE_TOOL("mutool", "qpdf"); "fonttools" names Python's fontTools.
#define REQUIRE_TOOL(...)                                                                                              \
    if (const std::string tavro_missing_ = ::tavro::test::RequireTools({__VA_ARGS__}); tavro_missing_.empty()) {       \
    } else                                                                                                             \
        GTEST_SKIP() << tavro_missing_

#define REQUIRE_CORPUS()                                                                                               \
    if (const std::string tavro_missing_ = ::tavro::test::RequireCorpus(); tavro_missing_.empty()) {                   \
    } else                                                                                                             \
        GTEST_SKIP() << tavro_missing_
