#include "core/decode/FilterDecoders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/DynStringPtr.h"
#include "support/Deflate.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/FilterTestEncoders.h"
#include "support/engine/StreamTestSupport.h"

using namespace tavro::test;

namespace {

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s.push_back(static_cast<char>(c));
    return s;
}

// Deterministic test data over a small alphabet, so LZW finds repeats.
std::string Noise(size_t n, unsigned alphabet, uint32_t seed = 1) {
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        s.push_back(static_cast<char>('a' + (seed >> 16) % alphabet));
    }
    return s;
}

// PNG row filters: each row gets its tag (cycling through `tags`).
std::string PngEncode(const std::string &raw, int rowBytes, int bpp, const std::vector<int> &tags) {
    std::string out;
    std::string prev(static_cast<size_t>(rowBytes), '\0');
    for (size_t r = 0; r * rowBytes < raw.size(); ++r) {
        std::string row = raw.substr(r * rowBytes, static_cast<size_t>(rowBytes));
        int tag = tags[r % tags.size()];
        out.push_back(static_cast<char>(tag));
        for (int i = 0; i < rowBytes; ++i) {
            int x = static_cast<unsigned char>(row[i]);
            int a = i >= bpp ? static_cast<unsigned char>(row[i - bpp]) : 0;
            int b = static_cast<unsigned char>(prev[i]);
            int c = i >= bpp ? static_cast<unsigned char>(prev[i - bpp]) : 0;
            int pred = 0;
            switch (tag) {
                case 1: pred = a; break;
                case 2: pred = b; break;
                case 3: pred = (a + b) / 2; break;
                case 4: {
                    int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
                    pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                    break;
                }
            }
            out.push_back(static_cast<char>(x - pred));
        }
        prev = row;
    }
    return out;
}

// TIFF predictor 2: each sample minus its left neighbour of the same
// component, in any depth.
std::string TiffEncode(const std::string &raw, int columns, int colors, int bits) {
    const int rowBytes = (columns * colors * bits + 7) / 8;
    std::string out = raw;
    const unsigned mask = bits == 16 ? 0xffff : (1u << bits) - 1;
    for (size_t r = 0; r * rowBytes < raw.size(); ++r) {
        auto sample = [&](const std::string &s, int v) -> unsigned {
            size_t bit = r * rowBytes * 8 + static_cast<size_t>(v) * bits;
            unsigned x = 0;
            for (int k = 0; k < bits; ++k, ++bit)
                x = (x << 1) | ((static_cast<unsigned char>(s[bit / 8]) >> (7 - bit % 8)) & 1);
            return x;
        };
        for (int v = 0; v < columns * colors; ++v) {
            unsigned x = sample(raw, v);
            unsigned left = v >= colors ? sample(raw, v - colors) : 0;
            unsigned d = (x - left) & mask;
            size_t bit = r * rowBytes * 8 + static_cast<size_t>(v) * bits;
            for (int k = bits - 1; k >= 0; --k, ++bit) {
                unsigned char &byte = reinterpret_cast<unsigned char &>(out[bit / 8]);
                unsigned m = 0x80u >> (bit % 8);
                byte = static_cast<unsigned char>(((d >> k) & 1) ? (byte | m) : (byte & ~m));
            }
        }
    }
    return out;
}

PDFValue PredictorParms(int predictor, int columns, int colors, int bits, int early = -1) {
    PDFValue d = Dict({{"Predictor", Int(predictor)},
                       {"Columns", Int(columns)},
                       {"Colors", Int(colors)},
                       {"BitsPerComponent", Int(bits)}});
    if (early >= 0) d.getDict()->set("EarlyChange", Int(early));
    return d;
}

std::string Decode(const char *filter, const std::string &data, PDFValue parms, int blockSize = 4096) {
    std::unique_ptr<Stream> s(MakeChain(data, Dict({{"Filter", Name(filter)}, {"DecodeParms", parms}})));
    return ReadAll(s.get(), blockSize);
}

}  // namespace

TEST(ASCIIHexStream, Cases) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"4>", "\x40"},
        {"41 42>", "AB"},
        {"4 1\t\n\v\f\r42>trailing", "AB"},
        {"4", std::string(1, '\0')},
        {"4142", std::string("AB\0", 3)},
        {"6a6B>", "jk"},
        {">", ""},
        {"", std::string(1, '\0')},
    };
    EngineMessages log;
    for (const Case &c : cases) {
        std::unique_ptr<Stream> s(MakeChain(c.in, Dict({{"Filter", Name("ASCIIHexDecode")}})));
        EXPECT_EQ(ReadAll(s.get(), 0), c.out) << c.in;
        EXPECT_EQ(ReadAll(s.get(), 3), c.out) << c.in;
    }
    EXPECT_TRUE(log.all().empty()) << log.joined();
}

