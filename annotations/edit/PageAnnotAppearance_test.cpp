#include <gtest/gtest.h>

#include <string>

#include "annotations/edit/PageAnnotEditor.h"
#include "core/DynString.h"
#include "core/Stream.h"
#include "core/XPDObjBase.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "support/annotations/AnnotEditFixture.h"
#include "support/engine/TestEngineConfig.h"

using namespace tavro::test;
using tavro::ScopedValue;

namespace {

const char *const kEmptyForm = "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 0 >>\nstream\n\nendstream";

// AP/key (and AP/N/sub when sub is given) as stored in objNum's dictionary.
void RawEntry(EditorFixture &f, int objNum, const char *key, PDFValue *out, const char *sub = nullptr) {
    ScopedValue dict, ap, n;
    f.session->xref()->fetch(objNum, 0, &dict);
    dict->dictGetResolved("AP", &ap);
    out->initNone();
    if (!ap->isDict()) return;
    if (!sub) {
        ap->getDict()->getRaw(key, out);
        return;
    }
    ap->dictGetResolved(key, &n);
    if (n->isDict()) n->getDict()->getRaw(sub, out);
}

// The object an entry names: its document number, or the address of a
// new writer object; 0 for none.
intptr_t Target(const PDFValue &v) {
    if (v.isXPDObj()) return v.getXPDObj()->srcNum > 0 ? v.getXPDObj()->srcNum : intptr_t(v.getXPDObj());
    return v.isRef() ? v.getRefNum() : 0;
}

std::string StreamText(EditorFixture &f, const PDFValue &ref) {
    ScopedValue s;
    ref.resolve(f.session->xref(), &s);
    if (!s->isStream()) return "";
    std::string out;
    Stream *st = s->getStream();
    st->rewind();
    for (int c; (c = st->readByte()) != EOF;) out += char(c);
    st->close();
    return out;
}

}  // namespace

