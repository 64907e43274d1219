// The engine with the script host over form documents on the seam's test
// implementation: alerts, application messages, field values, pages,
// timers on the fake clock, hostile scripts stopped, and a calculation
// whose alert lets another document's timer run.
#include <gtest/gtest.h>

#include <chrono>

// g++ 12 at -O2 takes the test prompt's queue of answers (a variant of
// optionals) for uninitialized where it inlines answerMessageBox here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "forms/js/PDFJSApi.h"
#include "forms/js/PDFJSCallbackImpl.h"
#include "forms/js/PDFJSEngine.h"
#include "platform/base/Utf16.h"
#include "support/TempDir.h"
#include "support/forms/FormFixtures.h"
#include "support/forms/FormSession.h"
#include "support/forms/ScriptTestSupport.h"
#include "support/ui/TestUi.h"
#include "tavro/ScriptLibrary.h"

namespace {

using namespace std::chrono_literals;
using tavro::test::FormSession;
using tavro::test::TestScriptDocument;

struct OpenDoc {
    explicit OpenDoc(const std::string &path) : session(path), doc(session.model.get()) {}
    std::string value(const char16_t *name) const { return session.value(session.find(name)); }
    FormSession session;
    TestScriptDocument doc;
};

// The test prompt's answers, after letting the clock run as a modal
// message box's loop would.
class ClockRunningPrompt : public plat::Prompt {
public:
    explicit ClockRunningPrompt(plat::test::TestUi *uiA) : ui(uiA) {}
    plat::Answer messageBox(const plat::MessageBoxRequest &request) override {
        ui->timers.advance(50ms);
        return ui->prompt.messageBox(request);
    }
    std::optional<plat::FileDialogResult> fileDialog(const plat::FileDialogRequest &request) override {
        return ui->prompt.fileDialog(request);
    }
    std::optional<plat::ColorRef> chooseColor(plat::ColorRef initial) override {
        return ui->prompt.chooseColor(initial);
    }
    std::optional<plat::FontChoice> chooseFont(const plat::FontChoice &initial) override {
        return ui->prompt.chooseFont(initial);
    }
    plat::Answer runDialog(const std::string &name, plat::DialogFields &fields) override {
        return ui->prompt.runDialog(name, fields);
    }
    std::unique_ptr<plat::Progress> beginProgress(const std::string &title, bool cancellable) override {
        return ui->prompt.beginProgress(title, cancellable);
    }
    plat::test::TestUi *ui;
};

class ScriptHostTest : public ::testing::Test {
protected:
    void TearDown() override { PDFJSEngine::Delete(); }

    void start(plat::Prompt *prompt = nullptr) {
        auto owned = std::make_unique<PDFJSCallbackImpl>(&ui.timers, prompt ? prompt : &ui.prompt);
        host = owned.get();
        ASSERT_EQ(engine->Start(std::string(tavro::ScriptLibraryText()), std::move(owned)), 1);
    }
    OpenDoc &open(const std::string &uid) {
        docs.push_back(std::make_unique<OpenDoc>(dir.writeFile(uid + ".pdf", tavro::test::MakeFormFixture())));
        EXPECT_TRUE(docs.back()->session.loaded);
        host->RegisterDocument(uid, &docs.back()->doc);
        engine->RegisterDocument(uid);
        return *docs.back();
    }
    void run(const std::string &uid, const std::string &script) {
        ASSERT_TRUE(engine->SelectDocument(uid));
        engine->RunScript(script);
        engine->Unlock();
    }

