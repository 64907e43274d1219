#include "core/TextString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "core/DynStringPtr.h"
#include "core/OutputEncodingMap.h"
#include "core/PDFDate.h"
#include "core/PDFDocEncoding.h"
#include "core/WideText.h"

namespace {

std::string take(DynString *s) { return tavro::DynStringPtr(s)->toStdString(); }

std::u16string takeWide(char16_t *w) {
    std::u16string r(w);
    free(w);
    return r;
}

DynString *bytes(const std::string &s) { return DynString::fromBytes(s.data(), static_cast<int>(s.size())); }

struct MakeCase {
    const char16_t *wide;
    const char *encoding;
    std::string expected;
};

TEST(MakePDFTextString, EncodingsAndMarks) {
    const MakeCase cases[] = {
        {u"Hello", nullptr, "Hello"},
        {u"Hello", "PDFDOC", "Hello"},
        {u"Hello", "UCS-2", std::string("\xFE\xFF\0H\0e\0l\0l\0o", 12)},
        // Hangul is never written in PDFDocEncoding.
        {u"A\uD55C", nullptr, std::string("\xFE\xFF\0A\xD5\x5C", 6)},
        // A character beyond the BMP is a surrogate pair in UTF-16BE.
        {u"x\U0001F600", nullptr, std::string("\xFE\xFF\0x\xD8\x3D\xDE\x00", 8)},
        // Characters of the encoding's upper half stay single bytes.
        {u"\u20AC\u2022\u02D8\u00E9", nullptr, "\xA0\x80\x18\xE9"},
        // U+00AD has no code, so the text needs UTF-16.
        {u"a\u00ADb", nullptr, std::string("\xFE\xFF\0a\0\xAD\0b", 8)},
        {u"", nullptr, ""},
        {nullptr, "UCS-2", ""},
        {u"Hello", "NoSuchEncoding", ""},
    };
    for (const MakeCase &c : cases)
        EXPECT_EQ(take(MakePDFTextString(c.wide, c.encoding)), c.expected) << (c.encoding ? c.encoding : "(none)");
}

struct DecodeCase {
    std::string text;
    std::u16string expected;
};

TEST(DecodePDFTextString, KindsAndLineEnds) {
    const DecodeCase cases[] = {
        {std::string("\xFE\xFF\0A\0\r\0\n\0B", 10), u"A\nB"},
        {std::string("\xFF\xFE"
                     "A\0\r\0B\0",
                     8),
         u"A\nB"},
        {std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6), u"\U0001F600"},
        {"a\rb", u"a\nb"},
        {"a\r\r\nb\n", u"a\n\nb\n"},
        {"\x80\x18\xA0", u"\u2022\u02D8\u20AC"},
        {std::string("\xFE\xFF", 2), u""},
        // An odd trailing byte of a UTF-16 string is no unit.
        {std::string("\xFE\xFF\0A\0", 5), u"A"},
        {"\xFE", u"\u00FE"},
        // UTF-8 after its byte order mark, with the same line ends.
        {"\xEF\xBB\xBFPr\xC3\xA9\r\nfix \xED\x95\x9C", u"Pr\u00E9\nfix \uD55C"},
        {"\xEF\xBB\xBF", u""},
        {"\xEF\xBB\xBF\xF0\x9F\x98\x80", u"\U0001F600"},
    };
    for (const DecodeCase &c : cases) {
        const tavro::DynStringPtr s(bytes(c.text));
        EXPECT_EQ(takeWide(TextStringToWide(s.get())), c.expected);
        EXPECT_EQ(DecodePDFTextString(s.get(), nullptr, 0), static_cast<int>(c.expected.size()));
    }

    // Undefined codes decode to 0, which stays in the counted output.
    const tavro::DynStringPtr undefined(bytes("\x7F"));
    char16_t one[2] = {0x55, 0x55};
    EXPECT_EQ(DecodePDFTextString(undefined.get(), one, 2), 1);
    EXPECT_EQ(one[0], 0);
}

