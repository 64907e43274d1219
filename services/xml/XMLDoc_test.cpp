#include "xml/XMLDoc.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Utf16.h"
#include "support/TempDir.h"

namespace {

using tavro::test::TempDir;

std::u16string W(const std::string &s) { return plat::Utf8ToUtf16(s); }
std::string N(const std::u16string &s) { return plat::Utf16ToUtf8(s); }

std::string RootText(CXMLDoc &doc) {
    std::u16string t;
    const std::string root = plat::NodeName(doc.document()->root());
    return doc.GetPathText(W(root), &t) == 1 ? N(t) : "<none>";
}

TEST(CXMLDoc, LoadEncodedBufferTakesTheDeclaredEncoding) {
    const struct {
        const char *name;
        std::string bytes;
        const char *text;
    } cases[] = {
        {"lower-case utf-8", "<?xml version=\"1.0\" encoding=\"utf-8\"?><a>\xED\x95\x9C</a>", "\xED\x95\x9C"},
        {"single quotes", "  \r\n<?xml version='1.0' encoding='UTF-8'?><a>x</a>", "x"},
        {"EUC-KR", "<?xml version=\"1.0\" encoding=\"EUC-KR\"?><a>\xC7\xD1\xB1\xDB</a>", "\xED\x95\x9C\xEA\xB8\x80"},
        {"byte-order mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?><a>\xEA\xB8\x80</a>", "\xEA\xB8\x80"},
        {"no declaration", "<a>plain</a>", "plain"},
        {"Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", "\xC3\xA9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CXMLDoc doc;
        ASSERT_TRUE(doc.LoadEncodedString(c.bytes));
        EXPECT_EQ(c.text, RootText(doc));
    }
    // A declaration that does not end within 255 bytes names no encoding.
    const std::string longDecl = "<?xml version=\"1.0\"" + std::string(260, ' ') + "encoding=\"EUC-KR\"?>";
    EXPECT_EQ("", tavro::DeclaredXmlEncoding(reinterpret_cast<const uint8_t *>(longDecl.data()), longDecl.size()));
    CXMLDoc bad;
    EXPECT_FALSE(bad.LoadEncodedString("<a><b></a>"));
    EXPECT_FALSE(bad.document());
}

TEST(CXMLDoc, EntitiesAndDtdsAreNeverFetchedOrExpanded) {
    TempDir tmp;
    const std::string secret = tmp.writeFile("secret.txt", "TOPSECRET");
    const std::string external =
        "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x SYSTEM \"file://" + secret + "\">]><a>&x;</a>";
    const std::string dtd =
        "<?xml version=\"1.0\"?><!DOCTYPE a SYSTEM \"file://" + tmp.file("missing.dtd") + "\"><a>ok</a>";
    std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e0 \"lol\">";
    for (int i = 1; i < 10; ++i)
        bomb += "<!ENTITY e" + std::to_string(i) + " \"" + std::string() + "&e" + std::to_string(i - 1) + ";&e" +
                std::to_string(i - 1) + ";&e" + std::to_string(i - 1) + ";&e" + std::to_string(i - 1) + ";\">";
    bomb += "]><a>&e9;</a>";
    for (const std::string &text : {external, dtd, bomb}) {
        CXMLDoc doc;
        if (!doc.LoadEncodedString(text)) continue;  // refusing is fine too
        EXPECT_EQ(std::string::npos, N(doc.GetXML()).find("TOPSECRET"));
        EXPECT_EQ(std::string::npos, N(doc.GetXML()).find("lollol"));
        EXPECT_LT(doc.GetXML().size(), 200u);
    }
    CXMLDoc fromFile;
    ASSERT_TRUE(fromFile.LoadFile(W(tmp.writeFile("ext.xml", external))));
    EXPECT_EQ(std::string::npos, N(fromFile.GetXML()).find("TOPSECRET"));
}

TEST(CXMLDoc, TextOutDeclarationsAndSaving) {
    CXMLDoc doc;
    doc.SetEncoding(u"UTF-8");  // on an empty wrapper: only the declaration
    EXPECT_EQ(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", doc.GetXML());

    ASSERT_TRUE(doc.LoadXMLString(u"<?xml version=\"1.0\" encoding=\"EUC-KR\"?>\n<a>\uD55C</a>"));
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xED\x95\x9C</a>", doc.GetXMLUtf8());
    ASSERT_TRUE(doc.LoadXMLString(u"<a/>"));
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", doc.GetXMLUtf8());

    // Saved in the encoding the declaration names.
    TempDir tmp;
    ASSERT_TRUE(doc.LoadXMLString(u"<a>\uD55C</a>"));
    doc.SetEncoding(u"EUC-KR");
    ASSERT_EQ(1, doc.SaveFile(W(tmp.file("k.xml"))));
    std::string bytes;
    ASSERT_TRUE(tmp.readFile("k.xml", &bytes));
    EXPECT_NE(std::string::npos, bytes.find("encoding=\"EUC-KR\""));
    EXPECT_NE(std::string::npos, bytes.find("<a>\xC7\xD1</a>"));
    CXMLDoc again;
    ASSERT_TRUE(again.LoadFile(W(tmp.file("k.xml"))));
    EXPECT_EQ("\xED\x95\x9C", RootText(again));

    EXPECT_EQ(0, doc.SaveFile(W(tmp.file("no/such/folder/x.xml"))));
    ASSERT_FALSE(doc.lastErrorText.empty());
    EXPECT_EQ(u'(', doc.lastErrorText[0]);
    EXPECT_NE(0, doc.lastErrorCode);

    EXPECT_FALSE(doc.LoadFile(W(tmp.file("missing.xml"))));
    EXPECT_FALSE(doc.document());  // dropped even though it held one
}

TEST(CXMLDoc, PathTextCreatesAndAddresses) {
    CXMLDoc doc;
    EXPECT_EQ(5, doc.SetPathText(u"Form.Name", u"x"));
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Form><Name>x</Name></Form>\n", N(doc.GetXML()));
    EXPECT_EQ(3, doc.SetPathText(u"Age", u"7"));  // under the root
    EXPECT_EQ(1 + 2 * 3, doc.SetPathText(u"Form.Item[2]", u"third"));
    std::u16string t;
    EXPECT_EQ(1, doc.GetPathText(u"Item[2]", &t));
    EXPECT_EQ(u"third", t);
    EXPECT_EQ(1, doc.GetPathText(u"Form.Item[0]", &t));
    EXPECT_EQ(u"", t);
    EXPECT_EQ(1, doc.SetPathText(u"Form..Name", u"y"));
    EXPECT_EQ(1, doc.GetPathText(u"Name", &t));
    EXPECT_EQ(u"y", t);
    EXPECT_EQ("<Form><Name>y</Name><Age>7</Age><Item/><Item/><Item>third</Item></Form>",
              N(doc.GetXML()).substr(39, 71));

    // Normalised names.
    EXPECT_EQ(3, doc.SetPathText(u"1st", u"a"));
    EXPECT_EQ(3, doc.SetPathText(u"my field", u"b"));
    EXPECT_EQ(3, doc.SetPathText(u"xmlData", u"c"));
    EXPECT_EQ(1, doc.GetPathText(u"_1st", &t));
    EXPECT_EQ(u"a", t);
    EXPECT_EQ(1, doc.GetPathText(u"my_field", &t));
    EXPECT_EQ(u"b", t);
    EXPECT_EQ(1, doc.GetPathText(u"_xmlData", &t));
    EXPECT_EQ(u"c", t);

    // Error codes.
    t = u"unchanged";
    EXPECT_EQ(-2, doc.GetPathText(u"Form", &t));
    EXPECT_EQ(u"unchanged", t);
    EXPECT_EQ(-2, doc.SetPathText(u"Form", u"z"));
    EXPECT_EQ(-1, doc.GetPathText(u"Nothing", &t));
    EXPECT_EQ(-1, doc.GetPathText(u"Form.Nothing", &t));
    EXPECT_EQ(-1, doc.GetPathText(u"", &t));
    EXPECT_EQ(0, doc.SetPathText(u"a#b", u"z"));  // a name the DOM refuses
    CXMLDoc empty;
    EXPECT_EQ(0, empty.GetPathText(u"Form", &t));
    EXPECT_EQ(0, empty.SetPathAttribute(u"Form", u"a", u"b"));
}

TEST(CXMLDoc, PathAttributes) {
    CXMLDoc doc;
    ASSERT_TRUE(doc.LoadXMLString(u"<Form><P id=\"1\"/><P id=\"2\"><Q/></P></Form>"));
    std::u16string t;
    EXPECT_EQ(1, doc.GetPathAttribute(u"Form.P[1]", u"id", &t));
    EXPECT_EQ(u"2", t);
    EXPECT_EQ(-1, doc.GetPathAttribute(u"P", u"ID", &t));  // case counts
    EXPECT_EQ(-3, doc.GetPathAttribute(u"P", u"@id", &t));
    EXPECT_EQ(-3, doc.GetPathAttribute(u"Form.@P", u"id", &t));
    EXPECT_EQ(0, doc.SetPathAttribute(u"P[1].Q", u"v", u"a&b<\""));
    EXPECT_EQ(1, doc.GetPathAttribute(u"Q", u"v", &t));
    EXPECT_EQ(u"a&b<\"", t);
    const std::u16string before = doc.GetXML();
    EXPECT_EQ(-1, doc.SetPathAttribute(u"Form.R", u"v", u"x"));
    EXPECT_EQ(-3, doc.SetPathAttribute(u"Q", u"", u"x"));
    EXPECT_EQ(before, doc.GetXML());

    CXMLElement e(doc.document(), plat::ElementsNamed(doc.document()->raw(), "Q")[0]);
    e.SetAttributeDouble(u"d", 0.5);
    EXPECT_EQ(u"0.500", e.GetAttribute(u"d"));
    EXPECT_DOUBLE_EQ(0.5, e.GetAttributeDouble(u"d"));
    e.SetAttribute(u"b", u"YES");
    EXPECT_TRUE(e.GetAttributeBool(u"b"));
    e.SetAttribute(u"b", u"1");
    EXPECT_FALSE(e.GetAttributeBool(u"b"));
    EXPECT_FALSE(e.GetAttributeBool(u"absent"));
    e.SetAttribute(u"n", u"  -42xyz");
    EXPECT_EQ(-42, e.GetAttributeInt(u"n"));
    EXPECT_EQ(0, e.GetAttributeInt(u"absent"));
    e.SetAttributeBool(u"f", false);
    EXPECT_EQ(u"N", e.GetAttribute(u"f"));
}

TEST(CXMLDoc, MergesTextAndFiles) {
    CXMLDoc doc;
    const std::u16string text = u"<Other a=\"1\"><Name>n</Name></Other>";
    ASSERT_TRUE(doc.MergeXMLText(text));  // into nothing: a plain load
    EXPECT_EQ(text + u"\n", doc.GetXML());

    CXMLDoc form;
    ASSERT_EQ(5, form.SetPathText(u"Form.Name", u"old"));
    ASSERT_TRUE(form.MergeXMLText(u"<Data x=\"1\"><Name>new</Name><Extra k=\"v\">e</Extra></Data>"));
    // Merged elements end up under the existing root, without the attributes
    // of elements that did not exist there.
    // Source paths start at the source's root, so Data goes below Form.
    EXPECT_EQ("<Form><Name>old</Name><Data><Name>new</Name><Extra>e</Extra></Data></Form>\n",
              N(form.GetXML()).substr(39));

    TempDir tmp;
    const std::string file = tmp.writeFile("m.xml", "<Form><Name a=\"z\">file</Name></Form>");
    ASSERT_TRUE(form.MergeXMLFile(W(file)));
    std::u16string t;
    EXPECT_EQ(1, form.GetPathText(u"Form.Name", &t));
    EXPECT_EQ(u"file", t);
    EXPECT_EQ(1, form.GetPathAttribute(u"Name", u"a", &t));
    EXPECT_EQ(u"z", t);

    CXMLDoc copy;
    EXPECT_TRUE(form.MergeInto(copy));
    EXPECT_EQ(form.GetXML(), copy.GetXML());
    CXMLDoc none;
    EXPECT_FALSE(none.MergeInto(copy));
    EXPECT_FALSE(copy.document());
}

}  // namespace
