// The request layer against the loopback server: statuses, bodies in
// pieces, short and stalled bodies, cancellation, redirects and
// certificates.
#include "http/Request.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "base/Utf16.h"
#include "inet/InetExchange.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

using plat::Utf16ToUtf8;
using plat::Utf8ToUtf16;
using tavro::test::LoopbackHttpServer;
using tavro::test::TempDir;

namespace {

// The files in a folder besides "." and "..".
int FileCount(const std::string &folder) {
    int count = 0;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") ++count;
        closedir(dir);
    }
    return count;
}

class RequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        saved = plat::GetInetSettings();
    }
    void TearDown() override { plat::SetInetSettings(saved); }
    int32_t Get(WebRequest &request, const std::string &path) {
        if (request.OpenUrl(Utf8ToUtf16(server.url(path))) < 1) return -100;
        return request.SendRequest(nullptr, 0, nullptr, 0);
    }
    LoopbackHttpServer server;
    plat::InetSettings saved;
};

}  // namespace

TEST(RequestText, SplitUrlAndDelimiters) {
    struct Case {
        const char16_t *url;
        bool ok;
        const char16_t *scheme, *host, *path;
    } cases[] = {
        {u"http://example.org/a?b", true, u"http", u"example.org", u"/a?b"},
        {u"https://h:8443/x", true, u"https", u"h:8443", u"/x"},
        {u"http://example.org", false, u"http", u"example.org", u""},
        {u"://x/y", false, u"", u"", u""},
        {u"no-scheme/y", false, u"", u"", u""},
    };
    for (const Case &c : cases) {
        std::u16string scheme, host, path;
        EXPECT_EQ(SplitUrl(c.url, &scheme, &host, &path), c.ok) << Utf16ToUtf8(c.url);
        EXPECT_EQ(scheme, c.scheme);
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(path, c.path);
    }
    struct Split {
        const char16_t *text, *delimiters, *head, *tail;
    } splits[] = {
        {u"a==b", u"= ", u"a", u"b"},
        {u"plain", u";", u"plain", u""},
        {u";rest", u";", u"", u"rest"},
        {u"k = v", u"= ", u"k", u"v"},
    };
    for (const Split &s : splits) {
        std::u16string head, tail;
        SplitAtDelimiter(s.text, &head, &tail, s.delimiters);
        EXPECT_EQ(head, s.head) << Utf16ToUtf8(s.text);
        EXPECT_EQ(tail, s.tail) << Utf16ToUtf8(s.text);
    }
}

TEST(RequestText, BaseUrlKeepsOnlyNonStandardPorts) {
    WebRequest request;
    struct Case {
        bool secure;
        int32_t port;
        const char16_t *base;
    } cases[] = {{true, 443, u"https://h/"},
                 {true, 80, u"https://h:80/"},
                 {false, 80, u"http://h/"},
                 {false, 8080, u"http://h:8080/"}};
    for (const Case &c : cases) {
        request.Connect(u"h", c.port);
        request.secure = c.secure;
        EXPECT_EQ(request.GetBaseUrl(), c.base);
    }
}

TEST(RequestText, CookieJarKeepsTheUnionWithPathLast) {
    ClearCookieJar();
    EXPECT_EQ(UpdateCookieJar(u"http://h/", u"a=1; path=/; b=2"), 3);
    EXPECT_EQ(UpdateCookieJar(u"http://h/", u"b=3; c=4"), 4);
    EXPECT_EQ(CookieJarEntry(u"http://h/"), u"a=1; b=3; c=4; path=/");
    EXPECT_EQ(UpdateCookieJar(u"http://h/", u""), 4);
    EXPECT_EQ(JoinCookies({}), u"");
    ClearCookieJar();
}

