#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/font/BuiltinFontTables.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/writer/EditSession.h"
#include "support/writer/PageRewriteDoc.h"

namespace tavro::test {
namespace {

TEST(PlacedObjects, PlacementMatrices) {
    struct Case {
        const char *what;
        double w0, h0;
        bool image;
        int rotation;
        TBox rect;
        double m[6];
    };
    const Case cases[] = {
        {"as wide as the rectangle, centred vertically",
         200,
         100,
         true,
         0,
         TBox(0, 0, 100, 100),
         {100, 0, 0, 50, 0, 25}},
        {"turned upright on a page turned half way",
         200,
         100,
         true,
         180,
         TBox(0, 0, 100, 100),
         {-100, 0, 0, -50, 100, 75}},
        {"a form turned a quarter", 50, 20, false, 90, TBox(0, 0, 100, 100), {0, 2, -2, 0, 70, 0}},
        // The image keeps its proportions at a quarter turn: 100 along its
        // width, 50 along its height.
        {"an image turned a quarter", 200, 100, true, 90, TBox(0, 0, 100, 100), {0, 100, -50, 0, 75, 0}},
        {"an image turned three quarters", 200, 100, true, 270, TBox(0, 0, 100, 100), {0, -100, 50, 0, 25, 100}},
        {"a zero-width rectangle: natural size", 200, 100, true, 0, TBox(50, 0, 50, 100), {200, 0, 0, 100, -50, 0}},
        {"a form scaled by two", 50, 20, false, 0, TBox(0, 0, 100, 100), {2, 0, 0, 2, 0, 30}},
    };
    for (const Case &c : cases) {
        double m[6];
        ASSERT_TRUE(FitXObject(c.w0, c.h0, c.image, c.rotation, c.rect, m)) << c.what;
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(m[i], c.m[i], 1e-9) << c.what << " term " << i;
    }
    // The form's point (25, 10) lands on the rectangle's centre.
    double m[6];
    ASSERT_TRUE(FitXObject(50, 20, false, 0, TBox(0, 0, 100, 100), m));
    EXPECT_NEAR(m[0] * 25 + m[2] * 10 + m[4], 50, 1e-9);
    EXPECT_NEAR(m[1] * 25 + m[3] * 10 + m[5], 50, 1e-9);
    EXPECT_FALSE(FitXObject(0, 100, true, 0, TBox(0, 0, 100, 100), m)) << "no natural size";
    EXPECT_FALSE(FitXObject(NAN, 100, true, 0, TBox(0, 0, 100, 100), m));
}

struct PlacedDoc {
    // Object 12 is a 200 x 100 image with a soft mask (13) and a stencil
    // mask (14); the page draws its own text and names 12 as /Plain.
    PlacedDoc() {
        InitBuiltinFontTables();
        std::vector<std::string> extra(7, "null");
        const std::string image = "/Type /XObject /Subtype /Image /Width 200 /Height 100 /ColorSpace /DeviceGray "
                                  "/BitsPerComponent 8 /SMask 13 0 R /Mask 14 0 R|" +
                                  std::string(200 * 100, '\x40');
        extra.push_back("stream:" + image);
        extra.push_back("stream:/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                        "/BitsPerComponent 8|A");
        extra.push_back("stream:/Type /XObject /Subtype /Image /Width 1 /Height 1 /ImageMask true|A");
        path = dir.writeFile(
            "in.pdf", RewriteTestDoc("BT /F1 12 Tf 20 20 Td (Page) Tj ET", "/XObject << /Plain 12 0 R >>", extra));
        edit = OpenForEdit(path, nullptr, dir.path().c_str());
    }
    TempDir dir;
    std::string path;
    std::unique_ptr<EditSession> edit;
};

TEST(PlacedObjectsReference, PlacingTwiceTakesANewName) {
    REQUIRE_TOOL("qpdf");
    PlacedDoc d;
    ASSERT_TRUE(d.edit);
    CPageEditSession session(d.edit->editor.get());
    ASSERT_EQ(session.PlaceXObject(12, 1, 0, 0, 100, 100), 1);
    ASSERT_EQ(session.PlaceXObject(12, 1, 100, 100, 0, 0), 1);
    const std::string content = PageContentBytes(d.edit->doc, 1);
    EXPECT_NE(content.find("/TAVRO_PENFIELD BMC"), std::string::npos) << content;
    EXPECT_NE(content.find("q 100 0 0 50 0 25 cm /Im12 Do Q"), std::string::npos) << content;
    EXPECT_NE(content.find("/Im12_0 Do"), std::string::npos) << content;
    EXPECT_EQ(d.edit->editor->GetPageXObject(1, "Im12_0"), 12);
    EXPECT_EQ(d.edit->editor->GetPageXObject(1, "Plain"), 12) << "the page keeps its own entries";
    EXPECT_EQ(session.PlaceXObject(4, 1, 0, 0, 100, 100), 0) << "a font is no XObject";
    EXPECT_EQ(session.PlaceXObject(12, 2, 0, 0, 100, 100), 0) << "no such page";
    const std::string out = d.dir.file("out.pdf");
    ASSERT_EQ(d.edit->editor->Save(out.c_str(), false), 1);
    EXPECT_EQ(QpdfProblems(out), "");
}

TEST(PlacedObjects, PenFieldsAreListedAndRemoved) {
    PlacedDoc d;
    ASSERT_TRUE(d.edit);
    CPageEditSession session(d.edit->editor.get());
    EXPECT_TRUE(session.ListPenFields(1).empty()) << "a plain image is no pen field";
    const int32_t first = d.edit->editor->NewPenFieldForm(12, 1), second = d.edit->editor->NewPenFieldForm(12, 0.5);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    ASSERT_EQ(session.PlaceXObject(first, 1, 0, 0, 100, 100), 1);
    ASSERT_EQ(session.PlaceXObject(second, 1, 100, 100, 200, 200), 1);
    const std::vector<std::string> names = session.ListPenFields(1);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "Fm" + std::to_string(first));
    EXPECT_EQ(names[1], "Fm" + std::to_string(second));

