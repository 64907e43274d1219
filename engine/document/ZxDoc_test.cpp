#include "document/ZxDoc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/DynStringPtr.h"
#include "core/PtrList.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "support/Corpus.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"

using tavro::test::TextOf;

namespace {

std::unique_ptr<ZxDoc> Parse(const std::string &text) { return ZxDoc::parse(text.data(), uint32_t(text.size())); }

TEST(ZxDoc, NodesOfEveryKind) {
    auto doc = Parse("<?xml version='1.1' encoding=\"UTF-8\" standalone='yes'?>\n"
                     "<!-- before -->\n"
                     "<!DOCTYPE note SYSTEM \"note.dtd\" [ <!ENTITY a \"]>\"> <!ELEMENT note ANY> ]>\n"
                     "<?style sheet='a'?>\n"
                     "<note id=\"n1\" title='say \"hi\"' empty=\"\" broken>\n"
                     "  <to>Caf&#233; &#xe9; &lt;&gt;&amp;&apos;&quot; &nbsp; &#Xe9;</to>\n"
                     "  <body><![CDATA[a <b> & c]]><!--inner--><?pi data?><br/>tail</body>\n"
                     "</note>\n"
                     "<!-- after -->trailing junk <x>");
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->getXMLDecl(), nullptr);
    EXPECT_EQ(TextOf(doc->getXMLDecl()->getVersion()), "1.1");
    EXPECT_EQ(TextOf(doc->getXMLDecl()->getEncoding()), "UTF-8");
    EXPECT_TRUE(doc->getXMLDecl()->getStandalone());
    ASSERT_NE(doc->getDocTypeDecl(), nullptr);
    EXPECT_EQ(TextOf(doc->getDocTypeDecl()->getName()), "note");

    // The document's children in order: declaration, comment, document
    // type, instruction, root, comment.
    std::string kinds;
    for (ZxNode *n = doc->getFirstChild(); n; n = n->getNextSibling())
        kinds += n->isXMLDecl()       ? "X"
                 : n->isComment()     ? "C"
                 : n->isDocTypeDecl() ? "D"
                 : n->isPI()          ? "P"
                 : n->isElement()     ? "E"
                                      : "?";
    EXPECT_EQ(kinds, "XCDPEC");

    ZxElement *note = doc->getRoot();
    ASSERT_TRUE(note->isElementNamed("note"));
    EXPECT_EQ(TextOf(note->findAttr("id")->getValue()), "n1");
    EXPECT_EQ(TextOf(note->findAttr("title")->getValue()), "say \"hi\"");
    EXPECT_EQ(TextOf(note->findAttr("empty")->getValue()), "");
    EXPECT_EQ(note->findAttr("broken"), nullptr);
    EXPECT_EQ(TextOf(note->getFirstAttr()->getNextAttr()->getName()), "title");

    ZxElement *to = note->findElement("to");
    ASSERT_NE(to, nullptr);
    // &#Xe9; (upper-case X) is no hexadecimal reference: a zero byte, then
    // the text as it stands.
    EXPECT_EQ(TextOf(to->getText()), std::string("Caf\xC3\xA9 \xC3\xA9 <>&'\" &nbsp; \0Xe9;", 27));
    ZxElement *body = note->findElement("body");
    ZxNode *cdata = body->getFirstChild();
    ASSERT_TRUE(cdata->isCharData());
    EXPECT_FALSE(static_cast<ZxCharData *>(cdata)->isParsed());
    EXPECT_EQ(TextOf(static_cast<ZxCharData *>(cdata)->getData()), "a <b> & c");
    EXPECT_EQ(TextOf(static_cast<ZxComment *>(cdata->getNextSibling())->getText()), "inner");
    auto *pi = static_cast<ZxPI *>(cdata->getNextSibling()->getNextSibling());
    EXPECT_EQ(TextOf(pi->getTarget()), "pi");
    EXPECT_EQ(TextOf(pi->getText()), "data");
    EXPECT_TRUE(body->getLastChild()->isCharData());
    // White space between elements is kept as character data.
    EXPECT_EQ(note->findChildElements("to").size(), 1u);
    EXPECT_TRUE(note->getFirstChild()->isCharData());
}

