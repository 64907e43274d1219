#include "writer/XBuffer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "support/engine/EngineMessages.h"

namespace {

std::string Format(double x, int decimals, bool trim, bool keepZero) {
    char buffer[tavro::kNumberBufferSize];
    const char *text;
    int n;
    FormatNumber(buffer, decimals, trim, keepZero, &text, &n, x);
    return std::string(text, size_t(n));
}

std::string Contents(const XBuffer &b) {
    return std::string(reinterpret_cast<const char *>(b.getData()), size_t(b.getLength()));
}

TEST(FormatNumber, FixedPointWithoutExponentOrLocale) {
    struct Case {
        double x;
        int decimals;
        bool trim, keepZero;
        const char *expected;
    };
    const Case cases[] = {
        {1e-39, 3, true, false, "0"},       {-2.5, 1, true, false, "-2.5"},
        {3.14159, 3, true, false, "3.142"}, {0.001, 3, true, false, "0.001"},
        {7, 1, false, true, "7.0"},         {1.4, 1, false, true, "1.4"},
        {2.0, 3, true, false, "2"},         {0.996, 2, true, false, "1"},
        {-0.0001, 3, true, false, "-0"},    {123456789.0, 0, true, false, "123456789"},
        {-1.5, 0, true, false, "-2"},
    };
    for (const Case &c : cases) EXPECT_EQ(Format(c.x, c.decimals, c.trim, c.keepZero), c.expected) << c.x;
    // A huge value is clamped to the largest float and written in full.
    const std::string huge = Format(1e39, 0, true, false);
    EXPECT_EQ(huge.size(), 39u);
    EXPECT_EQ(huge.find_first_not_of("0123456789"), std::string::npos);
    // A locale with a decimal comma changes nothing.
    const char *old = setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(Format(0.25, 2, true, false), "0.25");
    if (old) setlocale(LC_NUMERIC, "C");
}

TEST(FormatNumber, RealsAndOperators) {
    struct Case {
        double x;
        const char *expected;
    };
    // Whole numbers as integers; numbers as read keep their digits; computed
    // ones (more than 9 decimals) get 5.
    for (const Case &c : {Case{0, "0.0"}, Case{2, "2"}, Case{0.25, "0.25"}, Case{1e-6, "0.000001"}, Case{1e-12, "0.0"},
                          Case{1.234567, "1.234567"}, Case{0.123456789, "0.123456789"}, Case{1.0 / 3, "0.33333"},
                          Case{-3, "-3"}, Case{4294967292.0, "4294967292"}}) {
        XBuffer b;
        b.InitMemory(0, 0);
        WriteReal(&b, c.x);
        EXPECT_EQ(Contents(b), c.expected);
    }
    XBuffer b;
    b.InitMemory(16, 0);
    b.PutNumberOp2(nullptr, " l\n", 2, 0, 1.25);
    b.PutNumberOp2(nullptr, " l\n", 2, 0, 0.996);
    b.PutNumberOp3(" rg\n", 1, 0.5, 0.1234);
    b.PutNumberOp4("", " re\n", 2, 10, 20.006, 2.0, -4);
    EXPECT_EQ(Contents(b), "0 1.25 l\n0 1 l\n1 0.5 0.123 rg\n10 20.01 2 -4 re\n");
}

TEST(XBuffer, MemoryGrowthSeekTruncateAndModes) {
    XBuffer b;
    b.InitMemory(1000, 4096);
    std::string data(5000, 'x');
    b.PutData(data.data(), int32_t(data.size()));
    EXPECT_EQ(b.getCapacity(), 5096u);
    EXPECT_EQ(b.getLength(), 5000);
    // Seeking past the end raises the length and grows the block.
    EXPECT_EQ(b.Seek(6000), 6000);
    EXPECT_EQ(b.getLength(), 6000);
    EXPECT_EQ(b.Truncate(10), 10);
    EXPECT_EQ(b.getLength(), 10);
    EXPECT_EQ(b.PutData("", 0), 0);
    EXPECT_EQ(b.getStatus(), 0);

    XBuffer empty;
    empty.InitMemory(0, 0);
    EXPECT_EQ(empty.getData(), nullptr);
    empty.PutString("abc");
    EXPECT_EQ(Contents(empty), "abc");

    // A formatted piece longer than the scratch buffer is written whole.
    const std::string longId(9000, 'A');
    empty.Rewind();
    empty.Printf("/ID[<%s>]", longId.c_str());
    EXPECT_EQ(Contents(empty), "/ID[<" + longId + ">]");

    FILE *f = tmpfile();
    XBuffer file;
    file.InitFileHandle(f, true);
    EXPECT_EQ(file.Truncate(0), -1);
    EXPECT_EQ(file.Seek(0), 0);
}

TEST(XBuffer, ShortWritesSetAStickyStatus) {
    tavro::test::EngineMessages messages;
    struct Budget {
        int32_t left;
    } budget{10};
    XBuffer b;
    b.InitCallback(XBufferSink{[](void *c, const uint8_t *, int32_t n) {
                                   auto *bud = static_cast<Budget *>(c);
                                   const int32_t take = n < bud->left ? n : bud->left;
                                   bud->left -= take;
                                   return take;
                               },
                               nullptr, &budget});
    EXPECT_EQ(b.Seek(3), -1);
    EXPECT_EQ(b.PutData("12345678", 8), 8);
    EXPECT_EQ(b.getStatus(), 0);
    EXPECT_EQ(b.PutData("12345678", 8), 2);
    EXPECT_EQ(b.getStatus(), XBuffer::kStatusWriteFailed);
    EXPECT_EQ(b.getPosition(), 10);
    b.PutData("x", 1);
    EXPECT_EQ(b.getStatus(), XBuffer::kStatusWriteFailed);
    EXPECT_EQ(messages.count("XBuffer PutData Failed"), 2);
}

}  // namespace
