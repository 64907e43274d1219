#include "shell/SkinConfig.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "inet/InetHttpClient.h"
#include "support/LoopbackHttpServer.h"
#include "support/shell/SkinFixtures.h"
#include "ui/core/Services.h"

namespace {

using tavro::test::DigestName;
using tavro::test::ScopedSkinHome;
using tavro::test::SolidBmp;

TEST(SkinConfig, AddressesFileNamesAndButtonSpecs) {
    ScopedSkinHome home;
    struct AddressCase {
        const char *value;
        bool address;
    };
    for (const AddressCase &c : std::initializer_list<AddressCase>{{"HTTPS://example.com/a.skn", true},
                                                                   {"Http://example.com/a.skn", true},
                                                                   {"C:/skins/a.skn", false},
                                                                   {"ftp://example.com/a.skn", false},
                                                                   {"https:/example.com", false}})
        EXPECT_EQ(tavro::IsSkinAddress(c.value), c.address) << c.value;
    // A drive path with forward slashes is a file name, taken as it is.
    SetSkinFile("C:/skins/a.skn");
    EXPECT_EQ(GetSkinFile(), "C:/skins/a.skn");
    EXPECT_EQ(OpenSkinConfig(GetSkinFile()), nullptr);
    // The last '/' at index 0 or 1 downloads nothing.
    EXPECT_FALSE(DownloadSkin("/a.skn", true));
    EXPECT_FALSE(DownloadSkin("a/b.skn", true));

    struct SpecCase {
        const char *text;
        bool ok;
        const char *command;
        tavro::SkinRect rect;
    };
    const SpecCase specs[] = {
        {"CANCEL, 321, 15, 16, 17", true, "CANCEL", {321, 15, 337, 32}},
        {"TITLE 10 2 300 18", true, "TITLE", {10, 2, 310, 20}},
        {"MESSAGE,, 10 ,28,300,18", true, "MESSAGE", {10, 28, 310, 46}},
        {"PROGRESS,10,21,300", false, "", {}},
        {"", false, "", {}},
    };
    for (const SpecCase &c : specs) {
        std::string command;
        tavro::SkinRect rect;
        ASSERT_EQ(ParseSkinButtonSpec(c.text, &command, &rect), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(command, c.command);
        EXPECT_EQ(rect, c.rect) << c.text;
    }
}

TEST(SkinConfig, PicturesAreCheckedAgainstTheirUpperCaseKey) {
    ScopedSkinHome home;
    const std::string bytes = SolidBmp(4, 4, 0x336699);
    const std::string upper = DigestName(bytes);
    std::string lower = upper;
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(IsDigestNamedFile(home.writeSkinFile(upper, bytes)));
    EXPECT_FALSE(IsDigestNamedFile(home.writeSkinFile(lower, bytes)));
    EXPECT_FALSE(IsDigestNamedFile(home.writeSkinFile(DigestName(bytes + "x"), bytes)));
    EXPECT_FALSE(IsDigestNamedFile(home.writeSkinFile(DigestName(""), "")));
    EXPECT_FALSE(IsDigestNamedFile(home.skinFolder() + "/" + DigestName("missing")));
    EXPECT_FALSE(IsDigestNamedFile(std::string(300, 'a') + "/" + upper));
}

TEST(SkinConfig, HomePageNeedsItsKeyInAnyCase) {
    ScopedSkinHome home;
    const std::string url = "https://example.com/home";
    std::string key = tavro::test::SkinDigest(url);
    EXPECT_EQ(GetSkinHomePage(), "");
    home.writeSkinFile(GetSkinFile(), "[HomePage]\nURL=" + url + "\nURLX=" + key + "\n");
    EXPECT_EQ(GetSkinHomePage(), url);
    for (char &c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    home.writeSkinFile(GetSkinFile(), "[HomePage]\nURL=" + url + "\nURLX=" + key + "\n");
    EXPECT_EQ(GetSkinHomePage(), url);
    home.writeSkinFile(GetSkinFile(), "[HomePage]\nURL=" + url + "\nURLX=" + tavro::test::SkinDigest("x") + "\n");
    EXPECT_EQ(GetSkinHomePage(), "");
    home.writeSkinFile(GetSkinFile(), "[HomePage]\nURL=" + url + "\n");
    EXPECT_EQ(GetSkinHomePage(), "");
}

// A skin site served by the loopback server from a folder of its own.
class SkinDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        services.http = &http;
        scoped = std::make_unique<plat::ScopedServices>(services);
    }
    // The address of a file of the site.
    std::string address(const std::string &name) const { return server.url("/file?path=" + site.path() + "/" + name); }
    // A picture on the site; its name.
    std::string picture(uint32_t rgb) {
        const std::string bytes = SolidBmp(2, 2, rgb);
        const std::string name = DigestName(bytes);
        site.writeFile(name, bytes);
        return name;
    }
    // The file names the server was asked for, in order.
    std::vector<std::string> fetched() const {
        std::vector<std::string> names;
        for (const std::string &request : server.requests()) {
            const std::string line = request.substr(0, request.find(' ', 4));
            names.push_back(line.substr(line.rfind('/') + 1));
        }
        return names;
    }

    ScopedSkinHome home;
    tavro::test::TempDir site;
    tavro::test::LoopbackHttpServer server;
    plat::InetHttpClient http;
    plat::Services services;
    std::unique_ptr<plat::ScopedServices> scoped;
};

TEST_F(SkinDownloadTest, FetchesEveryNamedFileInOrderBeforeTheSkinBecomesCurrent) {
    const std::string l1 = picture(0x010101), l2 = picture(0x020202), e = picture(0x030303), f = picture(0x040404),
                      p = picture(0x050505), o = picture(0x060606), b1 = picture(0x070707), u1 = picture(0x080808),
                      u3 = picture(0x090909), n = picture(0x0A0A0A);
    site.writeFile("main.skn", "[Skin]\nExtraSubSkinList=Extra\nExtra=extra.skn\nFullScreen=full.skn\n"
                               "[Logo]\nNormal=" +
                                   l1 + "\nFullScreen=" + l2 + "\n[Images]\nPlain=" + p + "\nOver=" + o +
                                   "\n[Buttons]\nNumOfButtons=2\n[Button-01]\nType=bitmap\nPlain=" + b1 +
                                   "\n[Button-02]\nType=TEXT\nPlain=" + u3 + "\n[PopupButton-01]\nImg=" + u1 +
                                   "\n[PopupButton-03]\nImg=" + u3 + "\n[PageTurnHandle]\nNext=" + n + "\n");
    site.writeFile("extra.skn", "[Images]\nPlain=" + e + "\n");
    site.writeFile("full.skn", "[Images]\nPlain=" + f + "\n");

    ASSERT_TRUE(DownloadSkin(address("main.skn"), true));
    EXPECT_EQ(fetched(),
              (std::vector<std::string>{"main.skn", l1, l2, "extra.skn", e, "full.skn", f, p, o, b1, u1, n}));
    EXPECT_EQ(GetSkinFile(), "main.skn");
    EXPECT_TRUE(IsDigestNamedFile(SkinFilePath(b1)));

    // A second run finds every file in place and fetches nothing.
    const size_t before = server.requests().size();
    ASSERT_TRUE(DownloadSkin(address("main.skn"), true));
    EXPECT_EQ(server.requests().size(), before);
}

// A skin past its limit fails; a part file a killed download left in the
// skin folder goes at the next download.
TEST_F(SkinDownloadTest, OversizedSkinsFailAndKilledDownloadsLeaveNothing) {
    home.writeSkinFile(".tavro-part-2147483646-abcdef", "left by a killed run");
    const std::string orphan = SkinFilePath(".tavro-part-2147483646-abcdef");
    ASSERT_EQ(access(orphan.c_str(), F_OK), 0);
    site.writeFile("big.skn", std::string(tavro::kMaxSkinDownloadBytes + 1, ';'));
    EXPECT_FALSE(DownloadSkin(address("big.skn"), true));
    EXPECT_NE(access(orphan.c_str(), F_OK), 0);
    EXPECT_NE(access(SkinFilePath("big.skn").c_str(), F_OK), 0);
}

TEST_F(SkinDownloadTest, MissingOrWrongPicturesFailAndKeepTheCurrentSkin) {
    SetSkinFile("before.skn");
    const std::string missing = DigestName("not on the site");
    site.writeFile("missing.skn", "[Images]\nPlain=" + missing + "\n");
    EXPECT_FALSE(DownloadSkin(address("missing.skn"), true));
    EXPECT_EQ(GetSkinFile(), "before.skn");

    // The site serves other bytes under a picture's name: not kept.
    const std::string claimed = DigestName("the real picture");
    site.writeFile(claimed, "forged bytes");
    site.writeFile("wrong.skn", "[Logo]\nNormal=" + claimed + "\n");
    EXPECT_FALSE(DownloadSkin(address("wrong.skn"), true));
    EXPECT_EQ(GetSkinFile(), "before.skn");
    struct stat st {};
    EXPECT_NE(lstat((home.skinFolder() + "/" + claimed).c_str(), &st), 0);
}

TEST_F(SkinDownloadTest, NamesOutsideTheSkinFolderAreRefused) {
    // A file beside the skin folder that a careless join would reach.
    const std::string sentinel = home.skinFolder() + "/../x.bmp";
    ASSERT_TRUE(tavro::test::WriteFileBytes(sentinel, "keep me"));
    for (const char *name : {"../x.bmp", "/etc/passwd", "a/b.bmp", "..\\x", "..", "."}) {
        site.writeFile("bad.skn", std::string("[Images]\nPlain=") + name + "\n");
        const size_t before = server.requests().size();
        EXPECT_FALSE(DownloadSkin(address("bad.skn"), true)) << name;
        // Only the skin file itself was asked for.
        EXPECT_EQ(server.requests().size(), before + 1) << name;
        std::remove(SkinFilePath("bad.skn").c_str());
    }
    std::string kept;
    ASSERT_TRUE(home.dir().readFile("data/Tavro Reader3.0/x.bmp", &kept));
    EXPECT_EQ(kept, "keep me");
    EXPECT_EQ(GetSkinFile(), "TavroReader.skn");
    // A skin address whose own name is not plain fetches nothing.
    const size_t before = server.requests().size();
    EXPECT_FALSE(DownloadSkin(server.url("/file?path=..\\x.skn"), true));
    EXPECT_EQ(server.requests().size(), before);
}

// Sub-skin names that are not plain file names are never asked for, nor
// written into the skin folder under their last name.
TEST_F(SkinDownloadTest, SubSkinNamesThatAreNotPlainAreNotFetched) {
    site.writeFile("b.skn", "[Images]\n");
    site.writeFile("z.skn", "[Images]\n");
    site.writeFile("ok.skn", "[Images]\n");
    site.writeFile("main.skn", "[Skin]\nExtraSubSkinList=One,Two\nOne=a/b.skn\nTwo=../z.skn\nPrint=..\\z.skn\n"
                               "FullScreen=ok.skn\n");
    ASSERT_TRUE(DownloadSkin(address("main.skn"), true));
    EXPECT_EQ(fetched(), (std::vector<std::string>{"main.skn", "ok.skn"}));
    struct stat st {};
    EXPECT_NE(lstat(SkinFilePath("b.skn").c_str(), &st), 0);
    EXPECT_NE(lstat(SkinFilePath("z.skn").c_str(), &st), 0);
    CIniFile ini(SkinFilePath("main.skn"));
    EXPECT_EQ(tavro::SubSkinFiles(ini), (std::vector<std::string>{"ok.skn"}));
}

TEST_F(SkinDownloadTest, SkinsNamingEachOtherEnd) {
    site.writeFile("a.skn", "[Skin]\nFullScreen=b.skn\n");
    site.writeFile("b.skn", "[Skin]\nFullScreen=a.skn\nPrint=b.skn\n");
    EXPECT_TRUE(DownloadSkin(address("a.skn"), true));
    EXPECT_EQ(fetched(), (std::vector<std::string>{"a.skn", "b.skn"}));
    EXPECT_EQ(GetSkinFile(), "a.skn");
}

}  // namespace
