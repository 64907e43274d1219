// `cmake --install` puts the program where the desktop finds it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"

namespace {

using tavro::test::TempDir;

TEST(Install, PutsTheProgramItsFilesAndItsDesktopEntryInPlace) {
    REQUIRE_TOOL("desktop-file-validate");
    TempDir prefix;
    std::string log;
    ASSERT_EQ(
        tavro::test::RunTool(
            tavro::test::CommandLine({"cmake", "--install", TAVRO_BUILD_DIR, "--prefix", prefix.path()}) + " 2>&1",
            &log),
        0)
        << log;
    struct stat st;
    const std::string link = prefix.file("bin/TavroReader");
    ASSERT_EQ(lstat(link.c_str(), &st), 0) << log;
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // The link leads to the program, which has its files beside it.
    char target[4096] = {};
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    const std::string folder = prefix.file("bin/") + target;
    const std::string programFolder = folder.substr(0, folder.rfind('/'));
    EXPECT_EQ(access(folder.c_str(), X_OK), 0) << folder;
    for (const char *beside :
         {"TavroReaderRes.kor", "Resource/CMap", "libTavroEditorModule.so", "TavroEditorModuleRes.kor"})
        EXPECT_EQ(access((programFolder + "/" + beside).c_str(), R_OK), 0) << beside;

    const std::string entry = prefix.file("share/applications/tavro-reader.desktop");
    std::string text;
    ASSERT_TRUE(tavro::test::ReadFileBytes(entry, &text));
    EXPECT_NE(text.find("MimeType=application/pdf;\n"), std::string::npos);
    EXPECT_NE(text.find("Exec=TavroReader %f\n"), std::string::npos);
    EXPECT_NE(text.find("Icon=tavro-reader\n"), std::string::npos);
    EXPECT_EQ(access(prefix.file("share/icons/hicolor/scalable/apps/tavro-reader.svg").c_str(), R_OK), 0);
    std::string out;
    EXPECT_EQ(tavro::test::RunTool(tavro::test::CommandLine({"desktop-file-validate", entry}) + " 2>&1", &out), 0)
        << out;
    EXPECT_EQ(out, "");
}

}  // namespace
