#include "shell/EventNotice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "inet/InetExchange.h"
#include "inet/InetHttpClient.h"
#include "shell/ShellFolders.h"
#include "support/Fixtures.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"
#include "support/ui/TestOutside.h"
#include "ui/core/MemoryProfile.h"
#include "ui/core/ModuleLoader.h"
#include "ui/core/Profile.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"

namespace {

using namespace tavro;
using tavro::test::TempDir;

// Local noon of a date.
std::time_t Noon(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::string FlagKey() { return plat::ProfileKeyPath(kProfileName, "UpdateFlag"); }

std::string Flag(plat::Profile &profile, const char *name) {
    std::string value;
    plat::ReadString(profile, FlagKey(), name, &value);
    return value;
}

TEST(EventNotice, PageLinesReadAsBareKeysAndValues) {
    const auto values = ParseEventPage(" Begin = 2020.01.01 \r\nEnd==2020.12.31\n\n\rPersonalDay\t=\t3\r\n"
                                       "=novalue\nnokey=\nPersonalUrl=https://a.example/?x=1\nBegin=2020.02.02");
    EXPECT_EQ(values.size(), 4u);
    EXPECT_EQ(values.at("Begin"), "2020.02.02");  // a later line replaces
    EXPECT_EQ(values.at("End"), "2020.12.31");
    EXPECT_EQ(values.at("PersonalDay"), "3");
    EXPECT_EQ(values.at("PersonalUrl"), "https://a.example/?x=1");
}

TEST(EventNotice, StoredDatesOutsideTheCalendarReadAsAbsent) {
    EXPECT_TRUE(ParseStoredDate("2020-12-31", '-'));
    EXPECT_TRUE(ParseStoredDate("2020.1.5", '.'));
    for (const char *bad :
         {"", "2020-13-01", "1899-01-01", "2020-00-10", "2020-01-32", "2020-01", "2020-01-01x", "2020.01.01"})
        EXPECT_FALSE(ParseStoredDate(bad, '-')) << bad;
    EXPECT_EQ(DaysSince(*ParseStoredDate("2020-12-24", '-'), Noon(2020, 12, 31)), 7);
    EXPECT_EQ(DaysSince(*ParseStoredDate("2021-01-05", '-'), Noon(2020, 12, 31)), -4);
}

TEST(EventNotice, DateWindowAndDayIntervalDecide) {
    const std::string page = "Begin=2020.01.01\nEnd=2020.12.31\nPersonalMessage=one|two\nPersonalDay=3\n";
    struct Case {
        std::string page, stored;
        std::time_t now;
        bool shown;
    } cases[] = {
        {page, "", Noon(2020, 12, 31), true},
        {page, "", Noon(2021, 1, 1), false},
        {page, "", Noon(2019, 12, 31), false},
        {page, "2020.12.29", Noon(2020, 12, 31), false},  // two days ago
        {page, "2020.12.28", Noon(2020, 12, 31), true},   // three days ago
        {page, "garbage", Noon(2020, 12, 31), true},
        {"Begin=2020.01.01\nPersonalMessage=x", "", Noon(2020, 6, 1), false},  // no End: never
        {"End=2020.12.31\nPersonalMessage=x", "", Noon(2001, 6, 1), true},     // no Begin: no start
    };
    for (const Case &c : cases) {
        const auto notice = DueEventNotice(c.page, c.stored, c.now);
        EXPECT_EQ(notice.has_value(), c.shown) << c.page << " / " << c.stored;
    }
    const auto notice = DueEventNotice(page, "", Noon(2020, 12, 31));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->message, "one\ntwo");
    EXPECT_EQ(notice->today, "2020.12.31");
}

// Answers every message box with OK and records its caption.
class OkPrompt : public plat::Prompt {
public:
    std::vector<std::string> captions;
    plat::Answer messageBox(const plat::MessageBoxRequest &request) override {
        captions.push_back(request.caption);
        return plat::Answer::Ok;
    }
    std::optional<plat::FileDialogResult> fileDialog(const plat::FileDialogRequest &) override { return {}; }
    std::optional<plat::ColorRef> chooseColor(plat::ColorRef) override { return {}; }
    std::optional<plat::FontChoice> chooseFont(const plat::FontChoice &) override { return {}; }
    plat::Answer runDialog(const std::string &, plat::DialogFields &) override { return plat::Answer::Cancel; }
    std::unique_ptr<plat::Progress> beginProgress(const std::string &, bool) override { return nullptr; }
};

// The targets the launcher was given after OK on the notice's box.
std::vector<std::string> OpenedAfterOk(const std::string &url, std::string *stored) {
    OkPrompt prompt;
    plat::test::TestLauncher launcher;
    plat::MemoryProfile profile;
    plat::Services s;
    s.prompt = &prompt;
    s.launcher = &launcher;
    s.profile = &profile;
    plat::ScopedServices scope(s);
    ShowEventNotice({"message", url, "2020.12.31"});
    EXPECT_EQ(prompt.captions, std::vector<std::string>{"Tavro Editor 3.0"});
    *stored = Flag(profile, "Event");
    return launcher.opened();
}

TEST(EventNotice, OnlyWebAddressesOpenAfterTheBox) {
    const std::pair<const char *, bool> cases[] = {{"https://a.example/x", true},
                                                   {"HTTP://a.example", true},
                                                   {"javascript:alert(1)", false},
                                                   {"file:///etc/passwd", false},
                                                   {"smb://host/share", false},
                                                   {"/usr/bin/xterm", false},
                                                   {"", false}};
    for (const auto &[url, opens] : cases) {
        std::string stored;
        EXPECT_EQ(OpenedAfterOk(url, &stored).size(), opens ? 1u : 0u) << url;
        EXPECT_EQ(stored, "2020.12.31");
    }
}

class EventNoticeServer : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = plat::GetInetSettings();
        ASSERT_TRUE(secure_.running() && plain_.running());
        plat::InetSettings trusted = saved_;
        trusted.caFile = secure_.caFile();
        plat::SetInetSettings(trusted);
        services_.http = &http_;
        services_.profile = &profile_;
    }
    void TearDown() override { plat::SetInetSettings(saved_); }

    // The notices the worker handed over, and on which thread they ran.
    std::vector<EventNotice> run(const std::string &address, std::time_t now) {
        plat::ScopedServices scope(services_);
        std::vector<EventNotice> shown;
        std::vector<std::function<void()>> posted;
        std::thread worker([&] {
            EventNoticeThread(
                address, now, [&](std::function<void()> f) { posted.push_back(f); },
                [&](const EventNotice &n) { shown.push_back(n); });
        });
        worker.join();
        EXPECT_TRUE(shown.empty());  // nothing is shown from the worker
        for (auto &f : posted) f();  // the user-interface thread's turn
        return shown;
    }
    std::string page(const std::string &body) const { return "/text?body=" + body; }

    TempDir authority_;
    tavro::test::LoopbackHttpServer secure_{true, authority_.file("ca")};
    tavro::test::LoopbackHttpServer plain_{false};
    plat::InetSettings saved_;
    plat::InetHttpClient http_;
    plat::MemoryProfile profile_;
    plat::Services services_;
};

