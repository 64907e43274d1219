#include "content/font/CodeToCidMap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "content/EngineConfig.h"
#include "content/ResourceFiles.h"
#include "content/font/PsTokenReader.h"
#include "core/DynStringPtr.h"
#include "core/EngineFiles.h"
#include "core/MemStream.h"
#include "core/Memory.h"
#include "core/PDFValue.h"
#include "support/TempDir.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/TestEngineConfig.h"
#include "tavro/ResourceStrings.h"

namespace {

using tavro::test::EngineMessages;
using tavro::test::TempDir;
using tavro::test::TestEngineConfig;

struct Decoded {
    uint32_t cid, code;
    int used;
};

Decoded Decode(const CodeToCidMap *map, const std::string &bytes) {
    Decoded d{};
    d.cid = map->decode(bytes.data(), static_cast<int>(bytes.size()), &d.code, &d.used);
    return d;
}

// A stream of CMap text with an optional dictionary.
Stream *MakeStream(const std::string &text, PDFValue dict = PDFValue()) {
    char *buf = static_cast<char *>(AllocMem(static_cast<long long>(text.size()) + 1));
    std::memcpy(buf, text.data(), text.size());
    if (dict.isNone()) dict.initNull();
    return new MemStream(buf, 0, static_cast<int>(text.size()), dict, true);
}

PDFValue MakeDict() {
    PDFValue d;
    d.initDict(nullptr);
    return d;
}

void SetName(PDFValue *dict, const char *key, const char *name) {
    PDFValue n;
    n.initName(name);
    dict->getDict()->set(key, n);
}

// A configuration whose CMap folders are given as "collection folder"
// lines, published for the time of the test.
class CMapTest : public ::testing::Test {
protected:
    EngineConfig *load(const std::string &text) {
        config = testConfig.load(text);
        msgs.clear();
        return config;
    }
    CodeToCidMap *get(const char *collection, const char *name) {
        const tavro::DynStringPtr c = tavro::MakeDynString(collection), n = tavro::MakeDynString(name);
        return config->getCodeToCidMap(c.get(), n.get()).release();
    }
    CodeToCidMap *embedded(const std::string &text, PDFValue dict = PDFValue()) {
        Stream *s = MakeStream(text, dict);
        const tavro::DynStringPtr c(DynString::fromCStr("Adobe-Japan1"));
        CodeToCidMap *m = CodeToCidMap::parseEmbedded(c.get(), s).release();
        delete s;
        return m;
    }

    TestEngineConfig testConfig;
    TempDir cmaps;
    EngineConfig *config = nullptr;
    EngineMessages msgs;
};

TEST_F(CMapTest, IdentityMapsNeedNoFiles) {
    load("");
    for (const char *name : {"Identity", "Identity-H", "Identity-V"}) {
        CodeToCidMap *m = get("Adobe-Identity", name);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_TRUE(m->isIdentityMap());
        EXPECT_EQ(m->getWritingMode(), std::strcmp(name, "Identity-V") == 0 ? 1 : 0) << name;
        Decoded d = Decode(m, "\x12\x34");
        EXPECT_EQ(d.cid, 0x1234u);
        EXPECT_EQ(d.code, 0x1234u);
        EXPECT_EQ(d.used, 2);
        d = Decode(m, "\x12");
        EXPECT_EQ(d.cid, 0u);
        EXPECT_EQ(d.used, 1);
        m->release();
    }
    EXPECT_TRUE(msgs.all().empty()) << msgs.joined();
    EXPECT_EQ(get("Adobe-Japan1", "NoSuch-H"), nullptr);
    EXPECT_TRUE(msgs.has("Couldn't find 'NoSuch-H' CMap file for 'Adobe-Japan1' collection")) << msgs.joined();
}

TEST_F(CMapTest, CidRangesAndCidCharsFillTheByteTree) {
    load("");
    CodeToCidMap *m =
        embedded("%!PS comment <ff>\n/CIDInit /ProcSet findresource begin\n"
                 "/CIDSystemInfo 3 dict dup begin /Supplement 4 def end def\n/WMode 1 def\n"
                 "1 begincodespacerange <00> <80> <8140> <9ffc> endcodespacerange\n"
                 "4 begincidrange\n<8140> <817e> 633\n<9040> <9140> 1\n<20> <7e> 231\n<a0> <a0a0> 5\nendcidrange\n"
                 "3 begincidchar\n<80> 1\n<2> 7\n<0a0b0c> 77\nendcidchar\nendcmap\n");
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->isIdentityMap());
    EXPECT_EQ(m->getWritingMode(), 1);
    EXPECT_EQ(m->getSupplement(), 4);

