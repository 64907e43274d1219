#include "base/PrivateTempFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempDir.h"

namespace {

bool exists(const std::string &p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

mode_t modeOf(const std::string &p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::string userFolderName() { return "tavro-" + std::to_string(geteuid()); }

TEST(PrivateTempFolder, MakesUserAndInstanceFolders) {
    tavro::test::TempDir root;
    ASSERT_TRUE(root.valid());
    plat::PrivateTempFolder a(root.path() + "/"), b(root.path());
    ASSERT_TRUE(a.open()) << a.error();
    ASSERT_TRUE(b.open()) << b.error();

    EXPECT_EQ(a.userFolder(), root.path() + "/" + userFolderName());
    EXPECT_EQ(modeOf(a.userFolder()), 0700u);
    EXPECT_EQ(a.instanceFolder().rfind(a.userFolder() + "/" + std::to_string(getpid()) + "-", 0), 0u);
    EXPECT_EQ(a.instanceFolder(), a.plannedFolder());
    EXPECT_EQ(modeOf(a.instanceFolder()), 0700u);
    EXPECT_NE(a.instanceFolder(), b.instanceFolder());

    std::ifstream owner(a.instanceFolder() + "/owner");
    long pid = 0;
    owner >> pid;
    EXPECT_EQ(pid, getpid());

    tavro::test::WriteFileBytes(a.instanceFolder() + "/_tmp_x", "data");
    std::string instanceA = a.instanceFolder();
    a.clean();
    EXPECT_FALSE(exists(instanceA));
    EXPECT_TRUE(a.instanceFolder().empty());
    EXPECT_TRUE(exists(b.instanceFolder()));
    b.clean();
    EXPECT_TRUE(exists(a.userFolder()));
}

TEST(PrivateTempFolder, TightensItsOwnLooseFolder) {
    tavro::test::TempDir root;
    std::string user = root.path() + "/" + userFolderName();
    ASSERT_EQ(mkdir(user.c_str(), 0700), 0);
    ASSERT_EQ(chmod(user.c_str(), 0777), 0);
    plat::PrivateTempFolder f(root.path());
    ASSERT_TRUE(f.open());
    EXPECT_EQ(modeOf(user), 0700u);
    f.clean();
}

TEST(PrivateTempFolder, RefusesLinksFilesAndForeignFolders) {
    tavro::test::TempDir root, elsewhere;
    std::string user = root.path() + "/" + userFolderName();

    ASSERT_EQ(symlink(elsewhere.path().c_str(), user.c_str()), 0);
    plat::PrivateTempFolder viaLink(root.path());
    EXPECT_FALSE(viaLink.open());
    EXPECT_EQ(viaLink.error(), EPERM);
    EXPECT_TRUE(viaLink.instanceFolder().empty());
    unlink(user.c_str());

    ASSERT_TRUE(tavro::test::WriteFileBytes(user, "not a folder"));
    plat::PrivateTempFolder overFile(root.path());
    EXPECT_FALSE(overFile.open());
    unlink(user.c_str());

    if (geteuid() == 0) {
        ASSERT_EQ(mkdir(user.c_str(), 0700), 0);
        ASSERT_EQ(chown(user.c_str(), 65534, 65534), 0);
        plat::PrivateTempFolder foreign(root.path());
        EXPECT_FALSE(foreign.open());
        EXPECT_EQ(foreign.error(), EPERM);
        EXPECT_EQ(foreign.cleanStale(), 0);
    }
}

unsigned long long startTimeOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = all.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    for (int i = 3; i < 22; ++i) rest >> field;
    unsigned long long v = 0;
    rest >> v;
    return v;
}

pid_t deadPid() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST(PrivateTempFolder, CleansOnlyFoldersOfEndedProcesses) {
    tavro::test::TempDir root, outside;
    plat::PrivateTempFolder self(root.path());
    ASSERT_TRUE(self.open());
    const std::string user = self.userFolder();
    const pid_t alive = getppid();
    ASSERT_GT(startTimeOf(alive), 0u);

    auto makeInstance = [&](pid_t pid, const char *suffix, const std::string &owner) {
        std::string dir = user + "/" + std::to_string(pid) + "-" + suffix;
        EXPECT_EQ(mkdir(dir.c_str(), 0700), 0);
        if (!owner.empty()) tavro::test::WriteFileBytes(dir + "/owner", owner);
        return dir;
    };

    const pid_t dead = deadPid();
    std::string gone = makeInstance(dead, "aaaaaa", "");
    tavro::test::WriteFileBytes(gone + "/_pg_1", "x");
    ASSERT_EQ(mkdir((gone + "/nested").c_str(), 0700), 0);
    // A link inside a stale folder goes, what it points to stays.
    std::string keepMe = outside.file("keep");
    tavro::test::WriteFileBytes(keepMe, "mine");
    ASSERT_EQ(symlink(outside.path().c_str(), (gone + "/link").c_str()), 0);

    std::string aliveNoRecord = makeInstance(alive, "bbbbbb", "");
    std::string aliveRecord =
        makeInstance(alive, "cccccc", std::to_string(alive) + " " + std::to_string(startTimeOf(alive)) + "\n");
    std::string reusedPid = makeInstance(alive, "dddddd", std::to_string(alive) + " 1\n");
    std::string otherName = user + "/notes";
    ASSERT_EQ(mkdir(otherName.c_str(), 0700), 0);
    std::string badSuffix = makeInstance(dead, "ab", "");
    // Short-lived files: one left a while ago goes, a fresh one (a start-up
    // under way) and other names stay.
    const std::string oldConfig = user + "/tavro-1a2b.cfg", newConfig = user + "/tavro-1a2c.cfg";
    const std::string otherFile = user + "/tavro-xyz.cfg";
    for (const std::string &f : {oldConfig, newConfig, otherFile})
        tavro::test::WriteFileBytes(f, "minLineWidth\t0.5\n");
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, oldConfig.c_str(), times, 0), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, otherFile.c_str(), times, 0), 0);

    EXPECT_EQ(self.cleanStale(), 3);
    EXPECT_FALSE(exists(oldConfig));
    EXPECT_TRUE(exists(newConfig));
    EXPECT_TRUE(exists(otherFile));
    EXPECT_FALSE(exists(gone));
    EXPECT_FALSE(exists(reusedPid));
    EXPECT_TRUE(exists(aliveNoRecord));
    EXPECT_TRUE(exists(aliveRecord));
    EXPECT_TRUE(exists(otherName));
    EXPECT_TRUE(exists(badSuffix));
    EXPECT_TRUE(exists(self.instanceFolder()));
    EXPECT_TRUE(exists(keepMe));

    // Another instance of this process is never stale.
    plat::PrivateTempFolder sibling(root.path());
    ASSERT_TRUE(sibling.open());
    EXPECT_EQ(self.cleanStale(), 0);
    EXPECT_TRUE(exists(sibling.instanceFolder()));
}