TEST_F(EventNoticeServer, AnHttpsPageIsReadAndItsNoticePosted) {
    const std::string body = "Begin%3D2020.01.01%0AEnd%3D2020.12.31%0APersonalMessage%3Dhello%7Cworld";
    const auto shown = run(secure_.url(page(body)), Noon(2020, 6, 1));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "hello\nworld");
    EXPECT_EQ(secure_.requests().size(), 1u);
    EXPECT_EQ(Flag(profile_, "Event"), "");  // stored only once shown
}

TEST_F(EventNoticeServer, AnHttpAddressSendsNoRequest) {
    const std::string body = "End%3D2030.12.31%0APersonalMessage%3Dx";
    EXPECT_TRUE(run(plain_.url(page(body)), Noon(2020, 6, 1)).empty());
    EXPECT_TRUE(plain_.requests().empty());
}

TEST_F(EventNoticeServer, ErrorsAndOversizedPagesShowNothing) {
    EXPECT_TRUE(run(secure_.url("/status/500"), Noon(2020, 6, 1)).empty());
    EXPECT_TRUE(run(secure_.url("/big?n=70000"), Noon(2020, 6, 1)).empty());
}

// --- the update check

const char *const kFixtureFolder = TAVRO_UPDATER_FIXTURE_DIR;

struct UpdateRun {
    bool called = false;
    std::string mode, program;
};

UpdateRun CheckUpdates(plat::Profile &profile, const std::string &folder, int argument, std::time_t now) {
    TempDir dir;
    const std::string record = dir.file("record");
    setenv("TAVRO_UPDATER_RECORD", record.c_str(), 1);
    plat::DlModuleLoader loader(folder);
    plat::Services s;
    s.modules = &loader;
    s.profile = &profile;
    plat::ScopedServices scope(s);
    UpdateCheckThread(argument, now);
    unsetenv("TAVRO_UPDATER_RECORD");
    std::string text;
    UpdateRun run;
    if (!tavro::test::ReadFileBytes(record, &text)) return run;
    run.called = true;
    const size_t a = text.find('\n'), b = text.find('\n', a + 1);
    run.program = text.substr(a + 1, b - a - 1);
    run.mode = text.substr(b + 1, text.find('\n', b + 1) - b - 1);
    return run;
}

TEST(UpdateCheck, TheFirstStartCallsTheUpdaterAndStoresTheDate) {
    plat::MemoryProfile profile;
    const UpdateRun run = CheckUpdates(profile, kFixtureFolder, 0, Noon(2020, 12, 31));
    EXPECT_TRUE(run.called);
    EXPECT_EQ(run.mode, "13");
    EXPECT_EQ(run.program, ProgramPath());
    EXPECT_EQ(Flag(profile, "Date"), "2020-12-31");
}

TEST(UpdateCheck, TheWeeklyRule) {
    struct Case {
        const char *stored;
        int argument;
        bool called;
    } cases[] = {{"2020-12-25", 0, false},
                 {"2020-12-24", 0, true},
                 {"2021-01-05", 0, false},
                 {"2020-12-25", 128, true},
                 {"nonsense", 0, true}};
    for (const Case &c : cases) {
        plat::MemoryProfile profile;
        profile.write(FlagKey(), "Date", plat::ProfileValue::String(c.stored));
        EXPECT_EQ(CheckUpdates(profile, kFixtureFolder, c.argument, Noon(2020, 12, 31)).called, c.called) << c.stored;
        // A manual check leaves the weekly date alone.
        if (c.argument) {
            EXPECT_EQ(Flag(profile, "Date"), c.stored);
        }
    }
}

TEST(UpdateCheck, WithoutAnUpdaterNothingIsStored) {
    TempDir empty;
    plat::MemoryProfile profile;
    EXPECT_FALSE(CheckUpdates(profile, empty.path(), 0, Noon(2020, 12, 31)).called);
    EXPECT_EQ(Flag(profile, "Date"), "");
}

}  // namespace
