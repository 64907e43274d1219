#include "editormodule/CTavroEditorModuleApp.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

#include "shell/ShellFolders.h"
#include "support/TempDir.h"
#include "ui/core/IniProfile.h"
#include "ui/core/Profile.h"
#include "ui/core/Services.h"

namespace tavro {
namespace {

// LANG for one test, the old value put back.
class ScopedLang {
public:
    explicit ScopedLang(const char *value) {
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            if (const char *old = getenv(name)) saved_.emplace_back(name, old);
            unsetenv(name);
        }
        setenv("LANG", value, 1);
    }
    ~ScopedLang() {
        unsetenv("LANG");
        for (auto &[name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

struct LanguageCase {
    const char *lang;
    std::optional<std::string> setting;
    std::optional<std::string> readerSetting;  // the host reader's own key
    bool koreanTable;                          // the module folder holds one
    const char *language;
    const char *text39;
};

TEST(CTavroEditorModuleAppTest, ChoosesItsLanguageAndStrings) {
    const LanguageCase cases[] = {
        {"ko_KR.UTF-8", std::nullopt, std::nullopt, true, "kor", "페이지 번호 오류"},
        {"en_US.UTF-8", std::nullopt, std::nullopt, true, "eng", "Page number error"},
        // The setting wins over a Korean system.
        {"ko_KR.UTF-8", std::string("eng"), std::nullopt, true, "eng", "Page number error"},
        // Cut to ten characters, then compared: no longer "kor".
        {"en_US.UTF-8", std::string("korkorkorkor"), std::nullopt, true, "korkorkork", "Page number error"},
        // A missing Korean table keeps the English strings.
        {"ko_KR.UTF-8", std::nullopt, std::nullopt, false, "kor", "Page number error"},
        // Without a setting of its own the module follows the reader's
        // Preferences; its own setting comes first.
        {"en_US.UTF-8", std::nullopt, std::string("kor"), true, "kor", "페이지 번호 오류"},
        {"ko_KR.UTF-8", std::nullopt, std::string("eng"), true, "eng", "Page number error"},
        {"en_US.UTF-8", std::string("eng"), std::string("kor"), true, "eng", "Page number error"},
    };
    for (const LanguageCase &c : cases) {
        SCOPED_TRACE(c.lang + std::string(" ") + c.setting.value_or("-"));
        test::TempDir dir;
        plat::IniProfile profile(dir.file("profile.ini"));
        if (c.setting) profile.write(kEditorSettingsKey, "Lang", plat::ProfileValue::String(*c.setting));
        if (c.readerSetting)
            profile.write(plat::SettingsKeyPath(kProfileName), "Lang", plat::ProfileValue::String(*c.readerSetting));
        plat::Services services;
        services.profile = &profile;
        plat::ScopedServices scope(services);
        ScopedLang lang(c.lang);
        if (c.koreanTable) dir.writeFile(kModuleKoreanTable, "39\t페이지 번호 오류\n");
        CTavroEditorModuleApp app(dir.path());
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(app.language(), c.language);
        EXPECT_EQ(app.strings().text(39), c.text39);
        EXPECT_EQ(app.strings().text(41), "Export to Page");  // not in the test's table
        app.ExitInstance();
    }
}

TEST(CTavroEditorModuleAppTest, SessionsCountFromOneHundred) {
    test::TempDir dir;
    CTavroEditorModuleApp app(dir.path());
    int token = 0;
    EXPECT_EQ(app.NewDialogSession(&token), 100);
    EXPECT_EQ(app.NewDialogSession(nullptr), 101);
    ASSERT_NE(app.session(100), nullptr);
    EXPECT_EQ(app.session(100)->startGdiplus, &token);
    EXPECT_EQ(app.session(100)->styleFolder, dir.path() + "/Styles/");
    EXPECT_EQ(app.FreeDialogSession(100), 1);
    EXPECT_EQ(app.FreeDialogSession(100), 0);
    EXPECT_EQ(app.FreeDialogSession(7), 0);
    EXPECT_EQ(app.NewDialogSession(nullptr), 102);
}

}  // namespace
}  // namespace tavro
