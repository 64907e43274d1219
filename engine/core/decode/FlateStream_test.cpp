#include "core/decode/FlateStream.h"

#include <gtest/gtest.h>

#include <string>

#include "core/DynStringPtr.h"
#include "support/Deflate.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/StreamTestSupport.h"

using namespace tavro::test;

namespace {

std::string Data(size_t n) {
    std::string s;
    uint32_t x = 9;
    for (size_t i = 0; i < n; ++i) {
        x = x * 69069u + 1u;
        s.push_back(static_cast<char>(i % 7 == 0 ? (x >> 24) : 'a' + i % 13));
    }
    return s;
}

std::unique_ptr<Stream> Flate(const std::string &compressed) {
    return MakeChain(compressed, Dict({{"Filter", Name("FlateDecode")}}));
}

}  // namespace

TEST(FlateStream, DecodesByBlocksAndBytes) {
    EngineMessages log;
    // Larger than the window several times over, and empty.
    for (size_t n : {size_t(0), size_t(1), size_t(32768), size_t(200001)}) {
        const std::string data = Data(n);
        std::unique_ptr<Stream> s(Flate(Deflate(data)));
        EXPECT_EQ(ReadAll(s.get()), data) << n;
        EXPECT_EQ(ReadAll(s.get(), 0), data) << n;  // rewound after close
        EXPECT_EQ(ReadAll(s.get(), 50000), data) << n;
    }
    std::unique_ptr<Stream> s(Flate(Deflate("xy")));
    s->rewind();
    EXPECT_EQ(s->peekByte(), 'x');
    EXPECT_EQ(s->getRawChar(), 'x');
    EXPECT_EQ(s->readByte(), 'y');
    EXPECT_EQ(s->readByte(), -1);
    EXPECT_EQ(s->getKind(), StreamKind::Flate);
    EXPECT_TRUE(log.all().empty()) << log.joined();
}

TEST(FlateStream, NothingBeforeRewindOrAfterClose) {
    std::unique_ptr<Stream> s(Flate(Deflate("abc")));
    EXPECT_EQ(s->readByte(), -1);
    char buf[4];
    EXPECT_EQ(s->readBlock(buf, 4), 0);
    s->rewind();
    EXPECT_EQ(s->readByte(), 'a');
    s->close();
    EXPECT_EQ(s->readByte(), -1);
}

TEST(FlateStream, CutShortDeliversTheBytesUpToTheCut) {
    const std::string data = Data(100000);
    const std::string whole = Deflate(data, 1);
    for (size_t cut : {whole.size() / 3, whole.size() / 2, whole.size() * 9 / 10}) {
        EngineMessages log;
        std::unique_ptr<Stream> s(Flate(whole.substr(0, cut)));
        const std::string got = ReadAll(s.get());
        EXPECT_GT(got.size(), 0u);
        EXPECT_LT(got.size(), data.size());
        EXPECT_EQ(got, data.substr(0, got.size()));
        ASSERT_EQ(log.all().size(), 1u) << log.joined();
        EXPECT_EQ(log.all()[0].text, "Unexpected end of data in flate stream");
        EXPECT_EQ(log.all()[0].category, errSyntaxWarning);
    }
}

TEST(FlateStream, DamagedData) {
    {
        // Not a zlib header: zlib's own message, no data.
        EngineMessages log;
        std::unique_ptr<Stream> s(Flate("\x12\x34" + Deflate("hello").substr(2)));
        EXPECT_EQ(ReadAll(s.get()), "");
        ASSERT_EQ(log.all().size(), 1u);
        EXPECT_EQ(log.all()[0].text, "Flate stream error: incorrect header check");
        EXPECT_EQ(log.all()[0].category, errSyntaxError);  // input was left
    }
    {
        // Damage in the middle of a long stream, with input left: a hard
        // error after the good bytes.
        const std::string data = Data(300000);
        std::string z = Deflate(data, 1);
        for (size_t i = 2000; i < 2100; ++i) z[i] = static_cast<char>(z[i] ^ 0x5a);
        EngineMessages log;
        std::unique_ptr<Stream> s(Flate(z));
        const std::string got = ReadAll(s.get());
        EXPECT_LT(got.size(), data.size());
        ASSERT_EQ(log.all().size(), 1u) << log.joined();
        EXPECT_EQ(log.all()[0].text.rfind("Flate stream error: ", 0), 0u);
        EXPECT_EQ(log.all()[0].category, errSyntaxError);
    }
    {
        // A wrong checksum comes after all the data.
        std::string z = Deflate("checksum");
        z.back() = static_cast<char>(z.back() ^ 1);
        EngineMessages log;
        std::unique_ptr<Stream> s(Flate(z));
        EXPECT_EQ(ReadAll(s.get()), "checksum");
        EXPECT_EQ(log.count("Flate stream error: incorrect data check"), 1u) << log.joined();
    }
}

TEST(FlateStream, InlineDataIsReadOneByteAtATime) {
    const std::string data = Data(5000);
    const std::string z = Deflate(data);
    std::unique_ptr<Stream> content(MakeMemStream(z + "EI more content"));
    content->rewind();
    FlateStream f(std::make_unique<EmbedStream>(content.get(), Null(), false, 0), 1, 1, 1, 8);
    EXPECT_EQ(ReadAll(&f), data);
    // The decoder stopped at the end of the compressed data.
    EXPECT_EQ(content->getPos(), static_cast<int>(z.size()));
}

TEST(FlateStream, DuplicateAndPSText) {
    const std::string data = Data(1000);
    std::unique_ptr<Stream> s(Flate(Deflate(data)));
    s->rewind();
    s->readByte();
    std::unique_ptr<Stream> dup(s->duplicate());
    EXPECT_EQ(ReadAll(dup.get()), data);
    EXPECT_EQ(ReadAll(s.get()), data);

    const tavro::DynStringPtr t(s->makePSFilterText(3, ""));
    ASSERT_NE(t.get(), nullptr);
    EXPECT_EQ(t->toStdString(), "<< >> /FlateDecode filter\n");
    EXPECT_EQ(s->makePSFilterText(2, ""), nullptr);
    std::unique_ptr<Stream> predicted(MakeChain(
        "", Dict({{"Filter", Name("Fl")}, {"DecodeParms", Dict({{"Predictor", Int(12)}, {"Columns", Int(4)}})}})));
    EXPECT_EQ(predicted->makePSFilterText(3, ""), nullptr);
}
