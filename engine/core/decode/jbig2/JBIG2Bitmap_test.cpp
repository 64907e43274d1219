#include "core/decode/jbig2/JBIG2Bitmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/decode/jbig2/JBIG2ArithmeticDecoder.h"
#include "core/decode/jbig2/JBIG2HuffmanDecoder.h"
#include "core/decode/jbig2/JBIG2MMRDecoder.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/JBIG2TestEncoder.h"
#include "support/engine/StreamTestSupport.h"

using namespace tavro::test;

namespace {

std::string RowBits(const JBIG2Bitmap &b, int y) {
    std::string s;
    for (int x = 0; x < b.getWidth(); ++x) s += b.pixelAt(x, y) ? '1' : '0';
    return s;
}

std::unique_ptr<JBIG2Bitmap> MakeRow(const std::string &bits) {
    auto b = std::make_unique<JBIG2Bitmap>(0, static_cast<int>(bits.size()), 1);
    b->fillZero();
    for (size_t x = 0; x < bits.size(); ++x)
        if (bits[x] == '1') b->setPixel(static_cast<int>(x), 0);
    return b;
}

TEST(JBIG2BitmapTest, SizeLimits) {
    EXPECT_TRUE(tavro::JBIG2BitmapSizeOK(1, 1));
    EXPECT_FALSE(tavro::JBIG2BitmapSizeOK(0, 5));
    EXPECT_FALSE(tavro::JBIG2BitmapSizeOK(5, 0));
    EXPECT_FALSE(tavro::JBIG2BitmapSizeOK(0x7ffffff9, 1));
    EXPECT_FALSE(tavro::JBIG2BitmapSizeOK(800, 0x7ffffffe / 100));
    // Within the format's limits but beyond what file data may allocate.
    EXPECT_FALSE(tavro::JBIG2BitmapSizeOK(0x7ffffff8, 40));
    JBIG2Bitmap none(0, 0x7ffffff8, 0x7ffffff0);
    EXPECT_FALSE(none.isOk());
    EXPECT_EQ(none.getWidth(), 0);
    EXPECT_EQ(none.copyRect(0, 0, 0, 1).get(), nullptr);
}

TEST(JBIG2BitmapTest, MergeOperatorsAcrossBytes) {
    // An 8 x 1 bitmap at x = 3 covers bits 3..10 of a 16-pixel row.
    auto src = MakeRow("10110011");
    struct Case {
        int op;
        const char *before, *after;
    } cases[] = {
        {jbig2CombOr, "0000000000000000", "0001011001100000"},
        {jbig2CombOr, "1111111111111111", "1111111111111111"},
        {jbig2CombAnd, "1111111111111111", "1111011001111111"},
        {jbig2CombXor, "1111111111111111", "1110100110011111"},
        {jbig2CombXnor, "0000000000000000", "0000100110000000"},
        {jbig2CombReplace, "1111111111111111", "1111011001111111"},
        {jbig2CombReplace, "0000000000000000", "0001011001100000"},
    };
    for (const Case &c : cases) {
        auto dst = MakeRow(c.before);
        dst->merge(src.get(), 3, 0, c.op);
        EXPECT_EQ(RowBits(*dst, 0), c.after) << "op " << c.op << " over " << c.before;
    }
    // Clipped on the left and right; a y of -2^31 places nothing.
    auto dst = MakeRow("0000000000");
    dst->merge(src.get(), -4, 0, jbig2CombOr);
    EXPECT_EQ(RowBits(*dst, 0), "0011000000");
    dst->merge(src.get(), 7, 0, jbig2CombOr);
    EXPECT_EQ(RowBits(*dst, 0), "0011000101");
    dst->merge(src.get(), 0, INT32_MIN, jbig2CombOr);
    dst->merge(src.get(), 0, 1, jbig2CombOr);
    EXPECT_EQ(RowBits(*dst, 0), "0011000101");
}

TEST(JBIG2BitmapTest, CopyRectReadsZeroOutside) {
    auto src = MakeRow("1101011110");
    std::unique_ptr<JBIG2Bitmap> r(src->copyRect(-4, 0, 8, 1));
    ASSERT_TRUE(r);
    EXPECT_EQ(RowBits(*r, 0), "00001101");
    r = src->copyRect(6, -1, 7, 2);
    EXPECT_EQ(RowBits(*r, 0), "0000000");
    EXPECT_EQ(RowBits(*r, 1), "1110000");
}

TEST(JBIG2BitmapTest, GrowHeightAndFill) {
    JBIG2Bitmap b(0, 10, 2);
    b.fillOne();
    // Padding bits stay 0 so byte-wise copies never leak them.
    EXPECT_EQ(b.getRow(0)[1], 0xc0);
    EXPECT_TRUE(b.growHeight(4, 0));
    EXPECT_EQ(b.getHeight(), 4);
    EXPECT_EQ(RowBits(b, 1), "1111111111");
    EXPECT_EQ(RowBits(b, 3), "0000000000");
    EXPECT_TRUE(b.growHeight(5, 1));
    EXPECT_EQ(RowBits(b, 4), "1111111111");
    EXPECT_EQ(b.getRow(4)[1], 0xc0);
    EXPECT_TRUE(b.growHeight(3, 0));  // never shrinks
    EXPECT_EQ(b.getHeight(), 5);
    EXPECT_FALSE(b.growHeight(int64_t(1) << 40, 0));
    EXPECT_EQ(b.getHeight(), 5);
}

TEST(JBIG2BitmapTest, RowCursor) {
    auto src = MakeRow("1011");
    src->beginRowScan(-2, 0);
    std::string s;
    for (int i = 0; i < 8; ++i) s += static_cast<char>('0' + src->nextPixel());
    EXPECT_EQ(s, "00101100");
    src->beginRowScan(0, 1);
    EXPECT_EQ(src->nextPixel(), 0);
}

// ------------------------------------------------------ arithmetic decoder

TEST(JBIG2ArithTest, DecodesWhatTheEncoderWrote) {
    jbig2::MQEncoder enc(1 << 10);
    const int32_t values[] = {0, 3, -3, 4, 19, 20, 83, 84, 339, 340, 4435, 4436, 100000, -2000000000, 7};
    for (int32_t v : values) enc.encodeInt(v);
    enc.encodeInt(0, true);
    uint32_t seed = 5;
    std::vector<int> bits;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        bits.push_back((seed >> 16) % 7 == 0);
        enc.encode(600 + (i % 5), bits.back());
    }
    std::string data = enc.finish() + "trailing";
    std::unique_ptr<MemStream> s(MakeMemStream(data));
    s->rewind();
    JBIG2ArithReader r;
    r.setStream(s.get());
    JBIG2ArithStats stats(1 << 10);
    r.start();
    for (int32_t v : values) {
        int32_t got = -1;
        ASSERT_TRUE(r.readInt(&stats, &got));
        EXPECT_EQ(got, v);
    }
    int32_t dummy;
    EXPECT_FALSE(r.readInt(&stats, &dummy));
    for (size_t i = 0; i < bits.size(); ++i) ASSERT_EQ(r.readBit(600 + (i % 5), &stats), bits[i]) << i;
    // The marker at the end stops the input: the bytes after it are left.
    EXPECT_EQ(r.getByteCount(), static_cast<int64_t>(data.size() - 8));
    EXPECT_EQ(s->readByte(), 't');
}