// Run in a fresh process: names a file in the process folder, checks the
// folder is made only when that file is about to be created.
bool ProcessFolderWaitsForItsFirstFile() {
    bool ok = false;
    {
        tavro::test::TempDir root;
        setenv("TMPDIR", root.path().c_str(), 1);
        const std::string user = root.path() + "/" + userFolderName();
        const std::string planned = plat::ProcessTempFolderPath();
        ok = planned.rfind(user + "/" + std::to_string(getpid()) + "-", 0) == 0 && !exists(planned) &&
             plat::ProcessUserTempFolder() == user;
        plat::MakeProcessTempFolderFor((root.path() + "/elsewhere").c_str());
        plat::MakeProcessTempFolderFor((planned + "x/file").c_str());
        ok = ok && !exists(planned);
        plat::MakeProcessTempFolderFor((planned + "/file").c_str());
        ok = ok && exists(planned) && plat::ProcessTempFolder().instanceFolder() == planned;
        plat::ProcessTempFolder().clean();
    }
    return ok;
}

TEST(PrivateTempFolder, ProcessFolderIsMadeForItsFirstFile) {
    // Re-run as a new process, whose process folder is still unmade.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(ProcessFolderWaitsForItsFirstFile() ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(PrivateTempFolder, ProcessFolderIsOpenedOnce) {
    plat::PrivateTempFolder &f = plat::ProcessTempFolder();
    ASSERT_FALSE(f.instanceFolder().empty()) << f.error();
    EXPECT_EQ(&f, &plat::ProcessTempFolder());
    EXPECT_TRUE(exists(f.instanceFolder()));
    f.clean();
}

}  // namespace
