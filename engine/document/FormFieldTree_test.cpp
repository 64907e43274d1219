#include "document/FormFieldTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/DynStringPtr.h"
#include "core/TextString.h"
#include "core/XPDObjBase.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "document/LinkAction.h"
#include "document/PageAnnotation.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/TestWriter.h"

using tavro::test::OpenPdfBytes;
using tavro::test::PagedDocBuilder;
using tavro::test::TestWriter;
using tavro::test::TextOf;
using tavro::test::Utf16BE;

namespace {

const char kWidget[] = "/Type /Annot /Subtype /Widget /Rect [0 0 10 10]";

// Objects 1-6: a two-page document (pages 5 and 6); the form from 7 on.
std::string FormDocument() {
    PagedDocBuilder p(2);
    auto obj = [&](int num, const std::string &body) { p.b.addObjectAt(num, 0, "<< " + body + " >>"); };
    const std::string w = kWidget;
    obj(5, "/Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
           "/Annots [9 0 R 11 0 R 14 0 R 15 0 R 16 0 R 17 0 R 18 0 R 19 0 R 22 0 R 24 0 R]");
    obj(6, "/Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [12 0 R]");
    // a.b.c, a text field at the bottom of a chain.
    obj(7, "/T (a) /FT /Tx /V (from a) /Kids [8 0 R]");
    obj(8, "/T (b) /Parent 7 0 R /Kids [9 0 R] /Ff 2");
    obj(9, w + " /T (c) /Parent 8 0 R /P 5 0 R /AA << /K << /S /JavaScript /JS (k()) >> /X 5 >>");
    // A text field with two nameless widgets (the second found through
    // page 2's Annots), an inherited Q and its own MaxLen.
    obj(10, "/T (name) /FT /Tx /Ff 4096 /MaxLen 20 /V (John) /Kids [11 0 R 12 0 R 11 0 R]");
    obj(11, w + " /Parent 10 0 R /P 5 0 R /Q 1");
    obj(12, w + " /Parent 10 0 R");
    // A radio group whose on-states are indices into Opt.
    obj(13, "/T (r) /FT /Btn /Ff 49152 /Opt [(Yes) (No)] /V /1 /Kids [14 0 R 15 0 R]");
    obj(14, w + " /Parent 13 0 R /P 5 0 R /AS /Off /AP << /N << /0 4 0 R /Off 4 0 R >> >>");
    obj(15, w + " /Parent 13 0 R /P 5 0 R /AS /1 /AP << /N << /Off 4 0 R /1 4 0 R >> >>");
    // A check box that is its own widget, a push button, a signature.
    obj(16, w + " /T (cb) /FT /Btn /V /On /AP << /N << /On 4 0 R /Off 4 0 R >> >> /P 5 0 R");
    obj(17, w + " /T (pb) /FT /Btn /Ff 65536 /P 5 0 R");
    obj(18, w + " /T (sig) /FT /Sig /P 5 0 R");
    // A list box with export/display pairs and a plain option.
    obj(19, w + " /T (ch) /FT /Ch /Opt [[(e1) (Display 1)] (two) [(e3) (D3)] (Caf\351)] /V (two) /I [1] /P 5 0 R");
    // A parent listed in Fields whose kid is listed there too; the kid's
    // name is UTF-16.
    obj(21, "/T (p) /Kids [22 0 R]");
    obj(22, w + " /T <FEFF00E9> /Parent 21 0 R /FT /Pen /V (ink) /P 5 0 R");
    // A node whose kid is itself, and an unknown type.
    obj(23, "/T (loop) /Kids [23 0 R]");
    obj(24, w + " /T (odd) /P 5 0 R");
    obj(20, "/Fields [7 0 R 10 0 R 13 0 R 16 0 R 17 0 R 18 0 R 19 0 R 21 0 R 22 0 R 23 0 R 24 0 R 7 0 R (x)] "
            "/DA (/Helv 0 Tf 0 g)");
    return p.build("/AcroForm 20 0 R");
}

struct Form {
    std::unique_ptr<EngineDocument> doc = OpenPdfBytes(FormDocument());
    std::unique_ptr<FormFieldTree> tree = std::make_unique<FormFieldTree>(doc.get());
    FormFieldNode *field(const std::string &name) {
        const tavro::DynStringPtr n(DynString::fromBytes(Utf16BE(name).data(), int(Utf16BE(name).size())));
        FormFieldNode *f = tree->getField(tree->findFieldByName(n.get()));
        return f;
    }
    PDFValue *dictOf(const FormFieldNode *f, PDFValue *out) {
        return doc->getXRef()->fetch(f->getRef().num, f->getRef().gen, out);
    }
    // The field's value text, "<null>" for none.
    std::string valueOf(const FormFieldNode *f) {
        tavro::ScopedValue d;
        return TextOf(f->getValue(dictOf(f, &d)).get());
    }
};

TEST(FormFieldTree, NamesTypesAndWidgets) {
    Form f;
    ASSERT_TRUE(f.doc->isOk());
    ASSERT_EQ(f.tree->getCount(), 9);
    // Discovery order follows Fields.
    EXPECT_EQ(TextOf(f.tree->getField(0)->getFullName()), std::string("\xFE\xFF\0a\0.\0b\0.\0c", 12));
    FormFieldNode *c = f.tree->getField(0);
    EXPECT_TRUE(c->isType("Tx"));
    EXPECT_EQ(c->getFlags(), 2);
    EXPECT_EQ(c->getWidgetCount(), 1);
    ASSERT_NE(c->getAction("K"), nullptr);
    EXPECT_EQ(c->getAction("K")->GetKind(), actionJavaScript);
    EXPECT_EQ(c->getAction("X"), nullptr);

    FormFieldNode *name = f.field("name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getRef(), (ObjRef{10, 0}));
    EXPECT_EQ(name->getWidgetCount(), 2);
    EXPECT_EQ(name->getWidget(1)->getPageNumber(), 2);
    EXPECT_EQ(name->getWidgetByRef(ObjRef{12, 0}), name->getWidget(1));
    EXPECT_EQ(name->getWidget(2), nullptr);

    // The UTF-16 part is in the name as UTF-16; the kid is read once.
    FormFieldNode *pen = f.field("p.\xE9");
    ASSERT_NE(pen, nullptr);
    EXPECT_TRUE(pen->isType("Pen"));
    EXPECT_EQ(f.valueOf(pen), "ink");
    EXPECT_TRUE(f.field("odd")->isType("UNKNOWN"));
    EXPECT_EQ(f.field("loop"), nullptr);

    // Lookups by reference, name and widget.
    EXPECT_EQ(f.tree->findFieldByRef(ObjRef{10, 0}), 1);
    EXPECT_EQ(f.tree->findFieldByRef(ObjRef{10, -2}), 1);
    EXPECT_EQ(f.tree->findFieldByRef(ObjRef{10, -1}), -1);
    EXPECT_EQ(f.tree->findFieldOfWidget(ObjRef{12, -1}), 1);
    EXPECT_EQ(f.tree->findFieldOfWidget(ObjRef{10, 0}), -1);
    EXPECT_EQ(f.tree->removeField(99), 0);
    EXPECT_EQ(f.tree->removeField(8), 1);
    EXPECT_EQ(f.tree->getCount(), 8);
}

TEST(FormFieldTree, InheritedEntriesAndValues) {
    Form f;
    FormFieldNode *name = f.field("name");
    tavro::ScopedValue v;
    // A widget's own Q, the field's MaxLen, and DA from the AcroForm only
    // from level 2.
    EXPECT_EQ(name->lookupEntry("Q", &v, 0)->getInt(), 1);
    v->clear();
    EXPECT_EQ(name->lookupEntry("MaxLen", &v, 0)->getInt(), 20);
    v->clear();
    EXPECT_TRUE(name->lookupEntry("DA", &v, 1)->isNull());
    v->clear();
    EXPECT_EQ(TextOf(name->lookupEntry("DA", &v, 2)->getString()), "/Helv 0 Tf 0 g");
    v->clear();
    FormFieldNode *c = f.tree->getField(0);
    EXPECT_EQ(std::string(c->lookupEntry("FT", &v, 0)->getName()), "Tx");

    EXPECT_EQ(f.valueOf(name), "John");
    // V inherited down the Parent chain.
    EXPECT_EQ(f.valueOf(c), "from a");
    FormFieldNode *radio = f.field("r");
    EXPECT_EQ(f.valueOf(radio), "No");
    EXPECT_EQ(f.valueOf(f.field("cb")), "On");
    EXPECT_EQ(f.valueOf(f.field("pb")), "<null>");
    EXPECT_EQ(f.valueOf(f.field("ch")), "two");
}

TEST(FormFieldTree, SettingValues) {
    Form f;
    auto v = [](tavro::ScopedValue &d, const char *key) {
        tavro::ScopedValue out;
        d->dictGetResolved(key, &out);
        return out.release();
    };
    {
        FormFieldNode *name = f.field("name");
        tavro::ScopedValue d;
        f.dictOf(name, &d);
        EXPECT_EQ(name->setValue(&d.get(), u"Jane \u00e9"), 1);
        PDFValue nv = v(d, "V");
        ASSERT_TRUE(nv.isString());
        char16_t *wide = TextStringToWide(nv.getString());
        EXPECT_EQ(std::u16string(wide), u"Jane \u00e9");
        free(wide);
        nv.clear();
        EXPECT_EQ(name->setValue(&d.get(), nullptr), 1);
        EXPECT_FALSE(d->getDict()->hasKey("V"));
    }
    {
        // A radio button's text goes through Opt to the on-state index.
        FormFieldNode *radio = f.field("r");
        tavro::ScopedValue d;
        f.dictOf(radio, &d);
        EXPECT_EQ(radio->setValue(&d.get(), u"Yes"), 1);
        PDFValue rv = v(d, "V");
        EXPECT_TRUE(rv.isName("0"));
        rv.clear();
        EXPECT_EQ(radio->setValue(&d.get(), u"Maybe"), 1);
        EXPECT_FALSE(d->getDict()->hasKey("V"));
        FormFieldNode *cb = f.field("cb");
        tavro::ScopedValue cd;
        f.dictOf(cb, &cd);
        EXPECT_EQ(cb->setValue(&cd.get(), u"On"), 1);
        PDFValue cv = v(cd, "V");
        EXPECT_TRUE(cv.isName("On"));
        cv.clear();
    }
    {
        // Push buttons and signatures have no settable value.
        tavro::ScopedValue pd;
        f.dictOf(f.field("pb"), &pd);
        EXPECT_EQ(f.field("pb")->setValue(&pd.get(), u"x"), 0);
        tavro::ScopedValue sd;
        f.dictOf(f.field("sig"), &sd);
        const int before = sd->getDict()->getLength();
        EXPECT_EQ(f.field("sig")->setValue(&sd.get(), u"x"), 0);
        EXPECT_EQ(sd->getDict()->getLength(), before);
    }
    {
        FormFieldNode *ch = f.field("ch");
        tavro::ScopedValue d;
        f.dictOf(ch, &d);
        // The current value: nothing is written (I stays).
        EXPECT_EQ(ch->setValue(&d.get(), u"two"), 1);
        EXPECT_TRUE(d->getDict()->hasKey("I"));
        EXPECT_EQ(ch->setValue(&d.get(), u"e3"), 1);
        int32_t sel[4] = {-1, -1, -1, -1};
        EXPECT_EQ(ch->getSelectedIndices(&d.get(), nullptr, 0), 1);
        EXPECT_EQ(ch->getSelectedIndices(&d.get(), sel, 4), 1);
        EXPECT_EQ(sel[0], 2);
        // Indices not ascending: I keeps them, V holds what the walk found.
        const int32_t picks[2] = {2, 0};
        EXPECT_EQ(ch->setSelectedIndices(&d.get(), picks, 2, 1), 1);
        EXPECT_EQ(ch->getSelectedIndices(&d.get(), sel, 1), 1);
        EXPECT_EQ(ch->getSelectedIndices(&d.get(), sel, 4), 2);
        EXPECT_EQ(sel[1], 0);
        PDFValue arr = v(d, "V");
        ASSERT_TRUE(arr.isArray());
        ASSERT_EQ(arr.arrayGetLength(), 1);
        tavro::ScopedValue e;
        arr.arrayGetResolved(0, &e);
        EXPECT_EQ(TextOf(e->getString()), "e3");
        arr.clear();
        PDFValue ti = v(d, "TI");
        EXPECT_EQ(ti.getInt(), 1);
        const int32_t one[1] = {1};
        ch->setSelectedIndices(&d.get(), one, 1, -1);
        PDFValue single = v(d, "V");
        EXPECT_EQ(TextOf(single.getString()), "two");
        single.clear();
        EXPECT_FALSE(d->getDict()->hasKey("TI"));

        tavro::DynStringList exports, displays;
        EXPECT_EQ(ch->getOptions(&exports, &displays), 4);
        // A PDFDocEncoding option matches its wide text.
        EXPECT_EQ(ch->findOption(u"Caf\u00e9"), 3);
        EXPECT_EQ(TextOf(exports[0].get()), "e1");
        EXPECT_EQ(TextOf(displays[0].get()), "Display 1");
        EXPECT_EQ(TextOf(displays[1].get()), "two");
        EXPECT_EQ(ch->findOption(u"e3"), 2);
        EXPECT_EQ(ch->findOption(u""), -1);
        EXPECT_EQ(ch->findOption(u"Display 1"), -1);
        // New options, plain texts.
        exports.resize(2);
        EXPECT_EQ(ch->setOptions(&d.get(), &exports, nullptr), 2);
        EXPECT_EQ(ch->getOptionCount(), 2);
        EXPECT_EQ(ch->findOption(u"two"), 1);
    }
}

TEST(FormFieldTree, ValuesSetThroughTheWriterShowToReaders) {
    Form f;
    TestWriter writer(f.doc->getXRef());
    FormFieldNode *name = f.field("name");
    XPDObjBase *edit = writer.EditObject(10, 0);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(name->setValue(&edit->value, u"Edited"), 1);
    // Every later read goes through the table, which shows the edit.
    EXPECT_EQ(f.valueOf(name), "Edited");
    tavro::ScopedValue v;
    EXPECT_EQ(TextOf(name->lookupEntry("V", &v, 0)->getString()), "Edited");
}

TEST(FormFieldTree, PurgeDeletedFieldsThroughTheWriter) {
    Form f;
    TestWriter writer(f.doc->getXRef());
    // A deleted widget leaves its field with one widget object.
    writer.deleteObject(12, 0);
    EXPECT_EQ(f.tree->purgeDeletedFields(f.doc.get()), 0);
    tavro::ScopedValue name;
    f.doc->getXRef()->fetch(10, 0, &name);
    tavro::ScopedValue kids;
    name->dictGetResolved("Kids", &kids);
    EXPECT_EQ(kids->arrayGetLength(), 2);  // 11 twice, 12 gone

    // Deleting c empties b, then a, which leaves Fields.
    writer.deleteObject(9, 0);
    const int before = f.tree->getCount();
    EXPECT_EQ(f.tree->purgeDeletedFields(f.doc.get()), 1);
    EXPECT_EQ(f.tree->getCount(), before - 1);
    for (int num : {7, 8, 9}) {
        tavro::ScopedValue gone;
        f.doc->getXRef()->fetch(num, 0, &gone);
        EXPECT_TRUE(gone->isNull()) << num;
    }
    tavro::ScopedValue acro, fields;
    f.doc->getXRef()->fetch(20, 0, &acro);
    acro->dictGetResolved("Fields", &fields);
    EXPECT_EQ(fields->arrayGetLength(), 11);  // both 7s gone
    tavro::ScopedValue held;
    f.doc->getCatalog()->getAcroForm()->dictGetResolved("Fields", &held);
    EXPECT_EQ(held->arrayGetLength(), 11);
    // Nothing more to purge.
    EXPECT_EQ(f.tree->purgeDeletedFields(f.doc.get()), 0);
}

// Kids listed twice at every level, and a node among its own kids: the
// tree and the purge walk each node once (2^64 paths otherwise).
TEST(FormFieldTree, RepeatedKidsAreWalkedOnce) {
    PagedDocBuilder p(1);
    p.b.addObjectAt(7, 0, "<< /T (a) /Kids [8 0 R 8 0 R 7 0 R] >>");
    p.b.addObjectAt(8, 0, "<< /T (b) /Parent 7 0 R /Kids [8 0 R 8 0 R 9 0 R 9 0 R] >>");
    p.b.addObjectAt(9, 0, std::string("<< ") + kWidget + " /T (c) /FT /Tx /Parent 8 0 R >>");
    p.b.addObjectAt(20, 0, "<< /Fields [7 0 R 7 0 R] >>");
    auto doc = OpenPdfBytes(p.build("/AcroForm 20 0 R"));
    ASSERT_TRUE(doc->isOk());
    FormFieldTree tree(doc.get());
    EXPECT_EQ(tree.getCount(), 1);
    TestWriter writer(doc->getXRef());
    EXPECT_EQ(tree.purgeDeletedFields(doc.get()), 0);
}

// Fields as other readers have them: a widget without Parent listed in
// Fields is a field; kids listed there beside (or instead of) their parent
// make the parent's field, read once.
TEST(FormFieldTree, KidsListedInFieldsAreReadThroughTheirParent) {
    struct Case {
        const char *fields;
        const char *names;
    } cases[] = {
        {"[10 0 R 11 0 R 12 0 R 13 0 R]", "lone parent"},
        {"[12 0 R 10 0 R]", "parent lone"},
        {"[12 0 R 13 0 R]", "parent"},
    };
    for (const Case &c : cases) {
        PagedDocBuilder p(1);
        p.b.addObjectAt(10, 0, std::string("<< ") + kWidget + " /T (lone) /FT /Tx /V (alone) >>");
        p.b.addObjectAt(11, 0, "<< /T (parent) /FT /Tx /V (shared) /Kids [12 0 R 13 0 R] >>");
        p.b.addObjectAt(12, 0, std::string("<< ") + kWidget + " /Parent 11 0 R >>");
        p.b.addObjectAt(13, 0, std::string("<< ") + kWidget + " /Parent 11 0 R >>");
        p.b.addObjectAt(20, 0, std::string("<< /Fields ") + c.fields + " >>");
        auto doc = OpenPdfBytes(p.build("/AcroForm 20 0 R"));
        ASSERT_TRUE(doc->isOk());
        FormFieldTree tree(doc.get());
        // The full names are UTF-16: their ASCII letters.
        auto ascii = [](const std::string &utf16) {
            std::string out;
            for (size_t k = 3; k < utf16.size(); k += 2) out += utf16[k];
            return out;
        };
        std::string names;
        for (int i = 0; i < tree.getCount(); ++i)
            names += (i ? " " : "") + ascii(TextOf(tree.getField(i)->getFullName()));
        EXPECT_EQ(names, c.names) << c.fields;
    }
}

}  // namespace
