// What document scripts see, on a recording host and the compiled-in
// library: field values and their types, the field properties and
// functions, the group object, colours, util.printf and util.printd,
// AFSimple_Calculate, timers, and that a script reaches only its own
// document.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "forms/js/PDFJSEngine.h"
#include "forms/js/ScriptColor.h"
#include "support/forms/ScriptTestSupport.h"
#include "support/ui/TestUi.h"
#include "tavro/ScriptLibrary.h"

namespace {

using tavro::test::RecordingScriptHost;
using Fields = std::vector<std::pair<std::string, std::string>>;
using Texts = std::vector<std::string>;

class ScriptObjectsTest : public tavro::test::RecordingEngineTest {
protected:
    // The text of the script's value in the document ("" after an error).
    std::string eval(const std::string &uid, const std::string &script) {
        EXPECT_TRUE(engine->SelectDocument(uid)) << uid;
        const std::string text = engine->RunScriptToString(script);
        engine->Unlock();
        return text;
    }
    // Runs a calculation of target and answers what it wrote.
    Texts calculate(const std::string &uid, const std::string &target, const std::string &script) {
        host->writes.clear();
        EXPECT_TRUE(engine->SelectDocument(uid));
        engine->RunCalculate(target, target, script);
        engine->Unlock();
        return host->writes;
    }
};

TEST_F(ScriptObjectsTest, FieldValuesReadAsNumbersOnlyWhenTheWholeTextIsOne) {
    struct Case {
        const char *stored;
        const char *read;  // typeof, ":" and the value's text
    };
    const Case cases[] = {
        {"007", "number:7 int"},
        {"42", "number:42 int"},
        {"-42", "number:-42 int"},
        {" +5", "number:5 int"},
        {"99999999999", "number:2147483647 int"},
        {"3.50", "number:3.5"},
        {"12.", "number:12 int"},
        {".5", "number:0.5"},
        {"1.5e3", "number:1500 int"},
        {"1e5", "string:1e5"},
        {"-.5", "string:-.5"},
        {"7 ", "string:7 "},
        {"12abc", "string:12abc"},
        {"", "string:"},
        {"0x1A", "string:0x1A"},
        {".", "string:."},
    };
    Fields fields;
    for (const Case &c : cases) fields.push_back({std::string("f") + std::to_string(fields.size()), c.stored});
    open("D", fields);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].stored);
        EXPECT_EQ(eval("D", "var v = this.getField('f" + std::to_string(i) +
                                "').value; typeof v + ':' + v + (v === (v | 0) ? ' int' : '')"),
                  cases[i].read);
    }
    // A field the document does not have reads as null.
    EXPECT_EQ(eval("D", "var d = Object.getOwnPropertyDescriptor(this.getField('f0'), 'value');"
                        " String(d.get.call({ docUid: 'D', name: 'none' }))"),
              "null");
}

TEST_F(ScriptObjectsTest, FieldWritesStoreTextAndNullClears) {
    struct Case {
        const char *assigned;
        const char *written;
    };
    const Case cases[] = {
        {"null", "<null>"}, {"undefined", "undefined"},    {"true", "true"},  {"3.5", "3.5"},
        {"'x'", "x"},       {"1/3", "0.3333333333333333"}, {"[1, 2]", "1,2"}, {"1e21", "1000000000000000000000"},
    };
    open("D", {{"f", "1"}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.assigned);
        host->writes.clear();
        eval("D", std::string("this.getField('f').value = ") + c.assigned);
        EXPECT_EQ(host->writes, Texts{std::string("D|f=") + c.written});
    }
}