TEST(ZxDoc, DeclarationDefaultsAndSearchOrder) {
    auto doc = Parse("<?xml encoding='x' standalone='no'?><a><b><c id='deep'/></b><c id='late'/></a>");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(TextOf(doc->getXMLDecl()->getVersion()), "1.0");
    EXPECT_FALSE(doc->getXMLDecl()->getStandalone());
    // The nested element comes before a later sibling's.
    EXPECT_EQ(TextOf(doc->findElement("c")->findAttr("id")->getValue()), "deep");
    EXPECT_EQ(doc->findElement("zz"), nullptr);
    EXPECT_EQ(doc->getRoot()->findChildElements("c").size(), 1u);
}

TEST(ZxDoc, MalformedInput) {
    struct Case {
        std::string text;
        bool hasRoot;
    } cases[] = {
        {"", false},
        {"just text", false},
        {"<!-- only a comment -->", false},
        {"<?xml version='1.0'?>", false},
        {"<!-- unterminated <a/>", false},
        {"<", true},
        {"<a", true},
        {"<a b='unterminated", true},
        {"<a><b>no end tags", true},
        {"<a><![CDATA[open", true},
        {"<a>&#99999999999999999999;&", true},
        {"<!DOCTYPE x [ '>' ", false},
        // A byte-order mark before the declaration is accepted.
        {"\xEF\xBB\xBF<?xml version='1.0'?><r/>", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        auto doc = Parse(c.text);
        EXPECT_EQ(doc != nullptr, c.hasRoot);
    }
    // A missing end tag ends the element at the end of the buffer with all
    // its children.
    auto open = Parse("<a><b>x</b><c>y");
    ASSERT_NE(open, nullptr);
    EXPECT_NE(open->findElement("c"), nullptr);
    EXPECT_EQ(TextOf(open->findElement("c")->getText()), "y");
    // An unterminated comment gives no node; an unterminated CDATA keeps the rest.
    auto comment = Parse("<a>t<!-- never closed");
    EXPECT_TRUE(comment->getRoot()->getLastChild()->isCharData());
    auto cdata = Parse("<a><![CDATA[rest of it");
    EXPECT_EQ(TextOf(static_cast<ZxCharData *>(cdata->getRoot()->getFirstChild())->getData()), "rest of it");
    // An end tag that only begins with the element's name is not its end.
    auto longer = Parse("<a><ab>1</ab>2</a>");
    EXPECT_EQ(longer->getRoot()->getLastChild()->isCharData(), true);
    // Nesting deeper than the bound ends the parse without overflowing.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<d>";
    auto d = Parse(deep);
    ASSERT_NE(d, nullptr);
}

TEST(ZxDocCorpus, MetadataPacketsOfRealFiles) {
    REQUIRE_CORPUS();
    const std::vector<std::string> files = tavro::test::CorpusPdfFiles();
    int packets = 0;
    for (const std::string &path : files) {
        SCOPED_TRACE(path);
        EngineDocument doc(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
        if (!doc.isOk()) {
            EXPECT_FALSE(tavro::test::CorpusFileShouldOpen(path)) << path << " does not open";
            continue;
        }
        const tavro::DynStringPtr meta(doc.getCatalog()->readMetadata());
        if (!meta.get()) continue;
        const bool xmp = meta->view().find("rdf:RDF") != std::string_view::npos;
        std::unique_ptr<ZxDoc> x = ZxDoc::parse(meta->getCString(), uint32_t(meta->getLength()));
        if (!xmp) continue;
        ++packets;
        ASSERT_NE(x, nullptr);
        EXPECT_NE(x->findElement("rdf:RDF"), nullptr);
    }
    EXPECT_GT(packets, 5);
}

}  // namespace
