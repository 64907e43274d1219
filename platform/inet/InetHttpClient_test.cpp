// The web-request hook against the loopback server.
#include "inet/InetHttpClient.h"

#include <gtest/gtest.h>

#include "support/LoopbackHttpServer.h"

using tavro::test::LoopbackHttpServer;
using tavro::test::RequestBody;

TEST(InetHttpClient, FetchesAndPosts) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.running());
    plat::InetHttpClient client;
    plat::HttpResponse ok = client.fetch({"GET", server.url("/chunked"), {}, {}});
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(std::string(ok.body.begin(), ok.body.end()), "abcdefghij");

    plat::HttpRequest post{"POST", server.url("/echo"), {{"Content-Type", "text/xml"}}, {'<', 'a', '/', '>'}};
    plat::HttpResponse echoed = client.fetch(post);
    EXPECT_EQ(echoed.status, 200);
    EXPECT_EQ(RequestBody(server.requests().back()), "<a/>");

    plat::HttpResponse missing = client.fetch({"GET", server.url("/status/404"), {}, {}});
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(missing.ok());
    plat::HttpResponse cut = client.fetch({"GET", server.url("/short"), {}, {}});
    EXPECT_EQ(cut.status, 0);
    EXPECT_FALSE(cut.error.empty());
    EXPECT_TRUE(cut.body.empty());
    EXPECT_EQ(client.fetch({"DELETE", server.url("/ok"), {}, {}}).status, 0);
}

// A reply whose header is too long for the library or for the kept block
// fails with a text that says so, not the library's out-of-memory code; a
// large but bounded header is read.
TEST(InetHttpClient, OverlongReplyHeadersFailWithTheirCause) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.running());
    plat::InetHttpClient client;
    plat::HttpResponse large = client.fetch({"GET", server.url("/bigheader?n=65536"), {}, {}});
    EXPECT_EQ(large.status, 200) << large.error;
    EXPECT_EQ(std::string(large.body.begin(), large.body.end()), "ok");
    struct Case {
        const char *path;
        const char *says;
    } cases[] = {
        {"/bigheader?n=200000", "header line too long"},
        {"/bigheader?n=400000&lines=1", "headers are too long"},
    };
    for (const Case &c : cases) {
        plat::HttpResponse reply = client.fetch({"GET", server.url(c.path), {}, {}});
        EXPECT_EQ(reply.status, 0) << c.path;
        EXPECT_NE(reply.error.find(c.says), std::string::npos) << c.path << ": " << reply.error;
        EXPECT_EQ(reply.error.find("memory"), std::string::npos) << reply.error;
    }
}
