#include "support/TempDir.h"
#include "ui/core/Launcher.h"
#include "ui/core/ModuleLoader.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

TEST(LauncherTest, OnlyWebAndMailAddressesAndExistingFilesAreOpenable) {
    tavro::test::TempDir dir;
    const std::string file = dir.writeFile("a.pdf", "x");
    struct Case {
        std::string target;
        bool openable;
    } cases[] = {
        {"https://example.org/a", true},
        {"HTTP://example.org", true},
        {"mailto:a@b.c", true},
        {file, true},
        {dir.path(), false},
        {dir.file("missing.pdf"), false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"smb://host/share", false},
        {"relative.pdf", false},
        {"", false},
        {"http://a\nb", false},
    };
    for (const Case &c : cases) EXPECT_EQ(IsOpenableTarget(c.target), c.openable) << c.target;
}

TEST(ModuleLoaderTest, LoadsOnlyBareNamesFromItsFolder) {
    DlModuleLoader loader("/usr/lib/x86_64-linux-gnu");
    EXPECT_FALSE(loader.load("../x86_64-linux-gnu/libc.so.6"));
    EXPECT_FALSE(loader.load("/usr/lib/x86_64-linux-gnu/libc.so.6"));
    EXPECT_FALSE(loader.load("libdoes-not-exist.so"));
    std::unique_ptr<Module> libc = loader.load("libc.so.6");
    ASSERT_TRUE(libc);
    EXPECT_TRUE(libc->symbol("strlen"));
    EXPECT_FALSE(libc->symbol("no_such_symbol_here"));
    EXPECT_FALSE(DlModuleLoader().folder().empty());
}

}  // namespace
}  // namespace plat
