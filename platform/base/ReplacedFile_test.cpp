#include "base/ReplacedFile.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <set>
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

// The names in the folder.
std::set<std::string> Names(const TempDir &dir) {
    std::set<std::string> names;
    if (DIR *d = opendir(dir.path().c_str())) {
        while (dirent *e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// A pid no process has: beyond the system's largest.
pid_t GonePid() {
    long max = 4194304;
    if (FILE *f = fopen("/proc/sys/kernel/pid_max", "r")) {
        if (fscanf(f, "%ld", &max) != 1) max = 4194304;
        fclose(f);
    }
    return pid_t(max + 1);
}

// Copies a killed save left beside the target, in either name form, are
// removed at the next save when their process is gone; a copy another
// running process is writing, and other files, stay.
TEST(ReplacedFile, TheNextSaveRemovesWhatKilledSavesLeft) {
    TempDir dir;
    const std::string target = dir.writeFile("doc.pdf", "original");
    const std::string gone = std::to_string(long(GonePid()));
    const std::string running = std::to_string(long(getppid()));
    dir.writeFile("doc.pdf.tavro-save-" + gone + "-abcdEFGH", "left");
    dir.writeFile(".tavro-save-" + gone + "-abcdEFGH", "left");
    dir.writeFile("doc.pdf.tavro-save-" + running + "-abcdEFGH", "being written");
    dir.writeFile("doc.pdf.tavro-save-notes", "someone's");
    plat::ReplacedFile f;
    ASSERT_NE(f.Open(target.c_str()), nullptr);
    // The new copy says whose it is.
    const std::string own = "doc.pdf.tavro-save-" + std::to_string(long(getpid())) + "-";
    bool named = false;
    for (const std::string &n : Names(dir)) named = named || n.rfind(own, 0) == 0;
    EXPECT_TRUE(named);
    fputs("new", f.file());
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(Names(dir), (std::set<std::string>{"doc.pdf", "doc.pdf.tavro-save-" + running + "-abcdEFGH",
                                                 "doc.pdf.tavro-save-notes"}));
}

// A file the user may not write is refused and keeps its bytes and mode;
// a file with a second name is written through, so both names read the
// new bytes.
TEST(ReplacedFile, AReadOnlyTargetIsRefusedAndHardLinksSeeTheNewBytes) {
    TempDir dir;
    const std::string locked = dir.writeFile("locked.pdf", "original");
    chmod(locked.c_str(), 0444);
    {
        plat::ReplacedFile f;
        EXPECT_EQ(f.Open(locked.c_str()), nullptr);
        EXPECT_EQ(f.lastError(), EACCES);
    }
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(locked, &bytes));
    EXPECT_EQ(bytes, "original");
    EXPECT_EQ(ModeOf(locked), mode_t(0444));

    const std::string first = dir.writeFile("first.pdf", std::string(3 << 20, 'o'));
    const std::string second = dir.file("second.pdf");
    ASSERT_EQ(link(first.c_str(), second.c_str()), 0);
    const std::string fresh = std::string(1 << 20, 'n') + "end";
    {
        plat::ReplacedFile f;
        ASSERT_NE(f.Open(second.c_str()), nullptr);
        fwrite(fresh.data(), 1, fresh.size(), f.file());
        ASSERT_TRUE(f.Commit());
        EXPECT_TRUE(f.keptCopy().empty());
    }
    for (const std::string &name : {first, second}) {
        ASSERT_TRUE(ReadFileBytes(name, &bytes));
        EXPECT_EQ(bytes, fresh) << name;
    }
    struct stat st;
    ASSERT_EQ(stat(first.c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(std::system(("test $(ls -A " + dir.path() + " | wc -l) -eq 3").c_str()), 0);
}

}  // namespace
