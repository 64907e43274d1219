#include "core/Stream.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

#include "core/BitExpansion.h"
#include "core/DynStringPtr.h"
#include "core/EngineFiles.h"
#include "core/FileStream.h"
#include "core/ImageSampleReader.h"
#include "core/MemStream.h"
#include "support/Deflate.h"
#include "support/TempDir.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/StreamTestSupport.h"

using namespace tavro::test;

namespace {

std::vector<std::string> Lines(const std::string &bytes, int size) {
    std::unique_ptr<Stream> s(MakeMemStream(bytes));
    s->rewind();
    std::vector<std::string> lines;
    std::vector<char> buf(static_cast<size_t>(size > 0 ? size : 1));
    while (char *line = s->readLine(buf.data(), size)) lines.push_back(line);
    return lines;
}

// A temporary file with bytes, opened for reading.
FILE *OpenTemp(const TempDir &dir, const std::string &name, const std::string &bytes, std::string *path) {
    *path = dir.writeFile(name, bytes);
    return fopen(path->c_str(), "rb");
}

}  // namespace

TEST(Stream, ReadLine) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Lines("ab\r\ncd", 100), (V{"ab", "cd"}));
    EXPECT_EQ(Lines("ab\r\rcd", 100), (V{"ab", "", "cd"}));
    EXPECT_EQ(Lines("ab\ncd\n", 100), (V{"ab", "cd"}));
    EXPECT_EQ(Lines("abcd", 3), (V{"ab", "cd"}));
    EXPECT_EQ(Lines("abcd", -1), V{});
    EXPECT_EQ(Lines("abcd", 0), V{});
    EXPECT_EQ(Lines("", 10), V{});
}

TEST(Stream, SkipBytesStopsAtTheEnd) {
    std::unique_ptr<Stream> s(MakeMemStream(std::string(10000, 'x') + "yz"));
    s->rewind();
    EXPECT_EQ(s->skipBytes(10001), 10001);
    EXPECT_EQ(s->readByte(), 'z');
    s->rewind();
    EXPECT_EQ(s->skipBytes(50000), 10002);
}

TEST(Stream, DefaultsOfTheInterface) {
    EngineMessages log;
    std::unique_ptr<Stream> s(MakeMemStream("abc", Dict({{"Length", Int(77)}})));
    EXPECT_EQ(s->getRawChar(), -1);
    EXPECT_EQ(log.count("Called getRawChar() on non-predictor stream"), 1u);
    EXPECT_EQ(log.all()[0].category, errInternal);
    EXPECT_EQ(s->getLength(), 3);  // a memory stream knows its length
    EXPECT_EQ(s->getKind(), StreamKind::Memory);
    EXPECT_EQ(s->getBaseStream(), s.get());
    EXPECT_EQ(s->getUndecodedStream(), s.get());
    EXPECT_TRUE(s->isBinaryData(true));
    EXPECT_FALSE(s->isBinaryData(false));
    const tavro::DynStringPtr ps(s->makePSFilterText(3, "  "));
    ASSERT_NE(ps.get(), nullptr);
    EXPECT_EQ(ps->getLength(), 0);
}

TEST(MemStream, WindowsAndPositions) {
    std::string data = "0123456789";
    char *buf = static_cast<char *>(malloc(data.size()));
    memcpy(buf, data.data(), data.size());
    // Window "2345678" of an owned buffer.
    std::unique_ptr<MemStream> s(new MemStream(buf, 2, 7, Null(), true));
    EXPECT_EQ(ReadAll(s.get()), "2345678");

    // A start before the window begins at the window's start; not limited
    // runs to the window's end; limited is cut to the window.
    std::unique_ptr<Stream> sub(s->makeSubStream(0, false, 0, Null()));
    EXPECT_EQ(ReadAll(sub.get()), "2345678");
    sub = s->makeSubStream(5, true, 100, Null());
    EXPECT_EQ(ReadAll(sub.get()), "5678");
    sub = s->makeSubStream(4, true, 2, Null());
    EXPECT_EQ(ReadAll(sub.get()), "45");

    // A duplicate of an owning stream with start 2 reads the same bytes
    // and outlives the original.
    std::unique_ptr<Stream> dup(s->duplicate());
    s.reset();
    EXPECT_EQ(ReadAll(dup.get()), "2345678");

    char fixed[] = "0123456789";
    MemStream m(fixed, 2, 7, Null(), false);
    m.setPos(1, -1);
    EXPECT_EQ(m.getPos(), 8);
    EXPECT_EQ(m.readByte(), '8');
    m.setPos(0);  // clamped to the window
    EXPECT_EQ(m.getPos(), 2);
    m.setPos(100, -1);
    EXPECT_EQ(m.getPos(), 2);
    m.moveStart(3);
    EXPECT_EQ(m.getStart(), 5);
    EXPECT_EQ(ReadAll(&m), "5678");
    // The bytes before a moved start stay reachable (those in front of a
    // document's header), those before the stream's own start do not.
    std::unique_ptr<Stream> front(m.makeSubStream(0, false, 0, Null()));
    EXPECT_EQ(ReadAll(front.get()), "2345678");
    m.moveStart(-100);
    EXPECT_EQ(m.getStart(), 2);
}

