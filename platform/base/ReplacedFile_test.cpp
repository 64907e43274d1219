#include "base/ReplacedFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/TempDir.h"

using namespace tavro::test;

namespace {

mode_t ModeOf(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Restores the process umask when a test ends.
struct UmaskScope {
    explicit UmaskScope(mode_t m) : saved(umask(m)) {}
    ~UmaskScope() { umask(saved); }
    mode_t saved;
};

TEST(ReplacedFile, ModesFollowTheTargetOrTheUmaskWhichStaysUnchanged) {
    TempDir dir;
    const UmaskScope scope(027);
    const std::string fresh = dir.file("new.pdf");
    {
        plat::ReplacedFile f;
        ASSERT_NE(f.Open(fresh.c_str()), nullptr);
        fputs("new", f.file());
        ASSERT_TRUE(f.Commit());
    }
    EXPECT_EQ(ModeOf(fresh), mode_t(0640));
    // A private file is its owner's alone.
    const std::string secret = dir.file("settings.ini");
    {
        plat::ReplacedFile f;
        ASSERT_NE(f.Open(secret.c_str(), plat::ReplacedFile::kPrivateMode), nullptr);
        ASSERT_TRUE(f.Commit());
    }
    EXPECT_EQ(ModeOf(secret), mode_t(0600));
    const mode_t current = umask(0);
    umask(current);
    EXPECT_EQ(current, mode_t(027));

    const std::string existing = dir.writeFile("old.pdf", "old");
    chmod(existing.c_str(), 0604);
    {
        plat::ReplacedFile f;
        ASSERT_NE(f.Open(existing.c_str()), nullptr);
        fputs("replaced", f.file());
        ASSERT_TRUE(f.Commit());
    }
    EXPECT_EQ(ModeOf(existing), mode_t(0604));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(existing, &bytes));
    EXPECT_EQ(bytes, "replaced");
}

TEST(ReplacedFile, UncommittedWritesLeaveTheTargetAndNoStrayFile) {
    TempDir dir;
    const std::string target = dir.writeFile("doc.pdf", "original");
    const std::string link = dir.file("link.pdf");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    {
        plat::ReplacedFile f;
        ASSERT_NE(f.Open(link.c_str()), nullptr);
        EXPECT_EQ(f.targetPath(), target);
        fputs("half", f.file());
    }
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(target, &bytes));
    EXPECT_EQ(bytes, "original");
    {
        plat::ReplacedFile f;
        ASSERT_NE(f.Open(link.c_str()), nullptr);
        fputs("whole", f.file());
        ASSERT_TRUE(f.Commit());
    }
    // The link still points at the file, which holds the new bytes.
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_TRUE(ReadFileBytes(link, &bytes));
    EXPECT_EQ(bytes, "whole");
    // Only the file and the link are left in the folder.
    std::string listing;
    EXPECT_TRUE(dir.readFile("doc.pdf", &listing));
    EXPECT_EQ(std::system(("test $(ls -A " + dir.path() + " | wc -l) -eq 2").c_str()), 0);
}

TEST(ReplacedFile, ATargetWithTheLongestNameIsReplacedToo) {
    TempDir dir;
    // No room for a suffix after this name.
    const std::string target = dir.writeFile(std::string(255, 'n'), "old");
    {
        plat::ReplacedFile f;
        ASSERT_NE(f.Open(target.c_str()), nullptr);
        fputs("new", f.file());
        ASSERT_TRUE(f.Commit());
    }
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(target, &bytes));
    EXPECT_EQ(bytes, "new");
    EXPECT_EQ(std::system(("test $(ls -A " + dir.path() + " | wc -l) -eq 1").c_str()), 0);
}

}  // namespace
