// Pages real-world files showed to be drawn wrongly, each against the
// reference renderer at two resolutions.
#include <gtest/gtest.h>

#include "support/Require.h"
#include "support/engine/FaultPageCheck.h"
#include "support/engine/PageRender.h"

using namespace tavro::test;

namespace {
class RasterFaultPagesReference : public FaultPagesTest {};
}  // namespace

TEST_F(RasterFaultPagesReference, MatchReference) {
    REQUIRE_TOOL("mutool", "gs", "opj_compress", "fonttools");
    ExpectFaultPagesMatchReference([](EngineDocument *d, int dpi) { return RenderPageRgb(d, 1, dpi); }, "fault-");
}