TEST(EmbedStream, ReadsInPlaceWithinItsLimit) {
    EngineMessages log;
    std::unique_ptr<Stream> src(MakeMemStream("abcdefgh"));
    src->rewind();
    src->readByte();

    EmbedStream none(src.get(), Null(), true, 0);
    EXPECT_EQ(none.readByte(), -1);
    none.rewind();
    EXPECT_EQ(src->getPos(), 1);  // rewinding does not move the source

    EmbedStream three(src.get(), Null(), true, 3);
    EXPECT_TRUE(three.isInlineData());
    EXPECT_EQ(three.getKind(), StreamKind::Memory);
    char buf[8];
    EXPECT_EQ(three.readByte(), 'b');
    EXPECT_EQ(three.readBlock(buf, 8), 2);
    EXPECT_EQ(std::string(buf, 2), "cd");
    EXPECT_EQ(three.peekByte(), -1);
    three.close();
    EXPECT_EQ(src->readByte(), 'e');

    three.setPos(0);
    EXPECT_EQ(three.makeSubStream(0, false, 0, Dict({})), nullptr);
    EXPECT_EQ(three.getStart(), 0);
    three.moveStart(1);
    EXPECT_EQ(log.count("Called setPos() on EmbedStream"), 1u);
    EXPECT_EQ(log.count("Called makeSubStream() on EmbedStream"), 1u);
    EXPECT_EQ(log.count("Called getStart() on EmbedStream"), 1u);
    EXPECT_EQ(log.count("Called moveStart() on EmbedStream"), 1u);
}

TEST(FileStream, BufferedWindowsAndPositions) {
    TempDir dir;
    std::string data;
    for (int i = 0; i < 1000; ++i) data.push_back(static_cast<char>('a' + i % 26));
    std::string path;
    FILE *f = OpenTemp(dir, "f.bin", data, &path);
    ASSERT_NE(f, nullptr);
    {
        FileStream whole(f, Null());
        EXPECT_EQ(whole.getLength(), 1000);
        whole.setPos(0, -1);
        EXPECT_EQ(whole.getPos(), 1000);
        EXPECT_EQ(whole.readByte(), -1);
        whole.setPos(10, -1);
        EXPECT_EQ(whole.readByte(), data[990]);
        whole.setPos(5000, -1);
        EXPECT_EQ(whole.getPos(), 0);
        EXPECT_EQ(ReadAll(&whole, 0), data);

        // A limited window reads exactly its bytes; sub-streams share the
        // file and outlive the stream they came from.
        std::unique_ptr<Stream> sub(whole.makeSubStream(100, true, 10, Dict({{"Length", Int(10)}})));
        EXPECT_EQ(ReadAll(sub.get(), 3), data.substr(100, 10));
        EXPECT_EQ(sub->getLength(), 10);
        std::unique_ptr<Stream> dup(sub->duplicate());
        EXPECT_EQ(ReadAll(dup.get()), data.substr(100, 10));
        BaseStream *b = dup->getBaseStream();
        b->moveStart(-100);
        EXPECT_EQ(ReadAll(b), data.substr(0, 10));
        std::unique_ptr<Stream> open(whole.makeSubStream(995, false, 0, Dict({{"Length", Int(3)}})));
        EXPECT_EQ(ReadAll(open.get()), data.substr(995));
        EXPECT_EQ(open->getLength(), 3);
        EXPECT_FALSE(whole.canRewrite());
    }
    fclose(f);  // the caller's file stays open until here
}