TEST(JBIG2ArithTest, SymbolIds) {
    jbig2::MQEncoder enc(1 << 10);
    // The symbol-number procedure: code-length bits in the context of the
    // bits so far, starting at 1.
    const uint32_t ids[] = {0, 5, 31, 17};
    for (uint32_t id : ids) {
        uint32_t p = 1;
        for (int i = 4; i >= 0; --i) {
            int b = (id >> i) & 1;
            enc.encode(p, b);
            p = (p << 1) | b;
        }
    }
    std::unique_ptr<MemStream> s(MakeMemStream(enc.finish()));
    s->rewind();
    JBIG2ArithReader r;
    r.setStream(s.get());
    JBIG2ArithStats stats(1 << 6);
    r.start();
    for (uint32_t id : ids) EXPECT_EQ(r.readSymbolId(5, &stats), id);
}

TEST(JBIG2ArithTest, StatsCopyAndResize) {
    JBIG2ArithStats s(1 << 4);
    ASSERT_TRUE(s.isOk());
    std::unique_ptr<JBIG2ArithStats> c(s.copy());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->getContextCount(), 16);
    EXPECT_TRUE(s.resize(1 << 13));
    EXPECT_EQ(s.getContextCount(), 1 << 13);
    EXPECT_EQ(c->getContextCount(), 16);
}

