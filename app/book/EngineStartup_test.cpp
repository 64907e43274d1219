#include "book/EngineStartup.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/PrivateTempFolder.h"
#include "book/AppUtils.h"
#include "content/EngineConfig.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineFiles.h"
#include "core/PtrList.h"
#include "core/StrHash.h"
#include "forms/js/PDFJSApi.h"
#include "forms/js/PDFJSEngine.h"
#include "platform/base/Utf16.h"
#include "support/TempDir.h"
#include "support/engine/EngineMessages.h"
#include "support/ui/TestUi.h"

namespace {

using tavro::test::TempDir;

TEST(EngineStartup, ConfigFileTextNamesTheResourceFolderWithSlashes) {
    const std::string text = tavro::MakeEngineConfigText("C:\\Program Files\\X/Resource");
    const std::string r = "\"C:/Program Files/X/Resource";
    EXPECT_EQ(text, "toUnicodeDir\t" + r +
                        "/CMap\"\n"
                        "cMapDir\tAdobe-Korea1\t" +
                        r +
                        "/CMap\"\n"
                        "cMapDir\tAdobe-Japan1\t" +
                        r +
                        "/CMap\"\n"
                        "cMapDir\tVestral-HWP2002\t" +
                        r +
                        "/CMap\"\n"
                        "cMapDir\tAdobe-CNS1\t" +
                        r +
                        "/CMap\"\n"
                        "cMapDir\tAdobe-GB1\t" +
                        r +
                        "/CMap\"\n"
                        "cidToUnicode\tAdobe-Korea1\t" +
                        r +
                        "/ToUnicode/Adobe-Korea1.cidToUnicode\"\n"
                        "cidToUnicode\tAdobe-GB1\t" +
                        r +
                        "/ToUnicode/Adobe-GB1.cidToUnicode\"\n"
                        "cidToUnicode\tAdobe-CNS1\t" +
                        r +
                        "/ToUnicode/Adobe-CNS1.cidToUnicode\"\n"
                        "cidToUnicode\tAdobe-Japan1\t" +
                        r +
                        "/ToUnicode/Adobe-Japan1.cidToUnicode\"\n"
                        "minLineWidth\t0.5\n");
}

// This process's configuration files: the user's folder is shared with
// every other program and test running at the same time.
int CountConfigFiles(const std::string &folder) {
    char own[32];
    std::snprintf(own, sizeof own, "tavro-%04x.cfg", static_cast<unsigned>(getpid()));
    int n = 0;
    if (DIR *d = opendir(folder.c_str())) {
        while (struct dirent *e = readdir(d)) n += std::strcmp(e->d_name, own) == 0;
        closedir(d);
    }
    return n;
}

TEST(EngineStartup, StartWritesReadsAndDeletesTheConfigFileAndNests) {
    TempDir program;
    const std::string folder = GetAppTempFolder();
    ASSERT_FALSE(folder.empty());
    tavro::SetEngineQuietOption(true);

    ASSERT_EQ(InitEngineGlobals(program.path().c_str(), nullptr), 1);
    EngineConfig *config = tavro::GetEngineConfig();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getMinLineWidth(), 0.5);
    EXPECT_TRUE(config->errQuiet);
    ASSERT_EQ(config->toUnicodeDirs.size(), 1u);
    EXPECT_EQ(config->toUnicodeDirs[0], program.path() + "/Resource/CMap");
    EXPECT_EQ(config->cMapDirs.size(), 5u);
    EXPECT_EQ(config->cidToUnicodeFiles->getLength(), 4);
    EXPECT_EQ(CountConfigFiles(folder), 0);
    EXPECT_EQ(CountConfigFiles(plat::ProcessUserTempFolder()), 0);
    EXPECT_EQ(std::string(tavro::GetEngineTempDir()), folder);
    EXPECT_EQ(tavro::DynStringPtr(GetHomeDir())->toStdString(), program.path());

    // Nested starts share one configuration; the last shut-down ends it.
    ASSERT_EQ(InitEngineGlobals(program.path().c_str(), nullptr), 1);
    EXPECT_EQ(tavro::GetEngineConfig(), config);
    EXPECT_EQ(tavro::EngineStartCount(), 2);
    ShutdownEngineGlobals();
    EXPECT_EQ(tavro::GetEngineConfig(), config);
    ShutdownEngineGlobals();
    EXPECT_EQ(tavro::GetEngineConfig(), nullptr);
    EXPECT_EQ(tavro::EngineStartCount(), 0);
    ShutdownEngineGlobals();  // unmatched: stays at 0
    EXPECT_EQ(tavro::EngineStartCount(), 0);