TEST(FileStream, RewriteKeepsTheHeadAndReplacesTheTail) {
    TempDir dir;
    std::string path;
    FILE *f = OpenTemp(dir, "doc.pdf", "HEADER-old tail", &path);
    ASSERT_NE(f, nullptr);
    std::unique_ptr<FileStream> s(FileStream::fromNamedFile(f, DynString::fromCStr(path.c_str()), Null()));
    std::unique_ptr<Stream> other(s->makeSubStream(0, false, 0, Null()));
    ASSERT_TRUE(s->canRewrite());
    std::unique_ptr<Stream> src(MakeMemStream(std::string(100000, 'n')));
    EXPECT_TRUE(s->rewriteFrom(7, src.get()));
    EXPECT_EQ(LastSystemErrorCode.load(), 0);
    std::string now;
    ASSERT_TRUE(ReadFileBytes(path, &now));
    EXPECT_EQ(now, "HEADER-" + std::string(100000, 'n'));
    // Every sharer reads the new file.
    EXPECT_EQ(ReadAll(other.get()), now);
    EXPECT_EQ(ReadAll(s.get()).size(), now.size());
}

TEST(FileStream, FailedRewriteLeavesTheFileWhole) {
    TempDir dir;
    std::string path;
    const std::string original(3000, 'o');
    FILE *f = OpenTemp(dir, "doc.pdf", original, &path);
    ASSERT_NE(f, nullptr);
    std::unique_ptr<FileStream> s(FileStream::fromNamedFile(f, DynString::fromCStr(path.c_str()), Null()));

    // Writes beyond 16 KiB fail with EFBIG (the signal is ignored).
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 16384;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::unique_ptr<Stream> src(MakeMemStream(std::string(200000, 'n')));
    bool ok = s->rewriteFrom(1000, src.get());
    int err = LastSystemErrorCode.load();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(err, EFBIG);
    std::string now;
    ASSERT_TRUE(ReadFileBytes(path, &now));
    EXPECT_EQ(now, original);
    EXPECT_EQ(ReadAll(s.get()), original);  // still readable
    // No temporary file is left behind.
    int entries = 0;
    DirReader reader(dir.path().c_str());
    while (std::unique_ptr<DirEntry> e = reader.next()) entries += e->getName()->getCString()[0] != '.';
    EXPECT_EQ(entries, 1);

    // A position past the end of the file is refused as well.
    std::unique_ptr<Stream> src2(MakeMemStream("x"));
    EXPECT_FALSE(s->rewriteFrom(5000, src2.get()));
    ASSERT_TRUE(ReadFileBytes(path, &now));
    EXPECT_EQ(now, original);
}

TEST(BaseStream, SaveToFile) {
    TempDir dir;
    std::unique_ptr<MemStream> s(MakeMemStream(std::string(50000, 'a') + "bc"));
    std::unique_ptr<Stream> tail(MakeMemStream("TAIL"));
    std::string out;

    tavro::DynStringPtr p(DynString::fromCStr(dir.file("all").c_str()));
    EXPECT_TRUE(s->saveToFile(p.get(), 0, tail.get()));
    ASSERT_TRUE(ReadFileBytes(p->getCString(), &out));
    EXPECT_EQ(out, std::string(50000, 'a') + "bcTAIL");

    p.reset(DynString::fromCStr(dir.file("some").c_str()));
    EXPECT_TRUE(s->saveToFile(p.get(), 45000, nullptr));
    ASSERT_TRUE(ReadFileBytes(p->getCString(), &out));
    EXPECT_EQ(out.size(), 45000u);
    EXPECT_FALSE(s->saveToFile(p.get(), 60000, nullptr));  // the stream is shorter
    // A failed save leaves the file as it was.
    ASSERT_TRUE(ReadFileBytes(p->getCString(), &out));
    EXPECT_EQ(out.size(), 45000u);

    p.reset(DynString::fromCStr(dir.file("no/such/folder").c_str()));
    EXPECT_FALSE(s->saveToFile(p.get(), 0, nullptr));
}

