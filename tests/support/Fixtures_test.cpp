#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tavro::test;

namespace {

bool Exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

TEST(TempDir, HoldsFilesAndGoesAwayWithThem) {
    std::string path;
    {
        TempDir dir;
        ASSERT_TRUE(dir.valid());
        path = dir.path();
        std::string bytes("a\0b\xff", 4);
        std::string file = dir.writeFile("sub/deeper/f.bin", bytes);
        ASSERT_EQ(file, path + "/sub/deeper/f.bin");
        std::string back;
        ASSERT_TRUE(dir.readFile("sub/deeper/f.bin", &back));
        EXPECT_EQ(back, bytes);
        EXPECT_FALSE(dir.readFile("missing", &back));

        TempDir moved = std::move(dir);
        EXPECT_FALSE(dir.valid());
        EXPECT_EQ(moved.path(), path);
        EXPECT_TRUE(Exists(file));
    }
    EXPECT_FALSE(Exists(path));
}

TEST(Fixtures, SourcePathAndTools) {
    EXPECT_TRUE(Exists(SourcePath("tests/support/Fixtures.h")));
    EXPECT_TRUE(HaveTool("sh"));
    EXPECT_FALSE(HaveTool("tavro-no-such-tool"));
    EXPECT_TRUE(HaveTool("/bin/sh"));
}

TEST(Fixtures, RunToolPassesArgumentsUnchanged) {
    const std::string tricky = "it's $HOME `x` \"q\" \\ ; |*";
    std::string out;
    EXPECT_EQ(RunTool(CommandLine({"printf", "%s|%s", tricky, ""}), &out), 0);
    EXPECT_EQ(out, tricky + "|");
    EXPECT_EQ(RunTool("exit 7", &out), 7);
    EXPECT_EQ(RunTool("kill -9 $$", &out), 128 + 9);
}

}  // namespace