    tavro::SetEngineQuietOption(false);
    tavro::SetEngineHomeDir("");
    plat::ProcessTempFolder().clean();
}

// Ends the script library: no later test of the program starts scripts.
TEST(EngineStartup, TheFirstScriptStartsTheScriptEngineAndTheLastShutDownStopsIt) {
    plat::test::TestUi ui;
    TempDir program;
    tavro::SetEngineQuietOption(true);
    PDFJSEngine *engine = PDFJSEngine::Get();

    // Without an installed start, or without a library, there is no
    // script engine.
    InitEngineGlobals(program.path().c_str(), nullptr);
    EXPECT_FALSE(engine->IsStarted());
    ShutdownEngineGlobals();
    tavro::SetScriptEngineStart({tavro::StartScriptEngine, PDFJS_Shutdown});
    tavro::SetScriptLibrarySource([](void *) { return std::u16string(); });
    InitEngineGlobals(program.path().c_str(), nullptr);
    EXPECT_FALSE(engine->IsStarted());
    ShutdownEngineGlobals();

    // The compiled-in library.
    tavro::SetScriptLibrarySource(nullptr);
    EXPECT_NE(LoadScriptLibraryText(nullptr).find(u"AFSimple_Calculate"), std::u16string::npos);
    InitEngineGlobals(program.path().c_str(), nullptr);
    // SpiderMonkey starts when a script first needs it, not with the engine.
    EXPECT_FALSE(engine->IsStarted());
    EXPECT_TRUE(PDFJS_IsAvailable());
    // The identity names the user; the image edit function is defined.
    PDFJS_RunScript(u"throw [identity.loginName, identity.name, identity.email, identity.corporation,"
                    u" typeof Tavro_ImageEdit].join('|')");
    const struct passwd *user = getpwuid(geteuid());
    ASSERT_NE(user, nullptr);
    EXPECT_NE(PDFJS_GetLastError().find(plat::Utf8ToUtf16(std::string(user->pw_name) + "||||function")),
              std::u16string::npos)
        << plat::Utf16ToUtf8(PDFJS_GetLastError());
    ASSERT_TRUE(engine->IsStarted());

    // Nested starts share the one engine; the last shut-down stops it.
    InitEngineGlobals(program.path().c_str(), nullptr);
    EXPECT_EQ(PDFJSEngine::Get(), engine);
    ShutdownEngineGlobals();
    EXPECT_TRUE(engine->IsStarted());
    ShutdownEngineGlobals();
    EXPECT_FALSE(PDFJSEngine::Get()->IsStarted());
    EXPECT_EQ(tavro::EngineStartCount(), 0);

    tavro::SetScriptEngineStart({});
    tavro::SetEngineQuietOption(false);
    tavro::SetEngineHomeDir("");
    plat::ProcessTempFolder().clean();
}

TEST(EngineStartup, DeleteFolderContentsEmptiesWithoutFollowingLinks) {
    TempDir dir, outside;
    dir.writeFile("a.txt", "a");
    dir.writeFile("sub/deeper/b.txt", "b");
    outside.writeFile("keep.txt", "k");
    ASSERT_EQ(symlink(outside.path().c_str(), dir.file("link").c_str()), 0);

    // Short paths are refused. The probe is a folder of our own named by a
    // short relative path, so a broken guard empties nothing but it.
    TempDir shortParent;
    shortParent.writeFile("abcd/keep.txt", "k");
    char *cwd = getcwd(nullptr, 0);
    ASSERT_NE(cwd, nullptr);
    ASSERT_EQ(chdir(shortParent.path().c_str()), 0);
    const bool shortRefused = !DeleteFolderContents("abcd");
    EXPECT_EQ(chdir(cwd), 0);
    free(cwd);
    EXPECT_TRUE(shortRefused);
    std::string shortKept;
    EXPECT_TRUE(shortParent.readFile("abcd/keep.txt", &shortKept));
    EXPECT_FALSE(DeleteFolderContents(nullptr));
    EXPECT_TRUE(DeleteFolderContents(dir.path().c_str()));

    struct stat st;
    EXPECT_EQ(stat(dir.path().c_str(), &st), 0);  // the folder stays
    DIR *d = opendir(dir.path().c_str());
    ASSERT_NE(d, nullptr);
    int entries = 0;
    while (struct dirent *e = readdir(d)) entries += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
    closedir(d);
    EXPECT_EQ(entries, 0);
    std::string kept;
    EXPECT_TRUE(outside.readFile("keep.txt", &kept));
}

}  // namespace
