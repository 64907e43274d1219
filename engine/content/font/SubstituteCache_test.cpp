// The substitute answers kept between runs: read back under the same
// stamp, dropped under another or when damaged, and used in place of
// fontconfig while the face they name is there.
#include "content/font/SubstituteCache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "support/TempDir.h"

using namespace tavro;

namespace {

CachedSubstitute Answer(const std::string &path, int index, const std::string &family) {
    CachedSubstitute a;
    a.found = !path.empty();
    a.face.path = path;
    a.face.faceIndex = index;
    a.face.family = family;
    return a;
}

}  // namespace

TEST(SubstituteCache, AnswersComeBackUnderTheirStampOnly) {
    test::TempDir dir;
    const std::string file = dir.path() + "/font-substitutes";
    // Keys and paths of any bytes (a name may hold tabs and line breaks).
    const std::string odd = "Odd\tName\nwith breaks";
    {
        SubstituteCache cache;
        cache.load(file, "stamp-1");
        EXPECT_EQ(cache.size(), 0u);
        ASSERT_TRUE(cache.store("Arial", Answer("/fonts/LiberationSans-Regular.ttf", 0, "Liberation Sans")));
        ASSERT_TRUE(cache.store(odd, Answer("/fonts/a\tb.ttc", 3, "A\nB")));
        ASSERT_TRUE(cache.store("NoSuchFont", Answer("", 0, "")));
    }
    SubstituteCache again;
    again.load(file, "stamp-1");
    ASSERT_EQ(again.size(), 3u);
    const CachedSubstitute *arial = again.find("Arial");
    ASSERT_NE(arial, nullptr);
    EXPECT_TRUE(arial->found);
    EXPECT_EQ(arial->face.path, "/fonts/LiberationSans-Regular.ttf");
    EXPECT_EQ(arial->face.family, "Liberation Sans");
    const CachedSubstitute *strange = again.find(odd);
    ASSERT_NE(strange, nullptr);
    EXPECT_EQ(strange->face.path, "/fonts/a\tb.ttc");
    EXPECT_EQ(strange->face.faceIndex, 3);
    EXPECT_EQ(strange->face.family, "A\nB");
    ASSERT_NE(again.find("NoSuchFont"), nullptr);
    EXPECT_FALSE(again.find("NoSuchFont")->found);
    EXPECT_EQ(again.find("Missing"), nullptr);

    // Fonts or rules changed since: nothing is taken.
    SubstituteCache stale;
    stale.load(file, "stamp-2");
    EXPECT_EQ(stale.size(), 0u);

    // A damaged file is taken as empty, whatever the damage.
    std::string good;
    ASSERT_TRUE(test::ReadFileBytes(file, &good));
    // The answers begin on the third line (after the stamp and the folders).
    const size_t secondLine = good.find('\n', good.find('\n') + 1) + 1;
    const std::string damaged[] = {
        good.substr(0, good.size() - 1),                                                  // cut in a line
        good.substr(0, secondLine) + "zz\t1\t0\t2f61\t61\n",                              // not hex
        good.substr(0, secondLine) + "61\t1\t70000\t2f61\t61\n",                          // face index out of range
        good.substr(0, secondLine) + "61\t1\t0\t61\t61\n",                                // a relative path
        good.substr(0, secondLine) + "61\t2\t0\t2f61\t61\n",                              // neither found nor not
        good.substr(0, secondLine) + std::string(70 * 1024, 'a') + "\t1\t0\t2f61\t61\n",  // too long
        good.substr(0, good.find('\n') + 1) + good.substr(secondLine),                    // no folders line
    };
    for (const std::string &text : damaged) {
        FILE *f = fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
        SubstituteCache cache;
        cache.load(file, "stamp-1");
        EXPECT_EQ(cache.size(), 0u) << text.substr(secondLine, 40);
    }
}