    // Refused removals leave the page as it was.
    const std::string before = PageContentBytes(d.edit->doc, 1);
    EXPECT_EQ(session.RemovePenFields(1, "Nothing", 0), 0);
    EXPECT_EQ(session.RemovePenFields(1, "Plain", 0), 0) << "no pen-field content draws it";
    EXPECT_EQ(d.edit->editor->GetPageXObject(1, "Plain"), 12);
    EXPECT_EQ(PageContentBytes(d.edit->doc, 1), before);

    ASSERT_EQ(session.RemovePenFields(1, nullptr, 0), 1);
    EXPECT_TRUE(session.ListPenFields(1).empty());
    const std::string after = PageContentBytes(d.edit->doc, 1);
    EXPECT_EQ(after.find("TAVRO_PENFIELD"), std::string::npos) << after;
    EXPECT_NE(after.find("(Page) Tj"), std::string::npos) << after;
    EXPECT_EQ(d.edit->editor->GetPageXObject(1, "Plain"), 12);
    EXPECT_EQ(session.RemovePenFields(1, nullptr, 0), 0) << "nothing left to remove";
}

TEST(PlacedObjects, AnImageGoesWithItsMasks) {
    PlacedDoc d;
    ASSERT_TRUE(d.edit);
    CPageEditSession session(d.edit->editor.get());
    ASSERT_EQ(session.DeleteImageXObject(12), 1);
    for (int num : {12, 13, 14}) {
        ScopedValue v;
        d.edit->xref()->fetch(num, 0, &v);
        EXPECT_FALSE(v->isStream()) << "object " << num;
    }
    ScopedValue font;
    d.edit->xref()->fetch(4, 0, &font);
    EXPECT_TRUE(font->isDict());
}

}  // namespace
}  // namespace tavro::test
