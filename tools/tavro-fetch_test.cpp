// tavro-fetch against the loopback server: the body lands whole or not at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/Fixtures.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

using tavro::test::CommandLine;
using tavro::test::LoopbackHttpServer;
using tavro::test::RunTool;
using tavro::test::TempDir;

TEST(TavroFetch, WritesWholeBodiesAndReportsFailures) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.running());
    TempDir folder;
    std::string out = folder.file("out.bin"), text;
    EXPECT_EQ(RunTool(CommandLine({TAVRO_FETCH_PATH, server.url("/pieces"), out}) + " 2>&1", &text), 0) << text;
    std::string body;
    ASSERT_TRUE(folder.readFile("out.bin", &body));
    EXPECT_EQ(body.size(), 256u * 64);

    struct Case {
        const char *path, *error;
    } failures[] = {{"/status/404", "Not Found (404)"}, {"/short", "tavro-fetch: "}};
    for (const Case &c : failures) {
        std::string missing = folder.file("missing.bin");
        EXPECT_EQ(RunTool(CommandLine({TAVRO_FETCH_PATH, server.url(c.path), missing}) + " 2>&1", &text), 1);
        EXPECT_NE(text.find(c.error), std::string::npos) << text;
        struct stat info;
        EXPECT_NE(::stat(missing.c_str(), &info), 0) << c.path;
    }
    std::string posted = folder.file("posted.txt");
    ASSERT_EQ(RunTool(CommandLine({TAVRO_FETCH_PATH, server.url("/echo"), posted, "--post", "a=1 2"}) + " 2>&1", &text),
              0)
        << text;
    ASSERT_TRUE(folder.readFile("posted.txt", &body));
    EXPECT_NE(body.find("\r\n\r\na=1%202"), std::string::npos) << body;
}
