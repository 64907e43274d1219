#include "document/DefaultAppearance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/DynStringPtr.h"

namespace {

struct DA {
    explicit DA(const char *text) {
        const tavro::DynStringPtr s(text ? DynString::fromCStr(text) : nullptr);
        da = std::make_unique<DefaultAppearance>(s.get());
    }
    std::string str() const {
        const tavro::DynStringPtr s(da->toString());
        std::string out = s->toStdString();
        return out;
    }
    std::string font() const {
        const tavro::DynStringPtr s(da->getFontName());
        std::string out = s.get() ? s->toStdString() : "(null)";
        return out;
    }
    DefaultAppearance *operator->() { return da.get(); }
    std::unique_ptr<DefaultAppearance> da;
};

TEST(DefaultAppearance, ReadsFontSizeAndColours) {
    struct Case {
        const char *text;
        const char *font;
        double size;
        bool fill;
        double r, g, b;
    };
    const Case cases[] = {
        {"/Helv 12 Tf 0 g", "Helv", 12, true, 0, 0, 0},
        // The colour first: kept, so white text stays white.
        {"1 g /Helv 0 Tf", "Helv", 0, true, 1, 1, 1},
        {"0.5 g /Helv 12 Tf", "Helv", 12, true, 0.5, 0.5, 0.5},
        // Only an RG: the fill getter gives it.
        {"1 0 0 RG /Cour 9.75 Tf", "Cour", 9.75, true, 1, 0, 0},
        {"/F1#20x 10 Tf", "F1 x", 10, false, 0, 0, 0},
        // Delimiters do not split tokens.
        {"/Helv 12 Tf0 g", "(null)", 0, true, 0, 0, 0},
        {"", "(null)", 0, false, 0, 0, 0},
        {"Tf rg", "(null)", 0, false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        DA da(c.text);
        EXPECT_EQ(da.font(), c.font);
        EXPECT_DOUBLE_EQ(da->getFontSize(), c.size);
        double r = -1, g = -1, b = -1;
        EXPECT_EQ(da->getFillRGB(&r, &g, &b), c.fill);
        if (c.fill) {
            EXPECT_DOUBLE_EQ(r, c.r);
            EXPECT_DOUBLE_EQ(g, c.g);
            EXPECT_DOUBLE_EQ(b, c.b);
        } else {
            EXPECT_EQ(r, -1);
        }
    }
}

TEST(DefaultAppearance, KeepsUntouchedTokensByteForByte) {
    // Sizes are not rounded on parsing; other operators stay as written.
    DA da("/Helv   9.75 Tf\n0.04 TL 0 0 1 0 k 0.250 0.5 0.75 rg");
    EXPECT_EQ(da.str(), "/Helv 9.75 Tf 0.04 TL 0 0 1 0 k 0.250 0.5 0.75 rg ");
    EXPECT_DOUBLE_EQ(da->getLeading(), 0.04);
    da->setFillRGB(1, 0, 0.5);
    EXPECT_EQ(da.str(), "/Helv 9.75 Tf 0.04 TL 0 0 1 0 k 1 0 0.5 rg ");
    da->setFontSize(8);
    da->setLeading(14);
    da->setFontName("Times Bold");
    EXPECT_EQ(da.str(), "/Times#20Bold 8 Tf 14 TL 0 0 1 0 k 1 0 0.5 rg ");
    EXPECT_EQ(da.font(), "Times Bold");
}

TEST(DefaultAppearance, SettersAppendMissingOperators) {
    DA empty(nullptr);
    EXPECT_EQ(empty.str(), "");
    empty->setFontSize(8);
    EXPECT_EQ(empty.str(), "/Helv 8 Tf ");
    DA other("");
    other->setFontName("F1");
    other->setStrokeRGB(0.25, 1, 0);
    other->setLeading(12.5);
    EXPECT_EQ(other.str(), "/F1 10 Tf 0.25 1 0 RG 12.5 TL ");
    // Setting the fill of a string with only RG rewrites the RG operands.
    DA rg("1 0 0 RG /Helv 12 Tf");
    rg->setFillRGB(0, 0, 1);
    EXPECT_EQ(rg.str(), "0 0 1 RG /Helv 12 Tf ");
}

TEST(DefaultAppearance, NameTokens) {
    struct Case {
        const char *name;
        const char *written;
    };
    const Case cases[] = {{"Helv", "/Helv"}, {"a b", "/a#20b"}, {"x#(y)", "/x#23#28y#29"}, {"\xc3\xa9", "/#c3#a9"}};
    for (const Case &c : cases) {
        const tavro::DynStringPtr w(new DynString());
        WritePDFName(w.get(), c.name);
        EXPECT_EQ(w->toStdString(), c.written);
        const tavro::DynStringPtr back(DecodePDFNameToken(w->getCString()));
        EXPECT_EQ(back->toStdString(), c.name);
    }
    // A "#" without two hex digits ends the name.
    for (const char *t : {"/ab#4", "/ab#zz", "/ab#"}) {
        const tavro::DynStringPtr d(DecodePDFNameToken(t));
        EXPECT_EQ(d->toStdString(), "ab") << t;
    }
}

}  // namespace