    plat::test::TestUi ui;
    tavro::test::TempDir dir;
    PDFJSEngine *engine = PDFJSEngine::Get();
    PDFJSCallbackImpl *host = nullptr;
    std::vector<std::unique_ptr<OpenDoc>> docs;
};

TEST_F(ScriptHostTest, AlertsShowAMessageBoxAndAnswerItsButton) {
    struct Case {
        const char *call;
        plat::Answer pressed;
        plat::Buttons buttons;
        plat::Icon icon;
        const char *answer;
    };
    const Case cases[] = {
        {"app.alert('m')", plat::Answer::Ok, plat::Buttons::Ok, plat::Icon::Error, "1"},
        {"app.alert('m', 1, 1)", plat::Answer::Cancel, plat::Buttons::OkCancel, plat::Icon::Warning, "2"},
        {"app.alert('m', 2, 2, 'not shown')", plat::Answer::Yes, plat::Buttons::YesNo, plat::Icon::Question, "4"},
        {"app.alert({cMsg: 'm', nIcon: 3, nType: 3})", plat::Answer::No, plat::Buttons::YesNoCancel,
         plat::Icon::Information, "3"},
        {"app.alert('m', 9, 7)", plat::Answer::Ok, plat::Buttons::Ok, plat::Icon::Error, "1"},
        {"app.alert('m', 3, 1)", plat::Answer::Ok, plat::Buttons::OkCancel, plat::Icon::Information, "1"},
        {"app.alert('m', 3, 1)", plat::Answer::Cancel, plat::Buttons::OkCancel, plat::Icon::Information, "2"},
    };
    start();
    OpenDoc &d = open("D");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        ui.prompt.answerMessageBox(c.pressed);
        run("D", std::string("this.getField('name').value = ") + c.call);
        ASSERT_FALSE(ui.prompt.messageBoxes().empty());
        const plat::MessageBoxRequest &shown = ui.prompt.messageBoxes().back();
        EXPECT_EQ(shown.text, "m");
        EXPECT_EQ(shown.caption, "");
        EXPECT_EQ(shown.buttons, c.buttons);
        EXPECT_EQ(shown.icon, c.icon);
        EXPECT_EQ(d.value(u"name"), c.answer);
    }
    // The integer form shows its decimal text; other forms show nothing.
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    run("D", "this.getField('name').value = app.alert(-42, 3)");
    EXPECT_EQ(ui.prompt.messageBoxes().back().text, "-42");
    const size_t shown = ui.prompt.messageBoxes().size();
    run("D", "app.alert(2.5); app.alert(true); app.alert(null); app.alert(); app.alert({ cMsg: 'm' }, 1);");
    EXPECT_EQ(ui.prompt.messageBoxes().size(), shown);
}

