#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "core/DynString.h"
#include "core/Stream.h"
#include "core/XPDObjBase.h"
#include "core/XRefTable.h"
#include "document/PageAnnotation.h"
#include "support/annotations/AnnotEditFixture.h"
#include "support/engine/TestEngineConfig.h"
#include "text/TextSelection.h"
#include "writer/update/CDocUpdateEditor.h"

using namespace tavro::test;
using tavro::ScopedValue;

namespace {

using Numbers = std::vector<double>;

Numbers NumbersOf(const PDFValue &dict, const char *key) {
    ScopedValue a;
    Numbers out;
    dict.dictGetResolved(key, &a);
    for (int i = 0; a->isArray() && i < a->arrayGetLength(); ++i) {
        ScopedValue e;
        if (a->arrayGetResolved(i, &e)->isNumber()) out.push_back(std::round(e->getNum() * 1000) / 1000);
    }
    return out;
}

std::string StringOf(const PDFValue &dict, const char *key) {
    ScopedValue s;
    return dict.dictGetResolved(key, &s)->isString() ? s->getString()->toStdString() : "";
}

bool Has(const PDFValue &dict, const char *key) { return dict.isDict() && dict.getDict()->hasKey(key); }

// One upright word: 50 wide and 12 high at (100, 700).
std::unique_ptr<CTextSelection> Word(double height = 12) {
    auto s = std::make_unique<CTextSelection>(1);
    TOrientedBox box;
    box.x1 = 100, box.y1 = 700, box.vx = 0, box.vy = height, box.hx = 50, box.hy = 0;
    s->quads.push_back(box);
    s->quadVertical.push_back(0);
    return s;
}

// The dictionary of the annotation at index of the selected page.
struct Created {
    Created(EditorFixture &f, int objNum) {
        f.session->xref()->fetch(objNum, -1, &v);
        if (!v->isDict()) f.session->xref()->fetch(objNum, 0, &v);
    }
    ScopedValue v;
    const PDFValue &operator*() { return v.get(); }
};

}  // namespace