TEST(DecodePDFTextString, CapacityCountsBeyondAndTerminatesWhenRoom) {
    const tavro::DynStringPtr s(bytes("ABCD"));
    char16_t buf[6];
    std::fill(std::begin(buf), std::end(buf), u'#');
    EXPECT_EQ(DecodePDFTextString(s.get(), buf, 2), 4);
    EXPECT_EQ(std::u16string(buf, 3), u"AB#");
    EXPECT_EQ(DecodePDFTextString(s.get(), buf, 5), 4);
    EXPECT_EQ(std::u16string(buf, 6), std::u16string(u"ABCD\0#", 6));
    EXPECT_EQ(DecodePDFTextString(nullptr, nullptr, 0), 0);
    EXPECT_EQ(takeWide(TextStringToWideTake(nullptr)), u"");
    EXPECT_EQ(takeWide(TextStringToWideTake(bytes("ok"))), u"ok");
}

TEST(PDFDocEncoding, EdgeCodes) {
    struct {
        uint32_t u;
        unsigned char code;
    } encode[] = {
        {0x20AC, 0xA0}, {0x00AD, 0},    {0x4E00, 0},    {0x0001, 0},    {0x0000, 0},  {0x02D8, 0x18},
        {0x02DC, 0x1F}, {0x2212, 0x8A}, {0xFB01, 0x93}, {0x017E, 0x9E}, {'\t', '\t'}, {'~', '~'},
        {0x00E9, 0xE9}, {0x00A0, 0},    {0xFF21, 0},    {0xD800, 0},    {0x10000, 0},
    };
    for (auto &c : encode) EXPECT_EQ(EncodePDFDocChar(c.u), c.code) << std::hex << c.u;

    struct {
        unsigned char code;
        char16_t u;
    } decode[] = {
        {0x00, 0}, {0x01, 1},      {0x09, 9}, {0x0D, 0x0D},   {0x17, 0x17}, {0x18, 0x02D8}, {0x1F, 0x02DC},
        {0x7F, 0}, {0x80, 0x2022}, {0x9F, 0}, {0xA0, 0x20AC}, {0xAD, 0},    {0xFF, 0x00FF},
    };
    for (auto &c : decode) EXPECT_EQ(DecodePDFDocChar(c.code), c.u) << std::hex << int(c.code);

    // Every defined code from 0x18 up encodes back to itself.
    for (int c = 0x18; c <= 0xFF; ++c) {
        char16_t u = DecodePDFDocChar(static_cast<unsigned char>(c));
        if (u != 0) {
            EXPECT_EQ(EncodePDFDocChar(u), c) << std::hex << c;
        }
    }

    char buf[5];
    EXPECT_EQ(PDFDocMapUnicode(0x2022, buf, 5), 1);
    EXPECT_EQ(static_cast<unsigned char>(buf[0]), 0x80);
    EXPECT_EQ(PDFDocMapUnicode(0x2022, buf, 0), 0);
    EXPECT_EQ(PDFDocMapUnicode(0x10041, buf, 5), 0);

    const char16_t withNul[] = {u'a', 0, u'b'};
    EXPECT_TRUE(IsPDFDocEncodable(withNul, 1));
    EXPECT_FALSE(IsPDFDocEncodable(withNul, 3));
}

