// The engine on a recording host: document scope, names that reach the
// library exactly, the calculation write-back, error numbers and the
// search realm.
#include "forms/js/PDFJSEngine.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/forms/ScriptTestSupport.h"
#include "support/ui/TestUi.h"
#include "tavro/ScriptLibrary.h"

namespace {

using tavro::test::RecordingScriptHost;

class EngineTest : public tavro::test::RecordingEngineTest {
protected:
    // Runs script in the document and returns its alerts.
    std::vector<std::string> run(const std::string &uid, const std::string &script) {
        host->alerts.clear();
        EXPECT_TRUE(engine->SelectDocument(uid)) << uid;
        engine->RunScript(script);
        engine->Unlock();
        return host->alerts;
    }
};

using Alerts = std::vector<std::string>;

TEST_F(EngineTest, DocumentScriptsRunWithTheirDocumentAsScope) {
    engine->EvaluateGlobal("var numPages = 'global'; var onlyGlobal = 'g';");
    open("A");
    open("B");
    // this is the document; its own names come before the global's.
    EXPECT_EQ(run("A", "app.alert(String(this === app.currentDoc) + ' ' + numPages + ' ' + onlyGlobal)"),
              Alerts{"true 3 g"});
    // Top-level var and function land on the document, not the global.
    run("A", "var seen = 'A'; function calc() { return 'calc A'; }");
    run("B", "var seen = 'B'; function calc() { return 'calc B'; }");
    EXPECT_EQ(run("A", "app.alert(seen + ' ' + calc() + ' ' + this.hasOwnProperty('calc') + ' ' +"
                       " typeof globalThis.calc + ' ' + typeof globalThis.seen)"),
              Alerts{"A calc A true undefined undefined"});
    EXPECT_EQ(run("B", "app.alert(seen + ' ' + calc())"), Alerts{"B calc B"});

    // Without a current document, scripts run in the global scope.
    engine->UnregisterDocument("A");
    engine->UnregisterDocument("B");
    EXPECT_FALSE(engine->SelectDocument("A"));
    host->alerts.clear();
    engine->RunScript("var after = 1; app.alert(String(this === globalThis) + ' ' + typeof calc + ' ' + numPages)");
    engine->Unlock();
    EXPECT_EQ(host->alerts, Alerts{"true undefined global"});
    EXPECT_EQ(engine->GetCurrentDocUid(), "");
}

TEST_F(EngineTest, NamesUidsAndIdentityReachTheLibraryExactly) {
    const std::vector<std::string> names = {
        "a'b", "a\\", "x\\');app.alert(1);//", "line\nbreak", "sep\u2028arator", "\"q\"+app.alert(2)+\""};
    const std::string uid = "d\\');app.alert(3);//\u2028";
    std::vector<std::pair<std::string, std::string>> fields;
    for (const std::string &n : names) fields.push_back({n, "v"});
    open(uid, fields);
    EXPECT_EQ(engine->GetCurrentDocUid(), uid);

    // Every field object carries its name; reading a value asks for it.
    EXPECT_EQ(run(uid, "for (var i = 0; i < this.fields.length; i++) { var f = this.fields[i];"
                       " if (this.getField(f.name) !== f || this.getNthFieldName(i) !== f.name) app.alert('bad ' + i);"
                       " f.value; }"),
              Alerts{});
    std::vector<std::string> expected;
    for (const std::string &n : names) expected.push_back(uid + "|" + n);
    EXPECT_EQ(host->reads, expected);

    for (const std::string &n : names) {
        SCOPED_TRACE(n);
        host->reads.clear();
        host->writes.clear();
        ASSERT_TRUE(engine->SelectDocument(uid));
        engine->RunMouseEvent(n, "Mouse Up", "event.target.value = event.name + ':' + event.target.name");
        engine->RunCalculate(n, n, "event.value = event.source.name");
        engine->Unlock();
        EXPECT_EQ(host->writes, (std::vector<std::string>{uid + "|" + n + "=Mouse Up:" + n, uid + "|" + n + "=" + n}));
        EXPECT_EQ(host->alerts, Alerts{});
    }

    engine->SetIdentity("c'o\\');app.alert(4);//", nullptr, "l\nn", "n\u2028m");
    EXPECT_EQ(
        run(uid, "app.alert([identity.corporation, identity.email, identity.loginName, identity.name].join('|'))"),
        Alerts{"c'o\\');app.alert(4);//||l\nn|n\u2028m"});
}

TEST_F(EngineTest, TriggersPickTheEventAndACalculationNeedsItsDocument) {
    struct Case {
        const char *trigger;
        Alerts shown;
    };
    const Case cases[] = {
        {nullptr, {"Mouse Up f"}},
        {"U", {"Mouse Up f"}},
        {"D", {"Mouse Down f"}},
        {"E", {"Mouse Enter f"}},
        {"X", {"Mouse Exit f"}},
        {"Fo", {"Focus f"}},
        {"Bl", {"Blur f"}},
        {"C", {"Calculate f"}},
        {"K", {}},
        {"V", {}},
        {"u", {}},
        {"", {}},
    };
    open("N");
    EXPECT_EQ(run("N", "app.alert(String(this.numFields) + ' ' + this.fields)"), Alerts{"0 null"});
    open("T", {{"f", "1"}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trigger ? c.trigger : "null");
        host->alerts.clear();
        ASSERT_TRUE(engine->SelectDocument("T"));
        engine->RunFieldEvent("f", "f", c.trigger, "app.alert(event.name + ' ' + event.target.name)");
        engine->Unlock();
        EXPECT_EQ(host->alerts, c.shown);
    }

    // Without a current document the calculation's set-up fails: its
    // script does not run and nothing is written.
    host->alerts.clear();
    host->writes.clear();
    engine->UnregisterDocument("T");
    engine->RunCalculate("f", "f", "app.alert('ran'); event.value = 2;");
    EXPECT_EQ(host->alerts, Alerts{});
    EXPECT_EQ(host->writes, std::vector<std::string>{});
    EXPECT_NE(host->lastError, 0);
}

TEST_F(EngineTest, TheGroupObjectWritesEveryKidAndReadsNull) {
    using Writes = std::vector<std::string>;
    struct Case {
        const char *script;
        Writes written;
    };
    const Case cases[] = {
        {"this.getField('a').value = 7", {"G|a.b=7", "G|a.c=7"}},
        {"this.getField('a').value = null", {"G|a.b=<null>", "G|a.c=<null>"}},
        {"this.getField('a').required = 1", {"G|a.b.required=true", "G|a.c.required=true"}},
        {"this.getField('a').readonly = ''", {"G|a.b.readonly=false", "G|a.c.readonly=false"}},
        {"this.getField('a').hidden = true", {"G|a.b.hidden=true", "G|a.c.hidden=true"}},
        // display.hidden hides; noPrint and noView show.
        {"this.getField('a').display = display.hidden", {"G|a.b.hidden=true", "G|a.c.hidden=true"}},
        {"this.getField('a').display = display.noView", {"G|a.b.hidden=false", "G|a.c.hidden=false"}},
        {"this.getField('none').value = 1", {}},
        // The walk ends at the first kid that is not an object.
        {"var g = this.getField('a'); g.kids = [g.kids[0], 5, g.kids[1]]; g.value = 'x'", {"G|a.b=x"}},
        {"var g = this.getField('a'); g.kids = 'a.b'; g.value = 'x'", {}},
    };
    open("G", {{"a.b", "1"}, {"a.c", "2"}, {"ab", "3"}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        host->writes.clear();
        run("G", c.script);
        EXPECT_EQ(host->writes, c.written);
        EXPECT_EQ(host->lastError, 0);
    }
    EXPECT_EQ(run("G", "var g = this.getField('a'); app.alert([g.name, g.kids.length, g.value, g.required,"
                       " g.readonly, g.hidden, g.display, g === this.sub_fields].join(' '))"),
              Alerts{"a 2      true"});
    EXPECT_EQ(run("G", "app.alert(String(this.getField('a').value === null))"), Alerts{"true"});

    // A document without fields gets no group properties.
    open("N");
    EXPECT_EQ(run("N", "app.alert(String(Object.getOwnPropertyDescriptor(this.sub_fields, 'value')))"),
              Alerts{"undefined"});
}

TEST_F(EngineTest, CalculationWritesBackOnlyAnAssignedNumberOrText) {
    struct Case {
        const char *script;
        const char *written;  // null: nothing written
    };
    const Case cases[] = {
        {"", nullptr},                            // untouched "007" stays, not "7"
        {"var x = event.value * 2;", nullptr},    // read only
        {"event.value = event.value;", nullptr},  // the same value
        {"event.value = NaN;", nullptr},          // not a number
        {"event.value = 0 / 0 + 'x';", "NaNx"},   // text is text
        {"event.value = 7;", nullptr},            // "007" reads as 7: the same value
        {"event.value = 9;", "9"},                // a number
        {"event.value = 8 * 0.5;", "4"},          // integral by value
        {"event.value = 0.1 + 0.2;", "0.30000000000000004"},
        {"event.value = 1e21;", "1000000000000000000000"},
        {"event.value = -1e21;", "-1000000000000000000000"},
        {"event.value = 1e-7;", "0"},
        {"event.value = 1e39;", "340299999999999993642572978492905881600"},
        {"event.value = 4294967296;", "4294967296"},
        {"event.value = 'done'; throw new Error('late');", "done"},
        {"event.value = { toString: function () { return 'obj'; } };", "obj"},
        {"event.value = null;", "null"},
    };
    open("C", {{"total", "007"}, {"part", "1"}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        host->writes.clear();
        ASSERT_TRUE(engine->SelectDocument("C"));
        engine->RunCalculate("part", "total", c.script);
        engine->Unlock();
        if (c.written)
            EXPECT_EQ(host->writes, std::vector<std::string>{std::string("C|total=") + c.written});
        else
            EXPECT_EQ(host->writes, std::vector<std::string>{});
        *host->find("C", "total") = "007";
    }
}

TEST_F(EngineTest, EveryFailedEvaluationLeavesANonZeroError) {
    struct Case {
        const char *script;
        int line;  // of the error
    };
    const Case cases[] = {
        {"throw new Error('plain');", 1},
        {"throw 5;", 1},
        {"throw { toString: function () { app.alert('ran'); return 'x'; } };", 1},
        {"\nnull.x;", 2},
        {"var = ;", 1},
        {"undefinedName + 1;", 1},
        {"function f() { return f() + 1; } f();", 1},
    };
    open("E");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        host->errors.clear();
        EXPECT_EQ(run("E", c.script), Alerts{});
        EXPECT_NE(host->lastError, 0);
        ASSERT_FALSE(host->errors.empty());
        EXPECT_EQ(host->errors.back().line, c.line);
        EXPECT_FALSE(host->errors.back().message.empty());
        // A good script clears it.
        run("E", "var ok = 1;");
        EXPECT_EQ(host->lastError, 0);
    }
    EXPECT_EQ(host->lastError, 0);

    // A thrown text of any length is reported cut, whole characters kept.
    host->errors.clear();
    run("E", "throw '\u00e9'.repeat(1 << 24);");
    ASSERT_FALSE(host->errors.empty());
    const std::string &message = host->errors.back().message;
    EXPECT_LE(message.size(), 4096u + 3);
    EXPECT_GT(message.size(), 4000u);
    EXPECT_EQ(message.substr(message.size() - 5), "\u00e9...");
}

TEST_F(EngineTest, SearchEvaluationsRunApartFromDocumentScripts) {
    open("S");
    run("S", "RegExp.prototype.exec = function () { return null; }; RegExp.prototype.test = function () {"
             " return false; }; String.prototype.search = function () { return -1; }; Array.prototype.join ="
             " function () { return 'x'; };");
    EXPECT_EQ(engine->EvaluateToString("/ab+c/.test('xabbbcx')"), "true");
    EXPECT_EQ(engine->EvaluateToString("'find me'.search(/me/)"), "5");
    EXPECT_EQ(engine->EvaluateToString("[1, 2].join('-') + ' ' + typeof radudod + ' ' + typeof app"),
              "1-2 undefined undefined");
    // The documents' realm still sees its own changes.
    EXPECT_EQ(run("S", "app.alert(String(/a/.test('a')))"), Alerts{"false"});
}

TEST_F(EngineTest, ADocumentThatBreaksTheLibraryHarmsOnlyItself) {
    PDFJSEngine::Limits limits;
    limits.budget = std::chrono::milliseconds(200);
    engine->SetLimits(limits);
    open("bad", {{"f", "1"}});
    open("good", {{"f", "1"}});
    // Selections of "bad" now give a proxy whose every trap loops.
    run("bad", "var real = radudod.selectOpenedDoc; var loop = function () { for (;;) {} };"
               " radudod.selectOpenedDoc = function (a, u) { var d = real(a, u); return u === 'bad' ?"
               " new Proxy(d, {get: loop, has: loop, set: loop, getOwnPropertyDescriptor: loop}) : d; };");
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(engine->SelectDocument("bad"));
        EXPECT_EQ(engine->GetCurrentDocUid(), "bad");
        engine->RunCalculate("f", "f", "event.value = 2;");
        engine->RunMouseEvent("f", "Mouse Up", "event.target.value = 3;");
        engine->Unlock();
        EXPECT_EQ(host->lastError, PDFJSEngine::stopTime);
    }
    EXPECT_EQ(run("good", "app.alert(this.getField('f').value)"), Alerts{"1"});
    engine->UnregisterDocument("bad");
    EXPECT_EQ(host->writes, std::vector<std::string>{});
}

TEST_F(EngineTest, CallsFromAnotherThreadAreRefused) {
    open("T", {{"f", "0"}});
    auto fromWorker = [&] {
        std::thread([&] {
            engine->RunScript("this.getField('f').value = 'worker';");
            engine->EvaluateGlobal("this.getField('f').value = 'worker';");
        }).join();
    };
#ifdef NDEBUG
    fromWorker();
    EXPECT_EQ(host->writes, std::vector<std::string>{});
    run("T", "this.getField('f').value = 'ui';");
    EXPECT_EQ(host->writes, std::vector<std::string>{"T|f=ui"});
#else
    EXPECT_DEATH(fromWorker(), "user-interface thread");
#endif
}

}  // namespace