TEST_F(ScriptHostTest, OnlyTheImageSelectionOfTheMouseFieldReachesTheView) {
    struct Case {
        const char *field;  // of the running mouse event, null for none
        const char *message;
        const char *title;
        const char16_t *sent;  // null: nothing sent, answer 0
    };
    const Case cases[] = {
        {"go", "SelectImage;focus=other", "D", u"SelectImage;focus=go"},
        {"go", "SelectImage;focus=", "D", u"SelectImage;focus=go"},
        {"go", "OpenURL;http://example.invalid/", "D", nullptr},
        {"go", "selectimage;focus=", "D", nullptr},
        {"go", "SelectImage;focus=", "elsewhere", nullptr},
        {nullptr, "SelectImage;focus=go", "D", nullptr},
    };
    start();
    OpenDoc &d = open("D");
    std::vector<std::u16string> received;
    d.doc.window.setDocEventHandler([&](uint32_t code, intptr_t lParam) -> intptr_t {
        if (code != tavro::kDocEventAppMessage) return 0;
        received.push_back(reinterpret_cast<const char16_t *>(lParam));
        return 5;
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        received.clear();
        const std::string script = std::string("this.getField('name').value = app.alert({cMsg: '") + c.message +
                                   "', nType: 10, cTitle: '" + c.title + "'})";
        ASSERT_TRUE(engine->SelectDocument("D"));
        if (c.field)
            engine->RunMouseEvent(c.field, "Mouse Up", script);
        else
            engine->RunScript(script);
        engine->Unlock();
        EXPECT_EQ(received, c.sent ? std::vector<std::u16string>{c.sent} : std::vector<std::u16string>{});
        EXPECT_EQ(d.value(u"name"), c.sent ? "5" : "0");
    }
    EXPECT_TRUE(ui.prompt.messageBoxes().empty());
}

TEST_F(ScriptHostTest, ImageEditAsksTheViewForAnImageForTheMouseField) {
    ASSERT_TRUE(PDFJS_Init(plat::Utf8ToUtf16(tavro::ScriptLibraryText())));
    docs.push_back(std::make_unique<OpenDoc>(dir.writeFile("i.pdf", tavro::test::MakeFormFixture())));
    OpenDoc &d = *docs.back();
    std::vector<std::u16string> received;
    d.doc.window.setDocEventHandler([&](uint32_t code, intptr_t lParam) -> intptr_t {
        if (code == tavro::kDocEventAppMessage) received.push_back(reinterpret_cast<const char16_t *>(lParam));
        return 0;
    });
    PDFJS_RegisterDocument(u"D", &d.doc);
    ASSERT_TRUE(PDFJS_SelectDocument(u"D"));
    PDFJS_RunFieldEvent(u"go", u"go", u"U",
                        u"this.getField('name').value = typeof Tavro_ImageEdit(); Tavro_ImageEdit()");
    // Outside a mouse event nothing reaches the view.
    PDFJS_RunScript(u"Tavro_ImageEdit()");
    PDFJS_Unlock(u"D");
    EXPECT_EQ(received, (std::vector<std::u16string>{u"SelectImage;focus=go", u"SelectImage;focus=go"}));
    EXPECT_EQ(d.value(u"name"), "undefined");
    EXPECT_EQ(PDFJS_GetLastErrorNumber(), 0);
    EXPECT_EQ(PDFJS_Evaluate(u"typeof Tavro_ImageEdit"), u"undefined");  // not in the search realm
    PDFJS_UnregisterDocument(u"D");
}

TEST_F(ScriptHostTest, FieldValuesAndPagesGoThroughTheDocument) {
    start();
    OpenDoc &d = open("D");
    const int name = d.session.find(u"name");
    run("D", "this.getField('a.c').value = this.getField('name').value + ' ' + this.getField('nothing').kids.length +"
             " ' ' + this.numFields + ' ' + this.numPages + ' ' + this.pageNum;");
    EXPECT_EQ(d.value(u"a.c"), "old 0 " + std::to_string(d.session.model->GetFieldCount()) + " 2 0");
    d.doc.window.takePosts();

    run("D", "this.getField('name').value = 'new'; this.getField('a.b').value = null;");
    EXPECT_EQ(d.value(u"name"), "new");
    EXPECT_EQ(d.doc.window.takePosts(),
              (std::vector<std::pair<uint32_t, intptr_t>>{{tavro::kDocEventFieldChanged, name + 1},
                                                          {tavro::kDocEventFieldChanged, 0}}));

    // Pages count from 0 in scripts; a page out of range goes nowhere.
    run("D", "this.pageNum = 1; this.pageNum = 2; this.pageNum = -1;");
    EXPECT_EQ(d.doc.page, 2);
}

TEST_F(ScriptHostTest, HostFieldOperationsChangeOnlyWhatTheyMust) {
    start();
    OpenDoc &d = open("D");
    using Posts = std::vector<std::pair<uint32_t, intptr_t>>;
    const Posts changed = {{tavro::kDocEventFieldChanged, 0}};
    auto posts = [&] { return d.doc.window.takePosts(); };

    // Required: only a change writes and posts; hidden always does.
    host->SetFieldRequired("D", "name", true);
    EXPECT_EQ(posts(), changed);
    const int pending = d.session.pending();
    host->SetFieldRequired("D", "name", true);
    EXPECT_EQ(posts(), Posts{});
    EXPECT_EQ(d.session.pending(), pending);
    EXPECT_TRUE(host->IsFieldRequired("D", "name"));
    host->SetFieldHidden("D", "name", false);
    EXPECT_EQ(posts(), changed);

    // A list with two options selected: deleting "the selected one" does nothing.
    const int both[] = {0, 1};
    host->SetCurrentValueIndices("D", "inh.kid", both, 2);
    EXPECT_EQ(host->GetCurrentValueIndices("D", "inh.kid", nullptr, 0), 2);
    posts();
    host->DeleteItemAt("D", "inh.kid", -1);
    EXPECT_EQ(posts(), Posts{});
    EXPECT_NE(host->GetItemAt("D", "inh.kid", 1, false), nullptr);

    // An inserted option is the one selected.
    const std::string exportValue = "e9";
    host->InsertItemAt("D", "pick", "Nine", &exportValue, 2);
    int selected = -1;
    EXPECT_EQ(host->GetCurrentValueIndices("D", "pick", &selected, 1), 1);
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(*host->GetItemAt("D", "pick", 2, true), "e9");
    EXPECT_EQ(*host->GetItemAt("D", "pick", 2, false), "Nine");
    EXPECT_EQ(posts(), changed);

    // Unknown documents and fields change nothing and answer empty.
    host->SetFieldValue("D", "nothing", &exportValue);
    host->SetFieldValue("X", "name", &exportValue);
    EXPECT_EQ(posts(), Posts{});
    EXPECT_EQ(host->GetFieldValue("D", "nothing"), nullptr);
    EXPECT_EQ(host->GetFieldValue("X", "name"), nullptr);
    EXPECT_EQ(host->GetFieldCount("X"), 0);
    EXPECT_EQ(host->GetPageCount("X"), 0);
    double colour[3];
    EXPECT_FALSE(host->GetFieldColor("D", "name", colour, 1));
}

TEST_F(ScriptHostTest, TimersRunOnTheClockWithBoundsAndEndWithTheirDocument) {
    start();
    OpenDoc &d = open("D");
    open("E");
    const std::string count = "this.n = (this.n || 0) + 1; this.getField('name').value = this.n;";
    run("D", "var once = app.setTimeOut(\"" + count + "\", 0), every = app.setInterval(\"" + count +
                 "\", 0); this.getField('a.b').value = [once._id, every._id].join(' ');");
    EXPECT_EQ(d.value(u"a.b"), "07000002 07000003");
    // The shortest interval is 10 ms: a 0 ms interval cannot flood the loop.
    ui.timers.advance(100ms);
    EXPECT_EQ(d.value(u"name"), "11");  // one shot once, the interval ten times

    run("D", "app.clearInterval(every); app.clearTimeOut(once); app.clearTimeOut({_id: 'nothing', _docUid: 'D'});");
    ui.timers.advance(100ms);
    EXPECT_EQ(d.value(u"name"), "11");
    EXPECT_EQ(ui.timers.activeCount(), 0u);

    // A most per document; another document still gets timers.
    run("D", "var ids = []; for (var i = 0; i < 70; i++) ids.push(app.setInterval('1', 1000)._id);"
             " this.getField('a.b').value = ids.filter(function (x) { return x !== undefined; }).length;");
    EXPECT_EQ(d.value(u"a.b"), std::to_string(PDFJSCallbackImpl::kMaxTimersPerDocument));
    run("E", "app.setInterval('1', 1000);");
    EXPECT_EQ(ui.timers.activeCount(), size_t(PDFJSCallbackImpl::kMaxTimersPerDocument) + 1);
    host->UnregisterDocument("D");
    engine->UnregisterDocument("D");
    EXPECT_EQ(ui.timers.activeCount(), 1u);

    // A failing expression reports like any script.
    run("E", "app.setTimeOut('nothing.here', 10);");
    ui.timers.advance(10ms);
    EXPECT_NE(host->lastErrorNumber, 0);
}

TEST_F(ScriptHostTest, HostileScriptsEndAndTheNextEvaluationWorks) {
    struct Case {
        const char *what;
        const char *script;
        enum { atOpen, fieldEvent, calculation, timer } where;
        int stop;  // the last error expected, 0: any non-zero number
    };
    const Case cases[] = {
        {"loop at open", "while (1) {}", Case::atOpen, PDFJSEngine::stopTime},
        {"loop in a field event", "for (;;) {}", Case::fieldEvent, PDFJSEngine::stopTime},
        {"loop in a timer", "app.setTimeOut('while (true) {}', 10);", Case::timer, PDFJSEngine::stopTime},
        {"loop in the value read back",
         "Object.defineProperty(event, 'value', {get: function () { for (;;) {} }, set: function () {}});",
         Case::calculation, PDFJSEngine::stopTime},
        {"loop in a caught error", "while (1) { try { null.x; } catch (e) {} }", Case::atOpen, PDFJSEngine::stopTime},
        {"recursion", "function f() { return f() + 1; } f();", Case::atOpen, 0},
        {"arrays growing", "var a = []; while (1) a.push(new Array(100000).fill(1.5));", Case::atOpen,
         PDFJSEngine::stopMemory},
        {"strings growing", "var a = []; while (1) a.push(''.padEnd(1 << 20, String(a.length)).toUpperCase());",
         Case::atOpen, PDFJSEngine::stopMemory},
        {"typed arrays growing", "var a = []; while (1) a.push(new Float64Array(1 << 17).fill(2));", Case::atOpen,
         PDFJSEngine::stopMemory},
        {"an alert loop", "while (1) app.alert('again');", Case::atOpen, PDFJSEngine::stopAlerts},
    };
    PDFJSEngine::Limits limits;
    limits.budget = 300ms;
    limits.memoryCap = size_t(64) << 20;
    limits.documentBudget = std::chrono::hours(1);  // each case is stopped on its own
    start();
    OpenDoc &d = open("D");
    // The first text written in the process builds the fonts' tables once;
    // the value written after each case below is timed without that.
    run("D", "this.getField('name').value = 'first';");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Growth is stopped by the memory cap, however slow the machine.
        limits.budget = c.stop == PDFJSEngine::stopMemory ? 60s : 300ms;
        engine->SetLimits(limits);
        if (c.stop == PDFJSEngine::stopAlerts)
            for (int i = 0; i < limits.maxAlerts; ++i) ui.prompt.answerMessageBox(plat::Answer::Ok);
        const auto began = std::chrono::steady_clock::now();
        ASSERT_TRUE(engine->SelectDocument("D"));
        switch (c.where) {
            case Case::atOpen: engine->RunScript(c.script); break;
            case Case::fieldEvent: engine->RunFieldEvent(nullptr, "go", "U", c.script); break;
            case Case::calculation: engine->RunCalculate("num", "name", c.script); break;
            case Case::timer:
                engine->RunScript(c.script);
                ui.timers.advance(10ms);
                break;
        }
        engine->Unlock();
        const auto took = std::chrono::steady_clock::now() - began;
        if (c.stop) {
            EXPECT_EQ(host->lastErrorNumber, c.stop);
        } else {
            EXPECT_NE(host->lastErrorNumber, 0);
        }
        // Stopped for time only once the budget is spent.
        if (c.stop == PDFJSEngine::stopTime) {
            EXPECT_GE(took, limits.budget);
        }
        EXPECT_EQ(ui.prompt.unanswered(), 0u);

        run("D", "this.getField('name').value = 'after ' + (6 * 7);");
        EXPECT_EQ(host->lastErrorNumber, 0);
        EXPECT_EQ(d.value(u"name"), "after 42");
    }
}

