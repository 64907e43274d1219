#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "core/DynString.h"
#include "core/TextString.h"
#include "core/XPDObjBase.h"
#include "core/XRefTable.h"
#include "document/PageAnnotation.h"
#include "support/annotations/AnnotEditFixture.h"
#include "support/engine/TestEngineConfig.h"

using namespace tavro::test;
using tavro::ScopedValue;

namespace {

// The annotation dictionary of objNum as the document reads it now.
struct Dict {
    Dict(EditorFixture &f, int objNum) { f.session->xref()->fetch(objNum, 0, &v); }
    PDFValue &operator*() { return v.get(); }
    bool has(const char *key) { return v->isDict() && v->getDict()->hasKey(key); }
    std::vector<double> numbers(const char *key) {
        ScopedValue a;
        std::vector<double> out;
        v->dictGetResolved(key, &a);
        for (int i = 0; a->isArray() && i < a->arrayGetLength(); ++i) {
            ScopedValue e;
            if (a->arrayGetResolved(i, &e)->isNumber()) out.push_back(e->getNum());
        }
        return out;
    }
    std::string name(const char *key) {
        ScopedValue n;
        return v->dictGetResolved(key, &n)->isName() ? n->getName() : "";
    }
    std::string string(const char *key) {
        ScopedValue s;
        return v->dictGetResolved(key, &s)->isString() ? s->getString()->toStdString() : "";
    }
    // The object number AP/key refers to, 0 when it is not a reference.
    int appearanceRef(const char *key = "N") {
        ScopedValue ap, n;
        v->dictGetResolved("AP", &ap);
        if (ap->isDict()) ap->getDict()->getRaw(key, &n);
        if (n->isXPDObj()) return n->getXPDObj()->outNum ? n->getXPDObj()->outNum : -1;
        return n->isRef() ? n->getRefNum() : 0;
    }
    ScopedValue v;
};

using Numbers = std::vector<double>;

}  // namespace

