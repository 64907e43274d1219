#include "content/font/CodeToUnicodeMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/EngineConfig.h"
#include "content/font/NameToUnicodeTable.h"
#include "core/DynStringPtr.h"
#include "core/EngineFiles.h"
#include "support/TempDir.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/TestEngineConfig.h"
#include "tavro/ResourceStrings.h"

namespace {

using tavro::test::EngineMessages;
using tavro::test::TempDir;
using tavro::test::TestEngineConfig;

// A file written into dir, as a C string for DynString.
const char *W(const TempDir &dir, const std::string &name, const std::string &bytes) {
    static std::string last;
    last = dir.writeFile(name, bytes);
    return last.c_str();
}

std::vector<uint32_t> Map(const CodeToUnicodeMap *m, uint32_t code, int capacity = 8) {
    uint32_t out[8] = {};
    int n = m->mapCode(code, out, capacity);
    return std::vector<uint32_t>(out, out + n);
}

using V = std::vector<uint32_t>;

CodeToUnicodeMap *Parse(const std::string &text, int codeBits = 16) {
    CodeToUnicodeMap *m = CodeToUnicodeMap::makeEmpty();
    const char *cursor = text.c_str();
    m->parseCMapText(tavro::ReadStringSource, &cursor, codeBits);
    return m;
}

TEST(CodeToUnicodeMapTest, BfcharAndBfrangeEntries) {
    EngineMessages msgs;
    CodeToUnicodeMap *m =
        Parse("/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
              "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
              "3 beginbfchar <0003> <0020> <0004> <d835dc00> <0005> <00660066006C> endbfchar\n"
              "4 beginbfrange\n<0041> <0043> <0061>\n<FB00> <FB01> <00660066>\n"
              "<0010> <0013> [<0030> (x) <00310032>]\n<0020> <0021> [<0040> <0041>]\n<0050> <0050> <0070>\n"
              "endbfrange\nendcmap CMapName currentdict /CMap defineresource pop end end\n");
    struct Case {
        uint32_t code;
        V want;
    } cases[] = {
        {3, {0x20}},
        {4, {0xD835, 0xDC00}},
        {5, {0x66, 0x66, 0x6C}},
        {0x41, {0x61}},
        {0x42, {0x62}},
        {0x43, {0x63}},
        {0x44, {}},
        {0xFB00, {0x66, 0x66}},
        {0xFB01, {0x66, 0x67}},  // the offset goes to the last value
        {0x10, {0x30}},
        {0x11, {}},
        {0x12, {0x31, 0x32}},
        {0x13, {}},
        {0x20, {0x40}},
        {0x21, {0x41}},
        {0x50, {0x70}},  // the entry after an array is read in step
        {0xFC00, {}},
    };
    for (const Case &c : cases) EXPECT_EQ(Map(m, c.code), c.want) << std::hex << c.code;
    EXPECT_EQ(Map(m, 5, 2), (V{0x66, 0x66}));  // cut to the capacity
    EXPECT_EQ(m->getLength(), 0xFC00);         // grown to (0xFB01 + 256) rounded down
    EXPECT_EQ(msgs.count("Illegal entry in bfrange block in ToUnicode CMap"), 1) << msgs.joined();
    EXPECT_EQ(msgs.all().size(), 1u) << msgs.joined();
    EXPECT_EQ(m->mapFromUnicode(0x62), 0x42);
    EXPECT_EQ(m->mapFromUnicode(0x66), -1);  // only in multi-value entries
    m->release();
}

TEST(CodeToUnicodeMapTest, OutOfRangeAndMalformedEntries) {
    EngineMessages msgs;
    std::string digits36(36, '0');
    for (int i = 0; i < 9; ++i) digits36[static_cast<size_t>(4 * i + 3)] = static_cast<char>('1' + i);
    CodeToUnicodeMap *m = Parse("2 beginbfchar <0100> <0041> <01> <" + digits36 +
                                    "> endbfchar\n1 beginbfchar <1000000> <0042> endbfchar\n"
                                    "1 beginbfchar <02> <00zz> <03> <0044> <04> 0045 endbfchar\n"
                                    "1 beginbfrange <F0> <1FF> <0030> endbfrange\n"
                                    "1 beginbfchar <05> <004",
                                8);
    EXPECT_EQ(Map(m, 0x100), (V{0x41}));  // reported, still added
    EXPECT_EQ(m->getLength(), 512);
    EXPECT_EQ(Map(m, 1), (V{1, 2, 3, 4, 5, 6, 7, 8}));  // 9 values given
    EXPECT_EQ(Map(m, 2), V{});
    EXPECT_EQ(Map(m, 3), (V{0x44}));
    EXPECT_EQ(Map(m, 0xF0), (V{0x30}));
    EXPECT_EQ(Map(m, 0xFF), (V{0x3F}));  // the range clamped to 8 bits
    EXPECT_EQ(Map(m, 0x1F0), V{});
    EXPECT_TRUE(msgs.has("Invalid entry in bfchar block in ToUnicode CMap"));
    EXPECT_TRUE(msgs.has("Invalid entry in bfrange block in ToUnicode CMap"));
    EXPECT_TRUE(msgs.has("Illegal entry in ToUnicode CMap"));
    EXPECT_TRUE(msgs.has("Illegal entry in bfchar block in ToUnicode CMap"));
    for (const auto &msg : msgs.all()) EXPECT_EQ(msg.category, 0) << msg.text;
    m->release();

    // A 16-bit parse keeps its table within 16 bits.
    msgs.clear();
    m = Parse("1 beginbfchar <10000> <0042> endbfchar 1 beginbfchar <FFFF> <0043> endbfchar", 16);
    EXPECT_EQ(m->getLength(), 0x10000);
    EXPECT_EQ(Map(m, 0xFFFF), (V{0x43}));
    EXPECT_TRUE(msgs.has("Invalid entry in bfchar block in ToUnicode CMap"));
    m->release();

    // A 32-bit parse lists three- and four-byte codes beside its table; a
    // huge range stops when the list is full.
    msgs.clear();
    m = Parse("2 beginbfchar <81308130> <D83DDE00> <000041> <0041> endbfchar\n"
              "1 beginbfrange <FFFFF0> <FFFFFFFF> <0041> endbfrange",
              32);
    EXPECT_LE(m->getLength(), 0x10000);
    EXPECT_EQ(Map(m, 0x81308130), (V{0xD83D, 0xDE00}));
    EXPECT_EQ(Map(m, 0x41), (V{0x41}));
    EXPECT_EQ(Map(m, 0xFFFFFF), (V{0x41 + 15}));
    EXPECT_EQ(Map(m, 0xFFFFFFFF), V{});
    EXPECT_TRUE(msgs.has("Too many multi-character entries in ToUnicode CMap")) << msgs.joined();
    m->release();
}

TEST(CodeToUnicodeMapTest, IdentityArrayAndAssignedMaps) {
    CodeToUnicodeMap *id = CodeToUnicodeMap::makeIdentity();
    EXPECT_EQ(Map(id, 0x1234), (V{0x1234}));
    EXPECT_EQ(id->mapFromUnicode(0x41), -1);
    uint32_t two[2] = {0x41, 0x42};
    id->assignMapping(5, two, 1);
    EXPECT_EQ(Map(id, 5), (V{5}));
    EXPECT_TRUE(id->isKoreanCompatible());
    id->release();

    uint32_t values[256] = {};
    values[0x41] = 0x1100;
    CodeToUnicodeMap *a = CodeToUnicodeMap::makeFromArray(values);
    EXPECT_EQ(Map(a, 0x41), (V{0x1100}));
    EXPECT_EQ(Map(a, 0x42), V{});
    EXPECT_EQ(Map(a, 300), V{});
    a->assignMapping(0x42, two, 2);
    a->assignMapping(0x43, two, 1);
    EXPECT_EQ(Map(a, 0x42), (V{0x41, 0x42}));
    EXPECT_EQ(Map(a, 0x43), (V{0x41}));
    a->assignMapping(0x42, two + 1, 1);
    EXPECT_EQ(Map(a, 0x42), (V{0x42}));
    a->release();
}

TEST(CodeToUnicodeMapTest, MergeAndOverlay) {
    CodeToUnicodeMap *base = Parse("2 beginbfchar <0001> <0041> <0300> <00410042> endbfchar");
    CodeToUnicodeMap *m = Parse("3 beginbfchar <0002> <0043> <0001> <0044> <0005> <00450046> endbfchar");
    m->merge(base);  // the base's table, zeros included, and its multi entries
    EXPECT_EQ(Map(m, 1), (V{0x41}));
    EXPECT_EQ(Map(m, 2), V{});
    EXPECT_EQ(Map(m, 5), (V{0x45, 0x46}));
    EXPECT_EQ(Map(m, 0x300), (V{0x41, 0x42}));

    CodeToUnicodeMap *over = Parse("1 beginbfchar <0002> <0058> endbfchar");
    m->overlayNonZero(over);
    EXPECT_EQ(Map(m, 1), (V{0x41}));
    EXPECT_EQ(Map(m, 2), (V{0x58}));
    for (CodeToUnicodeMap *x : {base, m, over}) x->release();
}

TEST(CodeToUnicodeMapTest, KoreanCompatibility) {
    struct Case {
        std::vector<uint32_t> values;
        bool korean;
    } cases[] = {
        {{0x30A2, 0x30A4}, false},  // Katakana only
        {{0x30A2, 0xAC00}, true},   // and one Hangul syllable
        {{0x3105}, false},          // Bopomofo
        {{0x41, 0x4E00}, true},     // nothing against it
        {{0x13131}, true},          // low 16 bits: compatibility Jamo
        {{0xFFA1, 0xFF71}, false},  // halfwidth Hangul does not count
    };
    for (const Case &c : cases) {
        uint32_t values[256] = {};
        for (size_t i = 0; i < c.values.size(); ++i) values[40 + i] = c.values[i];
        CodeToUnicodeMap *m = CodeToUnicodeMap::makeFromArray(values);
        EXPECT_EQ(m->isKoreanCompatible(), c.korean) << std::hex << c.values[0];
        EXPECT_EQ(m->isKoreanCompatible(), c.korean);
        m->release();
    }
}

TEST(CodeToUnicodeMapTest, CidToUnicodeAndUnicodeToUnicodeFiles) {
    TempDir dir;
    EngineMessages msgs;
    const tavro::DynStringPtr coll = tavro::MakeDynString("Adobe-Korea1");
    const tavro::DynStringPtr cid =
        tavro::MakeDynString(W(dir, "k.cid", "fffd\n  20\n\n0x41 rest\nzz\n" + std::string(70, '4') + "\n"));
    CodeToUnicodeMap *m = CodeToUnicodeMap::parseCidToUnicodeFile(cid.get(), coll.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getTag()->toStdString(), "Adobe-Korea1");
    EXPECT_EQ(m->getLength(), 7);  // the long line goes on as a second line
    EXPECT_EQ(Map(m, 0), (V{0xFFFD}));
    EXPECT_EQ(Map(m, 1), (V{0x20}));
    EXPECT_EQ(Map(m, 2), V{});
    EXPECT_EQ(Map(m, 3), (V{0x41}));
    EXPECT_EQ(Map(m, 5), (V{0x44444444}));  // 63 digits, the low 32 bits
    EXPECT_EQ(Map(m, 6), (V{0x4444444}));
    EXPECT_TRUE(msgs.has("Bad line (3) in cidToUnicode file '" + cid->toStdString() + "'")) << msgs.joined();
    EXPECT_TRUE(msgs.has("Bad line (5) in cidToUnicode file '" + cid->toStdString() + "'"));
    m->release();

    const tavro::DynStringPtr u2u = tavro::MakeDynString(
        W(dir, "a.u2u", "0041 0061\nfb01\t0066 0069\n\n0042 zz\n0043 0063 zz 0064\nq 1\n1 2 3 4 5 6 7 8 9 a\n"));
    msgs.clear();
    m = CodeToUnicodeMap::parseUnicodeToUnicodeFile(u2u.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getTag()->toStdString(), u2u->toStdString());
    EXPECT_EQ(m->getLength(), 0xFB02);
    EXPECT_EQ(Map(m, 0x41), (V{0x61}));
    EXPECT_EQ(Map(m, 0xFB01), (V{0x66, 0x69}));
    EXPECT_EQ(Map(m, 0x42), V{});
    EXPECT_EQ(Map(m, 0x43), (V{0x63}));
    EXPECT_EQ(Map(m, 1), (V{2, 3, 4, 5, 6, 7, 8, 9}));
    for (int line : {3, 4, 5, 6})
        EXPECT_TRUE(
            msgs.has("Bad line (" + std::to_string(line) + ") in unicodeToUnicode file '" + u2u->toStdString() + "'"))
            << line << ": " << msgs.joined();
    m->release();

    // Nothing valid: no table, every code maps to itself.
    const tavro::DynStringPtr empty = tavro::MakeDynString(W(dir, "e.u2u", "x\n\n"));
    m = CodeToUnicodeMap::parseUnicodeToUnicodeFile(empty.get());
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isIdentity());
    EXPECT_EQ(Map(m, 0x99), (V{0x99}));
    m->release();

