#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Stream.h"
#include "core/XRefTable.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/PageRender.h"
#include "support/engine/StreamTestSupport.h"
#include "support/writer/EditSession.h"
#include "writer/Encoders.h"
#include "writer/XPDObj.h"

using namespace tavro::test;
using tavro::ScopedValue;

namespace {

// A yellow 40 x 40 page; object 4 a form of box [0 0 200 100] turned a
// quarter, object 5 a font file stream.
std::string YellowPage() {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 40 40] /Contents 6 0 R /Resources << >> >>");
    b.addStreamAt(4, 0, "/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Matrix [0 1 -1 0 0 0]", "");
    b.addStreamAt(5, 0, "/Length1 3", "abc");
    b.addStreamAt(6, 0, "", "1 1 0 rg 0 0 40 40 re f");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

// A new RGB image of one colour.
XPDObj *SolidImage(EditSession &s, int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    std::unique_ptr<CEncoder> chain = s.editor->NewImageXObject(width, height, 24, imageEncodeFlate, nullptr, 0, 0);
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {r, g, b});
    EXPECT_EQ(chain->Put(pixels.data(), int(pixels.size())), int(pixels.size()));
    XPDObj *obj = s.writer->NewObject();
    PDFValue v;
    obj->SetValue(*v.initStream(s.editor->CloseStreamEncoder(std::move(chain))));
    return obj;
}

PDFValue Resolved(EditSession &s, int32_t num) {
    PDFValue ref, out;
    s.xref()->makeRef(num, -1, &ref);
    ref.resolve(s.xref(), &out);
    ref.clear();
    return out;
}

std::string Entry(const PDFValue &stream, const char *key) {
    ScopedValue v;
    stream.getStream()->getDict()->getResolved(key, &v);
    return Describe(v.get());
}

std::string Bytes(const PDFValue &stream) {
    std::string out;
    Stream *str = stream.getStream();
    str->rewind();
    for (int c; (c = str->readByte()) >= 0;) out += char(c);
    str->close();
    return out;
}

}  // namespace

TEST(PenFields, FormsOfImagesAndSizes) {
    TempDir dir;
    auto s = OpenForEdit(dir.writeFile("in.pdf", YellowPage()));
    ASSERT_TRUE(s);
    double w = -1, h = -1;
    EXPECT_EQ(s->editor->GetXObjectSize(4, &w, &h), 1);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 200);
    // A font stream is no XObject: the outputs stay.
    w = h = -1;
    EXPECT_EQ(s->editor->GetXObjectSize(5, &w, &h), 0);
    EXPECT_EQ(w + h, -2);
    EXPECT_EQ(s->editor->GetXObjectSize(999, &w, &h), 0);

    XPDObj *image = SolidImage(*s, 640, 480, 255, 0, 0);
    const int32_t form = s->editor->NewPenFieldForm(image->srcNum, 0.5);
    ASSERT_NE(form, 0);
    ScopedValue outer;
    outer.get() = Resolved(*s, form);
    ASSERT_TRUE(outer->isStream());
    EXPECT_EQ(Entry(outer.get(), "BBox"), "[0.0 0.0 640.0 480.0]");
    EXPECT_EQ(Bytes(outer.get()), "/R0 gs\n/Fm0 Do\n");
    EXPECT_NE(Entry(outer.get(), "PieceInfo").find("/Private /TAVRO_PENFIELD"), std::string::npos);
    EXPECT_NE(Entry(outer.get(), "Resources").find("/BM /Multiply"), std::string::npos);
    ScopedValue resources, xobjects, inner;
    outer->getStream()->getDict()->getResolved("Resources", &resources);
    resources->dictGetResolved("XObject", &xobjects);
    xobjects->dictGetResolved("Fm0", &inner);
    ASSERT_TRUE(inner->isStream());
    EXPECT_EQ(Bytes(inner.get()), "640 0 0 480 0 0 cm /Im0 Do\n");
    EXPECT_EQ(Entry(inner.get(), "Group"), "<< /S /Transparency >>");
    // The size of the pen-field form is the picture's.
    EXPECT_EQ(s->editor->GetXObjectSize(form, &w, &h), 1);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // Sizes past four digits are written whole, never with an exponent.
    const int32_t wide = s->editor->NewPenFieldForm(SolidImage(*s, 12345, 2, 0, 0, 255)->srcNum, 1);
    ASSERT_NE(wide, 0);
    ScopedValue wideOuter, wideResources, wideXObjects, wideInner;
    wideOuter.get() = Resolved(*s, wide);
    wideOuter->getStream()->getDict()->getResolved("Resources", &wideResources);
    wideResources->dictGetResolved("XObject", &wideXObjects);
    wideXObjects->dictGetResolved("Fm0", &wideInner);
    ASSERT_TRUE(wideInner->isStream());
    EXPECT_EQ(Bytes(wideInner.get()), "12345 0 0 2 0 0 cm /Im0 Do\n");
    // A form gets its group in place and is drawn as it is.
    const int32_t ofForm = s->editor->NewPenFieldForm(4, 1);
    ASSERT_NE(ofForm, 0);
    ScopedValue turned;
    turned.get() = Resolved(*s, 4);
    EXPECT_EQ(Entry(turned.get(), "Group"), "<< /S /Transparency >>");
    EXPECT_EQ(s->editor->NewPenFieldForm(5 + 1000, 1), 0);
}

