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