TEST(ASCIIHexStream, IllegalCharacters) {
    EngineMessages log;
    // An illegal first digit counts 0; an illegal second one is dropped.
    std::unique_ptr<Stream> s(MakeChain(Bytes({'x', '4', '4', 0, '7', '1', '>'}), Dict({{"Filter", Name("AHx")}})));
    EXPECT_EQ(ReadAll(s.get()), Bytes({0x04, 0x40, 0x71}));
    ASSERT_EQ(log.all().size(), 2u);
    EXPECT_EQ(log.all()[0].text, "Illegal character <78> in ASCIIHex stream");
    EXPECT_EQ(log.all()[1].text, "Illegal character <00> in ASCIIHex stream");
    EXPECT_EQ(log.all()[1].category, errSyntaxError);
}

TEST(ASCII85Stream, Cases) {
    auto value = [](std::string g) {
        uint32_t t = 0;
        for (char c : g) t = t * 85 + static_cast<uint32_t>(c - 33);
        return Bytes({int(t >> 24), int((t >> 16) & 255), int((t >> 8) & 255), int(t & 255)});
    };
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"9jqo^~>", "Man "},
        {"9jqo^", "Man "},  // no end marker
        {"9j~>", "M"},      // cut after two: "9juuu"
        {"9jqo^9j", "Man M"},
        {"z9jqo^", std::string(4, '\0') + "Man "},  // z as a whole group
        {"!!z!!~>", value("!!z!!")},                // z inside a group is a digit
        {Bytes({'9', 0, 'j', ' ', 'q', '\r', 'o', '\n', '^', '~', '>'}), "Man "},
        {"~>9jqo^", ""},
        {"s8W-\"~>", value("s8W-\"")},  // wraps modulo 2^32 without a report
    };
    EngineMessages log;
    for (const Case &c : cases) {
        std::unique_ptr<Stream> s(MakeChain(c.in, Dict({{"Filter", Name("A85")}})));
        EXPECT_EQ(ReadAll(s.get(), 0), c.out) << c.in;
    }
    const std::string data = Noise(1001, 256) + std::string(8, '\0') + "x";
    std::unique_ptr<Stream> s(MakeChain(Ascii85(data), Dict({{"Filter", Name("ASCII85Decode")}})));
    EXPECT_EQ(ReadAll(s.get(), 0), data);
    EXPECT_TRUE(log.all().empty()) << log.joined();
}

TEST(LZWStream, PublishedExample) {
    // The example of the PDF standard (EarlyChange 1).
    const std::string encoded = Bytes({0x80, 0x0B, 0x60, 0x50, 0x22, 0x0C, 0x0C, 0x85, 0x01});
    EXPECT_EQ(Decode("LZWDecode", encoded, Dict({})), "-----A---B");
}

TEST(LZWStream, RoundTripsWithBothEarlyChanges) {
    EngineMessages log;
    const std::string data = Noise(300000, 6) + std::string(5000, 'q') + Noise(50000, 200, 7);
    for (int early : {0, 1}) {
        LzwEncoder enc;
        enc.early = early;
        const std::string encoded = enc.encode(data);
        PDFValue parms = Dict({{"EarlyChange", Int(early)}});
        EXPECT_EQ(Decode("LZWDecode", encoded, parms), data) << early;
        // Read byte by byte too.
        EXPECT_EQ(Decode("LZW", encoded, Dict({{"EarlyChange", Int(early)}}), 0), data) << early;
        EXPECT_TRUE(log.all().empty()) << log.joined();
        // The other EarlyChange reads the widths wrong.
        EXPECT_NE(Decode("LZW", encoded, Dict({{"EarlyChange", Int(1 - early)}})), data) << early;
        log.clear();
    }
}

TEST(LZWStream, TableOverflowWithoutClearCode) {
    EngineMessages log;
    LzwEncoder enc;
    enc.clears = false;
    const std::string data = Noise(200000, 8, 3);
    const std::string encoded = enc.encode(data);
    ASSERT_GT(enc.overflows, 1);
    EXPECT_EQ(Decode("LZWDecode", encoded, Dict({})), data);
    EXPECT_EQ(log.count("Bad LZW stream - expected clear-table code"), static_cast<size_t>(enc.overflows));
}