// Red through Multiply at half opacity over yellow: (1, 0.5, 0); removed
// again by name, the page is yellow after saving and reopening.
TEST(PenFieldsReference, MultipliedOverThePageAndRemoved) {
    REQUIRE_TOOL("qpdf", "mutool");
    TempDir dir;
    auto s = OpenForEdit(dir.writeFile("in.pdf", YellowPage()));
    ASSERT_TRUE(s);
    const int32_t form = s->editor->NewPenFieldForm(SolidImage(*s, 4, 4, 255, 0, 0)->srcNum, 0.5);
    ASSERT_NE(form, 0);
    PDFValue entries, ref;
    entries.initDict(s->xref());
    s->xref()->makeRef(form, -1, &ref);
    entries.getDict()->set("Pen1", ref);
    ASSERT_EQ(s->editor->SetPageResources(1, "XObject", entries), 1);
    EXPECT_EQ(s->editor->GetPageXObject(1, "Pen1"), form);
    EXPECT_EQ(s->editor->GetPageXObject(1, "Pen2"), 0);
    ASSERT_TRUE(s->editor->AppendPageContent(1, nullptr, "q 5 0 0 5 10 10 cm /Pen1 Do Q",
                                             CDocUpdateEditor::kPenFieldTag, false));
    auto pixelAt = [](const RgbImage &image, int x, int y) {
        const uint8_t *p = image.at(x, y);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const std::vector<int> yellow = {255, 255, 0}, orange = {255, 128, 0};
    auto near = [](const std::vector<int> &a, const std::vector<int> &b) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[size_t(i)] - b[size_t(i)]) > 3) return false;
        return true;
    };
    // The image spans 10..30 in both directions (rows from the top).
    const RgbImage ours = RenderPageRgb(s->doc, 1, 72);
    EXPECT_TRUE(near(pixelAt(ours, 20, 20), orange));
    EXPECT_TRUE(near(pixelAt(ours, 5, 5), yellow));
    const std::string placed = dir.file("placed.pdf");
    ASSERT_EQ(s->editor->Save(placed.c_str(), true), 1);
    EXPECT_EQ(QpdfProblems(placed), "");
    RgbImage theirs;
    std::string error;
    ASSERT_TRUE(MutoolRenderRgb(placed, 1, 72, &theirs, &error)) << error;
    EXPECT_TRUE(near(pixelAt(theirs, 20, 20), orange));
    EXPECT_TRUE(near(pixelAt(theirs, 5, 5), yellow));

    auto again = OpenForEdit(placed);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->editor->RemovePenFieldContent(1, nullptr, "Other", false), nullptr);
    ASSERT_NE(again->editor->RemovePenFieldContent(1, nullptr, "Pen1", false), nullptr);
    again->editor->RefreshPageContents(1, nullptr);
    EXPECT_TRUE(near(pixelAt(RenderPageRgb(again->doc, 1, 72), 20, 20), yellow));
    const std::string removed = dir.file("removed.pdf");
    ASSERT_EQ(again->editor->Save(removed.c_str(), true), 1);
    auto reopened = OpenForEdit(removed);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(near(pixelAt(RenderPageRgb(reopened->doc, 1, 72), 20, 20), yellow));
    EXPECT_EQ(QpdfProblems(removed), "");
}