TEST(FilterChain, NamesArraysAndAbbreviations) {
    const std::string text = "hello, filters";
    const std::string hexOfFlate = Hex(Deflate(text)) + ">";
    EngineMessages log;
    struct Case {
        const char *what;
        PDFValue dict;
        std::string data;
        std::string expected;
    };
    std::vector<Case> cases;
    cases.push_back({"one name", Dict({{"Filter", Name("FlateDecode")}}), Deflate(text), text});
    cases.push_back({"abbreviations with DP",
                     Dict({{"F", Name("AHx")},
                           {"Filter", Arr({Name("AHx"), Name("Fl")})},
                           {"DP", Arr({Null(), Dict({{"Predictor", Int(1)}})})}}),
                     hexOfFlate, text});
    // Parameters come only from an array: a single dictionary with an array
    // of filters leaves both without parameters (no predictor here).
    cases.push_back({"single DecodeParms",
                     Dict({{"Filter", Arr({Name("ASCIIHexDecode"), Name("FlateDecode")})},
                           {"DecodeParms", Dict({{"Predictor", Int(12)}, {"Columns", Int(2)}})}}),
                     hexOfFlate, text});
    cases.push_back({"F when Filter is absent", Dict({{"F", Name("AHx")}}), Hex(text) + ">", text});
    cases.push_back({"F when Filter is null", Dict({{"Filter", Null()}, {"F", Name("AHx")}}), Hex(text) + ">", text});
    cases.push_back({"no filter", Dict({}), text, text});
    cases.push_back({"real Predictor is absent",
                     Dict({{"Filter", Name("Fl")}, {"DP", Dict({{"Predictor", Real(12)}, {"Columns", Int(2)}})}}),
                     Deflate(text), text});
    for (Case &c : cases) {
        std::unique_ptr<Stream> s(MakeChain(c.data, c.dict));
        EXPECT_EQ(ReadAll(s.get()), c.expected) << c.what;
    }
    EXPECT_TRUE(log.all().empty()) << log.joined();
}

TEST(FilterChain, BadFiltersReportAndGiveNoOrUndecodedData) {
    const std::string text = "68656c6c6f>";
    {
        EngineMessages log;
        std::unique_ptr<Stream> s(MakeChain(text, Dict({{"Filter", Name("Fancy")}})));
        EXPECT_EQ(ReadAll(s.get()), "");
        ASSERT_EQ(log.all().size(), 1u);
        EXPECT_EQ(log.all()[0].text, "Unknown filter 'Fancy'");
        EXPECT_EQ(log.all()[0].category, errSyntaxError);
        EXPECT_EQ(s->getKind(), StreamKind::Memory);
        EXPECT_FALSE(s->isBinaryData());
        EXPECT_EQ(s->makePSFilterText(3, ""), nullptr);
    }
    {
        // Names compare exactly.
        EngineMessages log;
        std::unique_ptr<Stream> s(MakeChain(text, Dict({{"Filter", Name("asciihexdecode")}})));
        EXPECT_EQ(ReadAll(s.get()), "");
        EXPECT_EQ(log.count("Unknown filter 'asciihexdecode'"), 1u);
    }
    {
        EngineMessages log;
        std::unique_ptr<Stream> s(MakeChain(text, Dict({{"Filter", Int(5)}})));
        EXPECT_EQ(ReadAll(s.get()), text);
        EXPECT_EQ(log.count("Bad 'Filter' attribute in stream"), 1u);
    }
    {
        // A bad element stops the data from there on, with the filters
        // around it still in place.
        EngineMessages log;
        std::unique_ptr<Stream> s(MakeChain(text, Dict({{"Filter", Arr({Name("AHx"), Int(3), Name("RL")})}})));
        EXPECT_EQ(ReadAll(s.get()), "");
        EXPECT_EQ(log.count("Bad filter name"), 1u);
        EXPECT_EQ(s->getKind(), StreamKind::RunLength);
        EXPECT_EQ(s->getSource()->getKind(), StreamKind::Memory);
        EXPECT_EQ(s->getSource()->getSource()->getKind(), StreamKind::ASCIIHex);
    }
}

TEST(FilterChain, FilterStreamCommonOperations) {
    EngineMessages log;
    std::unique_ptr<Stream> s(
        MakeChain(Hex(Hex("abc") + ">") + ">", Dict({{"Filter", Arr({Name("AHx"), Name("AHx")})}})));
    BaseStream *base = s->getBaseStream();
    EXPECT_EQ(s->getSource()->getSource(), base);
    EXPECT_EQ(s->getUndecodedStream(), base);
    EXPECT_EQ(s->getDict(), base->getDict());
    EXPECT_FALSE(s->isBinaryData());
    s->rewind();
    s->readByte();
    EXPECT_EQ(s->getPos(), base->getPos());
    s->setPos(0);
    EXPECT_EQ(log.count("Called setPos() on FilterStream"), 1u);

    const tavro::DynStringPtr ps(s->makePSFilterText(2, "> "));
    ASSERT_NE(ps.get(), nullptr);
    EXPECT_EQ(ps->toStdString(), "> /ASCIIHexDecode filter\n> /ASCIIHexDecode filter\n");
    EXPECT_EQ(s->makePSFilterText(1, ""), nullptr);

    std::unique_ptr<Stream> dup(s->duplicate());
    EXPECT_EQ(ReadAll(dup.get()), "abc");
}

