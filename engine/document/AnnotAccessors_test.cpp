#include <gtest/gtest.h>

#include <string>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/XPDObjBase.h"
#include "document/PageAnnotation.h"
#include "support/engine/AnnotTestDoc.h"

namespace {

using tavro::ScopedValue;
using tavro::test::OneAnnot;

std::string Take(DynString *given) {
    const tavro::DynStringPtr s(given);
    return s ? s->toStdString() : "(null)";
}

// An entry as PDF-ish text: numbers, names, strings, arrays, dictionaries.
std::string Show(const PDFValue &v) {
    if (v.isNone() || v.isNull()) return "null";
    if (v.isInt()) return std::to_string(v.getInt());
    if (v.isReal()) {
        DynString *s = DynString::format("{0:.3g}", v.getReal());
        return Take(s);
    }
    if (v.isName()) return std::string("/") + v.getName();
    if (v.isString()) return "(" + v.getString()->toStdString() + ")";
    if (v.isArray()) {
        std::string s = "[";
        for (int i = 0; i < v.arrayGetLength(); ++i) {
            ScopedValue e;
            v.arrayGetResolved(i, &e);
            s += (i ? " " : "") + Show(e.get());
        }
        return s + "]";
    }
    if (v.isDict()) {
        std::string s = "<<";
        for (int i = 0; i < v.getDict()->getLength(); ++i) {
            ScopedValue e;
            v.dictGetResolvedAt(i, &e);
            s += " /" + std::string(v.getDict()->getKey(i)) + " " + Show(e.get());
        }
        return s + " >>";
    }
    return "?";
}

std::string Entry(PDFDict *d, const char *key) {
    ScopedValue v;
    d->getResolved(key, &v);
    return Show(v.get());
}

TEST(AnnotAccessors, StrokeAndFillColourEntriesBySubtype) {
    struct Case {
        const char *body;
        bool stroke;  // setStrokeColor, else setFillColor
        double r, g, b;
        const char *key;
        const char *expect;
    };
    const Case cases[] = {
        {"<< /Subtype /Square /C [0 1 0] >>", true, -1, -1, -1, "C", "[0 1 0]"},
        {"<< /Subtype /Square >>", true, 1, 0, 0, "C", "[1 0 0]"},
        {"<< /Subtype /Redact /OC [0 1 0] >>", true, -1, -1, -1, "OC", "null"},
        {"<< /Subtype /Redact >>", true, 0, 0, 1, "OC", "[0 0 1]"},
        {"<< /Subtype /Widget /MK << /BC [1 1 1] /BG [0] >> >>", true, -1, -1, -1, "MK", "<< /BG [0] >>"},
        {"<< /Subtype /Widget >>", true, -1, -1, -1, "MK", "null"},
        {"<< /Subtype /Stamp >>", true, 0.5, 0.5, 0.5, "MK", "<< /BC [0.5 0.5 0.5] >>"},
        {"<< /Subtype /Sound /Name /TAVRO_Rec >>", true, -1, 0, 0, "MK", "<< >>"},
        {"<< /Subtype /Sound /Name /Speaker >>", true, 1, 1, 0, "C", "[1 1 0]"},
        {"<< /Subtype /FreeText /DA (/Helv 12 Tf 0 g) >>", true, -1, -1, -1, "DA", "(/Helv 12 Tf 0 g)"},
        {"<< /Subtype /FreeText /DA (/Helv 12 Tf 0 g) >>", true, 1, 0, 0, "DA", "(/Helv 12 Tf 0 g 1 0 0 rg )"},
        {"<< /Subtype /Circle /IC [1 0 0] >>", false, -1, 0, 0, "IC", "null"},
        {"<< /Subtype /FreeText >>", false, 1, 0, 0, "C", "[1 0 0]"},
        {"<< /Subtype /Widget >>", false, -1, -1, -1, "MK", "null"},
        {"<< /Subtype /FileAttachment >>", false, -1, -1, -1, "MK", "<< >>"},
        {"<< /Subtype /Stamp >>", false, 0, 1, 0, "IC", "[0 1 0]"},
        {"<< /Subtype /Stamp /MK << >> >>", false, 0, 1, 0, "MK", "<< /BG [0 1 0] >>"},
        {"<< /Subtype /Blind >>", false, 0, 1, 0, "AFC", "[0 1 0]"},
    };
    for (const Case &c : cases) {
        std::string body = c.body;
        body.insert(body.size() - 2, " /Rect [0 0 1 1] ");
        SCOPED_TRACE(body);
        OneAnnot a(body);
        if (c.stroke)
            a->setStrokeColor(a.dict(), c.r, c.g, c.b);
        else
            a->setFillColor(a.dict(), c.r, c.g, c.b);
        EXPECT_EQ(Entry(a.dict(), c.key), c.expect);
        double r = -1, g = -1, b = -1;
        const bool found = c.stroke ? a->getStrokeColor(a.dict(), &r, &g, &b) : a->getFillColor(a.dict(), &r, &g, &b);
        if (c.r >= 0 && c.g >= 0 && c.b >= 0) {
            EXPECT_TRUE(found);
            EXPECT_DOUBLE_EQ(r, c.r);
            EXPECT_DOUBLE_EQ(b, c.b);
        }
    }
}

TEST(AnnotAccessors, BorderOpacityAndBorderColour) {
    OneAnnot a("<< /Subtype /Square /Rect [0 0 1 1] /Border [0 0 3] /CA 0.25 /C [0 0 1] >>");
    EXPECT_DOUBLE_EQ(a->getOpacity(a.dict()), 0.25);
    EXPECT_DOUBLE_EQ(a->border->blue, 1);
    const double dashes[] = {4, 2};
    a->setBorder(a.dict(), 1, dashes, 2, 2.5);
    EXPECT_EQ(Entry(a.dict(), "BS"), "<< /Type /Border /S /D /W 2.5 /D [4 2] >>");
    EXPECT_EQ(a->border->style, 1);
    EXPECT_DOUBLE_EQ(a->border->width, 2.5);
    ASSERT_EQ(a->border->dashCount, 2);
    // A style out of range leaves S, a negative width leaves W.
    a->setBorder(a.dict(), 9, nullptr, 0, -1);
    EXPECT_EQ(Entry(a.dict(), "BS"), "<< /Type /Border /S /D /W 2.5 /D [4 2] >>");
    a->setStrokeColor(a.dict(), 1, 0, 0);
    EXPECT_DOUBLE_EQ(a->border->red, 1);
    EXPECT_DOUBLE_EQ(a->border->blue, 0);
    OneAnnot none("<< /Subtype /Square /Rect [0 0 1 1] >>");
    EXPECT_DOUBLE_EQ(none->getOpacity(none.dict()), 1.0);
}

TEST(AnnotAccessors, FontNamesThroughDAAndDS) {
    const std::string form = "/AcroForm << /DA (/Helv 0 Tf) /DR << /Font << /Helv << /Type /Font /BaseFont "
                             "/Helvetica >> >> >> >>";
    struct Case {
        const char *body;
        const std::string catalog;
        const char *font;
    };
    const Case cases[] = {
        {"<< /Subtype /Widget /DA (/F1-Identity-H 9 Tf) >>", "", "F1"},
        {"<< /Subtype /Widget /DA (/Helv 9 Tf) >>", form, "Helvetica"},
        {"<< /Subtype /Widget >>", form, "Helvetica"},  // DA from the form
        {"<< /Subtype /Widget /DA (/Helv 9 Tf) >>", "", "(null)"},
        {"<< /Subtype /FreeText /DA (/Helv 9 Tf) /DS (font: bold 9pt Arial) >>", "", "Arial-Bold"},
        {"<< /Subtype /FreeText /DA (/F1-Identity-H 9 Tf) /DS (color:#000000) >>", "", "F1"},
    };
    for (const Case &c : cases) {
        std::string body = c.body;
        body.insert(body.size() - 2, " /Rect [0 0 1 1] ");
        OneAnnot a(body, c.catalog);
        EXPECT_EQ(Take(a->getFontName(a.dict())), c.font) << body;
    }
    OneAnnot ft("<< /Subtype /FreeText /Rect [0 0 1 1] /DA (0 0 1 rg /Helv 9 Tf) /DS (font-family:Arial) >>");
    ft->setFontName(ft.dict(), "Times-BoldItalic");
    EXPECT_EQ(Entry(ft.dict(), "DA"), "(0 0 1 rg /Times-BoldItalic 9 Tf )");
    EXPECT_EQ(Entry(ft.dict(), "DS"), "(font-family:Times; font-style:italic; font-weight:bold )");
    EXPECT_EQ(Take(ft->getFontName(ft.dict())), "Times-BoldItalic");
}

TEST(AnnotAccessors, TextStyleKeptInStepAcrossDAAndDS) {
    OneAnnot ft("<< /Subtype /FreeText /Rect [0 0 1 1] /DA (1 g /Helv 9.75 Tf) /DS (font-size:9.75pt; "
                "text-align:left; x-other:keep) /Q 0 >>");
    EXPECT_DOUBLE_EQ(ft->getFontSize(ft.dict()), 9.75);
    double r = 0, g = 0, b = 0;
    // DS has no colour: DA's white stays unread for FreeText, no colour found.
    EXPECT_FALSE(ft->getFontColor(ft.dict(), &r, &g, &b));
    ft->setFontSize(ft.dict(), 12);
    ft->setLineHeight(ft.dict(), 14);
    ft->setQuadding(ft.dict(), 2);
    ft->setFontColor(ft.dict(), 1, 0, 0);
    ft->setTextDecoration(ft.dict(), "underline");
    EXPECT_EQ(Entry(ft.dict(), "DA"), "(1 g /Helv 12 Tf 14 TL )");
    EXPECT_EQ(Entry(ft.dict(), "DS"), "(font-size:12pt; text-align:right; x-other:keep; line-height:14pt; "
                                      "color:#FF0000; text-decoration:underline )");
    EXPECT_EQ(Entry(ft.dict(), "Q"), "2");
    EXPECT_DOUBLE_EQ(ft->getLineHeight(ft.dict()), 14);
    EXPECT_EQ(ft->getQuadding(ft.dict()), 2);
    EXPECT_TRUE(ft->getFontColor(ft.dict(), &r, &g, &b));
    EXPECT_DOUBLE_EQ(r, 1);
    EXPECT_EQ(Take(ft->getTextDecoration(ft.dict())), "underline");
    ft->setTextDecoration(ft.dict(), nullptr);
    EXPECT_EQ(Take(ft->getTextDecoration(ft.dict())), "(null)");

    // Other subtypes: DA only, stroke colour for redactions.
    OneAnnot sq("<< /Subtype /Square /Rect [0 0 1 1] /DA (/Helv 10 Tf 14 TL) >>");
    EXPECT_DOUBLE_EQ(sq->getLineHeight(sq.dict()), 14);
    EXPECT_EQ(sq->setTextDecoration(sq.dict(), "underline"), 0);
    OneAnnot red("<< /Subtype /Redact /Rect [0 0 1 1] /DA (/Helv 10 Tf 0 g) >>");
    red->setFontColor(red.dict(), 0, 0, 1);
    EXPECT_EQ(Entry(red.dict(), "DA"), "(/Helv 10 Tf 0 g 0 0 1 RG )");
    EXPECT_TRUE(red->getFontColor(red.dict(), &r, &g, &b));
    EXPECT_DOUBLE_EQ(b, 1);
    // Quadding is inherited; DS without text-align is not given one.
    OneAnnot w("<< /Subtype /FreeText /Rect [0 0 1 1] /Parent << /Q 1 >> /DS (font-size:9pt) >>");
    EXPECT_EQ(w->getQuadding(w.dict()), 1);
    w->setQuadding(w.dict(), 3);
    EXPECT_EQ(Entry(w.dict(), "DS"), "(font-size:9pt)");
}

TEST(AnnotAccessors, Rotation) {
    struct Case {
        const char *body;
        int get;
        int set;
        const char *key;
        const char *expect;
    };
    const Case cases[] = {
        {"<< /Subtype /Stamp /Rotate 450 >>", 450, 450, "Rotate", "450"},
        {"<< /Subtype /FreeText /Rotate 450 >>", 90, 450, "Rotate", "90"},
        {"<< /Subtype /Widget /MK << /R -90 >> >>", -90, -90, "MK", "<< /R -90 >>"},
        {"<< /Subtype /Widget >>", 0, 450, "MK", "<< /R 90 >>"},
        {"<< /Subtype /FreeText /RD [1 2 3 4] >>", 0, 90, "RD", "[4 1 2 3]"},
        {"<< /Subtype /FreeText /RD [4 1 2 3] /Rotate 90 >>", 90, 180, "RD", "[3 4 1 2]"},
        {"<< /Subtype /FreeText /RD [4 1 2 3] /Rotate 90 >>", 90, 0, "RD", "[1 2 3 4]"},
        {"<< /Subtype /Square >>", 0, 90, "Rotate", "null"},
    };
    for (const Case &c : cases) {
        std::string body = c.body;
        body.insert(body.size() - 2, " /Rect [0 0 1 1] ");
        SCOPED_TRACE(body);
        OneAnnot a(body);
        EXPECT_EQ(a->getRotation(a.dict()), c.get);
        a->setRotation(a.dict(), c.set);
        EXPECT_EQ(Entry(a.dict(), c.key), c.expect);
    }
}

TEST(AnnotAccessors, LineEndingsContentsAndImage) {
    OneAnnot line("<< /Subtype /Line /Rect [0 0 1 1] /LE [/OpenArrow /None] >>");
    EXPECT_EQ(Take(line->getLineEnding(line.dict(), false)), "OpenArrow");
    EXPECT_EQ(Take(line->getLineEnding(line.dict(), true)), "None");
    EXPECT_EQ(line->setLineEndings(line.dict(), "Circle", "Square"), 1);
    EXPECT_EQ(Entry(line.dict(), "LE"), "[/Circle /Square]");
    OneAnnot sq("<< /Subtype /Square /Rect [0 0 1 1] /LE [/A /B] /Contents (old) >>");
    EXPECT_EQ(Take(sq->getLineEnding(sq.dict(), false)), "(null)");
    EXPECT_EQ(sq->setLineEndings(sq.dict(), "A", "B"), 0);
    EXPECT_EQ(Entry(sq.dict(), "LE"), "null");
    SetAnnotContents(sq.dict(), DynString::fromCStr(""));
    EXPECT_EQ(Entry(sq.dict(), "Contents"), "null");
    SetAnnotOverlayText(sq.dict(), DynString::fromCStr("REDACTED"));
    EXPECT_EQ(Entry(sq.dict(), "OverlayText"), "(REDACTED)");
    PDFValue img;
    img.initRef(12, 0);
    SetAnnotImageEntry(sq.dict(), &img);
    ScopedValue got;
    EXPECT_TRUE(GetAnnotImageEntry(sq.dict(), &got)->isRef());
    SetAnnotImageEntry(sq.dict(), nullptr);
    ScopedValue gone;
    EXPECT_TRUE(GetAnnotImageEntry(sq.dict(), &gone)->isNull());
}

TEST(AnnotAccessors, WidgetStateAndAppearances) {
    OneAnnot box("<< /Subtype /Widget /Rect [0 0 1 1] /AS /Off /MK << /CA (4) /TP 2 >> "
                 "/AP << /N << /Off 3 0 R /Yes 4 0 R >> >> >>");
    EXPECT_EQ(Take(box->getWidgetState(true)), "Off");
    EXPECT_EQ(Take(box->getWidgetState(false)), "Yes");
    EXPECT_EQ(box->getCheckStyle(), 1);
    EXPECT_EQ(box->getCaptionPosition(), 2);
    ScopedValue off;
    EXPECT_TRUE(box->getAppearanceStream(&off, 0)->isNull());  // never filled
    box->setAppearanceState(box.dict(), "Yes");
    EXPECT_EQ(Entry(box.dict(), "AS"), "/Yes");
    EXPECT_TRUE(box->onAppearance.isRef());
    EXPECT_EQ(box->appearance.getRefNum(), 4);
    // Index 2 or -1: the normal appearance, fetched (object 4 is the
    // annotation dictionary itself here).
    ScopedValue normal;
    EXPECT_TRUE(box->getAppearanceStream(&normal, -1)->isDict());
    // A state without an appearance object falls back to Off.
    box->setAppearanceState(box.dict(), "Maybe");
    EXPECT_EQ(Entry(box.dict(), "AS"), "/Off");
    EXPECT_EQ(box->offAppearance.getRefNum(), 3);
    // A writer object without a value gives null.
    XPDObjBase empty;
    box->onAppearance.clear();
    box->onAppearance.initXPDObj(&empty);
    ScopedValue on;
    EXPECT_TRUE(box->getAppearanceStream(&on, 1)->isNull());
    box->onAppearance.initNull();

    OneAnnot x("<< /Subtype /Widget /Rect [0 0 1 1] /MK << /CA (x) >> >>");
    EXPECT_EQ(x->getCheckStyle(), 0);
    OneAnnot none("<< /Subtype /Widget /Rect [0 0 1 1] >>");
    EXPECT_EQ(none->getCheckStyle(), -1);
    box->setAppearanceValue(nullptr, 1);
    EXPECT_EQ(box->pendingValueMode, 1);
}

}  // namespace