TEST_F(RequestTest, InvalidAddressesConnectNothing) {
    for (const char *url : {"ftp://h/x", "HTTP://h/x", "no-scheme", "http://"}) {
        WebRequest request;
        EXPECT_EQ(request.OpenUrl(Utf8ToUtf16(url)), 0) << url;
        EXPECT_EQ(request.errorCode, -1);
        EXPECT_EQ(request.errorText, u"ERROR: Invalid URL(" + Utf8ToUtf16(url) + u")");
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(RequestTest, StatusesAndBodies) {
    struct Case {
        const char *path;
        int32_t sent, status;
        const char *body;
    } cases[] = {
        {"/ok", 1, 200, "hello"},
        {"/partial", 1, 206, "part"},
        {"/status/404", 0, 404, "status"},
        {"/chunked", 1, 200, "abcdefghij"},
    };
    for (const Case &c : cases) {
        WebRequest request;
        EXPECT_EQ(Get(request, c.path), c.sent) << c.path;
        EXPECT_EQ(request.statusCode, c.status);
        EXPECT_EQ(request.ReadResponseText(), 1);
        EXPECT_EQ(request.responseText, c.body);
        if (c.sent == 0) {
            EXPECT_EQ(request.errorCode, 404);
            EXPECT_EQ(request.errorText, u"Not Found");
        }
    }
    WebRequest request;
    ASSERT_EQ(Get(request, "/pieces"), 1);
    EXPECT_EQ(request.contentLength, 256 * 64);
    std::string body;
    uint8_t buffer[777];
    for (int32_t n; (n = request.Read(buffer, sizeof buffer)) > 0;) body.append(reinterpret_cast<char *>(buffer), n);
    ASSERT_EQ(body.size(), 256u * 64);
    for (size_t i = 0; i < body.size(); ++i) ASSERT_EQ(static_cast<uint8_t>(body[i]), i % 256) << i;
    EXPECT_NE(request.responseHeaders.find(u"HTTP/1.1 200"), std::u16string::npos);
}

TEST_F(RequestTest, DownloadsLandWholeOrNotAtAll) {
    TempDir folder;
    std::string target = folder.file("out.bin");
    {
        WebRequest request;
        ASSERT_EQ(Get(request, "/pieces"), 1);
        EXPECT_EQ(request.ReadToFile(Utf8ToUtf16(target)), 1);
        std::string bytes;
        EXPECT_TRUE(folder.readFile("out.bin", &bytes));
        EXPECT_EQ(bytes.size(), 256u * 64);
    }
    ::unlink(target.c_str());
    {
        WebRequest request;
        ASSERT_EQ(Get(request, "/short"), 1);
        EXPECT_LT(request.ReadToFile(Utf8ToUtf16(target)), 0);
        EXPECT_NE(request.errorCode, 0);
        EXPECT_EQ(FileCount(folder.path()), 0);
    }
    {
        WebRequest request;
        request.progress = [](void *, int64_t, int64_t) -> int32_t { return 0; };
        ASSERT_EQ(Get(request, "/pieces"), 1);
        EXPECT_EQ(request.ReadToFile(Utf8ToUtf16(target)), -1);
        EXPECT_EQ(request.errorCode, kRequestCancelled);
        EXPECT_EQ(request.errorText, u"ERROR: HTTP Request Canceled");
        EXPECT_EQ(FileCount(folder.path()), 0);
    }
    {
        WebRequest request;
        ASSERT_EQ(Get(request, "/ok"), 1);
        EXPECT_EQ(request.ReadToFile(Utf8ToUtf16(folder.file("missing/out.bin"))), -1);
        EXPECT_EQ(request.errorCode, kRequestCannotCreateFile);
        EXPECT_EQ(request.SendFile(Utf8ToUtf16(folder.file("none")), 0, 0), -1);
        EXPECT_EQ(request.errorCode, kRequestCannotOpenFile);
    }
}

TEST_F(RequestTest, StalledServersTimeOutAndCancelStopsAWait) {
    plat::InetSettings quick = saved;
    quick.stallSeconds = 1;
    plat::SetInetSettings(quick);
    WebRequest stalled;
    ASSERT_EQ(Get(stalled, "/stall?s=20"), 1);
    EXPECT_LT(stalled.ReadResponseText(), 0);
    EXPECT_EQ(stalled.errorCode, plat::kInetErrorTimeout);

    plat::SetInetSettings(saved);
    WebRequest waiting;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        waiting.Cancel();
    });
    EXPECT_EQ(Get(waiting, "/slow?s=20"), -1);
    canceller.join();
    EXPECT_EQ(waiting.errorCode, plat::kInetErrorCancelled);
}