// ---------------------------------------------------------------- Huffman

// The codes of a table are a complete prefix code: the Kraft sum is 1.
TEST(JBIG2HuffmanTest, StandardTablesAreCompletePrefixCodes) {
    for (int n = 1; n <= 15; ++n) {
        const JBIG2HuffLine *t = JBIG2StandardTable(n);
        ASSERT_NE(t, nullptr);
        double sum = 0;
        int prevLen = 0;
        for (; t->rangeLen != jbig2HuffEnd; ++t) {
            sum += 1.0 / double(uint64_t(1) << t->prefixLen);
            EXPECT_GE(t->prefixLen, prevLen);
            prevLen = t->prefixLen;
        }
        EXPECT_DOUBLE_EQ(sum, 1.0) << "table B." << n;
    }
    EXPECT_EQ(JBIG2StandardTable(0), nullptr);
    EXPECT_EQ(JBIG2StandardTable(16), nullptr);
}

// Bits written most significant first.
struct BitWriter {
    std::string bytes;
    int used = 8;
    void put(uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (used == 8) {
                bytes.push_back(0);
                used = 0;
            }
            if ((v >> i) & 1) bytes.back() |= static_cast<char>(0x80 >> used);
            ++used;
        }
    }
};

TEST(JBIG2HuffmanTest, DecodesStandardTableValues) {
    // B.1: 0 + 4 bits; 10 + 8 bits (+16); 110 + 16 bits (+272); 111 + 32.
    // B.3: the out-of-band line (6 bits 111110) and the lower range (8 bits
    // 11111111, value -257 - offset).
    BitWriter w;
    w.put(0b0, 1), w.put(9, 4);
    w.put(0b10, 2), w.put(200, 8);
    w.put(0b110, 3), w.put(1000, 16);
    w.put(0b111, 3), w.put(5, 32);
    w.put(0b111110, 6);
    w.put(0b11111111, 8), w.put(3, 32);
    std::unique_ptr<MemStream> s(MakeMemStream(w.bytes));
    s->rewind();
    JBIG2HuffReader r;
    r.setStream(s.get());
    int32_t v = 0;
    const JBIG2HuffLine *b1 = JBIG2StandardTable(1), *b3 = JBIG2StandardTable(3);
    ASSERT_TRUE(r.readInt(b1, &v));
    EXPECT_EQ(v, 9);
    ASSERT_TRUE(r.readInt(b1, &v));
    EXPECT_EQ(v, 216);
    ASSERT_TRUE(r.readInt(b1, &v));
    EXPECT_EQ(v, 1272);
    ASSERT_TRUE(r.readInt(b1, &v));
    EXPECT_EQ(v, 65813);
    EXPECT_FALSE(r.readInt(b3, &v));
    ASSERT_TRUE(r.readInt(b3, &v));
    EXPECT_EQ(v, -260);
    // The padding of the last byte, then 1 bits past the end.
    EXPECT_EQ(r.readBits(5), 0u);
    EXPECT_EQ(r.readBits(8), 255u);
}

