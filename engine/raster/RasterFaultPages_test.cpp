// Pages real-world files showed to be drawn wrongly, each against the
// reference renderer at two resolutions.
#include <gtest/gtest.h>

#include "support/FaultPageCheck.h"
#include "support/PageRender.h"

using namespace tavro::test;

namespace {
class RasterFaultPages : public FaultPagesTest {};
}  // namespace

TEST_F(RasterFaultPages, MatchReference) {
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool not installed";
    ExpectFaultPagesMatchReference([](EngineDocument *d, int dpi) { return RenderPageRgb(d, 1, dpi); }, "fault-");
}
