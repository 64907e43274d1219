#include "core/DynString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/DynStringPtr.h"

using tavro::FmtArg;

namespace {

std::string fmt(const char *format, std::vector<FmtArg> args = {}) {
    tavro::DynStringPtr s(DynString::formatV(format, args.data(), static_cast<int>(args.size())));
    std::string r = s->toStdString();
    return r;
}

struct FormatCase {
    const char *format;
    std::vector<FmtArg> args;
    std::string expected;
};

TEST(DynStringFormat, Table) {
    tavro::DynStringPtr withNul(DynString::fromBytes("a\0b", 3));
    tavro::DynStringPtr ab(DynString::fromCStr("ab"));
    const FormatCase cases[] = {
        // integers, widths, alignment, zero padding
        {"{0:d}", {-42}, "-42"},
        {"{0:05d}", {-42}, "-0042"},
        {"{0:4x}", {255}, "  ff"},
        {"{0:-4d}|", {7}, "7   |"},
        {"{0:-05d}|", {7}, "00007|"},
        {"{0:08ux}", {255}, "000000ff"},
        {"{0:x} {0:o} {0:b}", {-10}, "-a -12 -1010"},
        {"{0:d}", {INT32_MIN}, "-2147483648"},
        {"{0:ud} {0:ux} {0:ulx}", {-1}, "4294967295 ffffffff ffffffff"},
        {"{0:ld}", {-5}, "-5"},
        {"{0:d}", {0x100000005LL}, "5"},  // d reads 32 bits
        {"{0:lld}", {INT64_MIN}, "-9223372036854775808"},
        {"{0:ullx}", {UINT64_MAX}, "ffffffffffffffff"},
        {"{0:llb}", {INT64_MIN}, "-1" + std::string(63, '0')},
        {"{0:ullo}", {8ULL}, "10"},
        {"{0:d}", {0}, "0"},
        // doubles
        {"{0:.2g}", {0.5}, "0.5"},
        {"{0:.2g}", {2.0}, "2"},
        {"{0:.2g}", {100.0}, "100"},
        {"{0:.2f}", {2.0}, "2.00"},
        {"{0:.0f}", {2.5}, "3."},
        {"{0:.0f}", {3}, "3."},
        {"{0:.3g}", {1.25}, "1.25"},
        {"{0:f}", {7}, "7."},
        {"{0:g}", {7.4}, "7"},
        {"{0:.2g}", {-0.001}, "-0"},
        {"{0:.4g}", {1e-39}, "0"},
        {"{0:.1g}", {-12.5}, "-12.5"},
        {"{0:8.3f}|{0:-8.3f}|", {-1.5}, "  -1.500|-1.500  |"},
        {"{0:06.1f}", {1.5}, "   1.5"},  // no zero padding for doubles
        {"{0:.2g}", {std::nan("")}, "0"},
        // text
        {"{0:6s}|", {"ab"}, "ab    |"},
        {"{0:-6s}|", {"ab"}, "    ab|"},
        {"{0:5t}|", {ab.get()}, "ab   |"},
        {"[{0:t}]", {withNul.get()}, std::string("[a\0b]", 5)},
        {"[{0:3s}]", {static_cast<const char *>(nullptr)}, "[   ]"},
        {"{0:c}", {65}, "A"},
        {"{0:c}", {0x141}, "A"},
        {"{0:-3c}|", {'x'}, "  x|"},
        {"[{0:w}]", {3}, "[   ]"},
        {"[{0:w}]", {-3}, "[]"},
        // argument order and re-use
        {"{1:d}/{0:d}", {1, 2}, ""},
        {"{0:d} {0:x}", {255}, "255 ff"},
        {"{0:d}{0:c}", {66}, "66B"},
        {"{0:d} {1:s} {0:d}", {1, "x"}, "1 x 1"},
        {"a{0:d}b{2:d}c", {1, 2, 3}, "a1b"},
        {"a{0:d}b", {}, "a"},
        // escapes and stopping rules
        {"a}}b{{c", {}, "a}b{c"},
        {"a}b", {}, "a}b"},
        {"text {0:d", {5}, "text "},
        {"ab{x}cd", {}, "ab"},
        {"ab{0d}", {1}, "ab"},
        {"ab{0:q}", {1}, "ab"},
        {"ab{0:dx}", {1}, "ab"},
        {"ab{", {}, "ab"},
        {"", {}, ""},
    };
    for (const FormatCase &c : cases) EXPECT_EQ(fmt(c.format, c.args), c.expected) << "format " << c.format;
}

TEST(DynStringFormat, ExtremeDoublesStayBounded) {
    // Out-of-range values are clamped; huge precisions still end.
    EXPECT_EQ(fmt("{0:.0f}", {1e300}), fmt("{0:.0f}", {3.403e38}));
    EXPECT_EQ(fmt("{0:.0f}", {-std::numeric_limits<double>::infinity()}), fmt("{0:.0f}", {-3.403e38}));
    EXPECT_EQ(fmt("{0:.0f}", {3.403e38}).substr(0, 4), "3403");
    std::string big = fmt("{0:.400f}", {1e10});
    EXPECT_GT(big.size(), 400u);
    EXPECT_LT(big.size(), 800u);
}

TEST(DynStringFormat, AppendFormatAndVariadicWrappers) {
    tavro::DynStringPtr s(DynString::fromCStr("x="));
    s->appendFormat("{0:d},{1:s},{2:.1f}", 5, "y", 0.25);
    EXPECT_EQ(s->toStdString(), "x=5,y,0.3");
    // Formatting a string into itself reads it as it stands at the field.
    s->appendFormat("|{0:t}", s.get());
    EXPECT_EQ(s->toStdString(), "x=5,y,0.3|x=5,y,0.3|");
    tavro::DynStringPtr t(DynString::format("{0:lld}", 1LL << 40));
    EXPECT_EQ(t->toStdString(), "1099511627776");
}

// The size rule written out as a loop, against the implementation.
int64_t referenceSize(int64_t n) {
    int64_t b = 8;
    while (b < n && b < 0x100000) b *= 2;
    return (n + b) / b * b;
}

TEST(DynStringBuffer, SizeRule) {
    const std::pair<int, int64_t> examples[] = {{0, 8},
                                                {7, 8},
                                                {8, 16},
                                                {15, 16},
                                                {16, 32},
                                                {0xfffff, 0x100000},
                                                {0x100000, 0x200000},
                                                {0x1fffff, 0x200000},
                                                {INT_MAX, 0x80000000LL}};
    for (auto [n, size] : examples) {
        EXPECT_EQ(DynString::bufferSize(n), size) << n;
        EXPECT_EQ(referenceSize(n), size) << n;
    }
    for (int n = 0; n < 0x300000; n += 4093) EXPECT_EQ(DynString::bufferSize(n), referenceSize(n)) << n;
}

TEST(DynStringBuffer, ByteByByteGrowthReallocatesAtSizeSteps) {
    DynString s;
    std::vector<int> moves;
    const char *buf = s.getCString();
    for (int len = 1; len <= 0x300000; ++len) {
        s.appendChar('x');
        if (s.getCString() != buf) moves.push_back(len);
        buf = s.getCString();
    }
    std::vector<int> expected;
    for (int n = 8; n <= 0x100000; n *= 2) expected.push_back(n);
    expected.push_back(0x200000);
    expected.push_back(0x300000);
    EXPECT_EQ(moves, expected);
    EXPECT_EQ(s.getCString()[s.getLength()], '\0');
}

TEST(DynStringBuffer, ClearAndDeleteKeepTheBuffer) {
    tavro::DynStringPtr s(DynString::fromCStr("abcdefghijklmnopqrstuvwxyz"));
    const char *buf = s->getCString();
    s->Delete(2, 20);
    EXPECT_EQ(s->getCString(), buf);
    EXPECT_EQ(s->toStdString(), "abwxyz");
    s->clear();
    EXPECT_EQ(s->getCString(), buf);
    EXPECT_EQ(s->getLength(), 0);
    EXPECT_EQ(s->getCString()[0], '\0');
    // Growing from length 0 to 8 goes by the size rule again.
    s->appendCStr("12345678");
    EXPECT_EQ(s->toStdString(), "12345678");
}

TEST(DynStringEdit, Delete) {
    struct Case {
        int position, n;
        const char *expected;
    } cases[] = {
        {2, 100, "ab"},         {-1, 2, "abcdef"}, {6, 1, "abcdef"}, {1, 0, "abcdef"}, {1, -3, "abcdef"},
        {1, INT_MAX, "abcdef"}, {0, 2, "cdef"},    {5, 1, "abcde"},  {1, 4, "af"},
    };
    for (const Case &c : cases) {
        tavro::DynStringPtr s(DynString::fromCStr("abcdef"));
        s->Delete(c.position, c.n);
        EXPECT_EQ(s->toStdString(), c.expected) << c.position << "," << c.n;
        EXPECT_EQ(s->getCString()[s->getLength()], '\0');
    }
}

TEST(DynStringEdit, InsertIncludingFromItself) {
    tavro::DynStringPtr s(DynString::fromCStr("ab"));
    tavro::DynStringPtr xy(DynString::fromCStr("xy"));
    s->insert(1, xy.get())->insertChar(0, '<')->insertCStr(0, "[")->appendChar('>');
    EXPECT_EQ(s->toStdString(), "[<axyb>");

    s.reset(DynString::fromCStr("abc"));
    s->insert(1, s.get());
    EXPECT_EQ(s->toStdString(), "aabcbc");
    s->append(s.get());
    EXPECT_EQ(s->toStdString(), "aabcbcaabcbc");

    // A source that straddles the insertion point, across a reallocation.
    s.reset(DynString::fromCStr("abcdefg"));
    s->insertBytes(2, s->getCString() + 1, 4);
    EXPECT_EQ(s->toStdString(), "abbcdecdefg");
}

TEST(DynStringQuery, Compare) {
    struct Case {
        std::string a, b;
        int expected;
    } cases[] = {
        {"ab", "ab", 0},  {"ab", "abc", -1},       {"abc", "ab", 1},
        {"ab", "ac", -1}, {"\xff", "a", -1 - 'a'}, {std::string("a\0b", 3), std::string("a\0c", 3), -1},
        {"", "", 0},
    };
    for (const Case &c : cases) {
        tavro::DynStringPtr a(DynString::fromBytes(c.a.data(), static_cast<int>(c.a.size())));
        tavro::DynStringPtr b(DynString::fromBytes(c.b.data(), static_cast<int>(c.b.size())));
        EXPECT_EQ(a->compare(b.get()), c.expected) << c.a << " vs " << c.b;
    }
}

TEST(DynStringQuery, CompareCStr) {
    struct Case {
        std::string s;
        const char *c;
        int n;  // -1: compareCStr
        int expected;
    } cases[] = {
        {"ab", "abc", -1, -1},
        {"ab", "a", -1, 1},
        {"ab", "ab", -1, 0},
        {"ab", "ac", -1, -1},
        {"\x80", "a", -1, -128 - 'a'},
        {std::string("a\0b", 3), "a", -1, 1},
        {"", "", -1, 0},
        {"", "x", -1, -1},
        {"abX", "abY", 2, 0},
        {"ab", "abc", 2, 0},
        {"ab", "abc", 3, -1},
        {"abc", "ab", 5, 1},
        {"x", "y", 0, 0},
    };
    for (const Case &c : cases) {
        tavro::DynStringPtr s(DynString::fromBytes(c.s.data(), static_cast<int>(c.s.size())));
        int r = c.n < 0 ? s->compareCStr(c.c) : s->compareCStrN(c.c, c.n);
        EXPECT_EQ(r, c.expected) << c.s << " vs " << c.c << " n=" << c.n;
    }
}

TEST(DynStringQuery, WideMarksSubstringAndCase) {
    tavro::DynStringPtr w(DynString::fromWide(u"A\u00e9\u4e2d"));
    EXPECT_EQ(w->toStdString(), std::string("\xfe\xff\x00\x41\x00\xe9\x4e\x2d", 8));
    EXPECT_TRUE(w->hasUtf16BEMark());
    EXPECT_FALSE(w->hasUtf16LEMark());
    for (const char16_t *empty : {static_cast<const char16_t *>(nullptr), u""}) {
        w.reset(DynString::fromWide(empty));
        EXPECT_EQ(w->getLength(), 0);
    }
    tavro::DynStringPtr le(DynString::fromCStr("\xff\xfe"));
    EXPECT_TRUE(le->hasUtf16LEMark());
    le->Delete(1, 1);
    EXPECT_FALSE(le->hasUtf16LEMark());

    tavro::DynStringPtr s(DynString::fromCStr("aBc\xe9-z"));
    tavro::DynStringPtr sub(DynString::fromSubstring(s.get(), 1, 3));
    EXPECT_EQ(sub->toStdString(), "Bc\xe9");
    EXPECT_EQ(s->toUpper()->toStdString(), "ABC\xe9-Z");
    EXPECT_EQ(s->toLower()->toStdString(), "abc\xe9-z");
    tavro::DynStringPtr copy(DynString::copy(s.get()));
    EXPECT_EQ(copy->compare(s.get()), 0);
    EXPECT_NE(copy->getCString(), s->getCString());
}

}  // namespace