// The kinds whose appearance is stored in more than AP N, and the ones
// whose objects must stay.
TEST(PageAnnotAppearance, StatesRolloverAndToggleLayer) {
    TestEngineConfig engine;  // the font tables of appearance text
    engine.load("");
    EditorFixture f({"[4 0 R 5 0 R 7 0 R 8 0 R 9 0 R]"},
                    {Annot("Widget", "/FT /Btn /T (cb) /AS /Off /AP << /N << /Off 10 0 R >> >> /MK << >>"),
                     Annot("Widget", "/FT /Btn /Ff 65536 /T (pb) /MK << /I 6 0 R /CA (Go) >> /AP << /N 6 0 R >>"),
                     kEmptyForm, Annot("Redact", "/OC [1 0 0]"),
                     Annot("Square", "/Subj (TEST.TOGGLELAYER) /CA 0 /C [0 0 1]"),
                     Annot("Movie", "/AP << /N 11 0 R >>"), kEmptyForm, kEmptyForm});
    ASSERT_TRUE(f.session);
    tavro::AnnotPageSelection page(f.editor, 1);
    ASSERT_EQ(page.count(), 5);

    // A check box with only Off gains Yes; the held appearance follows AS.
    ASSERT_EQ(f.editor.SetColor(0, 1, 0, 0), 1);
    ScopedValue yes, off;
    RawEntry(f, 4, "N", &yes, "Yes");
    RawEntry(f, 4, "N", &off, "Off");
    ASSERT_TRUE(yes->isReference());
    EXPECT_EQ(Target(off.get()), 10);
    EXPECT_EQ(f.editor.GetAnnot(0)->appearance.getXPDObj(), off->isXPDObj() ? off->getXPDObj() : nullptr);

    // A push button whose N is its icon gets a new N; the icon stays.
    ASSERT_EQ(f.editor.SetColor(1, 0, 1, 0), 1);
    ScopedValue n, icon, mk;
    RawEntry(f, 5, "N", &n);
    ASSERT_TRUE(n->isReference());
    EXPECT_NE(n->isRef() ? n->getRefNum() : -1, 6);
    ScopedValue button;
    f.session->xref()->fetch(5, 0, &button);
    button->dictGetResolved("MK", &mk);
    mk->getDict()->getRaw("I", &icon);
    EXPECT_TRUE(icon->isRef() && icon->getRefNum() == 6);

    // A redaction without RO: one object for RO, R and D.
    ASSERT_EQ(f.editor.SetColor(2, 0, 0, 0), 1);
    ScopedValue ro, r, d, redact;
    f.session->xref()->fetch(7, 0, &redact);
    redact->getDict()->getRaw("RO", &ro);
    RawEntry(f, 7, "R", &r);
    RawEntry(f, 7, "D", &d);
    ASSERT_NE(Target(ro.get()), 0);
    EXPECT_EQ(Target(ro.get()), Target(r.get()));
    EXPECT_EQ(Target(ro.get()), Target(d.get()));
    EXPECT_FALSE(StreamText(f, ro.get()).empty());

    // A toggle layer at CA 0: N names N0, and N1 was drawn opaque.
    ASSERT_TRUE(f.editor.GetAnnot(3)->flags & AnnotToggleLayer);
    ASSERT_EQ(f.editor.SetColor(3, 0, 1, 0), 1);
    ScopedValue tn, n0, n1;
    RawEntry(f, 8, "N", &tn);
    RawEntry(f, 8, "N0", &n0);
    RawEntry(f, 8, "N1", &n1);
    ASSERT_NE(Target(n0.get()), 0);
    ASSERT_NE(Target(n1.get()), 0);
    EXPECT_EQ(Target(tn.get()), Target(n0.get()));
    EXPECT_NE(Target(n0.get()), Target(n1.get()));
    EXPECT_DOUBLE_EQ(f.editor.GetOpacity(3), 0);
    // Shown again: N follows to N1 without a new build; a change between
    // shown values writes only CA.
    ASSERT_EQ(f.editor.SetOpacity(3, 0.8), 1);
    RawEntry(f, 8, "N", &tn);
    EXPECT_EQ(Target(tn.get()), Target(n1.get()));
    const std::string n1Before = StreamText(f, n1.get());
    ASSERT_EQ(f.editor.SetOpacity(3, 0.5), 1);
    ScopedValue n1After;
    RawEntry(f, 8, "N1", &n1After);
    EXPECT_EQ(Target(n1After.get()), Target(n1.get()));
    EXPECT_EQ(StreamText(f, n1After.get()), n1Before);
    EXPECT_DOUBLE_EQ(f.editor.GetOpacity(3), 0.5);

    // A kind no builder makes keeps its own appearance.
    ASSERT_EQ(f.editor.SetColor(4, 1, 1, 0), 1);
    ScopedValue movie;
    RawEntry(f, 9, "N", &movie);
    EXPECT_EQ(Target(movie.get()), 11);
}

// Widgets sharing one state stream: the one changed gets its own, the
// other keeps the stream as it was.
TEST(PageAnnotAppearance, SharedStreamsStayWithTheOthers) {
    TestEngineConfig engine;  // the font tables of appearance text
    engine.load("");
    EditorFixture f({"[4 0 R 5 0 R]"},
                    {Annot("Widget", "/FT /Btn /T (a) /AS /Off /AP << /N << /On 6 0 R /Off 7 0 R >> >> /MK << >>"),
                     Annot("Widget", "/FT /Btn /T (b) /AS /Off /AP << /N << /On 6 0 R /Off 7 0 R >> >> /MK << >>"),
                     kEmptyForm, kEmptyForm});
    ASSERT_TRUE(f.session);
    tavro::AnnotPageSelection page(f.editor, 1);
    ASSERT_EQ(f.editor.SetFillColor(0, 1, 1, 0), 1);
    ScopedValue on, off, otherOff;
    RawEntry(f, 4, "N", &on, "On");
    RawEntry(f, 4, "N", &off, "Off");
    RawEntry(f, 5, "N", &otherOff, "Off");
    EXPECT_NE(Target(on.get()), 6);
    EXPECT_NE(Target(off.get()), 7);
    EXPECT_EQ(Target(otherOff.get()), 7);
    EXPECT_EQ(StreamText(f, otherOff.get()), "");
    EXPECT_NE(StreamText(f, off.get()), "");
}