// The rectangle setter: normalised, a same-sized box moved without a new
// appearance, a new size built again, points fitted into the box.
TEST(PageAnnotProperties, RectangleAndPoints) {
    TestEngineConfig engine;  // the font tables of appearance text
    engine.load("");
    EditorFixture f({"[4 0 R 6 0 R 7 0 R]"},
                    {Annot("Square", "/AP << /N 5 0 R >> /C [1 0 0]"), "<< /Length 0 >>\nstream\n\nendstream",
                     Annot("Ink", "/InkList [[10 20 110 70]]"), Annot("Popup")});
    ASSERT_TRUE(f.session);
    tavro::AnnotPageSelection page(f.editor, 1);
    ASSERT_EQ(page.count(), 3);
    // Same size, x0 > x1: the rectangle moves, AP N stays object 5.
    EXPECT_EQ(f.editor.SetRect(0, false, 210, 100, 110, 150), 1);
    EXPECT_EQ(Dict(f, 4).numbers("Rect"), (Numbers{110, 100, 210, 150}));
    EXPECT_EQ(Dict(f, 4).appearanceRef(), 5);
    EXPECT_TRUE(Dict(f, 4).has("M"));
    // A new size builds the appearance into the same object.
    EXPECT_EQ(f.editor.SetRect(0, false, 110, 100, 250, 150), 1);
    EXPECT_EQ(Dict(f, 4).numbers("Rect"), (Numbers{110, 100, 250, 150}));
    EXPECT_EQ(Dict(f, 4).appearanceRef(), 5);
    {
        Dict n(f, 5);
        ASSERT_TRUE((*n).isStream());
    }
    // With the geometry flag the stroke is scaled into the new box.
    double box[4];
    ASSERT_GT(f.editor.GetRect(1, &box[0], &box[1], &box[2], &box[3], true), 0);
    EXPECT_EQ(f.editor.SetRect(1, true, 0, 0, 200, 100), 1);
    ScopedValue ink, stroke;
    (*Dict(f, 6)).dictGetResolved("InkList", &ink);
    ASSERT_TRUE(ink->isArray());
    ink->arrayGetResolved(0, &stroke);
    double points[4];
    ASSERT_EQ(f.editor.GetPoints(1, 4, points), 4);
    EXPECT_LT(std::abs(points[2] - points[0]), 200.5);
    EXPECT_GT(std::abs(points[2] - points[0]), 150);
    // Moving shifts Rect and points; a non-finite value changes nothing.
    EXPECT_EQ(f.editor.MoveAnnot(1, 10, 5), 1);
    double moved[4];
    f.editor.GetPoints(1, 4, moved);
    EXPECT_DOUBLE_EQ(moved[0], points[0] + 10);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(f.editor.SetRect(0, false, nan, 0, 1, 1), 0);
    EXPECT_EQ(f.editor.MoveAnnot(0, 0, std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(f.editor.SetRect(7, false, 0, 0, 1, 1), 0);
    // A pop-up changes without a change record.
    f.editor.ResetChanges();
    EXPECT_EQ(f.editor.SetRect(2, false, 0, 0, 5, 5), 1);
    EXPECT_TRUE(f.editor.Changes().empty());
}

// Texts, names and values, each in its key; icons size the rectangle.
TEST(PageAnnotProperties, TextsNamesAndValues) {
    TestEngineConfig engine;  // the font tables of appearance text
    engine.load("");
    EditorFixture f({"[4 0 R 5 0 R 6 0 R 7 0 R]"},
                    {Annot("Text", "/Rect [100 500 120 520] /Name /Comment"), Annot("Redact", "/Repeat false"),
                     Annot("FileAttachment", "/Rect [10 20 17 37]"), Annot("Stamp")});
    ASSERT_TRUE(f.session);
    tavro::AnnotPageSelection page(f.editor, 1);
    EXPECT_EQ(f.editor.SetAuthor(0, u"Ann"), 1);
    EXPECT_EQ(f.editor.SetSubject(0, u"Übung"), 1);
    EXPECT_EQ(f.editor.SetContents(0, u"\u4e2d\u6587"), 1);
    EXPECT_EQ(f.editor.SetName(0, "id-7"), 1);
    Dict note(f, 4);
    EXPECT_EQ(note.string("T"), "Ann");
    EXPECT_EQ(note.string("Subj"), "\xdc"
                                   "bung");
    EXPECT_EQ(note.string("Contents"), "\xfe\xff\x4e\x2d\x65\x87");
    EXPECT_EQ(note.string("NM"), "id-7");
    EXPECT_EQ(f.editor.GetStringValue(0, "T")->view(), "Ann");
    EXPECT_EQ(f.editor.SetAuthor(0, u""), 1);
    EXPECT_FALSE(Dict(f, 4).has("T"));

    // Key: 18 x 17 at the old upper-left corner; no name: the Note icon.
    EXPECT_EQ(f.editor.SetNameValue(0, "Name", "Key"), 1);
    EXPECT_EQ(Dict(f, 4).numbers("Rect"), (Numbers{100, 503, 118, 520}));
    EXPECT_EQ(f.editor.GetNameValue(0, "Name")->view(), "Key");
    EXPECT_EQ(f.editor.SetNameValue(0, "Name", ""), 1);
    EXPECT_FALSE(Dict(f, 4).has("Name"));
    EXPECT_EQ(Dict(f, 4).numbers("Rect"), (Numbers{100, 500, 118, 520}));
    // The program's own attachment icon keeps its box.
    EXPECT_EQ(f.editor.SetNameValue(2, "Name", "TAVRO_Picture"), 1);
    EXPECT_EQ(Dict(f, 6).numbers("Rect"), (Numbers{10, 20, 17, 37}));
    // A stamp named for a link background becomes an overlay.
    EXPECT_EQ(f.editor.SetNameValue(3, "Name", "Tavro_Link_Background"), 1);
    EXPECT_TRUE(Dict(f, 7).has("MK"));
    EXPECT_TRUE(f.editor.GetAnnot(3)->flags & PageAnnotEditor::kOverlayKind);

    // Repeat already false: nothing written, M not stamped.
    EXPECT_EQ(f.editor.SetRepeat(1, false), 0);
    EXPECT_FALSE(Dict(f, 5).has("M"));
    EXPECT_EQ(f.editor.SetRepeat(1, true), 1);
    EXPECT_EQ(f.editor.GetBoolValue(1, "Repeat"), 1);
    EXPECT_EQ(f.editor.GetBoolValue(1, "Nothing"), -1);
    EXPECT_EQ(f.editor.SetBoolValue(1, "Repeat", true), 0);
    EXPECT_EQ(f.editor.GetIntValue(1, "Missing", 7), 7);
    EXPECT_EQ(f.editor.GetRefValue(1, "Missing"), 0);
    EXPECT_EQ(f.editor.SetOverlayText(1, u"REDACTED"), 1);
    EXPECT_EQ(Dict(f, 5).string("OverlayText"), "REDACTED");
    EXPECT_EQ(f.editor.SetTextValue(9, "T", u"x"), 0);
}

// Colours go where each kind keeps them; a negative component removes.
TEST(PageAnnotProperties, ColoursOpacityAndBorder) {
    TestEngineConfig engine;  // the font tables of appearance text
    engine.load("");
    EditorFixture f({"[4 0 R 5 0 R 6 0 R 7 0 R]"},
                    {Annot("Square", "/C [0 0 1]"), Annot("FreeText", "/DA (0 g /Helv 12 Tf) /Contents (Hi)"),
                     Annot("Redact"), Annot("Line", "/L [10 20 110 70]")});
    ASSERT_TRUE(f.session);
    tavro::AnnotPageSelection page(f.editor, 1);
    const struct {
        int index;
        int objNum;
        const char *key;
    } strokes[] = {{0, 4, "C"}, {2, 6, "OC"}, {3, 7, "C"}};
    for (const auto &c : strokes) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(f.editor.SetColor(c.index, 1, 0.5, 0), 1);
        EXPECT_EQ(Dict(f, c.objNum).numbers(c.key), (Numbers{1, 0.5, 0}));
        double r, g, b;
        ASSERT_TRUE(f.editor.GetColor(c.index, &r, &g, &b));
        EXPECT_DOUBLE_EQ(g, 0.5);
        EXPECT_NE(Dict(f, c.objNum).appearanceRef(), 0);
    }
    EXPECT_EQ(f.editor.SetFillColor(0, 0, 1, 0), 1);
    EXPECT_EQ(Dict(f, 4).numbers("IC"), (Numbers{0, 1, 0}));
    EXPECT_EQ(f.editor.SetInteriorColor(0, -1, 0, 0), 1);
    EXPECT_FALSE(Dict(f, 4).has("IC"));
    EXPECT_EQ(f.editor.SetFillColor(2, 0.25, 0.25, 0.25), 1);
    EXPECT_EQ(Dict(f, 6).numbers("AFC"), (Numbers{0.25, 0.25, 0.25}));
    // Free text: the main colour is the text colour of DA.
    EXPECT_EQ(f.editor.SetColor(1, 1, 0, 0), 1);
    EXPECT_NE(Dict(f, 5).string("DA").find("1 0 0 rg"), std::string::npos);

    EXPECT_DOUBLE_EQ(f.editor.GetOpacity(0), 1);
    EXPECT_EQ(f.editor.SetOpacity(0, 0.4), 1);
    EXPECT_DOUBLE_EQ(f.editor.GetOpacity(0), 0.4);
    EXPECT_EQ(f.editor.SetOpacity(0, std::nan("")), 0);

    const double dash[] = {3, 2};
    EXPECT_EQ(f.editor.SetBorder(0, 1, dash, 2, 2.5), 1);
    EXPECT_EQ(f.editor.GetBorderStyle(0), 2);
    EXPECT_DOUBLE_EQ(f.editor.GetBorderWidth(0), 2.5);
    double dashes[4];
    EXPECT_EQ(f.editor.GetBorderDash(0, dashes, 4), 2);
    EXPECT_DOUBLE_EQ(dashes[0], 3);
    {
        Dict sq(f, 4);
        ScopedValue bs;
        (*sq).dictGetResolved("BS", &bs);
        ASSERT_TRUE(bs->isDict());
        ScopedValue s;
        EXPECT_TRUE(bs->dictGetResolved("S", &s)->isName("D"));
    }
    const double badDash[] = {3, -1};
    EXPECT_EQ(f.editor.SetBorder(0, 1, badDash, 2, 1), 0);

    EXPECT_EQ(f.editor.SetLineEndings(3, "OpenArrow", "Circle"), 1);
    EXPECT_EQ(f.editor.GetLineEndings(3, 1)->view(), "Circle");
}

// Text style of free text, rotation against the page, the icon caption.
TEST(PageAnnotProperties, TextStyleAndRotation) {
    TestEngineConfig engine;  // the font tables of appearance text
    engine.load("");
    EditorFixture f({"[4 0 R 5 0 R 6 0 R]"},
                    {Annot("FreeText", "/DA (0 g /Helv 12 Tf) /Contents (Hello) /DS (font: Helvetica 12pt)"),
                     Annot("Stamp"), Annot("Square")});
    ASSERT_TRUE(f.session);
    tavro::AnnotPageSelection page(f.editor, 1);
    EXPECT_EQ(f.editor.SetStrikeThrough(0, true), 1);
    EXPECT_EQ(f.editor.SetUnderline(0, true), 1);
    EXPECT_EQ(f.editor.IsUnderlined(0), 1);
    EXPECT_EQ(f.editor.IsStrikeThrough(0), 1);
    EXPECT_NE(Dict(f, 4).string("DS").find("underline line-through"), std::string::npos);
    EXPECT_EQ(f.editor.SetUnderline(0, false), 1);
    EXPECT_EQ(f.editor.SetStrikeThrough(0, false), 1);
    EXPECT_EQ(Dict(f, 4).string("DS").find("text-decoration"), std::string::npos);
    EXPECT_EQ(f.editor.SetUnderline(2, true), 0);

    EXPECT_EQ(f.editor.SetFontSize(0, 18), 1);
    EXPECT_DOUBLE_EQ(f.editor.GetFontSize(0), 18);
    EXPECT_EQ(f.editor.SetAlignment(0, 2), 1);
    EXPECT_EQ(f.editor.GetAlignment(0), 2);

    // Rotation 90 on an upright page stores 270 and reads back as 90.
    EXPECT_EQ(f.editor.SetRotation(1, 90), 1);
    EXPECT_EQ(f.editor.GetIntValue(1, "Rotate", -1), 270);
    EXPECT_EQ(f.editor.GetRotation(1), 90);
    EXPECT_EQ(f.editor.SetRotation(2, 90), 0);

    EXPECT_EQ(f.editor.SetIconCaptionPosition(1), 1);
    Dict stamp(f, 5);
    ScopedValue mk, tp;
    (*stamp).dictGetResolved("MK", &mk);
    ASSERT_TRUE(mk->isDict());
    EXPECT_EQ(mk->dictGetResolved("TP", &tp)->getInt(), 1);
}

// Actions: the main action replaces Dest, an existing object is rewritten
// in place, file names beyond PDFDocEncoding keep F.
TEST(PageAnnotProperties, Actions) {
    TestEngineConfig engine;  // the font tables of appearance text
    engine.load("");
    EditorFixture f({"[4 0 R 5 0 R]"},
                    {Annot("Link", "/Dest [3 0 R /Fit] /A 6 0 R"), Annot("Widget"), "<< /S /URI /URI (old) >>"});
    ASSERT_TRUE(f.session);
    tavro::AnnotPageSelection page(f.editor, 1);
    EXPECT_EQ(f.editor.SetGoToAction(0, 0), 1);
    EXPECT_FALSE(Dict(f, 4).has("Dest"));
    {
        Dict link(f, 4);
        ScopedValue a;
        (*link).getDict()->getRaw("A", &a);
        EXPECT_EQ(a->getRefNum(), 6);  // overwritten in place
        Dict action(f, 6);
        EXPECT_EQ(action.name("S"), "GoTo");
        ScopedValue d, target;
        (*action).dictGetResolved("D", &d);
        ASSERT_TRUE(d->isArray());
        EXPECT_EQ(d->arrayGetRaw(0, &target)->getRefNum(), f.pageNums[0]);
    }
    ASSERT_NE(f.editor.GetAnnotAction(0, nullptr), nullptr);
    EXPECT_FALSE(Dict(f, 4).has("M"));  // actions leave M as it was

    const struct {
        std::u16string name;
        std::string f, uf;
    } files[] = {{u"report.pdf", "report.pdf", ""},
                 {u"\u4e2d.pdf", "\xe4\xb8\xad.pdf", std::string("\xfe\xff\x4e\x2d\0.\0p\0d\0f", 12)}};
    for (const auto &c : files) {
        EXPECT_EQ(f.editor.SetLaunchAction(1, c.name), 1);
        const PDFValue *action = f.editor.GetAnnotAction(1, "");
        ASSERT_NE(action, nullptr);
        ScopedValue spec, fv, ufv;
        action->dictGetResolved("F", &spec);
        ASSERT_TRUE(spec->isDict());
        ASSERT_TRUE(spec->dictGetResolved("F", &fv)->isString());
        EXPECT_EQ(fv->getString()->toStdString(), c.f);
        spec->dictGetResolved("UF", &ufv);
        EXPECT_EQ(ufv->isString() ? ufv->getString()->toStdString() : "", c.uf);
    }
    EXPECT_EQ(f.editor.SetRenditionAction(1, "PO", 0, 0, 0, u"play()"), 1);
    ASSERT_NE(f.editor.GetAnnotAction(1, "PO"), nullptr);
    EXPECT_EQ(f.editor.RemoveAction(1, "PO"), 1);
    EXPECT_EQ(f.editor.GetAnnotAction(1, "PO"), nullptr);
    EXPECT_EQ(f.editor.RemoveAction(1, "PO"), 0);
    EXPECT_EQ(f.editor.RemoveAction(1, nullptr), 1);
    EXPECT_FALSE(Dict(f, 5).has("A"));
    // Actions do not stamp M.
    EXPECT_FALSE(Dict(f, 5).has("M"));
}
