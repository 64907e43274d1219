#include "content/font/FontProgType1.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "content/font/FontNameTables.h"
#include "support/TempDir.h"

using namespace tavro::test;

namespace {

std::unique_ptr<FontProgType1> Parse(const std::string &bytes) {
    auto ff = std::make_unique<FontProgType1>(reinterpret_cast<const uint8_t *>(bytes.data()), int(bytes.size()));
    EXPECT_FALSE(ff->isParsed());
    ff->parse();
    EXPECT_TRUE(ff->isParsed());
    return ff;
}

std::string Segment(int type, const std::string &bytes) {
    std::string s = "\x80";
    s += static_cast<char>(type);
    uint32_t n = uint32_t(bytes.size());
    for (int i = 0; i < 4; ++i) s += static_cast<char>((n >> (8 * i)) & 0xFF);
    return s + bytes;
}

const char kHead[] = "%!PS-AdobeFont-1.0: Sample 001.000\n"
                     "11 dict begin\n"
                     "/FontName /Sample-Bold def\n"
                     "/FontMatrix [0.001 0 0.0002 0.001 0 0] readonly def\n";

}  // namespace

TEST(FontProgType1, NameMatrixAndStandardEncoding) {
    std::string font = std::string(kHead) + "/Encoding StandardEncoding def\r\ncurrentdict end\n";
    auto ff = Parse(font);
    ASSERT_TRUE(ff->getName());
    EXPECT_STREQ(ff->getName(), "Sample-Bold");
    EXPECT_EQ(ff->getEncoding(), tavro::fonttables::kStandardEncoding) << "the shared table, not freed";
    const double *m = ff->getFontMatrix();
    const double want[6] = {0.001, 0, 0.0002, 0.001, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(m[i], want[i]) << i;

    ff = Parse("%!FontType1\r/FontName /Other def\r/FontMatrix {1 2} def\r");
    EXPECT_STREQ(ff->getName(), "Other");
    EXPECT_EQ(ff->getEncoding(), nullptr);
    EXPECT_DOUBLE_EQ(ff->getFontMatrix()[0], 0.001) << "no brackets, no values";

    ff = Parse("");
    EXPECT_EQ(ff->getName(), nullptr);
    EXPECT_EQ(ff->getEncoding(), nullptr);
}

TEST(FontProgType1, EncodingArray) {
    std::string font = std::string(kHead) + "/Encoding 256 array\n"
                                            "0 1 255 {1 index exch /.notdef put} for\n"
                                            "dup 65 /A put dup 66 /B put\n"
                                            "  dup 8#141 /a put\n"
                                            "dup 300 /toolarge put dup 67 /C put\n"
                                            "dup 68 /D junk dup 69 /E put\n"
                                            "dup 70 /F put\n"
                                            "readonly def\n"
                                            "dup 71 /G put\n";
    auto ff = Parse(font);
    const char *const *enc = ff->getEncoding();
    ASSERT_TRUE(enc);
    EXPECT_NE(enc, tavro::fonttables::kStandardEncoding);
    EXPECT_STREQ(enc[65], "A");
    EXPECT_STREQ(enc[66], "B");
    EXPECT_STREQ(enc[97], "a") << "octal code";
    EXPECT_STREQ(enc[67], "C") << "entries after a refused code are still read";
    EXPECT_STREQ(enc[68], "D") << "the entry is stored before the unexpected token";
    EXPECT_EQ(enc[69], nullptr) << "the rest of that line is dropped";
    EXPECT_STREQ(enc[70], "F");
    EXPECT_EQ(enc[71], nullptr) << "after the closing def";
    EXPECT_EQ(enc[0], nullptr);
    EXPECT_STREQ(ff->getName(), "Sample-Bold");
}

TEST(FontProgType1, LineLimits) {
    // An encoding still open after 300 lines ends there.
    std::string font = "/FontName /Limits def\n/Encoding 256 array\n";
    for (int i = 0; i < 299; ++i) font += "% filler\n";
    font += "dup 65 /A put\ndup 66 /B put\nreadonly def\n";
    auto ff = Parse(font);
    ASSERT_TRUE(ff->getEncoding());
    EXPECT_STREQ(ff->getEncoding()[65], "A");
    EXPECT_EQ(ff->getEncoding()[66], nullptr);

    // Keys after the first 100 lines are not seen.
    font = "%!PS-AdobeFont-1.0\n";
    for (int i = 0; i < 98; ++i) font += "% filler\n";
    font += "/FontName /Seen def\n/Encoding StandardEncoding def\n";
    ff = Parse(font);
    EXPECT_STREQ(ff->getName(), "Seen");
    EXPECT_EQ(ff->getEncoding(), nullptr);

    // The font matrix line counts twice.
    font = "/FontMatrix [0.002 0 0 0.002 0 0] def\n";
    for (int i = 0; i < 98; ++i) font += "% filler\n";
    font += "/FontName /Late def\n";
    ff = Parse(font);
    EXPECT_EQ(ff->getName(), nullptr);
    EXPECT_DOUBLE_EQ(ff->getFontMatrix()[3], 0.002);
}

TEST(FontProgType1, SegmentedForm) {
    std::string text = std::string(kHead) + "/Encoding StandardEncoding def\ncurrentfile eexec\n";
    std::string binary = "\x01\x02\x03\x80\x01 binary";
    std::string pfb = Segment(1, text) + Segment(2, binary) + std::string("\x80\x03", 2) + "trailing";
    FontProgType1 ff(reinterpret_cast<const uint8_t *>(pfb.data()), int(pfb.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(ff.getData()), ff.getLength()), text + binary);
    ff.parse();
    EXPECT_STREQ(ff.getName(), "Sample-Bold");

    // A segment longer than the data stops the walk.
    std::string cut = Segment(1, text) + Segment(2, binary);
    cut.resize(cut.size() - 1);
    FontProgType1 partial(reinterpret_cast<const uint8_t *>(cut.data()), int(cut.size()));
    EXPECT_EQ(partial.getLength(), int(text.size()));
}

namespace {

// The built-in encoding of an installed font, as its AFM file lists it.
void CheckAgainstAfm(const std::string &t1, const std::string &afm, const char *name) {
    std::string bytes, metrics;
    ASSERT_TRUE(ReadFileBytes(t1, &bytes));
    ASSERT_TRUE(ReadFileBytes(afm, &metrics));
    auto ff = Parse(bytes);
    ASSERT_TRUE(ff->getName());
    EXPECT_STREQ(ff->getName(), name);
    const char *const *enc = ff->getEncoding();
    ASSERT_TRUE(enc);
    std::istringstream in(metrics);
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        int code;
        char glyph[64];
        if (sscanf(line.c_str(), "C %d ; WX %*d ; N %63s", &code, glyph) != 2 || code < 0) continue;
        ASSERT_TRUE(enc[code]) << code;
        EXPECT_STREQ(enc[code], glyph) << code;
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

}  // namespace

TEST(FontProgType1, InstalledFonts) {
    const std::string dir = "/usr/share/fonts/type1/urw-base35/";
    std::string probe;
    if (!ReadFileBytes(dir + "NimbusSans-Regular.t1", &probe)) GTEST_SKIP() << "URW fonts not installed";
    CheckAgainstAfm(dir + "NimbusSans-Regular.t1", dir + "NimbusSans-Regular.afm", "NimbusSans-Regular");
    auto ff = Parse(probe);
    EXPECT_EQ(ff->getEncoding(), tavro::fonttables::kStandardEncoding);
    EXPECT_DOUBLE_EQ(ff->getFontMatrix()[0], 0.001);
    CheckAgainstAfm(dir + "StandardSymbolsPS.t1", dir + "StandardSymbolsPS.afm", "StandardSymbolsPS");

    std::string pfb;
    if (ReadFileBytes("/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb", &pfb)) {
        auto seg = Parse(pfb);
        EXPECT_STREQ(seg->getName(), "NimbusSans-Regular");
        EXPECT_EQ(seg->getEncoding(), tavro::fonttables::kStandardEncoding);
    }
}