// Appearances for annotations that lack one: hidden ones, links and those
// with an appearance are left alone.
TEST(PageAnnotAppearance, RebuildsOnlyMissingAppearances) {
    TestEngineConfig engine;  // the font tables of appearance text
    engine.load("");
    EditorFixture f({"[5 0 R 6 0 R 7 0 R 8 0 R]", "[9 0 R]"},
                    {Annot("Square", "/C [1 0 0]"), Annot("Circle", "/AP << /N 10 0 R >>"), Annot("Square", "/F 2"),
                     Annot("Link"), Annot("Square", "/Rect [900 900 950 950]"), kEmptyForm});
    ASSERT_TRUE(f.session);
    EXPECT_EQ(f.editor.RebuildAppearancesInRect(0), 0);
    EXPECT_EQ(f.editor.RebuildAppearancesInRect(2), 0);  // off the page
    EXPECT_EQ(f.editor.RebuildAppearancesInRect(1), 1);
    ScopedValue a, b, c, d;
    RawEntry(f, 5, "N", &a);
    RawEntry(f, 6, "N", &b);
    RawEntry(f, 7, "N", &c);
    RawEntry(f, 8, "N", &d);
    EXPECT_TRUE(a->isXPDObj());
    EXPECT_TRUE(b->isRef() && b->getRefNum() == 10);
    EXPECT_TRUE(c->isNone());
    EXPECT_TRUE(d->isNone());
}

// A button's icon: an image scaled to its size, a form by its box; null
// takes the icon and the recorded image away.
TEST(PageAnnotAppearance, ButtonImage) {
    TestEngineConfig engine;  // the font tables of appearance text
    engine.load("");
    EditorFixture f({"[4 0 R]"}, {Annot("Widget", "/FT /Btn /Ff 65536 /T (pb)"),
                                  "<< /Type /XObject /Subtype /Image /Width 40 /Height 30 /ColorSpace /DeviceGray "
                                  "/BitsPerComponent 8 /Length 1200 >>\nstream\n" +
                                      std::string(1200, '\x80') + "\nendstream",
                                  "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
                                  "/BitsPerComponent 8 /Length 4 >>\nstream\n\x10\x20\x30\x40\nendstream"});
    ASSERT_TRUE(f.session);
    tavro::AnnotPageSelection page(f.editor, 1);
    PageAnnotation *button = f.editor.GetAnnot(0);
    PDFValue image;
    image.initRef(5, 0);
    {
        std::lock_guard<EngineDocument> lock(*f.session->doc);
        ASSERT_EQ(f.editor.SetButtonImage(button, image), 1);
    }
    EXPECT_EQ(f.editor.GetButtonImage(0), 5);
    ScopedValue dict, mk, i, bbox, recorded;
    f.session->xref()->fetch(4, 0, &dict);
    dict->dictGetResolved("MK", &mk);
    ASSERT_TRUE(mk->isDict());
    mk->getDict()->getRaw("I", &i);
    EXPECT_EQ(StreamText(f, i.get()), "q 40 0 0 30 0 0 cm /IMG Do Q");
    ScopedValue form;
    i->resolve(f.session->xref(), &form);
    form->getStream()->getDict()->getResolved("BBox", &bbox);
    ScopedValue w, h;
    EXPECT_DOUBLE_EQ(bbox->arrayGetResolved(2, &w)->getNum(), 40);
    EXPECT_DOUBLE_EQ(bbox->arrayGetResolved(3, &h)->getNum(), 30);
    dict->getDict()->getRaw("TAVRO_IMAGE", &recorded);
    EXPECT_EQ(recorded->getRefNum(), 5);

    // Another image deletes the one recorded before; null removes both.
    PDFValue second;
    second.initRef(6, 0);
    PDFValue none;
    none.initNull();
    {
        std::lock_guard<EngineDocument> lock(*f.session->doc);
        ASSERT_EQ(f.editor.SetButtonImage(button, second), 1);
        EXPECT_FALSE(f.HoldsDict(5));
        ScopedValue gone;
        f.session->xref()->fetch(5, 0, &gone);
        EXPECT_FALSE(gone->isStream());
        ASSERT_EQ(f.editor.SetButtonImage(button, none), 1);
    }
    ScopedValue after, mkAfter;
    f.session->xref()->fetch(4, 0, &after);
    after->dictGetResolved("MK", &mkAfter);
    EXPECT_FALSE(mkAfter->getDict()->hasKey("I"));
    EXPECT_FALSE(after->getDict()->hasKey("TAVRO_IMAGE"));
    EXPECT_EQ(f.editor.GetButtonImage(0), 0);
}
