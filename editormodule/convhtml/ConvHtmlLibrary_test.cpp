// libConvHtml.so as Save As Type loads it: pages of a fixture become XHTML
// files that xmllint reads, holding the page's words over its picture.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <memory>

#include "editormodule/ConverterApi.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "ui/core/ModuleLoader.h"

namespace tavro {
namespace {

class ConvHtmlLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        library_ = loader_.load(kConvHtmlLibrary);
        ASSERT_TRUE(library_) << "libConvHtml.so in " TAVRO_BIN_DIR;
        header_ = reinterpret_cast<SetHtmlHeaderFn>(library_->symbol("SetHtmlHeader"));
        convert_ = reinterpret_cast<PDFtoHTMLFn>(library_->symbol("PDFtoHTML"));
        clear_ = reinterpret_cast<SetHtmlClearMemoryFn>(library_->symbol("SetHtmlClearMemory"));
        ASSERT_TRUE(header_ && convert_ && clear_);
        test::PdfBuilder b;
        b.addPageTree(2, "BT /F1 20 Tf 72 700 Td (Alpha<&>) Tj ET");
        pdf_ = dir_.writeFile("words.pdf", b.build());
        mkdir(folder_.c_str(), 0700);
    }
    void TearDown() override {
        if (clear_) clear_();
    }
    // The error code of one page, 0 when written.
    int Convert(const std::string &pdf, const std::string &folder, int page, float scale) {
        HtmlErrorRecord error;
        error.code = -1;
        const int result = convert_(pdf.c_str(), folder.c_str(), page, scale, 0, 0, 1.0f, 0, &error);
        EXPECT_EQ(result != 0, error.code != 0);
        return error.code;
    }
    std::string Read(const std::string &name) const {
        std::string bytes;
        test::ReadFileBytes(folder_ + "/" + name, &bytes);
        return bytes;
    }

    plat::DlModuleLoader loader_{TAVRO_BIN_DIR};
    std::unique_ptr<plat::Module> library_;
    SetHtmlHeaderFn header_ = nullptr;
    PDFtoHTMLFn convert_ = nullptr;
    SetHtmlClearMemoryFn clear_ = nullptr;
    test::TempDir dir_;
    std::string pdf_;
    const std::string folder_ = dir_.file("words");
};

class ConvHtmlLibraryReference : public ConvHtmlLibrary {};

TEST_F(ConvHtmlLibraryReference, EachPageIsAnXhtmlFileOfItsWordsOverItsPicture) {
    REQUIRE_TOOL("xmllint", "djpeg");
    header_(kHtmlPageHeader);
    ASSERT_EQ(Convert(pdf_, folder_, 1, 150.f), kHtmlOk);
    ASSERT_EQ(Convert(pdf_, folder_, 2, 150.f), kHtmlOk);
    for (int p = 1; p <= 2; ++p) {
        const std::string page = folder_ + "/page_" + std::to_string(p) + ".xhtml";
        std::string out;
        EXPECT_EQ(test::RunTool(test::CommandLine({"xmllint", "--noout", page}) + " 2>&1", &out), 0) << out;
        const std::string html = Read("page_" + std::to_string(p) + ".xhtml");
        EXPECT_EQ(html.rfind(kHtmlPageHeader, 0), 0u);
        EXPECT_NE(html.find(">Alpha&lt;&amp;&gt;</div>"), std::string::npos) << html;
        // 150 %: the word's left edge at 72 points is 108 pixels in.
        EXPECT_NE(html.find("left:108.00px;"), std::string::npos) << html;
        EXPECT_NE(html.find("src=\"image/page_" + std::to_string(p) + ".jpg\""), std::string::npos);
        // The picture: the US Letter page at 150 %, 918 x 1188 pixels.
        const std::string picture = folder_ + "/image/page_" + std::to_string(p) + ".jpg";
        ASSERT_EQ(test::RunTool(test::CommandLine({"djpeg", "-pnm", picture}) + " | head -c 20", &out), 0);
        EXPECT_EQ(out.rfind("P6\n918 1188\n", 0), 0u) << out;
    }
    // Cleared, the converter starts again with the default header.
    clear_();
    ASSERT_EQ(Convert(pdf_, folder_, 1, 50.f), kHtmlOk);
    EXPECT_NE(Read("page_1.xhtml").find("left:36.00px;"), std::string::npos);
}

