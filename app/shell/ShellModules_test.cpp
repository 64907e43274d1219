#include "shell/ShellModules.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/harness/ChildProcess.h"
#include "ui/core/ModuleLoader.h"
#include "ui/core/Services.h"

namespace {

using tavro::test::TempDir;

// Where the build puts the stand-in updater (never beside the program).
const char *const kFixtureFolder = TAVRO_UPDATER_FIXTURE_DIR;

std::string RunUpdate(const std::string &folder, const std::string &record) {
    setenv("TAVRO_UPDATER_RECORD", record.c_str(), 1);
    plat::DlModuleLoader loader(folder);
    plat::Services services;
    services.modules = &loader;
    plat::ScopedServices scope(services);
    const bool ran = RunManualUpdate("https://updates.example/info", "/opt/tavro/TavroReader");
    unsetenv("TAVRO_UPDATER_RECORD");
    std::string text;
    tavro::test::ReadFileBytes(record, &text);
    return (ran ? "ran\n" : "not run\n") + text;
}

TEST(ShellModules, TheUpdaterInTheProgramFolderIsCalled) {
    TempDir dir;
    EXPECT_EQ(RunUpdate(kFixtureFolder, dir.file("record")),
              "ran\nhttps://updates.example/info\n/opt/tavro/TavroReader\n1\n");
    EXPECT_EQ(RunUpdate(dir.path(), dir.file("none")), "not run\n");
}

// In a process whose library path holds the updater (started below).
TEST_CHILD(UpdaterNotLoadedFromTheLibraryPath) {
    TempDir dir;
    EXPECT_EQ(RunUpdate(dir.path(), dir.file("record")), "not run\n");
}

TEST(ShellModules, TheUpdaterOnlyOnTheLibraryPathIsNotCalled) {
    std::string out;
    EXPECT_EQ(tavro::test::RunChild("UpdaterNotLoadedFromTheLibraryPath",
                                    {"LD_LIBRARY_PATH=" + std::string(kFixtureFolder)}, &out),
              0)
        << out;
}

TEST(ShellModules, AMissingEditorModuleGivesNull) {
    TempDir dir;
    plat::DlModuleLoader loader(dir.path());
    plat::Services services;
    services.modules = &loader;
    plat::ScopedServices scope(services);
    EXPECT_EQ(LoadEditorModule(), nullptr);
}

}  // namespace