TEST(LZWStream, UnexpectedCodeEndsTheData) {
    EngineMessages log;
    BitWriter w;
    w.put(256, 9);
    w.put('A', 9);
    w.put('B', 9);
    w.put(300, 9);  // the next code is 259
    w.put('C', 9);
    EXPECT_EQ(Decode("LZWDecode", w.finish(), Dict({})), "AB");
    EXPECT_EQ(log.count("Bad LZW stream - unexpected code"), 1u);
    EXPECT_EQ(log.all().size(), 1u);
}

TEST(LZWStream, PSFilterText) {
    const struct {
        PDFValue parms;
        const char *text;
    } cases[] = {
        {Dict({}), "<< >> /LZWDecode filter\n"},
        {Dict({{"EarlyChange", Int(0)}}), "<< /EarlyChange 0 >> /LZWDecode filter\n"},
        {PredictorParms(12, 3, 1, 8), nullptr},
    };
    for (const auto &c : cases) {
        std::unique_ptr<Stream> s(MakeChain("", Dict({{"Filter", Name("LZW")}, {"DecodeParms", c.parms}})));
        const tavro::DynStringPtr t(s->makePSFilterText(2, ""));
        if (!c.text) {
            EXPECT_EQ(t.get(), nullptr);
            continue;
        }
        ASSERT_NE(t.get(), nullptr);
        EXPECT_EQ(t->toStdString(), c.text);
    }
}

TEST(RunLengthStream, Cases) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {Bytes({0x02, 'a', 'b', 'c', 0xFE, 'x', 0x80, 0x00, 'z'}), "abcxxx"},
        {Bytes({0x00, 'a', 0x81, 'b'}), "a" + std::string(128, 'b')},  // no end code
        {Bytes({0x7F}) + std::string(128, 'L') + Bytes({0x80}), std::string(128, 'L')},
        {Bytes({0x05, 'a', 'b'}), "ab" + std::string(4, '\xff')},  // cut inside a literal run
        {Bytes({0xFE}), std::string(3, '\xff')},                   // cut inside a repeat
        {Bytes({0x80, 0x00, 'a'}), ""},
    };
    for (const Case &c : cases) {
        for (int block : {0, 5, 4096}) {
            std::unique_ptr<Stream> s(MakeChain(c.in, Dict({{"Filter", Name("RunLengthDecode")}})));
            EXPECT_EQ(ReadAll(s.get(), block), c.out) << block;
        }
    }
}

TEST(RowPredictor, PngPredictorsThroughFlateAndLzw) {
    struct Layout {
        int columns, colors, bits;
    };
    const Layout layouts[] = {{7, 3, 8}, {5, 1, 8}, {6, 2, 16}, {13, 1, 1}, {9, 1, 4}, {4, 4, 8}};
    for (const Layout &l : layouts) {
        const int rowBytes = (l.columns * l.colors * l.bits + 7) / 8;
        const int bpp = (l.colors * l.bits + 7) / 8;
        const std::string raw = Noise(static_cast<size_t>(rowBytes) * 23, 256, static_cast<uint32_t>(l.columns));
        // Rows carry every PNG tag; the Predictor value 10..15 only says
        // that the rows are tagged.
        const std::string encoded = PngEncode(raw, rowBytes, bpp, {0, 1, 2, 3, 4, 4, 2});
        for (int predictor = 10; predictor <= 15; ++predictor) {
            PDFValue parms = PredictorParms(predictor, l.columns, l.colors, l.bits);
            EXPECT_EQ(Decode("FlateDecode", Deflate(encoded), parms, 0), raw) << predictor << " " << l.bits;
            parms = PredictorParms(predictor, l.columns, l.colors, l.bits);
            EXPECT_EQ(Decode("FlateDecode", Deflate(encoded), parms, 100), raw) << predictor << " " << l.bits;
            LzwEncoder enc;
            parms = PredictorParms(predictor, l.columns, l.colors, l.bits);
            EXPECT_EQ(Decode("LZWDecode", enc.encode(encoded), parms), raw) << predictor << " " << l.bits;
        }
    }
}