    struct Case {
        std::string bytes;
        uint32_t cid, code;
        int used;
    } cases[] = {
        {"\x81\x40", 633, 0x8140, 2}, {"\x81\x7e", 695, 0x817E, 2},
        {"\x81\x7f", 0, 0x817F, 2},  // unmapped in a mapped vector
        {"\x90\x40", 1, 0x9040, 2},  // only the last byte varies:
        {"\x90\x41", 0, 0x9041, 2},  // <9140> ends the range at 0x40
        {"\x91\x40", 0, 0x91, 1},    // and the 0x91 vector never exists
        {"\x20", 231, 0x20, 1},       {"\x41", 264, 0x41, 1},
        {"\x80", 1, 0x80, 1},         {"\x0a\x0b\x0c", 77, 0x0A0B0C, 3},
        {"\x81", 0, 0x81, 1},                                // a vector with no byte left
        {"\x0a\x0b", 0, 0x0A, 1},     {"\xa0", 0, 0xA0, 1},  // start and end of different length
    };
    for (const Case &c : cases) {
        Decoded d = Decode(m, c.bytes);
        EXPECT_EQ(d.cid, c.cid) << std::hex << c.code;
        EXPECT_EQ(d.code, c.code) << std::hex << c.code;
        EXPECT_EQ(d.used, c.used) << std::hex << c.code;
    }
    EXPECT_EQ(msgs.count("Illegal entry in cidchar block in CMap"), 1) << msgs.joined();
    EXPECT_EQ(msgs.all().size(), 1u) << msgs.joined();
    m->release();
}

// Encoding CMaps some writers set in the ToUnicode syntax: the CIDs are
// hex strings in bfchar and bfrange blocks.
TEST_F(CMapTest, BfcharAndBfrangeBlocksGiveCids) {
    load("");
    CodeToCidMap *m = embedded("/CIDInit /ProcSet findresource begin\n"
                               "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                               "2 beginbfchar\n<0003> <0024>\n<0004> 37\nendbfchar\n"
                               "2 beginbfrange\n<0010> <0012> <0100>\n<0020> <0021> [<0200> <0300>]\nendbfrange\n"
                               "endcmap\n");
    ASSERT_NE(m, nullptr);
    const struct {
        std::string bytes;
        uint32_t cid;
    } cases[] = {{std::string("\0\x03", 2), 0x24},  {std::string("\0\x04", 2), 37},
                 {std::string("\0\x10", 2), 0x100}, {std::string("\0\x12", 2), 0x102},
                 {std::string("\0\x20", 2), 0x200}, {std::string("\0\x21", 2), 0x300},
                 {std::string("\0\x13", 2), 0}};
    for (const auto &c : cases) EXPECT_EQ(Decode(m, c.bytes).cid, c.cid) << int(c.bytes[1]);
    EXPECT_TRUE(msgs.all().empty()) << msgs.joined();
    m->release();
}

