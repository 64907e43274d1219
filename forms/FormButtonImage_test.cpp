// A push button's image and the widget colours, written through the
// annotation service, saved as an update and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/DynString.h"
#include "core/MemStream.h"
#include "core/XRefTable.h"
#include "document/PageAnnotation.h"
#include "forms/CFormModel.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/forms/FormFixtures.h"
#include "support/forms/FormSession.h"
#include "writer/XPDObj.h"

using namespace tavro::test;
using tavro::ScopedValue;

namespace {

// A 40 x 30 gray image as a new object of the writer; its number.
int32_t NewImage(FormSession &s) {
    constexpr int kWidth = 40, kHeight = 30;
    XRefTable *xref = s.writer.getDocument()->getXRef();
    PDFValue dict;
    dict.initDict(xref);
    PDFDict *d = dict.getDict();
    d->set("Type", *PDFValue().initName("XObject"));
    d->set("Subtype", *PDFValue().initName("Image"));
    d->set("Width", *PDFValue().initInt(kWidth));
    d->set("Height", *PDFValue().initInt(kHeight));
    d->set("ColorSpace", *PDFValue().initName("DeviceGray"));
    d->set("BitsPerComponent", *PDFValue().initInt(8));
    d->set("Length", *PDFValue().initInt(kWidth * kHeight));
    char *bytes = static_cast<char *>(malloc(kWidth * kHeight));
    memset(bytes, 0x20, kWidth * kHeight);
    PDFValue stream;
    stream.initStream(new MemStream(bytes, 0, kWidth * kHeight, dict, true));
    return s.writer.NewObjectFrom(&stream)->srcNum;
}

std::string MutoolShow(const std::string &path, const std::string &what) {
    std::string out;
    RunTool(CommandLine({"mutool", "show", path, what}) + " 2>/dev/null", &out);
    return out;
}

}  // namespace

// The image becomes the icon with the caption hidden; a field that is not
// a push button takes none; 0 takes it away again.
TEST(FormButtonImageReference, PushButtonShowsTheImage) {
    REQUIRE_TOOL("qpdf", "mutool");
    TempDir dir;
    const std::string file = dir.writeFile("form.pdf", MakeFormFixture());
    {
        FormSession s(file);
        ASSERT_TRUE(s.ok);
        const int go = s.find(u"go"), agree = s.find(u"agree");
        ASSERT_GE(go, 0);
        const int32_t image = NewImage(s);
        EXPECT_EQ(s.model->SetImageFieldImage(agree, 0, image, "a.png"), 0);
        EXPECT_EQ(s.model->SetImageFieldImage(go, 1, image, "a.png"), 0);
        ASSERT_EQ(s.model->SetImageFieldImage(go, 0, image, "a.png"), 1);
        EXPECT_FALSE(s.annots->changes.empty());
        ASSERT_EQ(s.editor->Save(file.c_str()), 1);
    }
    std::string bytes, original = MakeFormFixture();
    ASSERT_TRUE(ReadFileBytes(file, &bytes));
    EXPECT_EQ(bytes.compare(0, original.size(), original), 0);
    EXPECT_EQ(QpdfProblems(file), "");
    EXPECT_EQ(MutoolShow(file, "29/MK/TP"), "1\n");
    EXPECT_NE(MutoolShow(file, "29/MK/I/BBox").find("40 30"), std::string::npos);
    EXPECT_NE(MutoolShow(file, "29/TAVRO_IMAGE/Width"), "");
    // The icon is drawn: the button's box is dark where it was light.
    RgbImage page;
    std::string error;
    ASSERT_TRUE(MutoolRenderRgb(file, 1, 72, &page, &error)) << error;
    EXPECT_LT(page.at(35, 300 - 50)[0], 100);
    {
        FormSession s(file);
        const int go = s.find(u"go");
        ASSERT_EQ(s.model->SetImageFieldImage(go, 0, 0, nullptr), 1);
        ASSERT_EQ(s.editor->Save(file.c_str()), 1);
    }
    EXPECT_EQ(MutoolShow(file, "29/MK/I"), "null\n");
    EXPECT_EQ(MutoolShow(file, "29/TAVRO_IMAGE"), "null\n");
}

// Border, fill and text colours in MK BC, MK BG and DA, read back from
// widget 0, drawn in the saved file; a negative red removes.
TEST(FormButtonImageReference, WidgetColours) {
    REQUIRE_TOOL("mutool");
    TempDir dir;
    const std::string file = dir.writeFile("form.pdf", MakeFormFixture());
    const double fill[3] = {0, 0, 1}, border[3] = {1, 0, 0}, text[3] = {0, 0.5, 0}, none[3] = {-1, 0, 0};
    {
        FormSession s(file);
        const int name = s.find(u"name"), color = s.find(u"color");
        ASSERT_GE(name, 0);
        EXPECT_EQ(s.model->SetFieldColor(name, 1, fill), 1);
        EXPECT_EQ(s.model->SetFieldColor(name, 0, border), 1);
        EXPECT_EQ(s.model->SetFieldColor(name, 2, text), 1);
        // Both radio widgets take the colour.
        EXPECT_EQ(s.model->SetFieldColor(color, 1, border), 1);
        EXPECT_EQ(s.model->SetFieldColor(-1, 1, border), 0);
        const double nan[3] = {NAN, 0, 0};
        EXPECT_EQ(s.model->SetFieldColor(name, 1, nan), 0);
        const struct {
            int kind;
            const double *rgb;
        } reads[] = {{1, fill}, {0, border}, {2, text}};
        for (const auto &r : reads) {
            double got[3];
            ASSERT_TRUE(s.model->GetFieldColor(name, r.kind, got)) << r.kind;
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], r.rgb[c], 0.01) << r.kind;
        }
        ASSERT_EQ(s.editor->Save(file.c_str()), 1);
    }
    EXPECT_EQ(MutoolShow(file, "13/MK/BG"), "[ 0 0 1 ]\n");
    EXPECT_EQ(MutoolShow(file, "16/MK/BG"), "[ 1 0 0 ]\n");
    EXPECT_NE(MutoolShow(file, "13/DA").find("0 0.5 0 rg"), std::string::npos) << MutoolShow(file, "13/DA");
    RgbImage page;
    std::string error;
    ASSERT_TRUE(MutoolRenderRgb(file, 1, 72, &page, &error)) << error;
    const uint8_t *inside = page.at(100, 300 - 230);
    EXPECT_LT(inside[0], 60);
    EXPECT_GT(inside[2], 200);
    {
        FormSession s(file);
        const int name = s.find(u"name");
        EXPECT_EQ(s.model->SetFieldColor(name, 1, none), 1);
        double got[3];
        EXPECT_FALSE(s.model->GetFieldColor(name, 1, got));
        EXPECT_FALSE(s.model->GetFieldColor(s.find(u"nothing"), 1, got));
    }
}
