// The talk client: activations with and without a server (requests as the
// loopback server receives them), loading and saving Talks documents, the
// entry tree and its hostile shapes, and the text export.
#include "talk/TalkClient.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "base/Utf16.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

using plat::Utf16ToUtf8;
using plat::Utf8ToUtf16;
using tavro::test::LoopbackHttpServer;
using tavro::test::RequestHead;
using tavro::test::TempDir;

namespace {

// The own talker's file goes to a folder of the test's own.
class TalkClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char *old = std::getenv("XDG_CONFIG_HOME");
        if (old) saved = old;
        hadOld = old != nullptr;
        setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
        client = CreateTalkClient();
    }
    void TearDown() override {
        client.reset();
        if (hadOld)
            setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    std::string talks(const std::string &docId, const std::string &entries) const {
        return "<Talks><Identity><docId>" + docId + "</docId><uci>U</uci></Identity>" + entries + "</Talks>";
    }
    static std::string entry(const char *id, const char *upper, const char *tstamp, const char *note = "n") {
        return std::string("<Talk talkId=\"") + id + "\" upperTalkId=\"" + upper + "\" classSq=\"1\" tstamp=\"" +
               tstamp + "\"><talker volumeId=\"V\"><userinfo><nm>Kim</nm></userinfo></talker>" + "<contents><note>" +
               note + "</note></contents></Talk>";
    }
    TempDir home;
    std::string saved;
    bool hadOld = false;
    std::unique_ptr<CTalkClient> client;
};

std::string RequestLine(const std::string &request) {
    std::string head = RequestHead(request);
    return head.substr(0, head.find("\r\n"));
}

}  // namespace

TEST_F(TalkClientTest, LocalActivationAsksNothing) {
    EXPECT_EQ(client->Activate(u"", tavro::LocalTalkActivation()), 1);
    EXPECT_EQ(client->loginType, 0);
    EXPECT_FALSE(client->HasIdentity());
    EXPECT_EQ(client->activationNm, u"LOCAL");
    ASSERT_EQ(client->classes.size(), 1u);
    ASSERT_EQ(client->classes[0]->details.size(), 1u);
    EXPECT_EQ(client->classes[0]->details[0]->size, 1999);
    CTalk *note = client->CreateTalk(nullptr, nullptr, nullptr);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->talkId.size(), 32u);
    EXPECT_TRUE(client->IsOwnTalk(note));
    EXPECT_EQ(client->Activate(u"", nullptr), 0);
    EXPECT_EQ(client->Activate(u"", u"not xml"), -1);
}

TEST_F(TalkClientTest, ServerActivationAsksInOrder) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.running());
    std::u16string activation = u"<TalkActivate><TalkServer URL=\"" + Utf8ToUtf16(server.url("/talk")) +
                                u"\" needLogin=\"Y\"/><Identity><docId>D</docId></Identity>"
                                u"<TalkClassDeclaration activationNm=\"A&amp;B\" loginType=\"idpw\" needLogin=\"Y\"/>"
                                u"</TalkActivate>";
    EXPECT_EQ(client->Activate(nullptr, activation.c_str()), 2);  // the last scheme read: two inputs
    EXPECT_EQ(client->loginType, 1);                              // the first element asking decides
    EXPECT_TRUE(client->HasIdentity());
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(RequestLine(requests[0]), "GET /talk?type=activate&activateNm=A%26B HTTP/1.1");
    EXPECT_EQ(RequestLine(requests[1]), "GET /talk?type=talkScheme&classSq=1 HTTP/1.1");
    EXPECT_EQ(RequestLine(requests[2]), "GET /talk?type=talkScheme&classSq=2 HTTP/1.1");
    ASSERT_EQ(client->classes.size(), 2u);
    EXPECT_EQ(client->classes[1]->details.size(), 2u);

    // A server address that already has a query gets the query glued on.
    client->serverUrl = Utf8ToUtf16(server.url("/talk?x=1&"));
    client->PostRequest(u"type=talkScheme&classSq=9");
    EXPECT_EQ(RequestLine(server.requests().back()), "GET /talk?x=1&type=talkScheme&classSq=9 HTTP/1.1");
}