// A document that loops in script after script, or in a timer, holds the
// reader only for its budgets: a timer stopped once ends, and a document
// that spent its time runs no more scripts (its host is told) while others
// still do. Text nested ten million deep fails in the parser's check.
TEST_F(ScriptHostTest, LoopingDocumentsAndDeepJsonEndWithinTheBudgets) {
    PDFJSEngine::Limits limits;
    limits.budget = 200ms;
    limits.documentBudget = 1s;
    start();
    engine->SetLimits(limits);
    open("D");
    OpenDoc &e = open("E");

    run("D", "app.setInterval('while (1) {}', 10);");
    ui.timers.advance(10ms);
    EXPECT_EQ(host->lastErrorNumber, PDFJSEngine::stopTime);
    EXPECT_EQ(ui.timers.activeCount(), 0u) << "the runaway timer is cancelled";

    const auto began = std::chrono::steady_clock::now();
    int ran = 0;
    for (int i = 0; i < 30; ++i) {
        if (!engine->SelectDocument("D")) {
            engine->Unlock();
            continue;
        }
        ++ran;
        engine->RunScript("while (1) {}");
        engine->Unlock();
    }
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_LT(took, limits.documentBudget + 2 * limits.budget);
    EXPECT_LE(ran, 5);
    EXPECT_TRUE(engine->IsDocumentStopped("D"));
    EXPECT_EQ(e.doc.stopped, 0);
    EXPECT_EQ(docs[0]->doc.stopped, 1) << "told once";

    // Another document runs on; deep text is refused quickly, ordinary
    // text still parses.
    const std::string deep = "var t = '['.repeat(10000000) + ']'.repeat(10000000); var r = 'none';"
                             "try { JSON.parse(t); } catch (x) { r = x.name; } this.getField('name').value = r;";
    // The parse itself (20 s and gigabytes unchecked) outlasts any budget:
    // a SyntaxError means the check ended it first.
    limits.budget = 10s;
    limits.documentBudget = 60s;
    engine->SetLimits(limits);
    run("E", deep);
    EXPECT_EQ(e.value(u"name"), "SyntaxError");
    run("E", "this.getField('name').value = JSON.parse('{\"a\": [[1], \"[[[[\"]}', function (k, v) {"
             " return typeof v === 'number' ? v * 2 : v; }).a[0][0];");
    EXPECT_EQ(host->lastErrorNumber, 0);
    EXPECT_EQ(e.value(u"name"), "2");
}