// The defaults each kind gets from the dictionary builder.
TEST(PageAnnotCreate, DictionaryDefaults) {
    TestEngineConfig engine;  // the font tables of appearance text
    engine.load("");
    EditorFixture f({""}, {});
    ASSERT_TRUE(f.session);
    f.editor.SetDefaultAuthor(DynString::fromCStr("Ann"));
    XRefTable *xref = f.session->xref();
    const struct {
        const char *subtype;
        double rect[4];
        Numbers written;
        std::vector<const char *> present, absent;
    } cases[] = {
        {"Square", {10, 10, 10, 10}, {10, 10, 11, 11}, {"C", "CA", "M", "CreationDate", "Subj", "Contents", "T"}, {}},
        {"Square", {0, 0, 0, 0}, {0, 0, 0, 0}, {"C"}, {}},
        {"FreeText", {1, 2, 3, 4}, {1, 2, 3, 4}, {"DA", "T"}, {"C"}},
        {"Widget", {1, 2, 3, 4}, {1, 2, 3, 4}, {"MK"}, {"C", "CA", "M", "CreationDate", "Subj", "Contents", "T"}},
        {"Link", {1, 2, 3, 4}, {1, 2, 3, 4}, {"M", "CreationDate", "Subj", "C"}, {"Contents", "T"}},
        {"Screen", {1, 2, 3, 4}, {1, 2, 3, 4}, {"T", "MK", "Contents"}, {"Subj"}},
        {"Redact", {1, 2, 3, 4}, {1, 2, 3, 4}, {"OC"}, {"C"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.subtype);
        ScopedValue dict;
        dict->initDict(xref);
        f.editor.NewAnnotDict(&dict.get(), xref, c.subtype, 0x1004, u"Body", u"Topic", f.editor.DefaultAuthor(),
                              c.rect[0], c.rect[1], c.rect[2], c.rect[3], 1, 0, 0, 0.5);
        EXPECT_EQ(NumbersOf(dict.get(), "Rect"), c.written);
        ScopedValue flags;
        EXPECT_EQ(dict->dictGetResolved("F", &flags)->getInt(), 4);
        for (const char *k : c.present) EXPECT_TRUE(Has(dict.get(), k)) << k;
        for (const char *k : c.absent) EXPECT_FALSE(Has(dict.get(), k)) << k;
        if (std::string(c.subtype) == "FreeText") {
            EXPECT_EQ(StringOf(dict.get(), "DA"), "1 0 0 rg /Helv 12 Tf");
        }
        if (std::string(c.subtype) == "Screen") {
            EXPECT_EQ(StringOf(dict.get(), "T"), "Topic");
        }
    }
}

// Text markup from a selection: the corner order, the margin, the kinds.
TEST(PageAnnotCreate, TextMarkup) {
    TestEngineConfig engine;  // the font tables of appearance text
    engine.load("");
    EditorFixture f({""}, {});
    ASSERT_TRUE(f.session);
    tavro::AnnotPageSelection page(f.editor, 1);
    ASSERT_TRUE(page.locked());
    const int highlight = f.editor.CreateTextMarkupAnnot("Highlight", Word(), 255, 255, 0, u"", u"", 1);
    ASSERT_GT(highlight, 0);
    {
        Created h(f, highlight);
        EXPECT_EQ(NumbersOf(*h, "QuadPoints"), (Numbers{100, 712, 150, 712, 100, 700, 150, 700}));
        // At least a unit around the word (the appearance may widen it).
        const Numbers rect = NumbersOf(*h, "Rect");
        ASSERT_EQ(rect.size(), 4u);
        EXPECT_LE(rect[0], 99);
        EXPECT_LE(rect[1], 700);
        EXPECT_GE(rect[2], 151);
        EXPECT_GE(rect[3], 712);
        EXPECT_TRUE(Has(*h, "AP"));
    }
    const int redact = f.editor.CreateTextMarkupAnnot("Redact", Word(), 0, 0, 0, u"", u"", 1);
    {
        Created r(f, redact);
        EXPECT_EQ(NumbersOf(*r, "Rect"), (Numbers{100, 700, 150, 712}));
        EXPECT_FALSE(Has(*r, "Rotate"));
    }
    const int ink = f.editor.CreateTextMarkupAnnot("Ink", Word(), 0, 0, 255, u"", u"", 1);
    ScopedValue subtype;
    EXPECT_TRUE((*Created(f, ink)).dictGetResolved("Subtype", &subtype)->isName("Highlight"));
    const int caret = f.editor.CreateTextMarkupAnnot("Caret", Word(), 0, 0, 255, u"", u"", 1);
    {
        Created c(f, caret);
        const Numbers rd = NumbersOf(*c, "RD");
        ASSERT_EQ(rd.size(), 4u);
        EXPECT_NEAR(rd[0], 0.6751 * 12 / 12, 0.001);
        EXPECT_EQ(NumbersOf(*c, "QuadPoints").size(), 8u);
    }
    // No caret over a box without height: nothing of it reaches a file.
    EXPECT_EQ(f.editor.CreateTextMarkupAnnot("Caret", Word(0), 0, 0, 0, u"", u"", 1), 0);
    EXPECT_EQ(f.editor.CreateTextMarkupAnnot("Highlight", nullptr, 0, 0, 0, u"", u"", 1), 0);
    EXPECT_EQ(f.editor.GetAnnotCount(), 4);
}

// Every other kind, where it goes on the page, pop-ups and replies.
TEST(PageAnnotCreate, NotesBoxesPopupsAndReplies) {
    TestEngineConfig engine;  // the font tables of appearance text
    engine.load("");
    EditorFixture f({"[4 0 R]"}, {Annot("Square")});
    ASSERT_TRUE(f.session);
    EXPECT_EQ(f.editor.CreateNoteAnnot(0, 0, 0, u"", u"", 100, 700, 1), 0);  // no page selected
    tavro::AnnotPageSelection page(f.editor, 1);
    const int note = f.editor.CreateNoteAnnot(255, 200, 0, u"Note", u"", 100, 700, 1);
    ASSERT_GT(note, 0);
    EXPECT_EQ(NumbersOf(*Created(f, note), "Rect"), (Numbers{100, 682, 120, 700}));
    ScopedValue flags;
    EXPECT_EQ((*Created(f, note)).dictGetResolved("F", &flags)->getInt(), 28);

    for (const char *kind : {"Square", "Circle", "FreeText", "Redact", "Text"}) {
        SCOPED_TRACE(kind);
        const int made = f.editor.CreateBoxAnnot(kind, 0, 0, 255, u"Box text", u"", 300, 300, 200, 250, 0.8);
        ASSERT_GT(made, 0);
        Created c(f, made);
        EXPECT_EQ(NumbersOf(*c, "Rect"), (Numbers{200, 250, 300, 300}));
        EXPECT_TRUE(Has(*c, "AP"));
        EXPECT_EQ(f.editor.GetAnnotObjNum(f.editor.GetAnnotCount() - 1), made);
    }
    EXPECT_EQ(f.editor.CreateBoxAnnot("Square", 0, 0, 0, u"", u"", NAN, 0, 1, 1, 1), 0);

    // Two pop-ups: both on the page, the parent naming the second.
    const int count = f.editor.GetAnnotCount();
    const int first = f.editor.CreatePopup(0, true, 120, 600, 300, 700);
    const int second = f.editor.CreatePopup(0, false, 120, 600, 300, 700);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);
    EXPECT_EQ(f.editor.GetAnnotCount(), count + 2);
    ScopedValue square, popup;
    f.session->xref()->fetch(4, 0, &square);
    square->getDict()->getRaw("Popup", &popup);
    ASSERT_TRUE(popup->isXPDObj());
    EXPECT_EQ(popup->getXPDObj()->srcNum, second);

    const int reply = f.editor.CreateReply(0, 0, 0, 0, u"Agreed", u"", 1);
    ASSERT_GT(reply, 0);
    Created r(f, reply);
    EXPECT_EQ(NumbersOf(*r, "Rect"), (Numbers{90, 52, 110, 70}));
    ScopedValue irt;
    (*r).getDict()->getRaw("IRT", &irt);
    EXPECT_EQ(irt->getRefNum(), 4);
    f.editor.ResetChanges();
}

