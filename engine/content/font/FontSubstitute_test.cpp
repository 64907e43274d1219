// Installed faces that stand in for fonts documents name but do not embed.
#include "content/font/FontSubstitute.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace tavro;

TEST(FontSubstitute, NamesGiveFamilyAndStyle) {
    const struct {
        const char *name, *family;
        bool bold, italic;
    } cases[] = {
        {"ABCDEF+Arial-BoldItalicMT", "Arial", true, true},
        {"Arial,Bold", "Arial", true, false},
        {"TimesNewRomanPS-ItalicMT", "TimesNewRoman", false, true},
        {"Calibri", "Calibri", false, false},
        {"Verdana-Demi", "Verdana", true, false},
        {"CourierNewBold", "CourierNew", true, false},
        // A tag that is not six capitals stays part of the name.
        {"AbCdEf+Font", "AbCdEf+Font", false, false},
    };
    for (const auto &c : cases) {
        const FontNameStyle s = ParseFontNameStyle(c.name);
        EXPECT_EQ(s.family, c.family) << c.name;
        EXPECT_EQ(s.bold, c.bold) << c.name;
        EXPECT_EQ(s.italic, c.italic) << c.name;
    }
}

// Office fonts find their metric-compatible faces by family, weight and
// style; a Latin name over Japanese text finds a face that has the text.
TEST(FontSubstitute, FindsMetricCompatibleFaces) {
    const char *liberation = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf";
    if (access(liberation, R_OK) != 0) GTEST_SKIP() << "fonts-liberation not installed";
    const struct {
        const char *name;
        int weight;
        const char *fileEnd;
    } cases[] = {
        {"Arial-BoldMT", 0, "LiberationSans-Bold.ttf"},
        {"Arial", 700, "LiberationSans-Bold.ttf"},
        {"TimesNewRomanPS-ItalicMT", 0, "LiberationSerif-Italic.ttf"},
        {"Calibri", 0, "Carlito-Regular.ttf"},
    };
    for (const auto &c : cases) {
        SubstituteRequest r;
        r.pdfName = c.name;
        r.fontWeight = c.weight;
        SubstituteFace face;
        ASSERT_TRUE(FindSubstituteFace(r, &face)) << c.name;
        const std::string end = c.fileEnd;
        ASSERT_GE(face.path.size(), end.size());
        EXPECT_EQ(face.path.substr(face.path.size() - end.size()), end) << c.name;
    }
    SubstituteRequest japanese;
    japanese.pdfName = "Arial";
    japanese.sample = {0x3042, 0x3044, 0x3046, 0x65E5, 0x672C};
    SubstituteFace face;
    ASSERT_TRUE(FindSubstituteFace(japanese, &face));
    EXPECT_EQ(face.path.find("Liberation"), std::string::npos) << face.path;
}