TEST(BufStream, LooksAhead) {
    BufStream b(MakeMemStream("xyz"), 2);
    b.rewind();
    EXPECT_EQ(b.peekByte(), 'x');
    EXPECT_EQ(b.lookByte(1), 'y');
    EXPECT_EQ(b.readByte(), 'x');
    EXPECT_EQ(b.readByte(), 'y');
    EXPECT_EQ(b.lookByte(1), -1);
    EXPECT_EQ(b.readByte(), 'z');
    EXPECT_EQ(b.readByte(), -1);
    EXPECT_EQ(b.getKind(), StreamKind::Memory);
    EXPECT_EQ(b.makePSFilterText(3, ""), nullptr);
}

TEST(ImageSampleReader, UnpacksEachDepth) {
    struct Case {
        int width, comps, bits;
        std::string data;
        std::vector<int> firstLine;
    };
    const Case cases[] = {
        {10, 1, 1, std::string("\xA5\xC0", 2), {1, 0, 1, 0, 0, 1, 0, 1, 1, 1}},
        {3, 1, 2, std::string("\x1B", 1) + std::string("\x00", 1), {0, 1, 2}},
        {2, 2, 4, std::string("\x12\x3F", 2), {1, 2, 3, 15}},
        {1, 3, 8, "abc", {'a', 'b', 'c'}},
        {2, 1, 16, std::string("\x12\x34\xAB\xCD", 4), {0x12, 0xAB}},
    };
    for (const Case &c : cases) {
        std::unique_ptr<Stream> s(MakeMemStream(c.data));
        s->rewind();
        ImageSampleReader r(s.get(), c.width, c.comps, c.bits);
        unsigned char *line = r.readLine();
        ASSERT_NE(line, nullptr) << c.bits;
        std::vector<int> got(line, line + c.firstLine.size());
        EXPECT_EQ(got, c.firstLine) << c.bits;
    }
}

TEST(BitExpansion, RowMatchesBitByBitForEveryTail) {
    const tavro::BitExpansion table(10, 200);
    const uint8_t packed[3] = {0xA5, 0x3C, 0xF1};
    for (int count = 0; count <= 24; ++count) {
        std::vector<uint8_t> got(count + 1, 7), want(count + 1, 7);
        table.expandRow(packed, count, got.data());
        for (int i = 0; i < count; ++i) want[i] = (packed[i / 8] >> (7 - i % 8)) & 1 ? 200 : 10;
        EXPECT_EQ(got, want) << count;  // the byte past the row stays as it was
    }
}

TEST(ImageSampleReader, ShortLastLineAndHostileSizes) {
    // Three lines of 4 bytes, cut in the third.
    std::unique_ptr<Stream> s(MakeMemStream("aaaabbbbcc"));
    s->rewind();
    ImageSampleReader r(s.get(), 4, 1, 8);
    EXPECT_NE(r.readLine(), nullptr);
    EXPECT_NE(r.readLine(), nullptr);
    EXPECT_EQ(r.readLine(), nullptr);

    s->rewind();
    ImageSampleReader px(s.get(), 2, 2, 8);
    unsigned char pixel[2];
    std::string got;
    while (px.nextPixel(pixel)) got.append(reinterpret_cast<char *>(pixel), 2);
    EXPECT_EQ(got, "aaaabbbb");

    // Sizes from a hostile image dictionary never end the process.
    const int hostile[][3] = {{0x7fffffff, 32, 16}, {0x40000000, 4, 8}, {-5, 1, 8}, {10, 1, 0}};
    for (const auto &h : hostile) {
        s->rewind();
        ImageSampleReader bad(s.get(), h[0], h[1], h[2]);
        EXPECT_EQ(bad.readLine(), nullptr);
        EXPECT_FALSE(bad.nextPixel(pixel));
    }
}
