// The form fields of copied widgets, merged into the destination's form.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "support/Fixtures.h"
#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/writer/EditSession.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/PageInsertion.h"

using namespace tavro::test;
using tavro::ScopedValue;

namespace {

constexpr const char *kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

// Page 1 holds the widgets of Name and Name_1 and one of the three widgets
// of the radio group Choice; page 2 the other two and the field Other.
std::string FormSource() {
    PdfBuilder b;
    const auto widget = [](int parent, const char *extra = "") {
        return "<< /Type /Annot /Subtype /Widget /Rect [10 10 60 30] /Parent " + std::to_string(parent) + " 0 R " +
               extra + " >>";
    };
    b.addObjectAt(20, 0,
                  "<< /Fields [31 0 R 33 0 R 40 0 R 50 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 60 0 R "
                  "/ZaDb 61 0 R >> >> >>");
    b.addObjectAt(30, 0, widget(31));
    b.addObjectAt(31, 0, "<< /FT /Tx /T (Name) /V (from the source) /Kids [30 0 R] >>");
    b.addObjectAt(32, 0, widget(33));
    b.addObjectAt(33, 0, "<< /FT /Tx /T (Name_1) /Kids [32 0 R] >>");
    b.addObjectAt(40, 0, "<< /FT /Btn /Ff 49152 /T (Choice) /Kids [41 0 R 42 0 R 43 0 R] >>");
    for (int w : {41, 42, 43}) b.addObjectAt(w, 0, widget(40, "/AS /Off"));
    b.addObjectAt(50, 0, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Other) /Rect [10 40 60 60] >>");
    b.addObjectAt(60, 0, kHelvetica);
    b.addObjectAt(61, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
    return PagesDocument(b, {"/Annots [30 0 R 32 0 R 41 0 R]", "/Annots [42 0 R 43 0 R 50 0 R]"},
                         "/MediaBox [0 0 200 300]", "/AcroForm 20 0 R");
}

// A destination whose form has top-level text fields of these names, or
// no form when names is null.
std::string FormDestination(const std::vector<std::string> *names) {
    PdfBuilder b;
    if (!names) return PagesDocument(b, {""}, "/MediaBox [0 0 200 300]");
    std::string fields, annots;
    int num = 30;
    for (const std::string &name : *names) {
        b.addObjectAt(num, 0,
                      "<< /Type /Annot /Subtype /Widget /FT /Tx /Rect [0 0 10 10] /T (" + name + ") /P 3 0 R >>");
        fields += std::to_string(num) + " 0 R ";
        ++num;
    }
    b.addObjectAt(20, 0, "<< /Fields [" + fields + "] /DR << /Font << /Helv 21 0 R /Cour 22 0 R >> >> >>");
    b.addObjectAt(21, 0, kHelvetica);
    b.addObjectAt(22, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    return PagesDocument(b, {"/Annots [" + fields + "]"}, "/MediaBox [0 0 200 300]", "/AcroForm 20 0 R");
}

std::string Title(const PDFValue &field) {
    ScopedValue t;
    field.dictGetResolved("T", &t);
    return t->isString() ? t->getString()->toStdString() : "";
}

TEST(FormFieldMergeReference, CopiedFieldsGetFreeNamesAndTheirCopiedWidgets) {
    REQUIRE_TOOL("qpdf");
    const std::vector<std::string> none, name = {"Name"}, both = {"Name", "Name_1"};
    struct Case {
        const char *label;
        const std::vector<std::string> *dest;
        // Titles of the destination's Fields after the copy: a copy's new
        // name is taken for the copies after it, and a name ending in
        // "_n" counts on from its stem.
        const char *fields;
        const char *fonts;  // the DR font names and their base fonts
    };
    const Case cases[] = {
        {"no form", nullptr, "Name Name_1 Choice", "Helv:Helvetica ZaDb:ZapfDingbats"},
        {"Name taken", &name, "Name Name_1 Name_2 Choice", "Helv:Helvetica Cour:Courier ZaDb:ZapfDingbats"},
        {"Name and Name_1 taken", &both, "Name Name_1 Name_2 Name_3 Choice",
         "Helv:Helvetica Cour:Courier ZaDb:ZapfDingbats"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        const std::string sourcePath = dir.writeFile("src.pdf", FormSource());
        auto dest = OpenForEdit(dir.writeFile("dest.pdf", FormDestination(c.dest)));
        ASSERT_TRUE(dest) << c.label;
        EngineDocument *source = dest->editor->OpenOtherDocument(sourcePath.c_str(), true);
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(tavro::InsertDocumentPages(dest->editor.get(), source, 1, 1, 1)) << c.label;
        const std::string out = dir.file("out.pdf");
        ASSERT_EQ(dest->editor->Save(out.c_str(), true), 1);

        auto r = OpenForEdit(out);
        ASSERT_TRUE(r);
        const PDFValue *form = r->doc->getCatalog()->getAcroForm();
        ASSERT_TRUE(form->isDict()) << c.label;
        ScopedValue fields, da, dr, fonts;
        form->dictGetResolved("Fields", &fields);
        form->dictGetResolved("DA", &da);
        ASSERT_TRUE(fields->isArray());
        std::string titles;
        for (int i = 0; i < fields->arrayGetLength(); ++i) {
            ScopedValue field, kids;
            fields->arrayGetResolved(i, &field);
            const std::string title = Title(field.get());
            titles += (i ? " " : "") + title;
            field->dictGetResolved("Kids", &kids);
            if (title == "Choice") {
                ASSERT_TRUE(kids->isArray());
                EXPECT_EQ(kids->arrayGetLength(), 1) << "one of the three widgets was copied";
            }
            // Every copied kid is a widget of the new page, under its field.
            const ObjRef page = *r->doc->getCatalog()->getPageRef(2);
            for (int k = 0; kids->isArray() && k < kids->arrayGetLength(); ++k) {
                ScopedValue kid, parent, p;
                kids->arrayGetResolved(k, &kid);
                kid->dictGetRaw("Parent", &parent);
                kid->dictGetRaw("P", &p);
                ASSERT_TRUE(parent->isRef());
                EXPECT_EQ(parent->getRefNum(), fields->getArray()->at(i).getRefNum()) << title;
                EXPECT_EQ(p->getRefNum(), page.num) << title;
            }
        }
        EXPECT_EQ(titles, c.fields) << c.label;
        EXPECT_EQ(da->isString() ? da->getString()->toStdString() : "", "/Helv 0 Tf 0 g")
            << "entries the destination lacks come from the source";
        form->dictGetResolved("DR", &dr);
        dr->dictGetResolved("Font", &fonts);
        ASSERT_TRUE(fonts->isDict());
        std::string names;
        for (int i = 0; i < fonts->getDict()->getLength(); ++i) {
            ScopedValue font, base;
            fonts->dictGetResolvedAt(i, &font);
            font->dictGetResolved("BaseFont", &base);
            names += std::string(i ? " " : "") + fonts->getDict()->getKey(i) + ":" + base->getName();
        }
        EXPECT_EQ(names, c.fonts) << c.label;
        std::string result;
        EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", out}) + " 2>&1", &result), 0) << result;
    }
}

// A source that stays open (annotation pasting): its field marks are
// cleared before each paste, so the second paste copies the fields again.
TEST(FormFieldMerge, ClearedMarksCopyFieldsAgain) {
    TempDir dir;
    const std::string sourcePath = dir.writeFile("src.pdf", FormSource());
    auto dest = OpenForEdit(dir.writeFile("dest.pdf", FormDestination(nullptr)));
    ASSERT_TRUE(dest);
    EngineDocument *source = dest->editor->OpenOtherDocument(sourcePath.c_str(), true);
    ASSERT_NE(source, nullptr);
    const std::vector<ObjRef> widgets = {{30, 0}, {32, 0}, {41, 0}};
    for (int paste = 0; paste < 2; ++paste) {
        ClearFieldCopyMarks(source->getXRef(), source->getCatalog());
        ASSERT_EQ(dest->editor->CopyPageAnnots(1, source, 1, &widgets, false), 3);
        ASSERT_EQ(dest->editor->MergeFormFields(source), 1);
    }
    const std::string out = dir.file("out.pdf");
    ASSERT_EQ(dest->editor->Save(out.c_str(), true), 1);
    auto r = OpenForEdit(out);
    ASSERT_TRUE(r);
    ScopedValue fields;
    r->doc->getCatalog()->getAcroForm()->dictGetResolved("Fields", &fields);
    ASSERT_TRUE(fields->isArray());
    std::string titles;
    for (int i = 0; i < fields->arrayGetLength(); ++i) {
        ScopedValue field, kids;
        fields->arrayGetResolved(i, &field);
        titles += (i ? " " : "") + Title(field.get());
        field->dictGetResolved("Kids", &kids);
        EXPECT_EQ(kids->arrayGetLength(), 1) << Title(field.get());
    }
    EXPECT_EQ(titles, "Name Name_1 Choice Name_2 Name_3 Choice_1");
}

}  // namespace
