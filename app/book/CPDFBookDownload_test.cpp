#include <gtest/gtest.h>
#include <unistd.h>

#include "base/Utf16.h"
#include "book/BlankDocument.h"
#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"
#include "support/book/BookStandIns.h"
#include "support/ui/TestUi.h"

namespace {

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        tavro::ResetViewSettings();
        InitEngineGlobals(nullptr, nullptr);
        if (!server.running()) GTEST_SKIP() << "no loopback server";
        file = dir.writeFile("served.pdf", tavro::BlankDocumentText());
    }
    void TearDown() override {
        book.reset();
        ShutdownEngineGlobals();
    }
    // Opens the address in a new book; the result and the book's error.
    int Open(const std::string &address) {
        book = std::make_unique<CPDFBook>(kEditorBookName);
        const int result = book->OpenUrl(address);
        folder = book->m_tempFolder;
        error = plat::Utf16ToUtf8(book->m_errorText);
        return result;
    }
    bool FolderGone() const { return folder.empty() || access(folder.c_str(), F_OK) != 0; }

    plat::test::TestUi ui;
    tavro::test::ScopedBookStandIns standIns;
    tavro::test::TempDir dir;
    tavro::test::LoopbackHttpServer server;
    std::unique_ptr<CPDFBook> book;
    std::string file, folder, error;
};

TEST_F(DownloadTest, BodiesWithAndWithoutLengthOpen) {
    for (const char *mode : {"length", "nolength"}) {
        SCOPED_TRACE(mode);
        const std::string address = server.url("/file?mode=" + std::string(mode) + "&path=" + file);
        ASSERT_EQ(Open(address), 1) << error;
        EXPECT_EQ(book->m_pageCount, 1);
        EXPECT_EQ(plat::Utf16ToUtf8(book->GetDisplayName()), address);
        const std::string key = book->m_docKey;
        book->CloseDocument();
        EXPECT_TRUE(FolderGone());
        EXPECT_EQ(Open(address), 1);
        EXPECT_EQ(book->m_docKey, key);  // the same address, the same key
    }
}

TEST_F(DownloadTest, FailuresLeaveNoFile) {
    EXPECT_EQ(Open(server.url("/file?mode=short&path=" + file)), 0);
    EXPECT_EQ(error, "HTTP Error:(200) OK");
    EXPECT_TRUE(FolderGone());
    EXPECT_EQ(Open(server.url("/status/404")), 0);
    EXPECT_EQ(error.rfind("HTTP Error:(404)", 0), 0u) << error;
    EXPECT_TRUE(FolderGone());
    EXPECT_EQ(Open(server.url("/claim?n=3000000000")), 0);  // over the limit, before reading
    EXPECT_TRUE(FolderGone());
    ui.prompt.setProgressCancelled(true);
    EXPECT_EQ(Open(server.url("/file?path=" + file)), 0);
    EXPECT_TRUE(FolderGone());
    ui.prompt.setProgressCancelled(false);
    for (const std::string &address : {"file://" + file, std::string("ftp://127.0.0.1/x.pdf")}) {
        EXPECT_EQ(Open(address), 0) << address;
        EXPECT_TRUE(FolderGone());
    }
    EXPECT_FALSE(book->IsOpen());
}

}  // namespace
