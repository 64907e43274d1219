#include "shell/ShellFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "support/TempDir.h"

namespace {

using tavro::test::TempDir;

TEST(ShellFolders, LiesInsideComparesWholeComponents) {
    struct Case {
        const char *path, *folder;
        bool inside;
    } cases[] = {
        {"/tmp/a/b.pdf", "/tmp/a", true},  {"/tmp/a/b.pdf", "/tmp/a/", true},
        {"/tmp/a", "/tmp/a", true},        {"/tmp/ab/c.pdf", "/tmp/a", false},
        {"/tmp/A/b.pdf", "/tmp/a", false}, {"/x/tmp/a/b", "/tmp/a", false},
        {"/tmp/a/b", "", false},
    };
    for (const Case &c : cases) EXPECT_EQ(tavro::PathLiesInside(c.path, c.folder), c.inside) << c.path;
}

class DataHome : public ::testing::Test {
protected:
    void SetUp() override {
        old = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
        setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        tavro::ResetShellFolderCaches();
    }
    void TearDown() override {
        if (old.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", old.c_str(), 1);
        tavro::ResetShellFolderCaches();
    }
    TempDir dir;
    std::string old;
};

TEST_F(DataHome, DataFoldersArePrivateAndFallBack) {
    const std::string data = dir.file("data/Tavro Reader3.0");
    EXPECT_EQ(tavro::AppDataFolder(), data);
    struct stat st;
    ASSERT_EQ(stat(data.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(GetAppResourceFolder("/unused"), data + "/Resource");
    EXPECT_EQ(GetAppClipboardFolder(), data + "/Clipboard");
    EXPECT_FALSE(DeletePageClipboardFile());
    dir.writeFile("data/Tavro Reader3.0/Clipboard/TAVRO_PASGES_FILE", "x");
    EXPECT_TRUE(DeletePageClipboardFile());

    // A data folder that cannot be made: the fallback for resources and no
    // clipboard folder.
    tavro::ResetShellFolderCaches();
    dir.writeFile("blocked", "a file, not a folder");
    setenv("XDG_DATA_HOME", dir.file("blocked").c_str(), 1);
    EXPECT_EQ(tavro::AppDataFolder(), "");
    EXPECT_EQ(GetAppResourceFolder(dir.file("prog")), dir.file("prog") + "/Resource");
    EXPECT_EQ(GetAppClipboardFolder(), "");
}

TEST(ShellFolders, ProgramFoldersAndWorkFolder) {
    const std::string module = GetModuleFolder();
    ASSERT_FALSE(module.empty());
    EXPECT_EQ(module.back(), '/');
    EXPECT_EQ(GetProgramFolder() + "/", module);
    const std::string work = GetTempWorkFolder();
    ASSERT_FALSE(work.empty());
    struct stat st;
    ASSERT_EQ(lstat(work.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, getuid());
    // Inside this instance's own folder, not a shared name in /tmp.
    EXPECT_NE(work, "/tmp/Tavro Reader 3.0");
    EXPECT_EQ(st.st_mode & 077, 0u);
}

}  // namespace
