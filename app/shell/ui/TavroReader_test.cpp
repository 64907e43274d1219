// The TavroReader program run as the user runs it: screenshots, exit codes
// and the temporary folders of several instances.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "shell/ShellFolders.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"

extern char **environ;

namespace {

using tavro::test::TempDir;

const QRgb kBackdrop = qRgb(40, 40, 40);

// Runs TavroReader with its own temporary, data and profile folders under
// home, on Qt's offscreen platform.
class Program {
public:
    explicit Program(const TempDir &home) {
        for (char **e = environ; *e; ++e) {
            const std::string v = *e;
            if (v.rfind("TMPDIR=", 0) && v.rfind("XDG_", 0) && v.rfind("QT_QPA_PLATFORM=", 0)) env_.push_back(v);
        }
        env_.push_back("TMPDIR=" + home.file("tmp"));
        env_.push_back("XDG_DATA_HOME=" + home.file("data"));
        env_.push_back("XDG_CONFIG_HOME=" + home.file("config"));
        env_.push_back("XDG_CACHE_HOME=" + home.file("cache"));
        env_.push_back("QT_QPA_PLATFORM=offscreen");
        mkdir(home.file("tmp").c_str(), 0700);
    }
    // Standard error goes to errFile when one is given.
    pid_t start(const std::vector<std::string> &args, const std::string &errFile = {}) const {
        std::vector<std::string> all = {GetProgramFolder() + "/TavroReader"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char *> argv, envp;
        for (const std::string &a : all) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string &e : env_) envp.push_back(const_cast<char *>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, errFile.empty() ? "/dev/null" : errFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&quiet);
        return pid;
    }
    static int wait(pid_t pid) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    int run(const std::vector<std::string> &args, const std::string &errFile = {}) const {
        pid_t pid = start(args, errFile);
        return pid > 0 ? wait(pid) : -1;
    }

private:
    std::vector<std::string> env_;
};

std::string Sample() { return tavro::test::SourcePath("resources/samples/sample.pdf"); }

// The instance folders in the per-user temporary folder.
std::vector<std::string> InstanceFolders(const TempDir &home) {
    std::vector<std::string> names;
    const std::string user = home.file("tmp/tavro-" + std::to_string(getuid()));
    if (DIR *d = opendir(user.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

bool HasFolderOf(const std::vector<std::string> &names, pid_t pid) {
    for (const std::string &n : names)
        if (n.rfind(std::to_string(pid) + "-", 0) == 0) return true;
    return false;
}

TEST(TavroReader, ScreenshotShowsTheFirstPage) {
    TempDir home;
    Program program(home);
    const std::string out = home.file("shot.png");
    ASSERT_EQ(program.run({"--screenshot", out, Sample()}), 0);
    QImage shot(QString::fromStdString(out));
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(1280, 960));
    // Backdrop left of the page (right of the panes), paper in the middle,
    // and the title's dark text.
    EXPECT_EQ(shot.pixel(420, 480), kBackdrop);
    EXPECT_EQ(shot.pixel(640, 600), qRgb(255, 255, 255));
    int dark = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 1280; ++x) dark += qGray(shot.pixel(x, y)) < 80 && shot.pixel(x, y) != kBackdrop;
    EXPECT_GT(dark, 200);

    EXPECT_EQ(program.run({"--screenshot", home.file("small.png"), "--size", "640x480", Sample()}), 0);
    EXPECT_EQ(QImage(QString::fromStdString(home.file("small.png"))).size(), QSize(640, 480));
}

TEST(TavroReader, TimingPrintsEachStartUpStepOnceInOrderAndNoScriptEngineForAPlainDocument) {
    TempDir home;
    Program program(home);
    ASSERT_EQ(program.run({"--timing", "--screenshot", home.file("shot.png"), Sample()}, home.file("err.txt")), 0);
    std::string err;
    ASSERT_TRUE(home.readFile("err.txt", &err));
    size_t next = 0;
    for (const char *step : {"program load/static init", "Qt start", "engine start", "frame+ribbon build",
                             "document open", "first page render", "first paint"}) {
        const size_t found = err.find(std::string("timing: ") + step);
        ASSERT_NE(found, std::string::npos) << step << "\n" << err;
        EXPECT_GE(found, next) << step << "\n" << err;
        EXPECT_EQ(err.find(std::string("timing: ") + step, found + 1), std::string::npos) << step;
        next = found + 1;
    }
    EXPECT_NE(err.find("page 1 "), std::string::npos) << err;
    // The sample runs no script: SpiderMonkey is never started.
    EXPECT_EQ(err.find("timing: script engine"), std::string::npos) << err;
}

TEST(TavroReader, ThePrintCommandShowsTheDialogOverTheFrame) {
    TempDir home;
    Program program(home);
    const std::string out = home.file("print.png");
    ASSERT_EQ(program.run({"--screenshot", out, "--command", "57607", Sample()}), 0);
    QImage shot(QString::fromStdString(out));
    ASSERT_FALSE(shot.isNull());
    // The dialog covers the backdrop left of the page; its preview shows
    // the page's blue block on the greyed paper around it.
    EXPECT_NE(shot.pixel(420, 480), kBackdrop);
    int blue = 0;
    for (int y = 240; y < 720; ++y)
        for (int x = 380; x < 900; ++x) blue += qBlue(shot.pixel(x, y)) > 200 && qRed(shot.pixel(x, y)) < 60;
    EXPECT_GT(blue, 500);
}

TEST(TavroReader, AMissingFileExitsOneWithTheErrorBoxInThePicture) {
    TempDir home;
    Program program(home);
    const std::string out = home.file("missing.png");
    ASSERT_EQ(program.run({"--screenshot", out, home.file("no such file.pdf")}), 1);
    QImage shot(QString::fromStdString(out));
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.pixel(420, 200), kBackdrop);
    // The box lies over the middle of the window.
    EXPECT_NE(shot.pixel(640, 480), kBackdrop);
    EXPECT_EQ(program.run({"--screenshot"}), 2);
}

TEST(TavroReader, StepsRunInOrderAndAFailingStepExitsOne) {
    TempDir home;
    Program program(home);
    const std::string copy = home.file("copy.pdf");
    ASSERT_EQ(program.run({"--screenshot", home.file("a.png"), "--click", "640,600", "--key", "Tab", "--save-as", copy,
                           Sample()}),
              0);
    struct stat saved {
    }, source{};
    ASSERT_EQ(stat(copy.c_str(), &saved), 0);
    ASSERT_EQ(stat(Sample().c_str(), &source), 0);
    EXPECT_GE(saved.st_size, source.st_size);
    // A save that cannot be written, a key Qt does not know, a page that is
    // not there: the picture is still taken, the exit code says so.
    EXPECT_EQ(program.run({"--screenshot", home.file("b.png"), "--save-as", home.file("no/folder/x.pdf"), Sample()}),
              1);
    EXPECT_EQ(program.run({"--screenshot", home.file("c.png"), "--key", "Ctrl+Nosuchkey", Sample()}), 1);
    EXPECT_EQ(program.run({"--screenshot", home.file("d.png"), "--click", "99@10,10", Sample()}), 1);
    EXPECT_FALSE(QImage(QString::fromStdString(home.file("d.png"))).isNull());
    // A malformed step is refused before anything opens.
    EXPECT_EQ(program.run({"--screenshot", home.file("e.png"), "--drag", "1,2,3", Sample()}), 2);
}

TEST(TavroReader, InstancesKeepEachOthersFoldersAndSweepTheGoneOnes) {
    TempDir home;
    Program program(home);
    // A first instance that stays a while.
    const pid_t first = program.start({"--screenshot", home.file("a.png"), "--wait-ms", "20000", Sample()});
    ASSERT_GT(first, 0);
    for (int i = 0; i < 200 && !HasFolderOf(InstanceFolders(home), first); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(HasFolderOf(InstanceFolders(home), first));

    // A second one starts and ends: the first one's folder stays.
    ASSERT_EQ(program.run({"--screenshot", home.file("b.png"), Sample()}), 0);
    EXPECT_TRUE(HasFolderOf(InstanceFolders(home), first));

    // Killed, the first one leaves its folder; the next start sweeps it.
    kill(first, SIGKILL);
    EXPECT_EQ(Program::wait(first), 128 + SIGKILL);
    EXPECT_TRUE(HasFolderOf(InstanceFolders(home), first));
    ASSERT_EQ(program.run({"--screenshot", home.file("c.png"), Sample()}), 0);
    EXPECT_FALSE(HasFolderOf(InstanceFolders(home), first));
    EXPECT_TRUE(InstanceFolders(home).empty());
}

std::string Fixture(const char *name) {
    return tavro::test::SourcePath((std::string("tests/data/shell/") + name).c_str());
}

TEST(TavroReader, TheSignedDocumentShowsItsBarOverThePage) {
    TempDir home;
    Program program(home);
    const std::string out = home.file("signed.png");
    ASSERT_EQ(program.run({"--screenshot", out, Fixture("signed-form.pdf")}), 0);
    QImage shot(QString::fromStdString(out));
    ASSERT_FALSE(shot.isNull());
    // The bar's yellow lies above the page's backdrop.
    int barRow = -1, backdropRow = -1;
    for (int y = 0; y < shot.height() && (barRow < 0 || backdropRow < 0); ++y) {
        if (barRow < 0 && shot.pixel(shot.width() / 2, y) == qRgb(255, 242, 157)) barRow = y;
        if (backdropRow < 0 && shot.pixel(420, y) == kBackdrop) backdropRow = y;
    }
    EXPECT_GE(barRow, 0);
    EXPECT_LT(barRow, backdropRow);
    // The plain sample has no bar.
    ASSERT_EQ(program.run({"--screenshot", home.file("plain.png"), Sample()}), 0);
    QImage plain(QString::fromStdString(home.file("plain.png")));
    for (int y = 0; y < plain.height(); ++y) ASSERT_NE(plain.pixel(plain.width() / 2, y), qRgb(255, 242, 157)) << y;
}

TEST(TavroReaderReference, BatchDeletionSavesTheTargetAndExportWritesTheTalkText) {
    REQUIRE_TOOL("mutool", "qpdf");
    TempDir home;
    Program program(home);
    const std::string out = home.file("out.pdf");
    // No dialog may appear: one would wait for the user for ever.
    ASSERT_EQ(program.run({Fixture("annotated.pdf"), "annot_del", out}), 0);
    std::string annots;
    ASSERT_EQ(tavro::test::RunTool("mutool show " + tavro::test::ShellQuote(out) + " 3/Annots 2>&1", &annots), 0);
    EXPECT_NE(annots.find("[ 8 0 R 9 0 R ]"), std::string::npos) << annots;  // the link and the field
    std::string check;
    EXPECT_EQ(tavro::test::RunTool("qpdf --check " + tavro::test::ShellQuote(out) + " 2>&1", &check), 0) << check;

    const std::string notes = home.file("notes.txt");
    ASSERT_EQ(program.run({Fixture("annotated.pdf"), "annot_export", notes}), 0);
    std::string text;
    ASSERT_TRUE(tavro::test::ReadFileBytes(notes, &text));
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find("annotated"), 0u) << text;  // each line opens with the title
}

}  // namespace