TEST_F(ConvHtmlLibraryReference, ADocumentThatForbidsCopyingGivesThePictureWithoutWords) {
    REQUIRE_TOOL("qpdf");
    test::PdfBuilder b;
    b.addPageTree(1, "BT /F1 20 Tf 72 700 Td (Secret) Tj ET");
    const std::string locked = test::QpdfEncrypted(dir_.path(), b.build(), {"256", "--extract=n"});
    ASSERT_FALSE(locked.empty());
    const std::string pdf = dir_.writeFile("locked.pdf", locked);
    ASSERT_EQ(Convert(pdf, folder_, 1, 100.f), kHtmlOk);
    EXPECT_EQ(Read("page_1.xhtml").find("Secret"), std::string::npos);
    EXPECT_FALSE(Read("image/page_1.jpg").empty());
}

TEST_F(ConvHtmlLibrary, BadCallsAreRefusedWithTheirCodeAndWriteNothingOutside) {
    const std::string elsewhere = dir_.file("elsewhere");
    mkdir(elsewhere.c_str(), 0700);
    const std::string linked = dir_.file("linked");
    ASSERT_EQ(symlink(elsewhere.c_str(), linked.c_str()), 0);
    const std::string notPdf = dir_.writeFile("not.pdf", "not a PDF");
    struct Case {
        const char *name;
        std::string pdf, folder;
        int page;
        float scale;
        int code;
    } cases[] = {
        {"page 0", pdf_, folder_, 0, 100.f, kHtmlBadArguments},
        {"no scale", pdf_, folder_, 1, 0.f, kHtmlBadArguments},
        {"scale not a number", pdf_, folder_, 1, std::nanf(""), kHtmlBadArguments},
        {"page past the end", pdf_, folder_, 3, 100.f, kHtmlNoSuchPage},
        {"not a PDF", notPdf, folder_, 1, 100.f, kHtmlCannotOpen},
        {"missing file", dir_.file("none.pdf"), folder_, 1, 100.f, kHtmlCannotOpen},
        {"missing folder", pdf_, dir_.file("none"), 1, 100.f, kHtmlBadFolder},
        {"folder is a link", pdf_, linked, 1, 100.f, kHtmlBadFolder},
    };
    for (const Case &c : cases) EXPECT_EQ(Convert(c.pdf, c.folder, c.page, c.scale), c.code) << c.name;
    HtmlErrorRecord error;
    EXPECT_NE(convert_(nullptr, folder_.c_str(), 1, 100.f, 0, 0, 1.0f, 0, &error), 0);
    EXPECT_EQ(error.code, kHtmlBadArguments);

    // A link in place of a page file or of the image folder is not written
    // through.
    const std::string target = dir_.writeFile("elsewhere/page.xhtml", "mine");
    ASSERT_EQ(symlink(target.c_str(), (folder_ + "/page_1.xhtml").c_str()), 0);
    EXPECT_EQ(Convert(pdf_, folder_, 1, 100.f), kHtmlWriteFailed);
    std::string kept;
    ASSERT_TRUE(test::ReadFileBytes(target, &kept));
    EXPECT_EQ(kept, "mine");
    const std::string other = dir_.file("other");
    mkdir(other.c_str(), 0700);
    ASSERT_EQ(symlink(elsewhere.c_str(), (other + "/image").c_str()), 0);
    EXPECT_EQ(Convert(pdf_, other, 1, 100.f), kHtmlBadFolder);
    EXPECT_NE(access((elsewhere + "/page_1.jpg").c_str(), F_OK), 0);
}

}  // namespace
}  // namespace tavro