TEST_F(ScriptObjectsTest, DisplayAndFlagsGoThroughTheHost) {
    struct Case {
        const char *assigned;
        bool hidden;
    };
    const Case cases[] = {
        {"display.hidden", true},   {"display.noView", false}, {"display.noPrint", false},
        {"display.visible", false}, {"'not a number'", true},  {"'2'", false},
    };
    open("D", {{"f", "1"}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.assigned);
        EXPECT_EQ(eval("D", std::string("var f = this.getField('f'); f.display = ") + c.assigned +
                                "; f.display + ' ' + f.hidden"),
                  c.hidden ? "0 true" : "3 false");
    }
    host->writes.clear();
    eval("D", "var f = this.getField('f'); f.required = 1; f.readonly = ''; f.hidden = {};");
    EXPECT_EQ(host->writes, (Texts{"D|f.required=true", "D|f.readonly=false", "D|f.hidden=true"}));
}

TEST_F(ScriptObjectsTest, CurrentValueIndicesByCount) {
    open("D", {{"list", ""}});
    struct Case {
        std::vector<int> selected;
        const char *read;
    };
    const Case cases[] = {
        {{}, "undefined"},
        {{2}, "number 2"},
        {{0, 3}, "object 0,3 true"},
    };
    for (const Case &c : cases) {
        host->selected["list"] = c.selected;
        EXPECT_EQ(eval("D", "var v = this.getField('list').currentValueIndices;"
                            " v === undefined ? 'undefined' : typeof v + ' ' + v + (Array.isArray(v) ? ' true' : '')"),
                  c.read);
    }
    host->calls.clear();
    eval("D", "var f = this.getField('list'); f.currentValueIndices = 4; f.currentValueIndices = [1, 'x', 2.5, 3];"
              " f.currentValueIndices = 'x';");
    EXPECT_EQ(host->calls, (Texts{"SetCurrentValueIndices(list:4)", "SetCurrentValueIndices(list:1,3)"}));
}

TEST_F(ScriptObjectsTest, GetFieldAnswersTheGroupForAParentOrNoMatch) {
    open("G", {{"a.b", "2"}, {"a.c", "3"}, {"ab", "4"}, {"a_b", "5"}});
    EXPECT_EQ(eval("G", "var g = this.getField('a'); [g === this.sub_fields, g.name, g.kids.length,"
                        " g.kids.map(function (k) { return k.name; }).join('+'), g.value].join(' ')"),
              "true a 2 a.b+a.c ");
    EXPECT_EQ(eval("G", "var g = this.getField('none'); [g === this.sub_fields, g.name, g.kids.length].join(' ')"),
              "true none 0");
    // Regular expression characters in the name match only themselves.
    EXPECT_EQ(eval("G", "this.getField('a_').kids.length + ' ' + this.getField('a.').kids.length + ' ' +"
                        " this.getFieldsIncludeChildren('a_b').length"),
              "0 0 1");
    EXPECT_EQ(eval("G", "[this.getNthFieldName(0), this.getNthFieldName(3), this.getNthFieldName(4),"
                        " this.getNthFieldName(-1), this.numFields].join(' ')"),
              "a.b a_b   4");
    host->writes.clear();
    eval("G", "this.getField('a').value = 9");
    EXPECT_EQ(host->writes, (Texts{"G|a.b=9", "G|a.c=9"}));
}

