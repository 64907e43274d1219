// The sample catalogue: which samples are listed and under which of the
// two category buttons, the copies a sample opens as, seeding the user's
// folder, and downloads from a loopback HTTPS server with and without a
// Content-Length, a cancelled one leaving nothing.
#include "shell/SampleCatalog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"
#include "support/platform/TestAuthority.h"

namespace {

using tavro::test::TempDir;

bool Exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> Names(const std::vector<tavro::SampleEntry> &entries) {
    std::vector<std::string> names;
    for (const tavro::SampleEntry &e : entries) names.push_back(e.name);
    return names;
}

class SampleCatalog : public ::testing::Test {
protected:
    void Catalogue(const std::string &text) { dir.writeFile(tavro::kSampleCatalogName, text); }
    TempDir dir;
    const std::string folder = dir.path();
};

TEST_F(SampleCatalog, TheListingRules) {
    Catalogue("[CATEGORY]\nTYPE=Forms|Other|Third\n"
              "[a.pdf]\nCATEGORY=Forms\nTITLENM=A\nTHUMBNM=a.png\n"
              "[hidden.pdf]\nCATEGORY=Forms\nTITLENM=H\nTHUMBNM=a.png\nFILESIZE=0\n"
              "[nothumb.pdf]\nCATEGORY=Forms\nTITLENM=N\nTHUMBNM=missing.png\n"
              "[category]\nTITLENM=Lower\nTHUMBNM=a.png\nFILESIZE=5\n"
              "[notitle.pdf]\nCATEGORY=Other\nTHUMBNM=a.png\n"
              "[../up.pdf]\nCATEGORY=Forms\nTITLENM=U\nTHUMBNM=a.png\n"
              "[b.pdf]\nCATEGORY=forms\nTITLENM=B\nTHUMBNM=../a.png\n");
    dir.writeFile("a.png", "png");
    // A missing size lists; 0 hides; no thumbnail file, no title or a name
    // that is not a file name do not; only the exact "CATEGORY" is skipped.
    EXPECT_EQ(Names(tavro::ListAllSamples(folder)), (std::vector<std::string>{"a.pdf", "category"}));
    EXPECT_EQ(tavro::ListAllSamples(folder)[0].thumb, folder + "/a.png");
    EXPECT_EQ(tavro::ListAllSamples(folder)[0].title, "A");
    // A category by its exact name; a missing title does not matter there.
    EXPECT_EQ(Names(tavro::ListCategorySamples(folder, "Forms")), std::vector<std::string>{"a.pdf"});
    EXPECT_EQ(Names(tavro::ListCategorySamples(folder, "Other")), std::vector<std::string>{"notitle.pdf"});
    // Three categories still give two buttons.
    EXPECT_EQ(tavro::SampleCategoryButtons(folder), (std::vector<std::string>{"Forms", "Other"}));
    EXPECT_TRUE(tavro::IsSampleLocal(folder, "a.png"));
    EXPECT_FALSE(tavro::IsSampleLocal(folder, "a.pdf"));
    EXPECT_FALSE(tavro::IsSampleLocal(folder, "../" + folder.substr(folder.rfind('/') + 1) + "/a.png"));
}

TEST_F(SampleCatalog, AMissingCatalogueListsNothingAndGivesEmptyButtons) {
    EXPECT_TRUE(tavro::ListAllSamples(folder).empty());
    EXPECT_EQ(tavro::SampleCategoryButtons(folder), (std::vector<std::string>{"", ""}));
    Catalogue("[CATEGORY]\nTYPE=Only\n");
    EXPECT_EQ(tavro::SampleCategoryButtons(folder), (std::vector<std::string>{"Only", ""}));
}

TEST_F(SampleCatalog, OpeningASampleTwiceGivesTwoCopies) {
    const std::string sample = dir.writeFile("2020_Planner.pdf", "%PDF-1.4 planner");
    TempDir work;
    EXPECT_EQ(tavro::CopySampleToWorkFolder(sample, work.path()), work.path() + "/2020_Planner.pdf");
    EXPECT_EQ(tavro::CopySampleToWorkFolder(sample, work.path()), work.path() + "/2020_Planner (1).pdf");
    EXPECT_TRUE(Exists(work.path() + "/2020_Planner (1).pdf"));
    EXPECT_EQ(tavro::CopySampleToWorkFolder(dir.file("none.pdf"), work.path()), "");
}

TEST_F(SampleCatalog, SeedingCopiesWhatTheFolderLacks) {
    TempDir shipped;
    shipped.writeFile(tavro::kSampleCatalogName, "[s.pdf]\nTITLENM=S\nTHUMBNM=s.png\n[gone.pdf]\nTHUMBNM=g.png\n");
    shipped.writeFile("s.pdf", "%PDF");
    shipped.writeFile("s.png", "png");
    const std::string user = dir.file("Samples");
    tavro::SeedSamplesFolder(shipped.path(), user);
    for (const char *f : {"Sample.ini", "s.pdf", "s.png"}) EXPECT_TRUE(Exists(user + "/" + f)) << f;
    EXPECT_FALSE(Exists(user + "/gone.pdf"));
    // The user's catalogue stays as it is.
    TempDir other;
    other.writeFile(tavro::kSampleCatalogName, "[x.pdf]\n");
    tavro::SeedSamplesFolder(other.path(), user);
    EXPECT_EQ(Names(tavro::ListAllSamples(user)), std::vector<std::string>{"s.pdf"});
}

class SampleDownload : public SampleCatalog {
protected:
    void SetUp() override { ASSERT_TRUE(server.running()); }
    tavro::test::LoopbackHttpServer server{true};
    tavro::test::TrustedTestAuthority trusted{server};
};

TEST_F(SampleDownload, WithAndWithoutALengthAndCancelled) {
    TempDir source;
    const std::string body(5000, 'x');
    const std::string file = source.writeFile("body.bin", body);
    Catalogue("[len.pdf]\nFILEURL=" + server.url("/file?path=" + file) +
              "\n[nolen.pdf]\nFILESIZE=5000\nFILEURL=" + server.url("/file?mode=nolength&path=" + file) +
              "\n[plain.pdf]\nFILEURL=http://127.0.0.1:1/x\n" + "[none.pdf]\nTITLENM=x\n");
    std::vector<std::pair<int64_t, int64_t>> seen;
    auto note = [&](int64_t done, int64_t expected) {
        seen.emplace_back(done, expected);
        return true;
    };
    ASSERT_TRUE(tavro::DownloadSample(folder, "len.pdf", note));
    EXPECT_TRUE(Exists(dir.file("len.pdf")));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), (std::pair<int64_t, int64_t>{5000, 5000}));
    // Without a Content-Length the catalogue's size stands in.
    seen.clear();
    ASSERT_TRUE(tavro::DownloadSample(folder, "nolen.pdf", note));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().second, 5000);
    // Cancelled at the first report: no file, no part file.
    unlink(dir.file("len.pdf").c_str());
    EXPECT_FALSE(tavro::DownloadSample(folder, "len.pdf", [](int64_t, int64_t) { return false; }));
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().rfind("len.pdf", 0), std::string::npos) << entry.path();
    // Plain http and a sample without an address are not fetched.
    EXPECT_FALSE(tavro::DownloadSample(folder, "plain.pdf", note));
    EXPECT_FALSE(tavro::DownloadSample(folder, "none.pdf", note));
    EXPECT_FALSE(tavro::DownloadSample(folder, "../len.pdf", note));
}

}  // namespace
