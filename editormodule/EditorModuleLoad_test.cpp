// The built module loaded as the program loads it, through the module
// loader from the program folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <sstream>

#include "base/Utf16.h"
#include "book/EngineStartup.h"
#include "editormodule/CTavroEditorModuleApp.h"
#include "editormodule/TavroEditorModule.h"
#include "support/Fixtures.h"
#include "support/NumberedPages.h"
#include "support/TempDir.h"
#include "ui/core/ModuleLoader.h"

namespace tavro {
namespace {

std::unique_ptr<plat::Module> LoadBuiltModule() {
    plat::DlModuleLoader loader(TAVRO_BIN_DIR);
    return loader.load(kEditorModuleLibrary);
}

template <typename Fn>
Fn Entry(const plat::Module &module, const char *name) {
    return reinterpret_cast<Fn>(module.symbol(name));
}

TEST(EditorModuleLoadTest, OpensAndClosesSessionsThroughItsExports) {
    std::unique_ptr<plat::Module> module = LoadBuiltModule();
    ASSERT_NE(module, nullptr);
    auto alloc = Entry<TAVRO_AllocFn>(*module, "TAVRO_Alloc");
    auto free = Entry<TAVRO_FreeFn>(*module, "TAVRO_Free");
    auto freeObj = Entry<TAVRO_FreeObjFn>(*module, "TAVRO_FreeObj");
    ASSERT_TRUE(alloc && free && freeObj);
    int token = 0;
    EXPECT_EQ(alloc(&token), 100);
    EXPECT_EQ(alloc(&token), 101);
    EXPECT_EQ(free(100), 1);
    EXPECT_EQ(free(100), 0);
    EXPECT_EQ(free(4242), 0);
    freeObj(malloc(16));
    freeObj(nullptr);
    // Its own copies stay inside: nothing of the engine or the book leaks.
    EXPECT_EQ(module->symbol("InitEngineGlobals"), nullptr);
    EXPECT_EQ(module->symbol("_ZN8CPDFBookC1EPKc"), nullptr);
}

TEST(EditorModuleLoadTest, ExportsOnlyItsEntryPoints) {
    // nm comes with the compiler's binutils.
    std::string out;
    ASSERT_EQ(test::RunTool(test::CommandLine({"nm", "-D", "--defined-only",
                                               std::string(TAVRO_BIN_DIR) + "/" + kEditorModuleLibrary}),
                            &out),
              0);
    std::set<std::string> names;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const size_t space = line.rfind(' ');
        if (space != std::string::npos) names.insert(line.substr(space + 1));
    }
    const std::set<std::string> expected = {"TAVRO_Alloc",
                                            "TAVRO_Free",
                                            "TAVRO_FreeObj",
                                            "TAVRO_ShowAddEmptyPage",
                                            "TAVRO_ShowDeletePage",
                                            "TAVRO_ShowDuplicatePage",
                                            "TAVRO_ShowExportPage",
                                            "TAVRO_ShowImportPage",
                                            "TAVRO_ShowExportPage_Ex",
                                            "TAVRO_ShowImportPage_Ex",
                                            "TAVRO_ShowInputBM",
                                            "TAVRO_ShowInputBM_Ex",
                                            "TAVRO_ShowInputBM_Ex_InputString",
                                            "TAVRO_ShowEncrypt",
                                            "TAVRO_ShowDecrypt",
                                            "TAVRO_ShowFileCompactAsW",
                                            "TAVRO_ShowSetWatermark",
                                            "TAVRO_ShowSetWatermark_Ex",
                                            "TAVRO_ShowSetHeaderFooter",
                                            "TAVRO_ShowSaveAsDlgW"};
    EXPECT_EQ(names, expected) << out;
}

TEST(EditorModuleLoadTest, UnloadingEmptiesItsFolderWithoutFollowingLinks) {
    test::TempDir outside;
    const std::string kept = outside.writeFile("keep.txt", "mine");
    const std::u16string source = plat::Utf8ToUtf16(outside.writeFile("two.pdf", test::NumberedPages(2)));
    std::unique_ptr<plat::Module> module = LoadBuiltModule();
    ASSERT_NE(module, nullptr);
    // A deletion leaves its result in the module's folder.
    char16_t out[kModuleBufferUnits] = {};
    ASSERT_EQ(Entry<TAVRO_ShowPageFn>(*module, "TAVRO_ShowDeletePage")(source.c_str(), out, 1), kModuleDone);
    const std::string produced = plat::Utf16ToUtf8(out);
    const std::string folder = produced.substr(0, produced.rfind('/'));
    EXPECT_EQ(folder.substr(folder.rfind('/') + 1), kModuleTempName);
    EXPECT_NE(folder.find("/" + std::to_string(getpid()) + "-"), std::string::npos) << "in this process's folder";
    ASSERT_EQ(symlink(outside.path().c_str(), (folder + "/planted").c_str()), 0);
    module.reset();
    EXPECT_NE(access(produced.c_str(), F_OK), 0);
    EXPECT_EQ(access(kept.c_str(), F_OK), 0);
}

}  // namespace
}  // namespace tavro