TEST_F(ScriptObjectsTest, FieldFunctionsPassTheirArgumentsOrDefaults) {
    struct Case {
        const char *script;
        const char *answer;
        Texts calls;
    };
    const Case cases[] = {
        {"f.setFocus()", "undefined", {"SetFieldFocus(f)"}},
        {"f.checkThisBox(2, false)", "undefined", {"CheckThisBox(f:2,false)"}},
        {"f.checkThisBox('x', 0)", "undefined", {"CheckThisBox(f:0,true)"}},
        {"f.isBoxChecked(1)", "true", {"IsBoxChecked(f:1)"}},
        {"f.isBoxChecked()", "false", {"IsBoxChecked(f:0)"}},
        {"f.clearItems()", "undefined", {"ClearItems(f)"}},
        {"f.setItems(['a', ['b', 'B'], ['c'], 7])", "undefined", {"SetItems(f:a/a,b/B,c/c,7/7)"}},
        {"f.setItems([])", "undefined", {"SetItems(f)"}},
        {"f.setItems('ab')", "undefined", {}},
        {"f.getItemAt(3, false)", "item3", {"GetItemAt(f:3,false)"}},
        {"String(f.getItemAt('x'))", "null", {"GetItemAt(f:-1,true)"}},
        {"f.insertItemAt('Nine', 'e9', 2)", "undefined", {"InsertItemAt(f:Nine,e9,2)"}},
        {"f.insertItemAt(9, 5)", "undefined", {"InsertItemAt(f:9,,0)"}},
        {"typeof f.buttonGetIcon()", "object", {"ButtonGetIcon(f:0)"}},
        {"f.buttonGetIcon(0)._refNo", "12", {"ButtonGetIcon(f:0)"}},
        {"typeof f.buttonGetIcon(1)", "undefined", {"ButtonGetIcon(f:1)"}},
        {"typeof f.buttonGetIcon(0, 1)", "object", {"ButtonGetIcon(f:0)"}},
        {"f.buttonSetIcon(f.buttonGetIcon(), 2)", "undefined", {"ButtonGetIcon(f:0)", "ButtonSetIcon(f:12,2)"}},
        {"f.buttonSetIcon({ _refNo: 0 })", "undefined", {}},
        {"f.buttonSetIcon({ _refNo: 3.5 })", "undefined", {}},
        {"f.buttonSetIcon(5)", "undefined", {}},
    };
    open("D", {{"f", ""}, {"plain", ""}});
    host->icons["f"] = 12;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        host->calls.clear();
        EXPECT_EQ(eval("D", std::string("var f = this.getField('f'); String(") + c.script + ")"), c.answer);
        EXPECT_EQ(host->calls, c.calls);
        EXPECT_EQ(host->lastError, 0);
    }
    // The declared argument counts.
    EXPECT_EQ(eval("D", "var f = this.getField('f'); [f.setFocus, f.checkThisBox, f.isBoxChecked, f.clearItems,"
                        " f.insertItemAt, f.setItems, f.getItemAt, f.buttonGetIcon, f.buttonSetIcon]"
                        ".map(function (g) { return g.length; }).join('')"),
              "021031212");
    // No icon: no icon object.
    EXPECT_EQ(eval("D", "typeof this.getField('plain').buttonGetIcon()"), "undefined");
}

TEST_F(ScriptObjectsTest, ColoursConvertCompareAndReachTheHost) {
    struct Case {
        const char *script;
        const char *answer;
    };
    const Case cases[] = {
        {"color.convert(color.black, 'RGB')", "RGB,0,0,0"},
        {"color.convert(['RGB', 1, 1, 1], 'G')", "G,1"},
        {"color.convert(['RGB', 1, 0, 0], 'CMYK')", "CMYK,0,1,1,0"},
        {"color.convert(['RGB', 0.2, 0.4, 0.6], 'XYZ')", "G,0"},
        {"color.convert(['RGB', 1, 0, 0])", "G,0"},
        {"color.convert(['RGB', 1, 0, 0], 5)", "G,0"},
        {"color.convert(color.red, 'T')", "T"},
        {"color.convert(['RGB', 2, 2, 2], 'G')", "G,1"},
        {"color.convert(['RGB', 2, -1, 0], 'RGB')", "RGB,2,-1,0"},
        {"color.convert(color.cyan, 'RGB')", "RGB,0,0.6784,0.9373"},
        {"color.convert('nothing', 'RGB')", "RGB,-1,0,0"},
        {"color.convert(['G', 'x'], 'RGB')", "RGB,-1,0,0"},
        {"color.equal(color.gray, ['RGB', 0.5, 0.5, 0.5])", "true"},
        {"color.equal(color.transparent, ['T', 5])", "false"},
        {"color.equal(color.transparent, ['X'])", "true"},
        {"color.equal('a', 'a')", "false"},
        {"color.equal(color.red)", "false"},
        {"color.equal(color.red, color.red, 1)", "false"},
        {"f.fillColor", "RGB,0.25,0.5,1"},
        {"f.bgColor", "RGB,0.25,0.5,1"},
        {"f.strokeColor", "T"},
        {"f.textColor", "T"},
    };
    open("D", {{"f", ""}});
    host->colours["f"] = {0.25, 0.5, 1};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(eval("D", std::string("var f = this.getField('f'); String(") + c.script + ")"), c.answer);
    }
    host->calls.clear();
    eval("D",
         "var f = this.getField('f'); f.strokeColor = color.transparent; f.fillColor = ['G', 0.5];"
         " f.bgColor = color.magenta; f.textColor = ['RGB', 0, 1, 0]; f.fgColor = 'red'; f.fillColor = [1, 2, 3];");
    EXPECT_EQ(host->calls, (Texts{"SetFieldColor(f:0,-1,-1,-1)", "SetFieldColor(f:1,0.5,0.5,0.5)",
                                  "SetFieldColor(f:1,0.9255,0,0.549)", "SetFieldColor(f:2,0,1,0)"}));
}