    // Files are read in blocks: a CR LF pair split between two blocks ends
    // one line (here the CR is the last byte of the first 16 KiB block).
    constexpr int kLines = 5000;
    std::string many = "\n";
    for (int i = 0; i < kLines; ++i) many += "41\r\n";
    const tavro::DynStringPtr big(DynString::fromCStr(W(dir, "big.cid", many)));
    m = CodeToUnicodeMap::parseCidToUnicodeFile(big.get(), coll.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getLength(), kLines + 1);
    EXPECT_EQ(Map(m, 4096), (V{0x41}));
    EXPECT_EQ(Map(m, kLines), (V{0x41}));
    m->release();

    const tavro::DynStringPtr missing = tavro::MakeDynString(dir.file("missing").c_str());
    msgs.clear();
    EXPECT_EQ(CodeToUnicodeMap::parseCidToUnicodeFile(missing.get(), coll.get()), nullptr);
    EXPECT_EQ(CodeToUnicodeMap::parseUnicodeToUnicodeFile(missing.get()), nullptr);
    EXPECT_TRUE(msgs.has("Couldn't open cidToUnicode file '" + missing->toStdString() + "'"));
    EXPECT_TRUE(msgs.has("Couldn't open unicodeToUnicode file '" + missing->toStdString() + "'"));
}