// A body past the caller's limit, announced or not, a peer that drips a
// byte every half second and one that outlasts the deadline all end the
// download and leave no file; part files of gone processes go first.
TEST_F(RequestTest, LimitsDeadlineAndStallRuleEndDownloadsWithoutFiles) {
    TempDir folder;
    const std::string target = folder.file("out.bin");
    folder.writeFile("out.bin.tavro-part-2147483646-abcdef", "left by a killed run");
    for (const char *path : {"/flood?n=107374182400", "/flood?nolength=1"}) {
        SCOPED_TRACE(path);
        WebRequest request;
        request.maxFileBytes = int64_t(1) << 20;
        ASSERT_EQ(Get(request, path), 1);
        EXPECT_EQ(request.ReadToFile(Utf8ToUtf16(target)), kRequestResponseTooLarge);
        EXPECT_EQ(request.errorCode, kRequestResponseTooLarge);
        EXPECT_EQ(FileCount(folder.path()), 0);
    }
    struct Case {
        const char *what;
        long stallSeconds, deadlineSeconds;
    } cases[] = {{"the stall rule", 1, 60}, {"the deadline", 60, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        plat::InetSettings quick = saved;
        quick.stallSeconds = c.stallSeconds;
        quick.deadlineSeconds = c.deadlineSeconds;
        plat::SetInetSettings(quick);
        const auto began = std::chrono::steady_clock::now();
        WebRequest request;
        ASSERT_EQ(Get(request, "/drip"), 1);
        EXPECT_LT(request.ReadToFile(Utf8ToUtf16(target)), 0);
        EXPECT_EQ(request.errorCode, plat::kInetErrorTimeout);
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
        EXPECT_EQ(FileCount(folder.path()), 0);
    }
}

TEST_F(RequestTest, SecureExchangesVerifyAndNeverFallToPlain) {
    TempDir authorities;
    LoopbackHttpServer secure(true, authorities.file("a"));
    LoopbackHttpServer other(true, authorities.file("b"));
    ASSERT_TRUE(secure.running() && other.running());
    plat::InetSettings trusted = saved;
    trusted.caFile = secure.caFile();
    plat::SetInetSettings(trusted);

    WebRequest ok;
    ASSERT_EQ(ok.OpenUrl(Utf8ToUtf16(secure.url("/ok"))), 1);
    EXPECT_EQ(ok.SendRequest(nullptr, 0, nullptr, 0), 1);

    WebRequest stranger;
    ASSERT_EQ(stranger.OpenUrl(Utf8ToUtf16(other.url("/ok"))), 1);
    EXPECT_EQ(stranger.SendRequest(nullptr, 0, nullptr, 0), -1);
    EXPECT_NE(stranger.errorCode, 0);
    EXPECT_TRUE(other.requests().empty());

    WebRequest down;
    std::string to = server.url("/ok");
    ASSERT_EQ(down.OpenUrl(Utf8ToUtf16(secure.url("/redirect?to=" + to))), 1);
    EXPECT_EQ(down.SendRequest(nullptr, 0, nullptr, 0), -1);
    EXPECT_EQ(down.errorCode, plat::kInetErrorSecureToPlainRedirect);
    EXPECT_TRUE(server.requests().empty());

    WebRequest up;
    ASSERT_EQ(up.OpenUrl(Utf8ToUtf16(server.url("/redirect?to=" + secure.url("/ok")))), 1);
    EXPECT_EQ(up.SendRequest(nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(up.ReadResponseText(), 1);
    EXPECT_EQ(up.responseText, "hello");
}