TEST_F(TalkClientTest, LoadingTextKeepsNewerEntries) {
    ASSERT_EQ(client->Activate(u"D", tavro::LocalTalkActivation()), 1);
    ASSERT_EQ(client->LoadTalksText(talks("D", entry("A", "", "20260101000000") + entry("B", "A", "20260101000001") +
                                                   entry("C", "ZZ", "20260101000002"))),
              1);
    ASSERT_EQ(client->TopTalkCount(), 2u);  // A, and C whose parent is unknown
    CTalk *a = client->FindTalk(u"A");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->replies.size(), 1u);
    EXPECT_EQ(client->TalkerCount(), 1u);

    EXPECT_EQ(client->LoadTalksText(talks("D", entry("A", "", "20260101000000", "same"))), 1);
    EXPECT_EQ(client->FindTalk(u"A")->GetContent(u"note"), u"n");
    EXPECT_TRUE(client->FindTalk(u"B"));
    EXPECT_EQ(client->LoadTalksText(talks("D", entry("A", "", "20270101000000", "newer"))), 1);
    EXPECT_EQ(client->FindTalk(u"A")->GetContent(u"note"), u"newer");
    EXPECT_FALSE(client->FindTalk(u"B"));  // the replaced entry's replies went with it

    EXPECT_EQ(client->LoadTalksText(talks("OTHER", entry("Q", "", "1"))), 0);
    EXPECT_EQ(client->LoadTalksText(talks("OTHER", "")), 1);
    EXPECT_FALSE(client->FindTalk(u"Q"));
    EXPECT_EQ(client->LoadTalksText("<<"), -1);
}

TEST_F(TalkClientTest, HostileTreesStayBounded) {
    ASSERT_EQ(client->Activate(u"D", tavro::LocalTalkActivation()), 1);
    std::string chain;
    for (int i = 0; i < 1000; ++i) {
        char id[16], upper[16];
        std::snprintf(id, sizeof id, "N%04d", i);
        std::snprintf(upper, sizeof upper, "N%04d", i + 1);  // each the reply of the next: built bottom up
        chain += entry(id, i == 999 ? "" : upper, "1");
    }
    chain += entry("X", "Y", "1") + entry("Y", "X", "1") + entry("S", "S", "1");
    ASSERT_EQ(client->LoadTalksText(talks("D", chain)), 1);
    for (size_t i = 0; i < client->TopTalkCount(); ++i) {
        int depth = 0;
        for (CTalk *at = client->GetTopTalk(i); at; at = at->replies.empty() ? nullptr : at->replies[0].get()) ++depth;
        EXPECT_LE(depth, 256);
    }
    EXPECT_TRUE(client->FindTalk(u"X") && client->FindTalk(u"Y") && client->FindTalk(u"S"));
    TempDir folder;
    EXPECT_EQ(client->SaveTalksFile(nullptr, Utf8ToUtf16(folder.file("t.xml"))), 1);
    auto reread = CreateTalkClient();
    reread->Activate(u"D", tavro::LocalTalkActivation());
    EXPECT_EQ(reread->LoadTalksFile(Utf8ToUtf16(folder.file("t.xml"))), 0);
    EXPECT_TRUE(reread->FindTalk(u"N0000"));
}

TEST_F(TalkClientTest, SaveListsAndTextExport) {
    std::u16string activation =
        u"<TalkClassDeclaration activationNm=\"L\"><TalkClass sq=\"1\" nm=\"C\"><details>"
        u"<detail sq=\"1\" elementNm=\"a\" size=\"3\"/><detail sq=\"2\" elementNm=\"b\"/></details></TalkClass>"
        u"</TalkClassDeclaration>";
    ASSERT_EQ(client->Activate(u"D", activation.c_str()), 1);
    CTalk *root = client->CreateTalk(nullptr, nullptr, u"R");
    root->contents[u"a"] = u"abcdef";
    root->contents[u"b"] = u"second";
    root->tstamp = u"20261217123456";
    CTalk *reply = client->CreateTalk(root, nullptr, nullptr);
    EXPECT_EQ(reply->upperTalkId, u"R");
    client->ownTalker->SetValue(u"nm", u"Changed");
    EXPECT_NE(reply->talker->GetValue(u"nm"), u"Changed");

    TempDir folder;
    std::vector<std::u16string> ids = {u"R", reply->talkId};
    ASSERT_EQ(client->SaveTalksFile(&ids, Utf8ToUtf16(folder.file("t.xml"))), 1);
    std::string savedXml;
    ASSERT_TRUE(folder.readFile("t.xml", &savedXml));
    size_t first = savedXml.find("talkId=\"" + Utf16ToUtf8(reply->talkId) + "\"");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(savedXml.find("talkId=\"" + Utf16ToUtf8(reply->talkId) + "\"", first + 1), std::string::npos);

    ASSERT_EQ(client->ExportTalksText(Utf8ToUtf16(folder.file("t.txt")), u"Title"), 1);
    std::string text;
    ASSERT_TRUE(folder.readFile("t.txt", &text));
    std::string name = Utf16ToUtf8(root->talker->GetValue(u"nm"));
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
              "Title\t" + name + "\t2026-12-17 12:34:56\t0\tabc\nTitle\t" + name +
                  "\t2026-12-17 12:34:56\t0\tsecond\n");
    client->DeleteTalk(root);
    EXPECT_EQ(client->TopTalkCount(), 0u);
    EXPECT_FALSE(client->FindTalk(ids[1]));
    EXPECT_EQ(client->ExportTalksText(Utf8ToUtf16(folder.file("t.txt")), u"Title"), 0);
}