TEST_F(CMapTest, BadBlocksAreReportedAndWhatWasReadIsKept) {
    load("");
    CodeToCidMap *m = embedded("2 begincidchar <41> 5 <42> endcidchar 1 begincidrange <43> <44> endcidrange "
                               "1 begincidchar <45> 9 <4546> 10 endcidchar "
                               "1 begincidrange <4600> <4601> 11 <46> <46> 3 endcidrange");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Decode(m, "A").cid, 5u);
    EXPECT_EQ(Decode(m, "B").cid, 0u);
    EXPECT_TRUE(msgs.has("Illegal entry in cidchar block in CMap"));
    EXPECT_TRUE(msgs.has("Illegal entry in cidrange block in CMap"));
    // <4546> under a one-byte code: the CID entry becomes a vector.
    EXPECT_EQ(Decode(m, "EF").cid, 10u);
    // but a CID is not written over a vector.
    EXPECT_TRUE(msgs.has("Invalid CID (46 - 46 [1 bytes]) in CMap")) << msgs.joined();
    EXPECT_EQ(Decode(m, std::string("F\x01", 2)).cid, 12u);
    m->release();

    // Text that ends anywhere is fine.
    for (const char *t : {"", "1 begincidrange", "1 begincidrange <41>", "1 begincidchar <41>", "/WMode", "(abc", "<41",
                          "/usecmap usecmap"}) {
        CodeToCidMap *e = embedded(t);
        ASSERT_NE(e, nullptr) << t;
        e->release();
    }
}

TEST_F(CMapTest, PredefinedCMapsFromTheResourceFolderDecodeToCids) {
    const std::string dir = tavro::ProgramResourceDir() + "/CMap";
    struct stat st;
    ASSERT_EQ(stat((dir + "/KSCms-UHC-H").c_str(), &st), 0) << dir;
    load("cMapDir Adobe-Korea1 " + dir + "\ncMapDir Adobe-Japan1 " + dir + "\n");

    CodeToCidMap *uhc = get("Adobe-Korea1", "KSCms-UHC-H");
    ASSERT_NE(uhc, nullptr);
    EXPECT_EQ(uhc->getWritingMode(), 0);
    EXPECT_EQ(uhc->getSupplement(), 1);
    EXPECT_EQ(Decode(uhc, "\xb0\xa1").cid, 1086u);  // U+AC00
    EXPECT_EQ(Decode(uhc, "A").cid, 34u);
    EXPECT_EQ(Decode(uhc, "A").used, 1);

    CodeToCidMap *ucs2 = get("Adobe-Korea1", "UniKS-UCS2-H");
    ASSERT_NE(ucs2, nullptr);
    EXPECT_EQ(Decode(ucs2, std::string("\xac\x00", 2)).cid, 1086u);
    EXPECT_EQ(Decode(ucs2, std::string("\x00\x41", 2)).cid, 34u);
    // The middle dot that the file lacks.
    EXPECT_EQ(Decode(ucs2, std::string("\x00\xb7", 2)).cid, 104u);

    CodeToCidMap *sjis = get("Adobe-Japan1", "90ms-RKSJ-H");
    ASSERT_NE(sjis, nullptr);
    EXPECT_EQ(Decode(sjis, "\x81\x40").cid, 633u);
    EXPECT_EQ(Decode(sjis, "\x81\x7e").cid, 695u);
    EXPECT_EQ(Decode(sjis, " ").cid, 231u);
    // The vertical CMap uses the horizontal one and replaces a few codes.
    CodeToCidMap *sjisV = get("Adobe-Japan1", "90ms-RKSJ-V");
    ASSERT_NE(sjisV, nullptr);
    EXPECT_EQ(sjisV->getWritingMode(), 1);
    EXPECT_EQ(Decode(sjisV, "\x81\x40").cid, 633u);
    EXPECT_EQ(Decode(sjisV, "\x81\x41").cid, 7887u);
    EXPECT_EQ(Decode(sjis, "\x81\x41").cid, 634u);
    EXPECT_TRUE(msgs.all().empty()) << msgs.joined();

    // The Identity files of the folder are read as CMaps like any other.
    CodeToCidMap *idH = get("Adobe-Japan1", "Identity-H");
    ASSERT_NE(idH, nullptr);
    EXPECT_EQ(Decode(idH, "\x12\x34").cid, 0x1234u);
    for (CodeToCidMap *m : {uhc, ucs2, sjis, sjisV, idH}) m->release();
}

TEST_F(CMapTest, Utf8KoreanCMapGetsTheMiddleDot) {
    cmaps.writeFile("UniKS-UTF8-H", "1 begincidrange <c2a1> <c2a1> 208 endcidrange");
    load("cMapDir Adobe-Korea1 " + cmaps.path() + "\n");
    CodeToCidMap *m = get("Adobe-Korea1", "UniKS-UTF8-H");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Decode(m, "\xc2\xa1").cid, 208u);
    EXPECT_EQ(Decode(m, "\xc2\xb7").cid, 104u);
    m->release();
}

