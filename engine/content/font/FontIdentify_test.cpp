#include "content/font/FontIdentify.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/MemStream.h"
#include "support/FontBuilder.h"
#include "support/TempDir.h"

using namespace tavro::test;

namespace {

std::string LE32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

std::string Pfb(uint32_t segLength, const std::string &text) {
    return std::string("\x80\x01", 2) + LE32(segLength) + text;
}

FontFileKind IdentifyBytesAsStream(const std::string &bytes) {
    char *copy = static_cast<char *>(malloc(bytes.size() + 1));
    memcpy(copy, bytes.data(), bytes.size());
    MemStream stream(copy, 0, int(bytes.size()), PDFValue(), true);
    stream.rewind();
    FontFileKind kind = IdentifyFontStream(&stream);
    stream.close();
    return kind;
}

std::string CidTopPrefix() { return CffInt(391) + CffInt(392) + CffInt(0) + CffEsc(30); }

std::string NameKeyedCff() { return BuildCff(CffSpec{}); }

std::string CidCff() {
    CffSpec spec;
    spec.topDictPrefix = CidTopPrefix();
    spec.strings = {"Adobe", "Identity"};
    return BuildCff(spec);
}

std::string OpenTypeWith(const std::string &cff) {
    SfntTables t = {{"head", HeadTable(0)}, {"hhea", HheaTable(1)}, {"maxp", MaxpTable(3)}, {"hmtx", HmtxTable(1)}};
    if (!cff.empty()) t.insert(t.begin(), {"CFF ", cff});
    return BuildSfnt(0x4F54544F, t);
}

struct Case {
    const char *what;
    std::string bytes;
    FontFileKind kind;
};

}  // namespace

// Every rule of the test, through a file and through a stream alike.
TEST(FontIdentify, KindsFromFirstBytes) {
    std::string realFirst = NameKeyedCff();
    // Replace the first Top DICT operand (the charset offset) with a real number.
    CffSpec realSpec;
    realSpec.topDictPrefix = CffReal("1.5") + CffInt(1) + CffOp(0);
    std::string badOffSize0 = NameKeyedCff(), badOffSize5 = NameKeyedCff();
    badOffSize0[3] = 0;
    badOffSize5[3] = 5;
    std::string ttf = BuildSfnt(0x00010000, TrueTypeFace(2));
    const Case cases[] = {
        {"text form", "%!PS-AdobeFont-1.0: Test 001.000\n", FontFileKind::Type1},
        {"FontType1 text", "%!FontType1-1.1: Test\n", FontFileKind::Type1},
        {"segmented", Pfb(100, "%!PS-AdobeFont-1.0: Test\n"), FontFileKind::Type1Pfb},
        {"segment too short for its text", Pfb(12, "%!PS-AdobeFont-1.0: Test\n"), FontFileKind::Unknown},
        {"segmented FontType1", Pfb(11, "%!FontType1-1.0\n"), FontFileKind::Type1Pfb},
        {"TrueType", ttf, FontFileKind::TrueType},
        {"true", "true" + ttf.substr(4), FontFileKind::TrueType},
        {"collection of TrueType", BuildTtc({{0x00010000, TrueTypeFace(2)}}), FontFileKind::TrueTypeCollection},
        {"collection of OTTO", "ttcf" + BE32(0x10000) + BE32(1) + BE32(16) + "OTTO" + std::string(12, '\0'),
         FontFileKind::OpenTypeCffCid},
        {"collection with unreadable face", "ttcf" + BE32(0x10000) + BE32(1) + BE32(5000),
         FontFileKind::TrueTypeCollection},
        {"OTTO without CFF", OpenTypeWith(""), FontFileKind::Unknown},
        {"OTTO name-keyed", OpenTypeWith(NameKeyedCff()), FontFileKind::OpenTypeCff},
        {"OTTO CID-keyed", OpenTypeWith(CidCff()), FontFileKind::OpenTypeCffCid},
        {"bare CFF", NameKeyedCff(), FontFileKind::Cff},
        {"bare CID CFF", CidCff(), FontFileKind::CffCid},
        {"CFF after a stray byte", "\x25" + CidCff(), FontFileKind::CffCid},
        {"real first operand", BuildCff(realSpec), FontFileKind::Cff},
        {"header offset size 0", badOffSize0, FontFileKind::Unknown},
        {"header offset size 5", badOffSize5, FontFileKind::Unknown},
        {"empty", "", FontFileKind::Unknown},
        {"three bytes", std::string("\x01\x00\x04", 3), FontFileKind::Unknown},
        {"text", "hello, world\n", FontFileKind::Unknown},
    };
    TempDir dir;
    ASSERT_TRUE(dir.valid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.writeFile("font.bin", c.bytes);
        EXPECT_EQ(IdentifyFontFile(path.c_str()), c.kind);
        EXPECT_EQ(IdentifyBytesAsStream(c.bytes), c.kind);
    }
    EXPECT_EQ(IdentifyFontFile(dir.file("missing.ttf").c_str()), FontFileKind::Error);
}

