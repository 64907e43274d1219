#include "zip/ZipExtract.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/TempDir.h"
#include "support/ZipBuilder.h"

namespace {

using tavro::test::TempDir;
using tavro::test::ZipBuildEntry;
using tavro::test::ZipBuilder;

struct Extraction {
    int result;
    int failed;
};

Extraction Extract(const TempDir &tmp, const std::string &zip, const std::string &dest = "out") {
    const std::string path = tmp.writeFile("a.zip", zip);
    int failed = -1;
    const int result = tavro::ExtractZipArchiveUtf8(path, tmp.file(dest), &failed);
    return {result, failed};
}

struct stat Stat(const std::string &path) {
    struct stat st = {};
    if (lstat(path.c_str(), &st) != 0) st.st_ino = 0;
    return st;
}

TEST(ZipExtract, UnpacksFoldersStoredAndDeflatedEntries) {
    TempDir tmp;
    const std::string big(100000, 'z');
    ZipBuildEntry dated;
    dated.name = "docs/deep/er/note.txt";
    dated.data = "hello";
    dated.dosDate = (41 << 9) | (7 << 5) | 4;   // 2021-07-04
    dated.dosTime = (12 << 11) | (1 << 5) | 5;  // 12:01:10
    ZipBuildEntry described;                    // sizes after the data: the directory is used
    described.name = "described.bin";
    described.data = "described";
    described.flags = 0x0008;
    const std::string zip = ZipBuilder()
                                .add("stored.txt", "plain bytes", false)
                                .add("media/", "")
                                .add("media/big.bin", big)
                                .add(dated)
                                .add(described)
                                .add("empty.txt", "", false)
                                .build("an archive comment");
    const Extraction x = Extract(tmp, zip);
    EXPECT_EQ(0, x.result);
    EXPECT_EQ(0, x.failed);
    std::string s;
    ASSERT_TRUE(tmp.readFile("out/stored.txt", &s));
    EXPECT_EQ("plain bytes", s);
    ASSERT_TRUE(tmp.readFile("out/media/big.bin", &s));
    EXPECT_EQ(big, s);
    ASSERT_TRUE(tmp.readFile("out/docs/deep/er/note.txt", &s));
    EXPECT_EQ("hello", s);
    ASSERT_TRUE(tmp.readFile("out/described.bin", &s));
    EXPECT_EQ("described", s);
    ASSERT_TRUE(tmp.readFile("out/empty.txt", &s));
    EXPECT_EQ("", s);
    EXPECT_TRUE(S_ISDIR(Stat(tmp.file("out/media")).st_mode));

    // The entry's local time becomes the file's time.
    struct tm t = {};
    t.tm_year = 121;
    t.tm_mon = 6;
    t.tm_mday = 4;
    t.tm_hour = 12;
    t.tm_min = 1;
    t.tm_sec = 10;
    t.tm_isdst = -1;
    EXPECT_EQ(mktime(&t), Stat(tmp.file("out/docs/deep/er/note.txt")).st_mtime);

    // A second run leaves every file alone (same inode: not replaced) ...
    const ino_t before = Stat(tmp.file("out/media/big.bin")).st_ino;
    EXPECT_EQ(0, Extract(tmp, zip).failed);
    EXPECT_EQ(before, Stat(tmp.file("out/media/big.bin")).st_ino);
    // ... but rewrites a file whose time differs.
    const struct timespec old[2] = {{1000, 0}, {1000, 0}};
    utimensat(AT_FDCWD, tmp.file("out/stored.txt").c_str(), old, 0);
    const ino_t stale = Stat(tmp.file("out/stored.txt")).st_ino;
    EXPECT_EQ(0, Extract(tmp, zip).failed);
    EXPECT_NE(stale, Stat(tmp.file("out/stored.txt")).st_ino);
    ASSERT_TRUE(tmp.readFile("out/stored.txt", &s));
    EXPECT_EQ("plain bytes", s);
}

TEST(ZipExtract, RefusesNamesThatLeaveTheDestination) {
    TempDir tmp;
    ASSERT_EQ(0, mkdir(tmp.file("out").c_str(), 0755));
    const std::string hostile[] = {
        "../x",  "/abs", "a/../../x",   "..\\x", "a\\..\\..\\y",        "C:x",
        "a/./b", "a//b", "ctl\x01name", "..",    std::string(600, 'n'),
    };
    ZipBuilder b;
    for (const std::string &name : hostile) b.add(name, "evil");
    b.add("fine/ok.txt", "ok");
    const Extraction x = Extract(tmp, b.build());
    EXPECT_EQ(0, x.result);
    EXPECT_EQ(int(std::size(hostile)), x.failed);
    std::string s;
    EXPECT_TRUE(tmp.readFile("out/fine/ok.txt", &s));
    EXPECT_FALSE(tmp.readFile("x", &s));
    EXPECT_FALSE(tmp.readFile("y", &s));
    EXPECT_EQ(0u, Stat("/abs").st_ino);
    EXPECT_EQ(0u, Stat(tmp.file("out/a")).st_ino);  // nothing of a refused name is made

    // Links in the destination are never followed: a folder link is refused
    // and a file link is replaced by the file itself.
    TempDir outside;
    ASSERT_EQ(0, symlink(outside.path().c_str(), tmp.file("out/dirlink").c_str()));
    ASSERT_EQ(0, symlink(outside.file("target").c_str(), tmp.file("out/filelink").c_str()));
    const Extraction y = Extract(tmp, ZipBuilder().add("dirlink/x", "evil").add("filelink", "data").build());
    EXPECT_EQ(1, y.failed);
    EXPECT_FALSE(outside.readFile("x", &s));
    EXPECT_FALSE(outside.readFile("target", &s));
    EXPECT_TRUE(S_ISREG(Stat(tmp.file("out/filelink")).st_mode));
}

TEST(ZipExtract, BadDataFailsTheEntryAndKeepsTheOldFile) {
    TempDir tmp;
    ASSERT_EQ(0, mkdir(tmp.file("out").c_str(), 0755));
    ASSERT_FALSE(tmp.writeFile("out/keep.txt", "old contents").empty());

    ZipBuildEntry badCrc;
    badCrc.name = "keep.txt";
    badCrc.data = "new contents";
    badCrc.setCrc = true;
    badCrc.crc = 1234;
    ZipBuildEntry bomb;  // inflates to far more than its directory says
    bomb.name = "bomb.bin";
    bomb.data = std::string(8 << 20, '\0');
    bomb.setUncompressedSize = true;
    bomb.uncompressedSize = 1000;
    ZipBuildEntry ratio;  // claims more than deflate can give
    ratio.name = "ratio.bin";
    ratio.data = "tiny";
    ratio.setUncompressedSize = true;
    ratio.uncompressedSize = 100 << 20;
    ZipBuildEntry huge = ratio;
    huge.name = "huge.bin";
    huge.uncompressedSize = tavro::kZipMaxEntrySize + 1;
    ZipBuildEntry locked;
    locked.name = "locked.bin";
    locked.data = "secret";
    locked.flags = 0x0001;
    ZipBuildEntry cut;  // stored sizes that disagree
    cut.name = "cut.bin";
    cut.data = "abc";
    cut.deflate = false;
    cut.setUncompressedSize = true;
    cut.uncompressedSize = 2;
    const Extraction x =
        Extract(tmp, ZipBuilder().add(badCrc).add(bomb).add(ratio).add(huge).add(locked).add(cut).build());
    EXPECT_EQ(0, x.result);
    EXPECT_EQ(6, x.failed);
    std::string s;
    ASSERT_TRUE(tmp.readFile("out/keep.txt", &s));
    EXPECT_EQ("old contents", s);
    for (const char *name : {"out/bomb.bin", "out/ratio.bin", "out/huge.bin", "out/locked.bin", "out/cut.bin"})
        EXPECT_FALSE(tmp.readFile(name, &s)) << name;
    // No temporary file stays behind.
    EXPECT_EQ(0, system(("test $(ls -A " + tmp.file("out") + " | wc -l) -eq 1").c_str()));
}

TEST(ZipExtract, ArchiveLevelErrors) {
    TempDir tmp;
    const std::string good = ZipBuilder().add("a.txt", "a").build();
    EXPECT_EQ(kZipErrOpen, tavro::ExtractZipArchiveUtf8(tmp.file("missing.zip"), tmp.file("out"), nullptr));
    EXPECT_EQ(kZipErrOpen, Extract(tmp, "not a zip at all").result);
    EXPECT_EQ(kZipErrOpen, Extract(tmp, good.substr(0, good.size() - 10)).result);
    // A ZIP64 marker in the end record.
    std::string zip64 = good;
    zip64[zip64.size() - 22 + 8] = char(0xff);
    zip64[zip64.size() - 22 + 9] = char(0xff);
    EXPECT_EQ(kZipErrOpen, Extract(tmp, zip64).result);
    // A directory that points past the end record.
    std::string wild = good;
    wild[wild.size() - 22 + 16] = char(0x7f);
    EXPECT_EQ(kZipErrOpen, Extract(tmp, wild).result);
    // The destination's parent must exist.
    EXPECT_EQ(kZipErrReopen, Extract(tmp, good, "no/such/folder").result);
    // The wide entry point.
    const std::string path = tmp.writeFile("w.zip", good);
    EXPECT_EQ(0, ExtractZipArchive(std::u16string(path.begin(), path.end()),
                                   u"" + std::u16string(tmp.path().begin(), tmp.path().end()) + u"/wide"));
    std::string s;
    EXPECT_TRUE(tmp.readFile("wide/a.txt", &s));
}

}  // namespace