TEST(JBIG2HuffmanTest, AssignCodesDropsZeroPrefixLines) {
    JBIG2HuffLine lines[5] = {{10, 2, 0, 0}, {20, 0, 0, 0}, {30, 1, 0, 0}, {40, 2, 2, 0}, {}};
    ASSERT_EQ(AssignHuffmanCodes(lines, 4), 3);
    EXPECT_EQ(lines[0].val, 30);
    EXPECT_EQ(lines[0].code, 0u);
    EXPECT_EQ(lines[1].val, 10);
    EXPECT_EQ(lines[1].code, 2u);
    EXPECT_EQ(lines[2].val, 40);
    EXPECT_EQ(lines[2].code, 3u);
    EXPECT_EQ(lines[3].rangeLen, jbig2HuffEnd);

    JBIG2HuffLine zero[3] = {{1, 0, 0, 0}, {2, 0, 3, 0}, {}};
    ASSERT_EQ(AssignHuffmanCodes(zero, 2), 0);
    std::unique_ptr<MemStream> s(MakeMemStream(std::string("\x00\x55", 2)));
    s->rewind();
    JBIG2HuffReader r;
    r.setStream(s.get());
    int32_t v;
    EXPECT_FALSE(r.readInt(zero, &v));
    EXPECT_FALSE(r.readInt(zero, &v));
}

// -------------------------------------------------------------------- MMR

TEST(JBIG2MmrTest, ModesAndRuns) {
    BitWriter w;
    w.put(0b0001, 4);           // pass
    w.put(0b001, 3);            // horizontal
    w.put(0b0000011, 7);        // VR3
    w.put(0b0000010, 7);        // VL3
    w.put(0b10011, 5);          // white 8
    w.put(0b011011000, 9);      // white make-up 1216 ...
    w.put(0b0111, 4);           // ... + white 2
    w.put(0b0000001111, 10);    // black make-up 64 ...
    w.put(0b0000110111, 10);    // ... + black 0
    w.put(0b000000011111, 12);  // shared make-up 2560 ...
    w.put(0b10, 2);             // ... + black 3
    w.put(0b0000000, 7);        // not a mode code
    std::unique_ptr<MemStream> s(MakeMemStream(w.bytes));
    s->rewind();
    EngineMessages log;
    JBIG2MmrReader r;
    r.setStream(s.get());
    r.reset();
    EXPECT_EQ(r.read2DMode(), jbig2MmrPass);
    EXPECT_EQ(r.read2DMode(), jbig2MmrHoriz);
    EXPECT_EQ(r.read2DMode(), jbig2MmrVertR3);
    EXPECT_EQ(r.read2DMode(), jbig2MmrVertL3);
    EXPECT_EQ(r.readWhiteRun(), 8);
    EXPECT_EQ(r.readWhiteRun(), 1218);
    EXPECT_EQ(r.readBlackRun(), 64);
    EXPECT_EQ(r.readBlackRun(), 2563);
    EXPECT_EQ(r.read2DMode(), -1);
    EXPECT_EQ(log.count("Bad two dim code in JBIG2 MMR stream"), 1u);
}

TEST(JBIG2MmrTest, BadRunCodesDropOneBit) {
    // Twelve 0 bits are no white code and thirteen no black code.
    BitWriter w;
    w.put(0, 12);
    w.put(0b0111, 4);
    std::unique_ptr<MemStream> s(MakeMemStream(w.bytes));
    s->rewind();
    EngineMessages log;
    JBIG2MmrReader r;
    r.setStream(s.get());
    r.reset();
    EXPECT_EQ(r.readWhiteRun(), 1);
    EXPECT_EQ(log.count("Bad white code in JBIG2 MMR stream"), 1u);
    EXPECT_EQ(r.readBlackRun(), 1);
    EXPECT_EQ(log.count("Bad black code in JBIG2 MMR stream"), 1u);
    // Past the end bytes read 0xFF: white 1111 is a run of 7.
    r.skipTo(10);
    EXPECT_EQ(r.readWhiteRun(), 7);
}

}  // namespace