TEST(OutputEncodingMap, RangeTableAndExtras) {
    static const OutputEncodingRange ranges[] = {
        {0x0020, 0x007E, 0x20, 1},
        {0x0152, 0x0152, 0x4F45, 2},
        {0x2026, 0x2026, 0x2E2E2E, 3},
        {0x3000, 0x3000, 0x1, 6},
    };
    static const OutputEncodingExtra extras[] = {{0x0010, {'x', 'y'}, 2}};
    OutputEncodingMap *map = new OutputEncodingMap(DynString::fromCStr("Test"), ranges, 4);
    map->setExtraEntries(extras, 1);
    struct {
        uint32_t u;
        std::string out;
    } cases[] = {
        {0x41, "A"},    {0x20, " "},     {0x7E, "~"},   {0x7F, ""},
        {0x0152, "OE"}, {0x2026, "..."}, {0x3000, ""},  // longer than the 5-byte buffer
        {0x0010, "xy"}, {0x0011, ""},    {0xFFFFF, ""},
    };
    char buf[8];
    for (auto &c : cases) {
        int n = map->mapUnicode(c.u, buf);
        EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), c.out) << std::hex << c.u;
    }
    EXPECT_FALSE(map->isUnicodeOutput());
    map->addRef();
    map->release();
    map->release();

    OutputEncodingMap *ucs2 = tavro::FindBuiltinOutputEncodingMap("UCS-2");
    ASSERT_NE(ucs2, nullptr);
    EXPECT_TRUE(ucs2->isUnicodeOutput());
    EXPECT_EQ(ucs2->mapUnicode(0x10000, buf), 0);
    EXPECT_EQ(ucs2->mapUnicode(0xD55C, buf), 2);
    ucs2->release();
    EXPECT_EQ(tavro::FindBuiltinOutputEncodingMap("UTF-16"), nullptr);
}

TEST(TextStringToEncoding, XmlEscapesThroughTheMap) {
    OutputEncodingMap *pdfDoc = tavro::FindBuiltinOutputEncodingMap("PDFDOC");
    OutputEncodingMap *ucs2 = tavro::FindBuiltinOutputEncodingMap("UCS-2");

    const tavro::DynStringPtr plain(bytes("a<b&\"'>\x01\x80"));
    EXPECT_EQ(take(TextStringToEncoding(pdfDoc, plain.get(), true, nullptr)), "a&lt;b&amp;&quot;&apos;&gt; \x80");
    EXPECT_EQ(take(TextStringToEncoding(pdfDoc, plain.get(), false, nullptr)), "a<b&\"'>\x80");

    const tavro::DynStringPtr marked(bytes(std::string("\xFE\xFF\0<\xD5\x5C", 6)));
    DynString *out = DynString::fromCStr("pre:");
    EXPECT_EQ(TextStringToEncoding(ucs2, marked.get(), true, out), out);
    EXPECT_EQ(take(out), std::string("pre:\0&\0l\0t\0;\xD5\x5C", 14));

    const char16_t wide[] = {u'A', 0xD55C};
    EXPECT_EQ(take(EncodeWideText(ucs2, wide, 2, nullptr)), std::string("\0A\xD5\x5C", 4));
    EXPECT_EQ(take(EncodeWideText(pdfDoc, wide, 2, nullptr)), "A");

    pdfDoc->release();
    ucs2->release();
}

TEST(TextStringToUtf8, MarkedAndLocal) {
    struct {
        std::string text;
        std::string utf8;
    } cases[] = {
        {std::string("\xFE\xFF\0A\x00\xE9", 6), "A\xC3\xA9"},
        {std::string("\xFF\xFE\x5C\xD5", 4), "\xED\x95\x9C"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},  // already UTF-8
        {"caf\xE9", "caf\xC3\xA9"},      // Latin-1
        {"", ""},
    };
    for (auto &c : cases) {
        const tavro::DynStringPtr s(bytes(c.text));
        EXPECT_EQ(take(TextStringToUtf8(s.get())), c.utf8);
    }
    EXPECT_EQ(take(TextStringToUtf8(nullptr)), "");
}