TEST(FontIdentify, InstalledFonts) {
    const struct {
        const char *path;
        FontFileKind kind;
    } fonts[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", FontFileKind::TrueType},
        {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", FontFileKind::OpenTypeCff},
        {"/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", FontFileKind::Type1},
        {"/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb", FontFileKind::Type1Pfb},
        {"/usr/share/fonts/truetype/nanum/NanumGothic.ttf", FontFileKind::TrueType},
    };
    int found = 0;
    for (const auto &f : fonts) {
        std::string bytes;
        if (!ReadFileBytes(f.path, &bytes)) continue;
        ++found;
        SCOPED_TRACE(f.path);
        EXPECT_EQ(IdentifyFontFile(f.path), f.kind);
        EXPECT_EQ(IdentifyBytesAsStream(bytes), f.kind);
    }
    if (!found) GTEST_SKIP() << "no installed fonts";
}

namespace {

struct CountingSource {
    std::string bytes;
    size_t next = 0;
    static int read(void *arg) {
        CountingSource *s = static_cast<CountingSource *>(arg);
        return s->next < s->bytes.size() ? static_cast<uint8_t>(s->bytes[s->next++]) : -1;
    }
};

std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + (i >> 8)) % 26);
    return s;
}

uint32_t PatternLE32(const std::string &s, size_t pos) {
    return (uint32_t(uint8_t(s[pos + 3])) << 24) | (uint32_t(uint8_t(s[pos + 2])) << 16) |
           (uint32_t(uint8_t(s[pos + 1])) << 8) | uint8_t(s[pos]);
}

uint32_t PatternBE32(const std::string &s, size_t pos) {
    return (uint32_t(uint8_t(s[pos])) << 24) | (uint32_t(uint8_t(s[pos + 1])) << 16) |
           (uint32_t(uint8_t(s[pos + 2])) << 8) | uint8_t(s[pos + 3]);
}

}  // namespace

// The stream reader moves forward only, keeps what it can of its window and
// reads no further than asked.
TEST(FontIdentify, StreamReaderWindow) {
    CountingSource src{Pattern(5000)};
    StreamReader r(CountingSource::read, &src);
    uint32_t v;
    ASSERT_TRUE(r.uint32BEAt(10, &v));
    EXPECT_EQ(v, PatternBE32(src.bytes, 10));
    EXPECT_EQ(src.next, 14u);

    // Crossing the window's end keeps the bytes from pos on.
    ASSERT_TRUE(r.uint32BEAt(1022, &v));
    EXPECT_EQ(v, PatternBE32(src.bytes, 1022));
    EXPECT_EQ(r.byteAt(1022), uint8_t(src.bytes[1022]));
    EXPECT_EQ(r.byteAt(1000), -1) << "before the window start";

    // A jump far ahead discards bytes up to the position.
    ASSERT_TRUE(r.uintBEAt(4000, 3, &v));
    EXPECT_EQ(v, PatternBE32(src.bytes, 3999) & 0xFFFFFF);
    EXPECT_EQ(src.next, 4003u);
    EXPECT_TRUE(r.uint32LEAt(4100, &v));
    EXPECT_EQ(v, PatternLE32(src.bytes, 4100));
    EXPECT_FALSE(r.uint16BEAt(4999, &v)) << "past the end of the source";
    EXPECT_FALSE(r.matchesAt(3000, "x"));
    EXPECT_FALSE(r.uintBEAt(4200, 5, &v));
    EXPECT_EQ(r.byteAt(-1), -1);
    EXPECT_EQ(r.byteAt(0x7FFFFC00), -1);
}

TEST(FontIdentify, FileReaderWindow) {
    TempDir dir;
    ASSERT_TRUE(dir.valid());
    std::string bytes = Pattern(3000);
    std::string path = dir.writeFile("f.bin", bytes);
    FileReader r(fopen(path.c_str(), "rb"));
    uint32_t v;
    ASSERT_TRUE(r.uint32BEAt(2500, &v));
    EXPECT_EQ(v, PatternBE32(bytes, 2500));
    // Going back re-reads.
    ASSERT_TRUE(r.uint32BEAt(1020, &v));
    EXPECT_EQ(v, PatternBE32(bytes, 1020));
    EXPECT_TRUE(r.matchesAt(1010, bytes.substr(1010, 40).c_str()));
    EXPECT_FALSE(r.matchesAt(1010, bytes.substr(1011, 40).c_str()));
    EXPECT_FALSE(r.uint16BEAt(2999, &v));
    EXPECT_FALSE(r.matchesAt(0, std::string(1025, 'a').c_str())) << "longer than the window";
    EXPECT_EQ(r.byteAt(2999), uint8_t(bytes[2999]));
}
