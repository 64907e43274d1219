// Form requests as the loopback server receives them: queries, multipart
// and raw bodies byte for byte, header fields, cookies, many threads.
#include "http/HttpForm.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/Utf16.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

using plat::Utf8ToUtf16;
using tavro::test::LoopbackHttpServer;
using tavro::test::RequestBody;
using tavro::test::RequestHead;
using tavro::test::TempDir;

namespace {

class HttpFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        ClearCookieJar();
        tavro::ClearSessionCookies();
    }
    std::u16string url(const std::string &path) const { return Utf8ToUtf16(server.url(path)); }
    std::string lastRequest() const {
        auto all = server.requests();
        return all.empty() ? std::string() : all.back();
    }
    LoopbackHttpServer server;
};

std::string HeaderValue(const std::string &head, const std::string &name) {
    size_t at = head.find("\r\n" + name + ": ");
    if (at == std::string::npos) return std::string();
    at += name.size() + 4;
    return head.substr(at, head.find("\r\n", at) - at);
}

}  // namespace

TEST(HttpFormText, EncodingAndNames) {
    EXPECT_EQ(UrlEncode("a b&c=d/*-._~"), "a%20b%26c%3Dd%2F*-._%7E");
    EXPECT_EQ(UrlEncode("\xED\x95\x9C"), "%ED%95%9C");
    EXPECT_EQ(FileNameFromPath("C:\\docs\\a.pdf"), "a.pdf");
    EXPECT_EQ(FileNameFromPath("/tmp/dir/"), "/tmp/dir/");
    EXPECT_EQ(ContentTypeForFile(u"/x/y.tavroxyz"), u"application/vnd.tavroxyz");
    EXPECT_EQ(ContentTypeForFile(u"/x/README"), u"application/vnd");
}

TEST_F(HttpFormTest, GetPutsFieldsInTheQuery) {
    CHttpForm form;
    form.SetFieldText("a", "1 2");
    form.SetFieldText("b", "x&y");
    form.SetFieldText("Referer:", "http://from.example/");
    ASSERT_TRUE(form.Send(url("/echo"), false));
    std::string head = RequestHead(lastRequest());
    EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET /echo?a=1%202&b=x%26y HTTP/1.1");
    EXPECT_EQ(HeaderValue(head, "Referer"), "http://from.example/");

    CHttpForm more;
    more.SetFieldText("Referer:", "http://from.example/");
    ASSERT_TRUE(more.Send(url("/echo?z=9"), true));  // no form field to post: a GET
    head = RequestHead(lastRequest());
    EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET /echo?z=9 HTTP/1.1");

    CHttpForm query;
    query.SetFieldText("a", "1");
    ASSERT_TRUE(query.Send(url("/echo?z=9"), false));
    head = RequestHead(lastRequest());
    EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET /echo?z=9&a=1 HTTP/1.1");
}

TEST_F(HttpFormTest, MultipartBodyIsExactAndCounted) {
    TempDir folder;
    std::string file = folder.writeFile("report \xED\x95\x9C.txt", "file bytes\n");
    CHttpForm form;
    form.SetFieldText("title", "A & B");
    form.SetFieldText("&upload", file);
    form.SetFieldText("&missing", folder.file("none.txt"));
    ASSERT_TRUE(form.Send(url("/echo"), true)) << plat::Utf16ToUtf8(form.errorText);
    std::string request = lastRequest();
    std::string head = RequestHead(request), body = RequestBody(request);
    std::string type = HeaderValue(head, "Content-Type");
    ASSERT_EQ(type.rfind("multipart/form-data; boundary=---------------------------", 0), 0u) << type;
    std::string token = type.substr(type.find("boundary=") + 9 + 27);
    std::string dashes = "-----------------------------" + token;
    std::string expected = dashes + "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\nA%20%26%20B\r\n" +
                           dashes + "\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"report " +
                           "\xED\x95\x9C.txt\"\r\nContent-Type: text/plain\r\n\r\nfile bytes\n\r\n" + dashes + "--\r\n";
    EXPECT_EQ(body, expected);
    EXPECT_EQ(HeaderValue(head, "Content-Length"), std::to_string(body.size()));
    EXPECT_EQ(form.responseText + "\r\n", request);  // the echo, its last line end trimmed
}

TEST_F(HttpFormTest, RawBodiesAndResponseTrimming) {
    CHttpForm form;
    form.SetFieldText("?POST_DATA?", "<x>1</x>");
    form.SetFieldText("?POST_TYPE?", "text/xml");
    ASSERT_TRUE(form.Send(url("/echo"), false));
    std::string request = lastRequest();
    EXPECT_EQ(request.substr(0, 5), "POST ");
    EXPECT_EQ(HeaderValue(RequestHead(request), "Content-Type"), "text/xml");
    EXPECT_EQ(RequestBody(request), "<x>1</x>");

    CHttpForm post;
    const uint8_t bytes[] = {'a', '=', '1'};
    EXPECT_EQ(post.PostData(url("/mypage/gettempticket"), bytes, 3, nullptr), 1);
    EXPECT_EQ(post.responseText, "ACK,1,TICKET42");
    EXPECT_EQ(RequestBody(lastRequest()), "a=1");

    CHttpForm missing;
    EXPECT_FALSE(missing.Send(url("/status/500"), false));
    EXPECT_EQ(missing.errorCode, 500);
    EXPECT_EQ(missing.errorText, u"Internal Server Error");
    CHttpForm fresh;
    EXPECT_FALSE(fresh.Send(u"ftp://h/x", false));  // not an address: taken as a path, with no host
    EXPECT_EQ(fresh.errorCode, -1);
    EXPECT_EQ(fresh.errorText, u"ERROR: Invalid URL(http://:80/ftp://h/x)");
}

TEST_F(HttpFormTest, CookiesGoThroughTheJar) {
    CHttpForm form;
    form.AddCookie(u"k=v; n=2");
    ASSERT_TRUE(form.Send(url("/echo"), false));
    std::string head = RequestHead(lastRequest());
    EXPECT_EQ(HeaderValue(head, "Cookie"), "k=v; n=2");
    EXPECT_EQ(CookieJarEntry(url("/")), u"k=v; n=2; path=/");

    CHttpForm store;
    store.storeCookies = true;
    ASSERT_TRUE(store.Send(url("/setcookie"), false));
    EXPECT_NE(CookieJarEntry(url("/")).find(u"sid=abc123"), std::u16string::npos);
}

TEST_F(HttpFormTest, ThreadsSendAtOnce) {
    constexpr int kThreads = 8, kEach = 10;
    std::vector<std::thread> threads;
    std::vector<int> good(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                CHttpForm form;
                std::string mark = "t" + std::to_string(t) + "i" + std::to_string(i);
                form.SetFieldText("mark", mark);
                form.AddCookie(u"c=" + Utf8ToUtf16(mark));
                if (form.Send(url("/echo"), true) && form.responseText.find("mark=" + mark) != std::string::npos)
                    ++good[t];
            }
        });
    for (auto &thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(good[t], kEach) << t;
    EXPECT_EQ(server.requests().size(), static_cast<size_t>(kThreads * kEach));
}