TEST(TextStringCompare, WidenedUnitsAndSearch) {
    tavro::DynStringList held;
    auto own = [&held](DynString *s) { return held.emplace_back(s).get(); };
    DynString *single = own(bytes("ab\x80"));
    DynString *marked = own(bytes(std::string("\xFE\xFF\0a\0b\xFF\x80", 8)));
    DynString *le = own(bytes(std::string("\xFF\xFE"
                                          "a\0b\0\x80\xFF",
                                          8)));
    DynString *empty = own(bytes(""));

    // Single bytes are widened with sign extension, not decoded.
    EXPECT_EQ(CompareWideWithTextString(u"ab\uFF80", single), 0);
    EXPECT_LT(CompareWideWithTextString(u"ab\u2022", single), 0);
    EXPECT_LT(CompareWideWithTextString(u"ab", single), 0);
    EXPECT_GT(CompareWideWithTextString(u"ab\uFF80c", marked), 0);
    EXPECT_GT(CompareWideWithTextString(u"b", marked), 0);
    EXPECT_EQ(CompareWideWithTextString(u"", empty), 0);
    EXPECT_EQ(CompareWideWithTextString(nullptr, nullptr), 0);

    EXPECT_EQ(FindWideInTextString(single, u"b\uFF80"), 1);
    EXPECT_EQ(FindWideInTextString(marked, u"b\uFF80"), 1);
    EXPECT_EQ(FindWideInTextString(single, u"\u0080"), -1);
    EXPECT_EQ(FindWideInTextString(single, u""), 0);
    EXPECT_EQ(FindWideInTextString(empty, u"a"), -1);
    EXPECT_EQ(FindWideInTextString(single, u"ab\uFF80x"), -1);

    TextStringCursor a(single), b(marked), c(le), e(empty);
    EXPECT_EQ(a.unitAt(2), 0xFF80);
    EXPECT_EQ(a.unitAt(3), 0);
    EXPECT_EQ(c.unitAt(2), 0xFF80);
    EXPECT_EQ(a.compare(b), 0);
    EXPECT_EQ(b.compare(c), 0);
    EXPECT_EQ(e.compare(a), -1);
    EXPECT_EQ(a.compare(e), 1);
    DynString *higher = own(bytes(std::string("\xFE\xFF\0a\0c", 6)));
    TextStringCursor h(higher);
    EXPECT_EQ(h.compare(b), 1);  // 'c' > 'b' although shorter
    EXPECT_EQ(b.compare(h), -1);
}

struct Utf8Case {
    std::string utf8;
    std::u16string units;
};