TEST(CodeToUnicodeMapTest, UseCMapGoesThroughTheConfiguration) {
    TempDir dir;
    TestEngineConfig testConfig;
    dir.writeFile("tu/Adobe-Japan1-UCS2", "2 beginbfchar <0001> <3042> <0002> <30420301> endbfchar");
    dir.writeFile("tu/Extra", "1 beginbfchar <0003> <0033> endbfchar /Extra usecmap");
    dir.writeFile("secret", "1 beginbfchar <0004> <0034> endbfchar");
    testConfig.load("toUnicodeDir " + dir.path() + "/tu\n");
    EngineMessages msgs;

    CodeToUnicodeMap *m = Parse("/Adobe-Japan1-UCS2 usecmap /Extra usecmap /.. usecmap "
                                "1 beginbfchar <0005> <0035> endbfchar");
    EXPECT_EQ(Map(m, 1), (V{0x3042}));
    EXPECT_EQ(Map(m, 2), (V{0x3042, 0x0301}));
    EXPECT_EQ(Map(m, 3), (V{0x33}));  // parsed into this map
    EXPECT_EQ(Map(m, 4), V{});
    EXPECT_EQ(Map(m, 5), (V{0x35}));
    EXPECT_TRUE(msgs.has("Too many nested ToUnicode CMaps at 'Extra'")) << msgs.joined();

    EXPECT_TRUE(msgs.has("Couldn't find ToUnicode CMap file for '..'")) << msgs.joined();
    m->release();
}