// Positions in Annots: first, after a named entry, and the end for a name
// no entry has.
TEST(PageAnnotCreate, PositionsOnThePage) {
    TestEngineConfig engine;  // the font tables of appearance text
    engine.load("");
    EditorFixture f({"[4 0 R 5 0 R]"}, {Annot("Square"), Annot("Circle")});
    ASSERT_TRUE(f.session);
    tavro::AnnotPageSelection page(f.editor, 1);
    const struct {
        int position;
        int index;
    } cases[] = {{0, 0}, {4, 1}, {99, 2}, {-1, 2}};
    for (const auto &c : cases) {
        PDFValue dict;
        dict.initDict(f.session->xref());
        f.editor.NewAnnotDict(&dict, f.session->xref(), "Square", 4, u"", u"", nullptr, 10, 10, 50, 50, 0, 0, 0, 1);
        XPDObjBase *obj = f.editor.CreateAnnotOnPage(dict, 1, c.position);
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(f.editor.FindAnnotByObjNum(obj->srcNum), c.index) << c.position;
        f.editor.RemoveAnnot(c.index);
    }
}

// Stamps, attachments and sounds from streams prepared under a handle.
TEST(PageAnnotCreate, StreamsUnderHandles) {
    TestEngineConfig engine;  // the font tables of appearance text
    engine.load("");
    EditorFixture f(
        {""}, {"<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length 12 >>\nstream\n0 0 20 20 re f\nendstream"});
    ASSERT_TRUE(f.session);
    tavro::AnnotPageSelection page(f.editor, 1);
    CDocUpdateEditor *update = f.session->editor.get();
    auto handleWith = [&](const std::string &bytes) {
        const int32_t h = update->NewStreamHandle();
        update->WriteStreamHandle(h, reinterpret_cast<const uint8_t *>(bytes.data()), int(bytes.size()));
        return h;
    };
    EXPECT_EQ(f.editor.CreateImageStamp(12345, u"", u"", 0, 0, 10, 10, 1), 0);
    const int attachment =
        f.editor.CreateFileAttachmentAnnot(handleWith("hello"), u"hello.txt", u"", 0, 0, 255, u"", u"", 50, 60, 1);
    ASSERT_GT(attachment, 0);
    Created a(f, attachment);
    EXPECT_EQ(NumbersOf(*a, "Rect"), (Numbers{50, 43, 57, 60}));
    ScopedValue fs, ef, file;
    (*a).dictGetResolved("FS", &fs);
    ASSERT_TRUE(fs->isDict());
    fs->dictGetResolved("EF", &ef);
    ASSERT_TRUE(ef->dictGetResolved("F", &file)->isStream());

    const int sound =
        f.editor.CreateSoundAnnot(handleWith(std::string(64, '\0')), 8000, 1, 8, 0, 0, 0, u"", u"", 50, 200, 1);
    ASSERT_GT(sound, 0);
    ScopedValue s, rate;
    (*Created(f, sound)).dictGetResolved("Sound", &s);
    ASSERT_TRUE(s->isStream());
    EXPECT_EQ(s->getStream()->getDict()->getResolved("R", &rate)->getInt(), 8000);

    const int stamp = f.editor.CreateFormStamp(4, u"", u"", 100, 100, 140, 140, 1);
    ASSERT_GT(stamp, 0);
    EXPECT_EQ(f.editor.IsFormStamp(f.editor.FindAnnotByObjNum(stamp)), 1);
    EXPECT_EQ(f.editor.CreateFormStamp(99, u"", u"", 100, 100, 140, 140, 1), 0);
}
