#include "talk/Talk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "base/Utf16.h"
#include "support/TempDir.h"
#include "xml/XMLDoc.h"

namespace {

using tavro::test::TempDir;

std::u16string W(const std::string &s) { return plat::Utf8ToUtf16(s); }

const char *const kClassXml =
    "<TalkClass sq=\"7\" nm=\"Review\" needLogin=\"yes\" use=\"Y\"><details>"
    "<detail sq=\"1\" nm=\"Note\" elementNm=\"note\" type=\"TEXTAREA\" size=\"1999\" mandatory=\"yes\"/>"
    "<detail sq=\"2\" nm=\"Short\" elementNm=\"short\" type=\"SELECT\" size=\"5\" mandatory=\"N\">"
    "<enum><item sq=\"a\" nm=\"A\" val=\"1\"/><item sq=\"b\" nm=\"B\" val=\"2\"/></enum></detail>"
    "<detail elementNm=\"free\"/></details></TalkClass>";

std::unique_ptr<CTalkClass> LoadedClass() {
    auto c = std::make_unique<CTalkClass>();
    EXPECT_EQ(3, c->LoadScheme(kClassXml));
    return c;
}

TEST(CTalkClass, ReadsDeclarations) {
    std::unique_ptr<CTalkClass> loaded = LoadedClass();
    CTalkClass &c = *loaded;
    EXPECT_EQ(u"7", c.sq);
    EXPECT_EQ(u"Review", c.nm);
    EXPECT_TRUE(c.needLogin);
    EXPECT_TRUE(c.use);
    ASSERT_EQ(3u, c.details.size());
    EXPECT_EQ(u"note", c.details[0]->elementNm);
    EXPECT_EQ(u"TEXTAREA", c.details[0]->type);
    EXPECT_EQ(1999, c.details[0]->size);
    EXPECT_TRUE(c.details[0]->mandatory);
    EXPECT_FALSE(c.details[1]->mandatory);
    ASSERT_EQ(2u, c.details[1]->items.size());
    EXPECT_EQ(u"2", c.details[1]->items[1]->val);
    EXPECT_EQ(0, c.details[2]->size);
    EXPECT_FALSE(c.details[2]->mandatory);

    // A scheme of another root, or no XML, leaves the class alone.
    EXPECT_EQ(0, c.LoadScheme("<TalkActivate/>"));
    EXPECT_EQ(-1, c.LoadScheme("not xml <"));
    EXPECT_EQ(3u, c.details.size());
    // A second load keeps only its own inputs.
    EXPECT_EQ(0, c.LoadScheme("<TalkClass sq=\"8\"/>"));
    EXPECT_TRUE(c.details.empty());
    EXPECT_FALSE(c.needLogin);
}

TEST(CTalk, WrittenAndReadBack) {
    const std::unique_ptr<CTalkClass> loaded = LoadedClass();
    const CTalkClass &cls = *loaded;
    CTalk talk(&cls);
    talk.talkId = u"ANNOT-NM-1";
    talk.upperTalkId = u"PARENT";
    talk.talker = std::make_unique<CTalker>();
    talk.talker->volumeId = u"VOL";
    talk.talker->macAddr = u"001122334455";
    talk.talker->SetValue(u"nm", u"  Kim \t\r\n");
    ASSERT_TRUE(talk.SetContent(u"says ]]> here \uD55C"));
    talk.contents[u"short"] = u"abcdefgh";
    ASSERT_TRUE(talk.SetAppearance(3, "<annot a=\"1\"/>"));

    CXMLDoc doc;
    ASSERT_TRUE(doc.CreateNew(u"UTF-8"));
    xmlNodePtr root = plat::NewElement(doc.document()->raw(), "Talks", nullptr);
    xmlDocSetRootElement(doc.document()->raw(), root);
    talk.Save(doc.document()->raw(), root);
    const std::string text = doc.GetXMLUtf8();
    EXPECT_NE(std::string::npos, text.find("<![CDATA[says ]] > here \xED\x95\x9C]]>"));

    CXMLDoc back;
    ASSERT_TRUE(back.LoadEncodedString(text));
    CTalk read(&cls);
    ASSERT_TRUE(read.Load(plat::ElementsNamed(back.document()->raw(), "Talk")[0]));
    EXPECT_EQ(talk.talkId, read.talkId);
    EXPECT_EQ(talk.upperTalkId, read.upperTalkId);
    EXPECT_EQ(talk.classSq, read.classSq);
    EXPECT_EQ(u"", read.classNm);  // not written
    EXPECT_EQ(talk.tstamp, read.tstamp);
    ASSERT_TRUE(read.talker);
    EXPECT_EQ(u"VOL", read.talker->volumeId);
    EXPECT_EQ(u"001122334455", read.talker->macAddr);
    EXPECT_EQ(u"  Kim", read.talker->GetValue(u"nm"));
    ASSERT_TRUE(read.appearance);
    EXPECT_EQ(3, read.appearance->page);
    EXPECT_EQ(talk.appearance->xml, read.appearance->xml);
    EXPECT_EQ(u"says ]] > here \uD55C", read.GetContent());
    EXPECT_EQ(u"abcde", read.GetContent(u"short"));  // cut to the input's size
    EXPECT_EQ(u"", read.GetContent(u"free"));

    // Without talker or contents: no talker, and with a class false.
    CXMLDoc bare;
    ASSERT_TRUE(bare.LoadEncodedString("<Talk talkId=\"x\"><appearance page=\"2\">not base64!</appearance></Talk>"));
    CTalk b(&cls);
    EXPECT_FALSE(b.Load(bare.document()->root()));
    EXPECT_FALSE(b.talker);
    ASSERT_TRUE(b.appearance);
    EXPECT_EQ(u"", b.appearance->xml);  // not Base64: dropped
    // A mandatory input that is missing fails the contents.
    CXMLDoc partial;
    ASSERT_TRUE(partial.LoadEncodedString("<Talk><contents><short>s</short></contents></Talk>"));
    CTalk p(&cls);
    EXPECT_FALSE(p.Load(partial.document()->root()));
}

TEST(CTalk, ContentStampsAppearanceAndTree) {
    CTalk t;  // no class: the default element is "note"
    EXPECT_EQ(u"note", t.DefaultElement());
    EXPECT_EQ(17u, t.tstamp.size());
    ASSERT_TRUE(t.SetContent(u"a"));
    const std::u16string stamp = t.tstamp;
    EXPECT_FALSE(t.SetContent(u"a"));
    EXPECT_EQ(stamp, t.tstamp);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_TRUE(t.SetContent(u"b"));
    EXPECT_GT(t.tstamp, stamp);
    EXPECT_EQ(u"b", t.contents[u"note"]);

    EXPECT_EQ("", t.GetAppearanceXml());
    const struct {
        const char *stored, *expect;
    } cases[] = {
        {"<a/>", "<?xml version=\"1.0\" encoding=\"EUC-KR\"?><a/>"},
        {"<?xml version=\"1.0\"?><a/>", "<?xml version=\"1.0\" encoding=\"EUC-KR\"?><a/>"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"},
    };
    for (const auto &c : cases) {
        t.SetAppearance(1, c.stored);
        EXPECT_EQ(c.expect, t.GetAppearanceXml());
    }
    EXPECT_FALSE(t.SetAppearance(5, cases[2].stored));  // same text: only the page changes
    EXPECT_EQ(5, t.appearance->page);

    auto child = std::make_unique<CTalk>();
    auto grandchild = std::make_unique<CTalk>();
    grandchild->number = 42;
    CTalk *g = grandchild.get();
    child->replies.push_back(std::move(grandchild));
    CTalk *c = child.get();
    t.replies.push_back(std::move(child));
    EXPECT_EQ(g, t.FindByNumber(42));
    EXPECT_EQ(nullptr, t.FindByNumber(7));
    EXPECT_EQ(-1, t.RemoveReply(g));  // not a direct reply
    std::unique_ptr<CTalk> taken;
    EXPECT_EQ(0, t.RemoveReply(c, &taken));
    EXPECT_EQ(c, taken.get());
    EXPECT_TRUE(t.replies.empty());
}

// Points the settings folder at a temporary one for the test's life.
struct ConfigHome {
    explicit ConfigHome(const std::string &path) {
        const char *old = std::getenv("XDG_CONFIG_HOME");
        had = old != nullptr;
        if (old) saved = old;
        setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    }
    ~ConfigHome() {
        if (had)
            setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    bool had;
    std::string saved;
};

TEST(OwnTalker, IdentityFileRoundTripsAndTakesThisMachine) {
    TempDir tmp;
    ConfigHome home(tmp.path());
    CTalker none;
    EXPECT_EQ(0, none.LoadMySelf());
    tavro::InitOwnTalker(&none);
    EXPECT_FALSE(none.GetValue(u"nm").empty());  // the login name

    CTalker me;
    me.volumeId = u"OTHER-MACHINE";
    me.macAddr = u"AABBCCDDEEFF";
    me.SetValue(u"nm", u"  Lee  ");
    me.SetValue(u"team", u"docs");
    ASSERT_EQ(1, me.SaveMySelf());
    const std::string file = tavro::AnnotationFolder() + "/MySelf.xml";
    struct stat st;
    ASSERT_EQ(0, stat(file.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);

    CTalker back;
    ASSERT_EQ(1, back.LoadMySelf());
    EXPECT_EQ(u"  Lee", back.GetValue(u"nm"));
    EXPECT_EQ(u"docs", back.GetValue(u"team"));
    EXPECT_EQ(u"OTHER-MACHINE", back.volumeId);
    tavro::InitOwnTalker(&back);
    EXPECT_EQ(u"  Lee", back.GetValue(u"nm"));
    EXPECT_EQ(W(GetSystemVolumeSerial()), back.volumeId);
    EXPECT_EQ(W(GetMacAddressList()), back.macAddr);

    // A file without a name keeps "nm" empty; a broken file reads -1.
    ASSERT_FALSE(tmp.writeFile("x.xml", "<talker volumeId=\"v\"><userinfo team=\"t\"/></talker>").empty());
    CTalker unnamed;
    EXPECT_EQ(1, unnamed.LoadMySelf(W(tmp.file("x.xml"))));
    EXPECT_EQ(u"", unnamed.GetValue(u"nm"));
    ASSERT_FALSE(tmp.writeFile("bad.xml", "<talker").empty());
    EXPECT_EQ(-1, unnamed.LoadMySelf(W(tmp.file("bad.xml"))));
    ASSERT_FALSE(tmp.writeFile("other.xml", "<person/>").empty());
    EXPECT_EQ(0, unnamed.LoadMySelf(W(tmp.file("other.xml"))));
}

TEST(OwnTalker, MachineIdentifiers) {
    using Mac = std::vector<uint8_t>;
    EXPECT_EQ("", tavro::JoinMacAddresses({}));
    EXPECT_EQ("001122334455|A0B1C2D3E4F5",
              tavro::JoinMacAddresses({Mac{0, 0x11, 0x22, 0x33, 0x44, 0x55}, Mac{1, 2, 3, 4},
                                       Mac{0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5}, Mac{0, 0x11, 0x22, 0x33, 0x44, 0x55}}));
    const std::string id = GetSystemVolumeSerial();
    if (access("/etc/machine-id", R_OK) == 0) {
        EXPECT_EQ(40u, id.size());
    }
    EXPECT_EQ(std::string::npos, id.find_first_not_of("0123456789ABCDEF"));
    char buf[260];
    EXPECT_EQ(int(id.size()), GetSystemVolumeIdText(buf));
    EXPECT_EQ(id, buf);
    EXPECT_EQ(int(id.size()), GetSystemVolumeIdText(nullptr));
    const std::string macs = GetMacAddressList();
    EXPECT_EQ(std::string::npos, macs.find_first_not_of("0123456789ABCDEF|"));
}

}  // namespace
