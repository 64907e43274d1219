// The tavro-annot program's model XML: the fixture of every kind and
// version goes through the models unchanged, byte for byte.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"

using namespace tavro::test;

namespace {

std::string FixtureBytes() {
    std::ifstream in(SourcePath("tests/data/annotations/models.xml"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ModelsXmlToolReference, EveryKindRoundTripsUnchanged) {
    REQUIRE_TOOL("xmllint");
    const std::string fixture = SourcePath("tests/data/annotations/models.xml");
    std::string out;
    ASSERT_EQ(RunTool(CommandLine({TAVRO_ANNOT_PATH, "--xml", fixture}), &out), 0);
    EXPECT_EQ(out, FixtureBytes());
    for (const char *kind : {"type=\"1\" version=\"1\"",
                             "type=\"1\" version=\"2\"",
                             "type=\"2\"",
                             "type=\"3\"",
                             "type=\"4\"",
                             "type=\"5\" version=\"1\"",
                             "type=\"5\" version=\"2\"",
                             "type=\"6\"",
                             "type=\"7\"",
                             "type=\"8\" version=\"1\"",
                             "type=\"8\" version=\"2\"",
                             "type=\"9\"",
                             "type=\"10\"",
                             "type=\"11\"",
                             "type=\"12\"",
                             "type=\"13\"",
                             "type=\"17\"",
                             "<BremInfo",
                             "<DragDropInfo",
                             "typewriter=\"Y\""})
        EXPECT_NE(out.find(kind), std::string::npos) << kind;
    std::string lint;
    EXPECT_EQ(RunTool(CommandLine({"xmllint", "--noout", fixture}) + " 2>&1", &lint), 0) << lint;
}

TEST(ModelsXmlTool, Failures) {
    TempDir dir;
    std::string out;
    EXPECT_EQ(RunTool(CommandLine({TAVRO_ANNOT_PATH, "--xml", dir.file("missing.xml")}) + " 2>&1", &out), 1);
    EXPECT_EQ(RunTool(CommandLine({TAVRO_ANNOT_PATH, "--xml", dir.writeFile("other.xml", "<Other/>")}) + " 2>&1", &out),
              1);
    const std::string unknown =
        dir.writeFile("unknown.xml", "<Annotations><Annotation type=\"15\"/><Annotation type=\"6\"/></Annotations>");
    EXPECT_EQ(RunTool(CommandLine({TAVRO_ANNOT_PATH, "--xml", unknown}), &out), 1);
    EXPECT_NE(out.find("type=\"6\""), std::string::npos);
    EXPECT_EQ(RunTool(CommandLine({TAVRO_ANNOT_PATH}) + " 2>&1", &out), 2);
}

}  // namespace