TEST(CodeToUnicodeMapTest, TheProgramsCidToUnicodeFilesMapCollections) {
    TempDir home, dir;
    tavro::SetEngineHomeDir(home.path().c_str());
    const std::string res = tavro::ProgramResourceDir();
    std::string text = "toUnicodeDir " + res + "/CMap\n";
    for (const char *c : {"Korea1", "Japan1", "CNS1", "GB1"})
        text += std::string("cidToUnicode Adobe-") + c + " \"" + res + "/ToUnicode/Adobe-" + c + ".cidToUnicode\"\n";
    EngineConfig *config = new EngineConfig(dir.writeFile("c.cfg", text).c_str());
    EngineMessages msgs;
    struct Case {
        const char *collection;
        uint32_t cid;
        V want;
    } cases[] = {
        {"Adobe-Korea1", 34, {0x41}},    {"Adobe-Korea1", 1086, {0xAC00}},
        {"Adobe-Japan1", 633, {0x3000}}, {"Adobe-Japan1", 7641, {0x28CDD}},  // beyond 16 bits from a surrogate pair
        {"Adobe-CNS1", 34, {0x41}},      {"Adobe-GB1", 34, {0x41}},
    };
    for (const Case &c : cases) {
        const tavro::DynStringPtr coll(DynString::fromCStr(c.collection));
        CodeToUnicodeMap *m = config->getCidToUnicode(coll.get());
        ASSERT_NE(m, nullptr) << c.collection;
        EXPECT_GT(m->getLength(), 18000) << c.collection;
        EXPECT_EQ(Map(m, c.cid), c.want) << c.collection << " " << c.cid;
        m->release();
    }
    EXPECT_TRUE(msgs.all().empty()) << msgs.joined();
    delete config;
    tavro::SetEngineHomeDir("");
}