TEST(Utf8ToUtf16, SequencesAndStrayBytes) {
    const Utf8Case cases[] = {
        {"\xC3\xA9", u"\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        // 4-byte sequences are not decoded: each byte is its own unit.
        {"\xF0\x9F\x98\x80", u"\u00F0\u009F\u0098\u0080"},
        {"\x80z", u"\u0080z"},
        {"\xE2\x82", u"\u00E2\u0082"},
        {"\xC3(", u"\u00C3("},
        {"\xED\xA0\x80", u"\xD800"},
    };
    for (const Utf8Case &c : cases) {
        char16_t buf[16];
        int n = Utf8ToUtf16(c.utf8.c_str(), buf, 0);
        EXPECT_EQ(std::u16string(buf, static_cast<size_t>(n)), c.units);
        EXPECT_EQ(buf[n], 0);
        EXPECT_EQ(Utf8ToUtf16(c.utf8.c_str(), nullptr, 0), n);
        EXPECT_EQ(takeWide(Utf8ToWideAlloc(c.utf8.c_str())), c.units);
    }

    char16_t buf[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(Utf8ToUtf16("abc", buf, 2), 2);
    EXPECT_EQ(std::u16string(buf, 3), u"ab#");
    EXPECT_EQ(Utf8ToUtf16("abc", buf, 4), 3);
    EXPECT_EQ(buf[3], 0);
    EXPECT_EQ(takeWide(Utf8ToWideAlloc(nullptr)), u"");

    std::string longPath(300, 'p');
    char16_t path[kWidePathMax + 1];
    EXPECT_EQ(Utf8ToWidePath(longPath.c_str(), path), kWidePathMax);
    EXPECT_EQ(path[kWidePathMax], 0);
}

TEST(WideToUtf8, UnitsOneByOne) {
    EXPECT_EQ(take(WideToUtf8(u"a\u00E9\u20AC")), "a\xC3\xA9\xE2\x82\xAC");
    // Surrogates are written as two 3-byte sequences.
    EXPECT_EQ(take(WideToUtf8(u"\U0001F600")), "\xED\xA0\xBD\xED\xB8\x80");
    EXPECT_EQ(take(WideToUtf8(nullptr)), "");

    EXPECT_EQ(take(LocalTextToUtf8("\xF0\x9F\x98\x80")), "\xC3\xB0\xC2\x9F\xC2\x98\xC2\x80");
    EXPECT_EQ(take(LocalTextToUtf8(nullptr)), "");
    EXPECT_LT(CompareUtf8("a\xC3\xA9", "a\xE2\x82\xAC"), 0);
    EXPECT_EQ(CompareUtf8("x", "x"), 0);
    EXPECT_GT(CompareUtf8("xy", "x"), 0);
}

TEST(WideStrings, Helpers) {
    EXPECT_EQ(WideStrLen(nullptr), 0);
    EXPECT_EQ(WideStrLen(u"abc"), 3);

    char16_t dest[4] = {u'#', u'#', u'#', u'#'};
    WideStrCopyN(dest, 4, u"abcdef", 2);
    EXPECT_EQ(std::u16string(dest, 4), std::u16string(u"ab\0#", 4));
    WideStrCopyN(dest, 3, u"abcdef", 10);
    EXPECT_EQ(std::u16string(dest, 4), std::u16string(u"abc#", 4));  // full: no NUL

    const char16_t *s = u"hello world";
    EXPECT_EQ(WideStrFind(s, u"wor"), s + 6);
    EXPECT_EQ(WideStrFind(s, u""), s);
    EXPECT_EQ(WideStrFind(s, u"xyz"), nullptr);
    EXPECT_EQ(WideStrFind(u"", u"a"), nullptr);
    EXPECT_EQ(WideStrFind(s, u"world!"), nullptr);

    EXPECT_LT(WideStrCompare(u"a", u"\uFF00"), 0);  // unsigned units
    EXPECT_GT(WideStrCompare(u"ab", u"a"), 0);
    EXPECT_EQ(WideStrCompareN(u"abX", u"abY", 2), 0);
    EXPECT_LT(WideStrCompareN(u"abX", u"abY", 3), 0);

    EXPECT_EQ(ParseWideDecimal(u"123x"), 123);
    EXPECT_EQ(ParseWideDecimal(u"-42"), -42);
    EXPECT_EQ(ParseWideDecimal(u"x1"), 0);

    int v = 0;
    const char16_t *hex = u"20aCz";
    EXPECT_EQ(ParseWideHexInt(hex, &v), hex + 4);
    EXPECT_EQ(v, 0x20AC);
    const char16_t *neg = u"-fF";
    EXPECT_EQ(ParseWideHexInt(neg, &v), neg + 3);
    EXPECT_EQ(v, -0xFF);
}

TEST(CurrentPDFDateString, OffsetsAndSign) {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 6;
    t.tm_min = 7;
    t.tm_sec = 8;
    EXPECT_EQ(take(tavro::CurrentPDFDateString(t, -540)), "D:20240305060708+09'00'");
    EXPECT_EQ(take(tavro::CurrentPDFDateString(t, 0)), "D:20240305060708-00'00'");
    EXPECT_EQ(take(tavro::CurrentPDFDateString(t, 210)), "D:20240305060708-03'30'");
    EXPECT_EQ(take(tavro::CurrentPDFDateString(t, -345)), "D:20240305060708+05'45'");
}

TEST(CurrentPDFDateString, RuntimeZone) {
    const char *old = std::getenv("TZ");
    std::string saved = old ? old : "";
    struct {
        const char *tz;
        const char *suffix;
    } zones[] = {
        {"JST-9", "+09'00'"},
        {"UTC0", "-00'00'"},
        // Standard time only, in summer too.
        {"CET-1CEST,M3.5.0,M10.5.0/3", "+01'00'"},
    };
    for (auto &z : zones) {
        setenv("TZ", z.tz, 1);
        std::string d = take(CurrentPDFDateString());
        ASSERT_EQ(d.size(), 23u) << d;
        EXPECT_EQ(d.substr(0, 2), "D:");
        EXPECT_EQ(d.substr(16), z.suffix) << z.tz;
    }
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