TEST_F(CMapTest, UseCMapMergesBaseMapsFromFilesAndStreams) {
    cmaps.writeFile("Base-H", "/WMode 0 def 1 begincidrange <8140> <8142> 100 endcidrange "
                              "1 begincidchar <41> 7 endcidchar");
    cmaps.writeFile("Derived-V", "/Base-H usecmap /WMode 1 def 1 begincidchar <8141> 500 endcidchar");
    cmaps.writeFile("Loop-H", "/Loop-H usecmap 1 begincidchar <41> 3 endcidchar");
    cmaps.writeFile("Clash-H", "1 begincidchar <41> 1 endcidchar /Wide-H usecmap");
    cmaps.writeFile("Wide-H", "1 begincidchar <4142> 2 endcidchar");
    load("cMapDir Adobe-Japan1 " + cmaps.path() + "\n");

    CodeToCidMap *v = get("Adobe-Japan1", "Derived-V");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getWritingMode(), 1);
    EXPECT_EQ(Decode(v, "\x81\x40").cid, 100u);
    EXPECT_EQ(Decode(v, "\x81\x41").cid, 500u);
    EXPECT_EQ(Decode(v, "\x81\x42").cid, 102u);
    EXPECT_EQ(Decode(v, "A").cid, 7u);
    v->release();

    // A CMap that uses itself ends after a bounded chain.
    CodeToCidMap *loop = get("Adobe-Japan1", "Loop-H");
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(Decode(loop, "A").cid, 3u);
    EXPECT_TRUE(msgs.has("Too many nested CMaps at 'Loop-H'")) << msgs.joined();
    loop->release();

    CodeToCidMap *clash = get("Adobe-Japan1", "Clash-H");
    ASSERT_NE(clash, nullptr);
    EXPECT_EQ(Decode(clash, "AB").cid, 2u);  // the base's vector replaced the CID
    clash->release();

    // Embedded: UseCMap by name, then by stream, and the text's usecmap.
    PDFValue d = MakeDict();
    SetName(&d, "CMapName", "Embedded-H");
    SetName(&d, "UseCMap", "Base-H");
    CodeToCidMap *e = embedded("1 begincidchar <8142> 9 endcidchar", d);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->getName(), nullptr);
    EXPECT_EQ(e->getName()->toStdString(), "Embedded-H");
    EXPECT_EQ(Decode(e, "\x81\x40").cid, 100u);
    EXPECT_EQ(Decode(e, "\x81\x42").cid, 9u);
    e->release();

    PDFValue inner = MakeDict();
    SetName(&inner, "UseCMap", "Identity-H");
    PDFValue outer = MakeDict();
    PDFValue s;
    s.initStream(MakeStream("1 begincidchar <0041> 3 endcidchar", inner));
    outer.getDict()->set("UseCMap", s);
    CodeToCidMap *chain = embedded("1 begincidchar <8141> 4 endcidchar", outer);
    ASSERT_NE(chain, nullptr);
    EXPECT_TRUE(chain->isIdentityMap());  // from the innermost base
    EXPECT_EQ(Decode(chain, std::string("\x00\x41", 2)).cid, 3u);
    EXPECT_EQ(Decode(chain, "\x81\x41").cid, 4u);
    // Identity decoding only where the tree runs out of bytes.
    Decoded end = Decode(chain, "\x81");
    EXPECT_EQ(end.cid, 0u);
    EXPECT_EQ(end.used, 1);
    chain->release();
}