TEST(CodeToUnicodeMapTest, TheCacheKeepsFourMapsByTag) {
    CodeToUnicodeMapCache cache;
    CodeToUnicodeMap *maps[5];
    tavro::DynStringPtr tags[5];
    for (int i = 0; i < 5; ++i) {
        maps[i] = CodeToUnicodeMap::makeEmpty();
        tags[i] = tavro::MakeDynString(std::string(1, static_cast<char>('A' + i)).c_str());
        maps[i]->setTag(tavro::CopyDynString(tags[i].get()));
    }
    auto order = [&] {
        std::string s;
        for (int i = 0; i < CodeToUnicodeMapCache::kSize; ++i)
            s += cache.entry(i) ? cache.entry(i)->getTag()->toStdString() : "-";
        return s;
    };
    EXPECT_EQ(cache.get(tags[0].get()), nullptr);
    for (int i = 0; i < 4; ++i) cache.add(maps[i]);
    EXPECT_EQ(order(), "DCBA");
    CodeToUnicodeMap *hit = cache.get(tags[1].get());
    EXPECT_EQ(hit, maps[1]);
    hit->release();
    EXPECT_EQ(order(), "BDCA");
    cache.add(maps[4]);
    EXPECT_EQ(order(), "EBDC");
    EXPECT_EQ(cache.get(tags[0].get()), nullptr);
    // Every map still has its creator's reference.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(maps[i]->getLength(), 256);
        maps[i]->release();
    }
}

TEST(NameToUnicodeTableTest, GrowsOnAdditionsAndReplacesValues) {
    NameToUnicodeTable t;
    EXPECT_EQ(t.getSlotCount(), 31);
    for (int i = 0; i < 14; ++i) t.add(("g" + std::to_string(i)).c_str(), i + 1);
    t.add("g0", 100);  // a replacement counts as an addition
    EXPECT_EQ(t.getSlotCount(), 31);
    t.add("g14", 15);  // the sixteenth
    EXPECT_EQ(t.getSlotCount(), 63);
    EXPECT_EQ(t.lookup("g0"), 100);
    for (int i = 1; i < 15; ++i) EXPECT_EQ(t.lookup(("g" + std::to_string(i)).c_str()), i + 1);
    for (int i = 15; i < 500; ++i) t.add(("g" + std::to_string(i)).c_str(), i + 1);
    EXPECT_EQ(t.lookup("g499"), 500);
    EXPECT_EQ(t.lookup("absent"), 0);
    EXPECT_EQ(t.lookup(nullptr), 0);
}

// Reserving for a bulk fill ends at the slot count the additions one by one
// reach, from an empty table and from a partly filled one.
TEST(NameToUnicodeTableTest, ReserveReachesTheSizeOfAdditionsOneByOne) {
    for (const int before : {0, 10}) {
        for (const int count : {0, 1, 5, 6, 15, 16, 47, 48, 4700}) {
            NameToUnicodeTable added, reserved;
            for (int i = 0; i < before; ++i) {
                added.add(("p" + std::to_string(i)).c_str(), 1);
                reserved.add(("p" + std::to_string(i)).c_str(), 1);
            }
            reserved.reserve(count);
            const int reservedSlots = reserved.getSlotCount();
            for (int i = 0; i < count; ++i) {
                added.add(("g" + std::to_string(i)).c_str(), i + 1);
                reserved.add(("g" + std::to_string(i)).c_str(), i + 1);
            }
            EXPECT_EQ(reservedSlots, added.getSlotCount()) << before << " + " << count;
            EXPECT_EQ(reserved.getSlotCount(), added.getSlotCount()) << before << " + " << count;
            for (int i = 0; i < count; ++i) ASSERT_EQ(reserved.lookup(("g" + std::to_string(i)).c_str()), i + 1);
        }
    }
}

}  // namespace