// The file lists the font folders of its stamp, and a change in one of
// them (a font added) gives another stamp.
TEST(SubstituteCache, TheStampFollowsTheFoldersTheFileLists) {
    test::TempDir dir, fontsA, fontsB;
    const std::string file = dir.path() + "/font-substitutes";
    const std::vector<std::string> folders = {fontsA.path(), fontsB.path()};
    const std::string stamp = SystemFontStamp(folders);
    EXPECT_NE(stamp, SystemFontStamp({fontsA.path()}));
    {
        SubstituteCache cache;
        cache.load(file, "none yet");
        EXPECT_FALSE(cache.matched());
        cache.restamp(stamp, folders);
        ASSERT_TRUE(cache.store("Arial", Answer("/fonts/LiberationSans-Regular.ttf", 0, "Liberation Sans")));
    }
    EXPECT_EQ(SubstituteCache::StoredFolders(file), folders);
    SubstituteCache same;
    same.load(file, SystemFontStamp(SubstituteCache::StoredFolders(file)));
    EXPECT_TRUE(same.matched());
    EXPECT_EQ(same.size(), 1u);
    // A new font in the second folder, its time moved on (the clock may
    // not have ticked since the folder was made).
    fontsB.writeFile("New.ttf", "new");
    const struct timespec later[2] = {{0, UTIME_OMIT}, {time(nullptr) + 10, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, fontsB.path().c_str(), later, 0), 0);
    SubstituteCache changed;
    changed.load(file, SystemFontStamp(SubstituteCache::StoredFolders(file)));
    EXPECT_FALSE(changed.matched());
    EXPECT_EQ(changed.size(), 0u);
}

TEST(SubstituteCache, KeysTellRequestsApartAndTheStampIsSteady) {
    SubstituteRequest a;
    a.pdfName = "Arial";
    SubstituteRequest bold = a, sampled = a, serif = a;
    bold.fontWeight = 700;
    sampled.sample = {0x3042};
    serif.serif = true;
    const std::string keys[] = {SubstituteKey(a), SubstituteKey(bold), SubstituteKey(sampled), SubstituteKey(serif)};
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = i + 1; j < 4; ++j) EXPECT_NE(keys[i], keys[j]) << i << " " << j;
    EXPECT_EQ(SubstituteKey(a), SubstituteKey(SubstituteRequest(a)));
    EXPECT_EQ(SystemFontStamp(), SystemFontStamp());
    EXPECT_EQ(SystemFontStamp(), SystemFontStamp(InstalledFontFolders()));
    EXPECT_FALSE(SystemFontStamp().empty());
}

// The program's cache answers a second asking from the file, and a kept
// face that is gone is asked of fontconfig again.
TEST(SubstituteCache, TheProgramsCacheStandsInForFontconfig) {
    const char *liberation = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
    if (access(liberation, R_OK) != 0) GTEST_SKIP() << "fonts-liberation not installed";
    test::TempDir dir;
    const std::string file = dir.path() + "/cache/tavro-reader/font-substitutes";
    UseSubstituteCache(file);
    SubstituteRequest arial;
    arial.pdfName = "Arial";
    SubstituteFace face;
    ASSERT_TRUE(FindSubstituteFace(arial, &face));
    EXPECT_EQ(face.path, liberation);

    // The next run finds it in the file; a planted answer shows it is used.
    SubstituteCache planted;
    planted.load(file, SystemFontStamp());
    ASSERT_NE(planted.find(SubstituteKey(arial)), nullptr);
    const std::string standIn = dir.writeFile("Stand-In.ttf", "not read here");
    ASSERT_TRUE(planted.store(SubstituteKey(arial), Answer(standIn, 0, "Stand In")));
    UseSubstituteCache(file);
    ASSERT_TRUE(FindSubstituteFace(arial, &face));
    EXPECT_EQ(face.path, standIn);
    EXPECT_EQ(face.family, "Stand In");
    // Gone: fontconfig answers, and the file holds its answer again.
    unlink(standIn.c_str());
    UseSubstituteCache(file);
    ASSERT_TRUE(FindSubstituteFace(arial, &face));
    EXPECT_EQ(face.path, liberation);
    SubstituteCache reread;
    reread.load(file, SystemFontStamp());
    ASSERT_NE(reread.find(SubstituteKey(arial)), nullptr);
    EXPECT_EQ(reread.find(SubstituteKey(arial))->face.path, liberation);
    UseSubstituteCache("");
}