TEST_F(CMapTest, EncodingValuesOfType0Fonts) {
    load("");
    const tavro::DynStringPtr coll(DynString::fromCStr("Adobe-GB1"));
    PDFValue name;
    name.initName("Identity-V");
    CodeToCidMap *m = CodeToCidMap::fromEncoding(coll.get(), &name).release();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getWritingMode(), 1);
    m->release();
    name.clear();

    name.initName("GBK-EUC-H");
    EXPECT_EQ(CodeToCidMap::fromEncoding(coll.get(), &name), nullptr);
    EXPECT_TRUE(msgs.has("Unknown CMap 'GBK-EUC-H' for character collection 'Adobe-GB1'")) << msgs.joined();
    name.clear();

    PDFValue num;
    num.initInt(3);
    EXPECT_EQ(CodeToCidMap::fromEncoding(coll.get(), &num), nullptr);
    EXPECT_TRUE(msgs.has("Invalid Encoding in Type 0 font"));

    PDFValue str;
    str.initStream(MakeStream("1 begincidchar <41> 8 endcidchar"));
    m = CodeToCidMap::fromEncoding(coll.get(), &str).release();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Decode(m, "A").cid, 8u);
    m->release();
    str.clear();
}

TEST_F(CMapTest, TheCacheKeepsFourMapsMostRecentFirst) {
    for (const char *n : {"A-H", "B-H", "C-H", "D-H", "E-H"})
        cmaps.writeFile(n, std::string("1 begincidchar <41> ") + std::to_string(n[0]) + " endcidchar");
    load("cMapDir Adobe-Japan1 " + cmaps.path() + "\n");
    const tavro::DynStringPtr coll(DynString::fromCStr("Adobe-Japan1"));
    CodeToCidMapCache cache(config);
    auto cacheGet = [&](const char *n) {
        const tavro::DynStringPtr s(DynString::fromCStr(n));
        CodeToCidMap *m = cache.get(coll.get(), s.get()).release();
        return m;
    };
    auto order = [&] {
        std::string s;
        for (int i = 0; i < CodeToCidMapCache::kSize; ++i)
            s += cache.entry(i) ? cache.entry(i)->getName()->toStdString().substr(0, 1) : "-";
        return s;
    };
    CodeToCidMap *a = cacheGet("A-H");
    for (const char *n : {"B-H", "C-H", "D-H"}) cacheGet(n)->release();
    EXPECT_EQ(order(), "DCBA");
    CodeToCidMap *b = cacheGet("B-H");  // a hit moves to the front
    EXPECT_EQ(order(), "BDCA");
    EXPECT_EQ(cacheGet("B-H"), b);
    b->release();
    cacheGet("E-H")->release();  // the fifth evicts the least recently used
    EXPECT_EQ(order(), "EBDC");
    // The evicted map lives on with its holder's reference.
    EXPECT_EQ(Decode(a, "A").cid, static_cast<uint32_t>('A'));
    CodeToCidMap *a2 = cacheGet("A-H");
    EXPECT_NE(a2, a);  // read again
    EXPECT_EQ(order(), "AEBD");
    a->release();
    a2->release();
    b->release();
}

TEST_F(CMapTest, HostileNamesOpenNoFileOutsideTheCMapFolders) {
    TempDir outside;
    // Valid CMaps outside the configured folder and at its edges.
    outside.writeFile("secret", "1 begincidchar <41> 66 endcidchar");
    outside.writeFile("cmaps/.hidden", "1 begincidchar <41> 66 endcidchar");
    outside.writeFile("cmaps/sub/x", "1 begincidchar <41> 66 endcidchar");
    const std::string folder = outside.path() + "/cmaps";
    ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0);
    load("cMapDir Adobe-Japan1 " + folder + "\ntoUnicodeDir " + folder + "\n");

    const std::string names[] = {"../secret",
                                 "..",
                                 ".hidden",
                                 "sub/x",
                                 "sub\\x",
                                 "fifo",
                                 "sub",
                                 std::string("x\x01y"),
                                 std::string("secret\0", 7),
                                 "",
                                 outside.path() + "/secret"};
    for (const std::string &n : names) {
        const tavro::DynStringPtr coll(DynString::fromCStr("Adobe-Japan1"));
        const tavro::DynStringPtr name(DynString::fromBytes(n.data(), static_cast<int>(n.size())));
        EXPECT_EQ(config->findCMapFile(coll.get(), name.get()), nullptr) << n;
        EXPECT_EQ(config->findToUnicodeFile(name.get()), nullptr) << n;
        EXPECT_EQ(config->getCodeToCidMap(coll.get(), name.get()), nullptr) << n;
    }
    // A collection name is joined into a path for its "-UCS2" map as well.
    outside.writeFile("x-UCS2", "1 beginbfchar <0001> <0041> endbfchar");
    const tavro::DynStringPtr coll(DynString::fromCStr("../x"));
    EXPECT_EQ(config->getCidToUnicode(coll.get()), nullptr);

    // A document's usecmap names reach no file either.
    CodeToCidMap *m = embedded("/../secret usecmap 1 begincidchar <42> 1 endcidchar");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Decode(m, "A").cid, 0u);
    EXPECT_EQ(Decode(m, "B").cid, 1u);
    m->release();

    EXPECT_TRUE(tavro::IsSafeResourceName("UniKS-UCS2-H", 12));
    EXPECT_TRUE(tavro::IsSafeResourceName("a.b", 3));
}