TEST(CmykToRgbColor, TheCornersAreTheTable) {
    const double table[16][3] = {
        {1, 1, 1},
        {0.1373, 0.1216, 0.1255},
        {1, 0.949, 0},
        {0.1098, 0.102, 0},
        {0.9255, 0, 0.549},
        {0.1412, 0, 0},
        {0.9294, 0.1098, 0.1412},
        {0.1333, 0, 0},
        {0, 0.6784, 0.9373},
        {0, 0.0588, 0.1412},
        {0, 0.651, 0.3137},
        {0, 0.0745, 0},
        {0.1804, 0.1922, 0.5725},
        {0, 0, 0.0078},
        {0.2118, 0.2119, 0.2235},
        {0, 0, 0},
    };
    for (int corner = 0; corner < 16; ++corner) {
        double rgb[3];
        CmykToRgbColor(corner >> 3 & 1, corner >> 2 & 1, corner >> 1 & 1, corner & 1, rgb);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(rgb[j], table[corner][j]) << corner << " " << j;
    }
    // Between corners the interpolation; outside the cube it goes on.
    double rgb[3];
    CmykToRgbColor(0, 0, 0, 0.5, rgb);
    EXPECT_DOUBLE_EQ(rgb[0], (1 + 0.1373) / 2);
    CmykToRgbColor(0, 0, 0, -1, rgb);
    EXPECT_DOUBLE_EQ(rgb[0], 2 - 0.1373);
}