TEST_F(ScriptHostTest, ACalculationWritesToItsDocumentWhateverRunsDuringItsAlert) {
    ClockRunningPrompt prompt(&ui);
    start(&prompt);
    OpenDoc &a = open("A");
    OpenDoc &b = open("B");
    run("B", "app.setTimeOut(\"this.getField('name').value = 'B timer'\", 10);");
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    ASSERT_TRUE(engine->SelectDocument("A"));
    engine->RunCalculate("num", "name", "app.alert('wait'); event.value = 'A calc ' + this.getField('name').value;");
    EXPECT_EQ(engine->GetCurrentDocUid(), "A");
    engine->Unlock();
    EXPECT_EQ(a.value(u"name"), "A calc old");
    EXPECT_EQ(b.value(u"name"), "B timer");
}

TEST_F(ScriptHostTest, TheWideStringFunctionsDriveTheEngine) {
    ASSERT_TRUE(PDFJS_Init(plat::Utf8ToUtf16(tavro::ScriptLibraryText())));
    docs.push_back(std::make_unique<OpenDoc>(dir.writeFile("w.pdf", tavro::test::MakeFormFixture())));
    OpenDoc &d = *docs.back();
    const std::u16string uid = u"\uBB38\uC11C'1";
    PDFJS_RegisterDocument(uid, &d.doc);
    PDFJS_SetIdentity(u"", u"", u"\uC0AC\uC6A9\uC790", u"");
    ASSERT_TRUE(PDFJS_SelectDocument(uid));
    PDFJS_RunScript(u"this.getField('name').value = identity.loginName + ' \u2028';");
    PDFJS_RunFieldEvent(u"name", u"a.b", u"C", u"event.value = event.source.value.length;");
    PDFJS_RunScript(u"app.setInterval('1', 100);");
    PDFJS_RunScript(u"throw new Error('\uC624\uB958');");
    PDFJS_Unlock(uid);
    EXPECT_EQ(d.value(u"name"), "\uC0AC\uC6A9\uC790 \u2028");
    EXPECT_EQ(d.value(u"a.b"), "5");
    EXPECT_EQ(PDFJS_GetLastErrorNumber(), PDFJSEngine::kThrownErrorNumber);
    EXPECT_NE(PDFJS_GetLastError().find(u"\uC624\uB958"), std::u16string::npos);
    EXPECT_EQ(PDFJS_Evaluate(u"'\uAC00'.repeat(2) + (1 + 1)"), u"\uAC00\uAC002");
    EXPECT_EQ(PDFJS_GetLastErrorNumber(), 0);

    EXPECT_EQ(ui.timers.activeCount(), 1u);
    PDFJS_UnregisterDocument(uid);
    EXPECT_EQ(ui.timers.activeCount(), 0u);
    EXPECT_FALSE(PDFJS_SelectDocument(uid));
    PDFJS_Unlock(uid);
}

}  // namespace
