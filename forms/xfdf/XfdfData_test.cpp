// XFDF field exchange: hand-made files after the published format (with and
// without the namespace, nested, unnamed, value beside children, entities
// and DTDs left alone, malformed XML), the nested writing of dotted names
// checked by xmllint, saving over a file, and the form's values carried from
// one copy of a document into another.
#include "xfdf/XfdfData.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/Utf16.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/forms/FormFixtures.h"
#include "support/forms/FormSession.h"

using namespace tavro::test;

namespace {

using Records = std::vector<std::pair<std::string, std::string>>;

Records RecordsOf(const CXfdfData &data) {
    Records out;
    if (data.fields)
        for (const auto &f : data.fields->items)
            out.push_back({plat::Utf16ToUtf8(f->name), plat::Utf16ToUtf8(f->value)});
    return out;
}

std::string Xfdf(const std::string &fields, bool withNamespace = true) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xfdf") +
           (withNamespace ? " xmlns=\"http://ns.adobe.com/xfdf/\" xml:space=\"preserve\"" : "") +
           "><f href=\"doc.pdf\"/><ids original=\"AB\" modified=\"CD\"/><fields>" + fields + "</fields></xfdf>";
}

std::string Xpath(const std::string &path, const std::string &expr) {
    std::string out;
    RunTool(CommandLine({"xmllint", "--xpath", expr, path}) + " 2>/dev/null", &out);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace

TEST(XfdfData, ReadsHandMadeFiles) {
    const std::string nested = "<field name=\"addr\"><field name=\"city\"><value>Gen\xC3\xA8ve</value></field>"
                               "<field><value>unnamed</value></field></field><field name=\"empty\"/>";
    struct Case {
        const char *what;
        std::string xml;
        Records records;
    } cases[] = {
        {"namespace", Xfdf(nested), {{"addr.city", "Gen\xC3\xA8ve"}, {"addr", "unnamed"}, {"empty", ""}}},
        {"no namespace", Xfdf(nested, false), {{"addr.city", "Gen\xC3\xA8ve"}, {"addr", "unnamed"}, {"empty", ""}}},
        {"prefixed",
         "<x:xfdf xmlns:x=\"http://ns.adobe.com/xfdf/\"><x:fields><x:field name=\"a\"><x:value>1</x:value>"
         "<x:value>2</x:value></x:field></x:fields></x:xfdf>",
         {{"a", "1"}}},
        {"value and children",
         Xfdf("<field name=\"a\"><value>top</value><field name=\"b\"><value>kid</value></field></field>"),
         {{"a", "top"}, {"a.b", "kid"}}},
        {"internal entity",
         "<?xml version=\"1.0\"?><!DOCTYPE xfdf [<!ENTITY e SYSTEM \"file:///etc/passwd\"><!ENTITY big \"xxxx\">]>"
         "<xfdf><fields><field name=\"a\"><value>&e;&big;</value></field></fields></xfdf>",
         {{"a", ""}}},
        {"external DTD",
         "<?xml version=\"1.0\"?><!DOCTYPE xfdf SYSTEM \"http://127.0.0.1:9/xfdf.dtd\">"
         "<xfdf><fields><field name=\"a\"><value>v</value></field></fields></xfdf>",
         {{"a", "v"}}},
        {"malformed", "<xfdf><fields><field name=\"a\"><value>v</value></field></xfdf>", {}},
        {"another root", "<fdf><fields><field name=\"a\"><value>v</value></field></fields></fdf>", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXfdfData data;
        EXPECT_EQ(data.LoadBytes(c.xml), int(c.records.size()));
        EXPECT_EQ(RecordsOf(data), c.records);
    }
    CXfdfData data;
    data.LoadBytes(Xfdf(nested));
    EXPECT_EQ(data.href, u"doc.pdf");
    EXPECT_EQ(data.original, u"AB");
    EXPECT_EQ(data.modified, u"CD");
}

// Dotted names nest; a name and its children keep both; a leading dot stays
// in one name; a repeated name keeps its first value.
TEST(XfdfDataReference, WritesNestedFieldsAndReadsThemBack) {
    REQUIRE_TOOL("xmllint");
    TempDir dir;
    CXfdfData data;
    data.Assign(u"d\u00e9j\u00e0.pdf", u"0A1B", u"");
    data.fields = std::make_unique<CXfdfFieldList>();
    const Records records = {{"a.b", "1"}, {"a", "top"}, {"a.c", "2"},   {".x", "dot"},
                             {"c", "C"},   {"c.d", "D"}, {"c", "again"}, {"n", "\xE6\x97\xA5 <&>"}};
    for (const auto &[name, value] : records)
        data.fields->items.push_back(std::make_unique<CXfdfField>(plat::Utf8ToUtf16(name), plat::Utf8ToUtf16(value)));
    const std::string path = dir.file("out.xfdf");
    ASSERT_EQ(data.Save(plat::Utf8ToUtf16(path), false, true), 1);

    CXfdfData back;
    EXPECT_EQ(back.Load(plat::Utf8ToUtf16(path)), 7);
    const Records expected = {
        {"a", "top"}, {"a.b", "1"}, {"a.c", "2"}, {".x", "dot"}, {"c", "C"}, {"c.d", "D"}, {"n", "\xE6\x97\xA5 <&>"}};
    EXPECT_EQ(RecordsOf(back), expected);
    EXPECT_EQ(back.href, u"d\u00e9j\u00e0.pdf");
    EXPECT_EQ(back.original, u"0A1B");

    std::string out;
    EXPECT_EQ(RunTool(CommandLine({"xmllint", "--noout", path}) + " 2>&1", &out), 0) << out;
    auto count = [&](const std::string &expr) { return Xpath(path, "count(" + expr + ")"); };
    const std::string x = "/*[local-name()='xfdf' and namespace-uri()='http://ns.adobe.com/xfdf/']";
    EXPECT_EQ(count(x + "/*[local-name()='f' and @href]"), "1");
    EXPECT_EQ(count(x + "/*[local-name()='ids' and @original='0A1B' and @modified='']"), "1");
    EXPECT_EQ(count(x + "/*[local-name()='fields']/*[local-name()='field']"), "4");
    EXPECT_EQ(count(x + "//*[local-name()='field' and @name='a']/*[local-name()='field']"), "2");
    EXPECT_EQ(count(x + "//*[local-name()='field' and @name='a']/*[local-name()='value']"), "1");
    EXPECT_EQ(count(x + "//*[local-name()='field' and @name='.x']"), "1");
    EXPECT_EQ(Xpath(path, "string(/*/@*[local-name()='space'])"), "preserve");
}

TEST(XfdfData, SaveReplacesTheFileOrLeavesIt) {
    TempDir dir;
    CXfdfData data;
    data.fields = std::make_unique<CXfdfFieldList>();
    data.fields->items.push_back(std::make_unique<CXfdfField>(u"a", u"1"));
    const std::string path = dir.writeFile("old.xfdf", "old");
    ASSERT_EQ(data.Save(plat::Utf8ToUtf16(path), false, true), 1);
    CXfdfData back;
    EXPECT_EQ(back.Load(plat::Utf8ToUtf16(path)), 1);
    // Without fields the element is written empty.
    ASSERT_EQ(data.Save(plat::Utf8ToUtf16(path), false, false), 1);
    EXPECT_EQ(back.Load(plat::Utf8ToUtf16(path)), 0);
    EXPECT_NE(data.ToXml(false, true).find("<fields><field name=\"a\"><value>1</value></field></fields>"),
              std::string::npos);
    EXPECT_EQ(data.Save(plat::Utf8ToUtf16(dir.file("missing/out.xfdf")), false, true), 0);
    EXPECT_EQ(back.Load(plat::Utf8ToUtf16(dir.file("missing/out.xfdf"))), 0);
    EXPECT_EQ(back.Load(plat::Utf8ToUtf16(dir.file("none.xfdf"))), 0);
}

// The form's values go out to a file and into a fresh copy of the document;
// a table chooses the fields to include or exclude.
TEST(XfdfData, CarriesFormValues) {
    TempDir dir;
    const std::string pdf = dir.writeFile("form.pdf", MakeFormFixture());
    const std::string copy = dir.writeFile("copy.pdf", MakeFormFixture());
    FormSession source(pdf);
    ASSERT_TRUE(source.ok);
    const int name = source.find(u"name");
    ASSERT_GE(name, 0);
    ASSERT_EQ(source.model->SetFieldValue(name, u"Ren\u00e9e \u65e5"), 1);

    CXfdfData all;
    const int count = all.CollectFields(*source.model, nullptr, 0);
    EXPECT_EQ(count, source.model->GetFieldCount());
    const std::unordered_map<int, int> table = {{name, 1}};
    CXfdfData only, others;
    EXPECT_EQ(only.CollectFields(*source.model, &table, 0), 1);
    EXPECT_EQ(others.CollectFields(*source.model, &table, 1), count - 1);
    ASSERT_EQ(RecordsOf(only).size(), 1u);
    EXPECT_EQ(RecordsOf(only)[0].first, "name");

    const std::string xfdf = dir.file("values.xfdf");
    ASSERT_EQ(all.Save(plat::Utf8ToUtf16(xfdf), false, true), 1);
    CXfdfData loaded;
    EXPECT_GT(loaded.Load(plat::Utf8ToUtf16(xfdf)), 0);
    FormSession target(copy);
    ASSERT_TRUE(target.ok);
    EXPECT_GE(loaded.ApplyFields(*target.model), 1);
    EXPECT_EQ(target.value(target.find(u"name")), "Ren\xC3\xA9"
                                                  "e \xE6\x97\xA5");
    for (int n = 0; n < source.model->GetFieldCount(); ++n) EXPECT_EQ(target.value(n), source.value(n)) << n;
}