TEST_F(ScriptObjectsTest, UtilPrintfConvertsWhatItCanAndCopiesTheRest) {
    struct Case {
        const char *call;
        const char *answer;
    };
    const Case cases[] = {
        {"util.printf()", "null"},
        {"typeof util.printf(5)", "number"},
        {"util.printf('%d', 3.7)", "0"},
        {"util.printf('%d', 3)", "3"},
        {"util.printf('%.2f', 3)", "3.00"},
        {"util.printf('%x', 255)", "ff"},
        {"util.printf('%x', -1)", "ffffffff"},
        {"util.printf('%5.1f|%-4d|%+d|%05d', 2.25, 7, 7, 42)", "  2.2|7   |+7|00042"},
        {"util.printf('100%% %s', 'sure')", "100% sure"},
        {"util.printf('%s and %s', 'one')", "one and %s"},
        {"util.printf('%d', 'text')", "0"},
        {"util.printf('%f', 'text')", "0.000000"},
        {"util.printf('%s|%d', null, true)", "null|0"},
        {"util.printf('a\\\\nb\\\\tc\\\\qd\\\\', 1)", "a\nb\tc"
                                                      "qd\\"},
        {"util.printf('%', 1)", "%"},
        {"util.printf('%5s', 'x')", "%5s"},
        {"util.printf('%1.2.3f', 1)", "%1.2.3f"},
        {"util.printf('%999999d', 1)", "%999999d"},
        {"util.printf('%.1001f', 1)", "%.1001f"},
        {"util.printf('%#d %#x', 5, 255)", "5 0xff"},
        {"util.printf('%.99f', 1e300).length", "401"},
        {"util.printf('%1000d', 1).length", "1000"},
    };
    open("D", {{"f", ""}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(eval("D", std::string("String(") + c.call + ")"), c.answer);
        EXPECT_EQ(host->lastError, 0);
    }
    // A hundred conversions in one format.
    std::string format, values, expected;
    char buffer[512];
    for (int i = 0; i < 100; ++i) {
        format += "%.99f%d%x%s";
        values += ", 1e300, " + std::to_string(i) + ", " + std::to_string(i) + ", 's'";
        snprintf(buffer, sizeof buffer, "%.99f%d%xs", 1e300, i, unsigned(i));
        expected += buffer;
    }
    EXPECT_EQ(eval("D", "util.printf('" + format + "'" + values + ")"), expected);
}

TEST_F(ScriptObjectsTest, UtilPrintdWritesTheRunsOfItsFormat) {
    struct Case {
        const char *format;
        const char *answer;
    };
    const Case cases[] = {
        {"'yyyy-mm-dd HH:MM'", "2026-03-05 09:07"},
        {"2", " 3/ 5/2026 9:07:04 am"},
        {"0", "D:20260305090704"},
        {"1", "2026.03.05 09:07:04"},
        {"'mmmm mmm m dddd ddd dd d yy'", "March Mar  3 Thursday Thu 05  5 126"},
        {"'H h hh M s ss t tt'", "9 9 09 7 4 04 a am"},
        {"'mmmmm y HHH x'", "mmmmm y HHH x"},
    };
    open("D", {{"f", ""}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(eval("D", std::string("util.printd(") + c.format + ", new Date(2026, 2, 5, 9, 7, 4))"), c.answer);
    }
    EXPECT_EQ(eval("D", "util.printd('hh tt', new Date(2026, 2, 5, 12, 0, 0))"), "00 pm");
    EXPECT_EQ(eval("D", "var d = new Date(2026, 0, 1); util.printd(7, d) === String(d) && util.printd(null, d) =="
                        " String(d)"),
              "true");
}

TEST_F(ScriptObjectsTest, SimpleCalculateOverEveryFunction) {
    struct Case {
        const char *call;
        const char *written;
    };
    // a = 2, b = "", c = 5, d = 7, none missing.
    const Case cases[] = {
        {"AFSimple_Calculate('SUM', ['a', 'c', 'd'])", "14"},    {"AFSimple_Calculate('SUM', 'a, c,d')", "14"},
        {"AFSimple_Calculate('PRD', ['a', 'c', 'none'])", "10"}, {"AFSimple_Calculate('PRD', ['a', 'b'])", "0"},
        {"AFSimple_Calculate('AVG', ['a', 'b'])", "1"},          {"AFSimple_Calculate('AVG', ['none'])", "0"},
        {"AFSimple_Calculate('MIN', ['none', 'c', 'd'])", "5"},  {"AFSimple_Calculate('MAX', ['none', 'c', 'd'])", "7"},
        {"AFSimple_Calculate('MIN', ['b', 'c'])", "0"},          {"AFSimple_Calculate('MAX', 'd, c')", "7"},
        {"AFSimple_Calculate('SUM', ['group'])", "3"},           {"AFSimple_Calculate('NONE', ['a'])", "0"},
    };
    open("D", {{"a", "2"}, {"b", ""}, {"c", "5"}, {"d", "7"}, {"group.x", "1"}, {"group.y", "2"}, {"total", "99"}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(calculate("D", "total", c.call), Texts{std::string("D|total=") + c.written});
        EXPECT_EQ(host->lastError, 0);
        *host->find("D", "total") = "99";
    }
    // Only the library's functions exist: a keystroke script's function is
    // a reported ReferenceError and nothing is written.
    EXPECT_EQ(calculate("D", "total", "AFNumber_Keystroke(2, 0, 0, 0, '', true); event.value = 1"), Texts{});
    EXPECT_NE(host->lastError, 0);
    EXPECT_EQ(eval("D", "typeof AFNumber_Format + typeof AFDate_FormatEx + typeof AFMakeNumber"),
              "undefinedundefinedfunction");
}

TEST_F(ScriptObjectsTest, AlertFormsAndTimerObjects) {
    struct Case {
        const char *call;
        const char *answer;
        Texts shown;
    };
    const Case cases[] = {
        {"app.alert('m', 3, 1, 't')", "1", {"m"}},
        {"app.alert({ cMsg: 'o', nIcon: 1 })", "1", {"o"}},
        {"app.alert({ cMsg: 5, toString: function () { return 'self'; } })", "1", {"self"}},
        {"app.alert(42)", "1", {"42"}},
        {"app.alert()", "undefined", {}},
        {"app.alert(2.5)", "undefined", {}},
        {"app.alert(true)", "undefined", {}},
        {"app.alert(null)", "undefined", {}},
        {"app.alert({ cMsg: 'x' }, 1)", "undefined", {}},
    };
    open("D", {{"f", ""}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        host->alerts.clear();
        EXPECT_EQ(eval("D", std::string("String(") + c.call + ")"), c.answer);
        EXPECT_EQ(host->alerts, c.shown);
    }
    host->calls.clear();
    EXPECT_EQ(eval("D", "var t = app.setInterval('f()', 250), u = app.setTimeOut('g()', 7.5);"
                        " app.clearTimeOut(t); app.clearInterval(u);"
                        " [t._expr, t._milsec, t._repeat, t._docUid, t._id, u._repeat, typeof u._id].join(' ')"),
              "f() 250 true D T1 false undefined");
    EXPECT_EQ(host->calls, (Texts{"SetTimer(D:f(),250,true)", "KillTimer(D:T1)"}));
    // Malformed timer objects start and stop nothing.
    host->calls.clear();
    eval("D", "app._setTimer({ _expr: 'x', _milsec: '5', _repeat: true, _docUid: 'D' });"
              " app._setTimer({ _expr: function () {}, _milsec: 5, _repeat: true, _docUid: 'D' });"
              " app._setTimer(); app._killTimer({ _id: 5, _docUid: 'D' });");
    EXPECT_EQ(host->calls, Texts{});
}

TEST_F(ScriptObjectsTest, AScriptReachesOnlyItsOwnDocument) {
    open("A", {{"f", "a"}});
    open("B", {{"f", "b"}, {"g", "b"}});
    host->writes.clear();
    host->calls.clear();
    host->reads.clear();
    // Every way to name B from a script of A.
    eval("A", "var other = app.activeDocs[1]; other.getField('f').value = 'x';"
              " other.getField('f').hidden = true; other.getField('f').setFocus();"
              " var set = Object.getOwnPropertyDescriptor(this.getField('f'), 'value').set;"
              " set.call({ docUid: 'B', name: 'f' }, 'y');"
              " var g = this.sub_fields; this.getField('none'); g.kids = [{ docUid: 'B', name: 'g' }]; g.value = 'z';"
              " app._setTimer({ _expr: 'this.getField(\"f\").value = 1', _milsec: 10, _repeat: false,"
              " _docUid: 'B' }); app._killTimer({ _id: 'T1', _docUid: 'B' });"
              " other.pageNum = 2; app.alert({ cMsg: 'SelectImage;focus=f', nType: 10, cTitle: 'B' });"
              " this.result = [other.getField('f').value, other.numPages, other.pageNum].join(' ');");
    EXPECT_EQ(host->writes, Texts{});
    EXPECT_EQ(host->calls, Texts{});
    EXPECT_EQ(host->reads, Texts{});
    EXPECT_EQ(host->alerts, Texts{});
    EXPECT_EQ(eval("A", "this.result"), " 0 -1");
    // Its own document still answers.
    EXPECT_EQ(eval("A", "this.getField('f').value + ' ' + this.numPages"), "a 3");
    EXPECT_EQ(eval("B", "this.getField('f').value"), "b");
}

}  // namespace