// Lines cut one byte at a time: at most room bytes, the line end kept,
// LF joining a CR when it still fits.
std::vector<std::string> CutLines(const std::string &text, size_t room) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        std::string line;
        while (line.size() < room && at < text.size()) {
            const char c = text[at++];
            line.push_back(c);
            if (c == '\n' || c == '\r') {
                if (c == '\r' && line.size() < room && at < text.size() && text[at] == '\n') line.push_back(text[at++]);
                break;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

TEST(FileBlockReaderTest, LinesAreCutTheSameWithinAndAcrossBlocks) {
    // Files are read in 16 KiB blocks: each pattern is placed so that its
    // bytes fall on either side of the first block's end.
    constexpr size_t kBlock = 16384;
    constexpr size_t kRoom = 63;
    const std::vector<std::string> patterns = {"ab\r\ncd\n",
                                               "\r\r\n\n\r",
                                               std::string(62, 'x') + "\r\n",
                                               std::string(63, 'y') + "\n",
                                               std::string(130, 'z') + "\r",
                                               "\n"};
    TempDir dir;
    for (const std::string &pattern : patterns)
        for (size_t shift = 0; shift <= pattern.size() + 1; ++shift) {
            const std::string text = std::string(kBlock - shift, 'a') + pattern + "tail";
            const std::string path = dir.file("lines.txt");
            FILE *f = fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            fwrite(text.data(), 1, text.size(), f);
            fclose(f);
            const std::vector<std::string> want = CutLines(text, kRoom);
            for (bool copied : {false, true}) {
                f = fopen(path.c_str(), "rb");
                tavro::FileBlockReader reader(f);
                std::vector<std::string> got;
                char buf[kRoom + 1];
                std::string_view line;
                while (copied ? reader.readLine(buf, sizeof buf) != nullptr : reader.nextLine(kRoom, &line))
                    got.emplace_back(copied ? std::string_view(buf) : line);
                fclose(f);
                EXPECT_EQ(got, want) << "pattern " << &pattern - patterns.data() << " shift " << shift;
            }
        }
}

TEST(PsTokenReaderTest, SplitsCMapText) {
    const char *text = "%comment\n/Name(str\\)ing (x) (a\\\\)b)<01 0 2>[ ]{x}/a/b 12 begin%c\rend\n"
                       "(unclosed";
    const char *cursor = text;
    PsTokenReader r(tavro::ReadStringSource, &cursor);
    std::vector<std::string> toks;
    char buf[256];
    int n;
    while (r.nextToken(buf, &n)) {
        EXPECT_EQ(static_cast<int>(std::strlen(buf)), n);
        toks.emplace_back(buf, static_cast<size_t>(n));
    }
    EXPECT_EQ(n, 0);
    const std::vector<std::string> want = {
        "/Name", "(str\\)ing (x)", "(a\\\\)b)", "<0102>",   "[", "]", "{x", "}", "/a", "/b",
        "12",    "begin",          "end",       "(unclosed"};
    EXPECT_EQ(toks, want);

    std::string longTok(600, 'a');
    cursor = longTok.c_str();
    PsTokenReader r2(tavro::ReadStringSource, &cursor);
    ASSERT_TRUE(r2.nextToken(buf, &n));
    EXPECT_EQ(n, 255);
    EXPECT_FALSE(r2.nextToken(buf, &n));  // the rest was read with it
}

}  // namespace
