// Flattening the fixture's two pages: the widgets leave the pages and the
// fields the AcroForm (signatures stay), the pages look as they did, the
// values are page text; a page that cannot be flattened leaves the
// document as it was.
#include <gtest/gtest.h>

#include <string>

#include "core/DynString.h"
#include "core/XRefTable.h"
#include "document/CFontManager.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "forms/FieldDisplay.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/forms/FormFixtures.h"
#include "support/forms/FormSession.h"
#include "support/writer/FontSession.h"

using namespace tavro::test;

namespace {

std::string Mutool(std::initializer_list<std::string_view> args) {
    std::string out;
    RunTool(CommandLine(args) + " 2>/dev/null", &out);
    return out;
}

// Fills the fixture so that every flattened widget holds an appearance of
// the program's own, and saves it.
void Fill(FormSession &s) {
    CFormModel &m = *s.model;
    m.SetFieldValue(s.find(u"a.b"), u"left");
    m.SetFieldValue(s.find(u"a.c"), u"right");
    m.SetFieldValue(s.find(u"name"), u"Flat Name");
    m.SetFieldValue(s.find(u"pick"), u"e1");
    m.SetSelectedIndex(s.find(u"inh.kid"), 0);
    m.SetFieldValue(s.find(u"num"), u"42");
    m.CheckBox(s.find(u"agree"), 0, 1);
    m.CheckBox(s.find(u"color"), 1, 1);
    m.CheckBox(s.find(u"opt"), 0, 1);
}

class FailingPageTwo : public tavro::WriterAnnotService {
public:
    using WriterAnnotService::WriterAnnotService;
    bool CanFlattenAnnots(int page, const std::vector<PageAnnotation *> &annots) override {
        return page != 2 && WriterAnnotService::CanFlattenAnnots(page, annots);
    }
};

}  // namespace

TEST(FormFlattenReference, FieldsBecomePageContent) {
    REQUIRE_TOOL("mutool", "qpdf");
    SystemFontsConfig systemFonts;
    TempDir dir;
    const std::string filled = dir.writeFile("filled.pdf", MakeFormFixture());
    {
        FormSession s(filled);
        Fill(s);
        ASSERT_EQ(s.editor->Save(filled.c_str()), 1);
    }
    const std::string flat = dir.file("flat.pdf");
    {
        FormSession s(filled);
        ASSERT_EQ(s.model->FlattenAllFields(), 1);
        // Signatures stay fields.
        EXPECT_EQ(s.model->GetFieldCount(), 2);
        EXPECT_GE(s.find(u"sig1"), 0);
        EXPECT_GE(s.find(u"sig2"), 0);
        for (int p = 1; p <= 2; ++p) {
            PageAnnotationList *list = s.writer.getDocument()->getPage(p)->getAnnotList(true);
            EXPECT_EQ(list->getCount(), p == 1 ? 2 : 0) << p;
        }
        ASSERT_EQ(s.editor->Save(flat.c_str()), 1);
    }
    FormSession reread(flat);
    EXPECT_EQ(reread.model->GetFieldCount(), 2);
    // What stays in Fields: the signatures and the field that never had a widget.
    EXPECT_EQ(Mutool({"mutool", "show", flat, "trailer/Root/AcroForm/Fields"}), "[ 21 0 R 25 0 R 26 0 R ]\n");
    EXPECT_EQ(Mutool({"mutool", "show", flat, "4/Annots"}), "null\n");
    const std::string text = Mutool({"mutool", "draw", "-F", "txt", flat});
    for (const char *value : {"left", "right", "Flat Name", "One", "x", "42"})
        EXPECT_NE(text.find(value), std::string::npos) << value << " in " << text;
    for (int page = 1; page <= 2; ++page) {
        RgbImage before, after;
        std::string error;
        ASSERT_TRUE(MutoolRenderRgb(filled, page, 72, &before, &error)) << error;
        ASSERT_TRUE(MutoolRenderRgb(flat, page, 72, &after, &error)) << error;
        // The push button had no appearance before; flattening draws its caption.
        ImageTolerance tolerance;
        tolerance.meanLimit = 1.5;
        tolerance.outlierShare = 0.02;
        const ComparisonResult r =
            CompareWithReference(after, before, tolerance, "flatten-page" + std::to_string(page));
        EXPECT_TRUE(r.ok) << r.message;
    }
    std::string out;
    EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", flat}) + " 2>&1", &out), 0) << out;
}

// A value shown formatted is flattened as it is shown, not as the raw value.
TEST(FormFlattenReference, FormattedValuesStayFormatted) {
    REQUIRE_TOOL("mutool");
    SystemFontsConfig systemFonts;
    TempDir dir;
    const std::string form = dir.writeFile("form.pdf", MakeFormFixture());
    const std::string flat = dir.file("flat.pdf");
    {
        FormSession s(form);
        const int num = s.find(u"num");
        ASSERT_EQ(s.model->SetFieldValue(num, u"1234.5"), 1);
        ASSERT_TRUE(tavro::ShowFormattedValue(*s.model, num));
        ASSERT_EQ(s.model->FlattenAllFields(), 1);
        ASSERT_EQ(s.editor->Save(flat.c_str()), 1);
    }
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool is not installed";
    const std::string text = Mutool({"mutool", "draw", "-F", "txt", flat, "2"});
    EXPECT_NE(text.find("$1,234.50"), std::string::npos) << text;
    EXPECT_EQ(text.find("1234.5"), std::string::npos) << text;
}

TEST(FormFlatten, AFailingPageLeavesNothingToSave) {
    TempDir dir;
    const std::string path = dir.writeFile("form.pdf", MakeFormFixture());
    FormSession s(path);
    FailingPageTwo failing(s.writer.getDocument(), &s.writer);
    CFormModel model(&failing);
    ASSERT_EQ(model.Load(s.writer.getDocument(), s.editor.get()), 1);
    const int before = model.GetFieldCount();
    EXPECT_EQ(model.FlattenAllFields(), 0);
    EXPECT_EQ(s.pending(), 0);
    EXPECT_EQ(model.GetFieldCount(), before);
    EXPECT_EQ(s.writer.getDocument()->getPage(2)->getAnnotList(true)->getCount(), 2);
    // The font mode of the flattening is put back.
    ASSERT_NE(s.editor->GetFontManager(), nullptr);
    EXPECT_EQ(s.editor->GetFontManager()->GetFontMode(), 1);
    // The model still works on the document.
    EXPECT_EQ(model.SetFieldValue(model.FindFieldByName(u"name"), u"after"), 1);
}