TEST(RowPredictor, TiffPredictor) {
    struct Layout {
        int columns, colors, bits;
    };
    const Layout layouts[] = {{7, 3, 8}, {5, 2, 16}, {11, 3, 4}, {10, 1, 2}, {13, 2, 1}, {5, 3, 2}};
    for (const Layout &l : layouts) {
        const int rowBytes = (l.columns * l.colors * l.bits + 7) / 8;
        const std::string raw = Noise(static_cast<size_t>(rowBytes) * 9, 256, static_cast<uint32_t>(l.bits));
        const std::string encoded = TiffEncode(raw, l.columns, l.colors, l.bits);
        ASSERT_NE(encoded, raw);
        EXPECT_EQ(Decode("FlateDecode", Deflate(encoded), PredictorParms(2, l.columns, l.colors, l.bits)), raw)
            << l.bits << " " << l.colors;
        LzwEncoder enc;
        EXPECT_EQ(Decode("LZWDecode", enc.encode(encoded), PredictorParms(2, l.columns, l.colors, l.bits)), raw)
            << l.bits << " " << l.colors;
    }
    // 16 bits: the carry goes from the low byte into the high byte.
    const std::string encoded = Bytes({0x00, 0xFF, 0x00, 0x01, 0x12, 0x34});
    EXPECT_EQ(Decode("Fl", Deflate(encoded), PredictorParms(2, 3, 1, 16)), Bytes({0x00, 0xFF, 0x01, 0x00, 0x13, 0x34}));
}

TEST(RowPredictor, ShortRowsAndBadParameters) {
    // The last row is short: it keeps the bytes of the row before.
    const std::string twoRows = Bytes({0, 1, 2, 3, 4, 2, 8, 8});
    EXPECT_EQ(Decode("Fl", Deflate(twoRows), PredictorParms(12, 4, 1, 8)), Bytes({1, 2, 3, 4, 9, 10, 3, 4}));
    // A tag with nothing after it ends the data.
    EXPECT_EQ(Decode("Fl", Deflate(Bytes({0, 1, 2, 3, 4, 1})), PredictorParms(12, 4, 1, 8)), Bytes({1, 2, 3, 4}));

    // Out-of-range parameters drop the predictor: the tags stay in.
    const std::string tagged = Bytes({2, 1, 1, 2, 1, 1});
    const int bad[][4] = {
        {12, 2, 33, 8},         {15, 0, 1, 8}, {12, 2, 1, 17},         {12, -1, 1, 8}, {12, 0x7fffffff, 32, 16},
        {11, 0x3fffffff, 2, 8}, {12, 2, 1, 0}, {12, 0x7ffffff0, 1, 1},  // within the rules, but a 256 MiB row
    };
    EngineMessages log;
    for (const auto &b : bad) {
        EXPECT_EQ(Decode("Fl", Deflate(tagged), PredictorParms(b[0], b[1], b[2], b[3])), tagged) << b[1];
        LzwEncoder enc;
        EXPECT_EQ(Decode("LZW", enc.encode(tagged), PredictorParms(b[0], b[1], b[2], b[3])), tagged) << b[1];
    }
    EXPECT_TRUE(log.all().empty()) << log.joined();

    // Predictor numbers 3 to 9 deliver the rows as they are; tags above 4
    // store the bytes unchanged.
    EXPECT_EQ(Decode("Fl", Deflate(tagged), PredictorParms(5, 3, 1, 8)), tagged);
    EXPECT_EQ(Decode("Fl", Deflate(Bytes({7, 5, 6, 9, 1, 1})), PredictorParms(10, 2, 1, 8)), Bytes({5, 6, 1, 1}));
}

TEST(FilterDecoders, DuplicatesReadFromTheStart) {
    const std::string raw = Noise(500, 3);
    LzwEncoder enc;
    const struct {
        const char *filter;
        std::string data;
    } cases[] = {
        {"AHx", "616263646566>"},
        {"A85", Ascii85(raw)},
        {"LZW", enc.encode(raw)},
        {"RL", Bytes({0x02, 'a', 'b', 'c', 0xFD, 'd', 0x80})},
    };
    for (const auto &c : cases) {
        std::unique_ptr<Stream> s(MakeChain(c.data, Dict({{"Filter", Name(c.filter)}})));
        const std::string all = ReadAll(s.get());
        s->rewind();
        s->readByte();
        std::unique_ptr<Stream> dup(s->duplicate());
        EXPECT_EQ(dup->getKind(), s->getKind());
        EXPECT_EQ(ReadAll(dup.get(), 0), all) << c.filter;
    }
}
