// Appearances built for annotations that have none, stored through the
// document-update editor: the saved file passes qpdf and the reference
// renderer draws it as we do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DynString.h"
#include "core/XRefTable.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/PageRender.h"
#include "support/writer/EditSession.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/UpdateAppearanceEditor.h"

using namespace tavro::test;

namespace {

const std::vector<std::string> kAnnots = {
    "/Subtype /Highlight /Rect [20 20 200 44] /C [1 1 0] /QuadPoints [20 44 200 44 20 20 200 20]",
    "/Subtype /Underline /Rect [220 20 380 44] /C [0 0 1] /QuadPoints [220 44 380 44 220 20 380 20]",
    "/Subtype /StrikeOut /Rect [20 60 200 84] /C [1 0 0] /QuadPoints [20 84 200 84 20 60 200 60]",
    "/Subtype /Squiggly /Rect [220 60 380 84] /C [0 0.6 0] /QuadPoints [220 84 380 84 220 60 380 60]",
    "/Subtype /Square /Rect [20 100 120 160] /C [1 0 0] /IC [0.6 0.6 1] /Border [0 0 4] /CA 0.5",
    "/Subtype /Circle /Rect [140 100 240 160] /C [0 0 1] /Border [0 0 3] /RD [2 2 2 2]",
    "/Subtype /Line /Rect [0 0 1 1] /C [0 0 0] /Border [0 0 2] /L [260 110 370 150] /LE [/Diamond /ClosedArrow] "
    "/IC [1 0 0]",
    "/Subtype /PolyLine /Rect [0 0 1 1] /C [0.5 0 0.5] /Border [0 0 2] /Vertices [30 180 70 230 110 180 150 230]",
    "/Subtype /Polygon /Rect [0 0 1 1] /C [0 0.5 0] /IC [0.7 1 0.7] /Vertices [180 180 260 180 220 240]",
    "/Subtype /Ink /Rect [0 0 1 1] /C [0 0 1] /Border [0 0 2] /InkList [[280 180 310 230 340 180 370 230]]",
    "/Subtype /Redact /Rect [20 260 200 290] /OC [1 0 0] /AFC [0.8 0.8 0.8]",
    "/Subtype /Text /Rect [220 260 240 280] /C [1 0.8 0] /Name /Help",
    "/Subtype /FileAttachment /Rect [260 260 280 280] /C [0.6 0.6 1] /Name /Tag",
    "/Subtype /Sound /Rect [300 260 320 280] /C [0.6 1 0.6] /Name /Mic",
    "/Subtype /Caret /Rect [340 260 360 280] /C [0 0 1]",
    "/Subtype /Screen /Rect [20 310 140 340] /MK << /BG [1 0.9 0.6] /BC [0 0 0] >> /Border [0 0 2]",
    "/Subtype /Link /Rect [160 310 300 340] /C [0 0 1] /BS << /W 2 /S /D /D [4 2] >> "
    "/MK << /BG [0.9 0.9 1] >>",
};

}  // namespace

TEST(AnnotAppearanceWritingReference, SavedAppearancesPassQpdfAndDrawAsTheReferenceDraws) {
    REQUIRE_TOOL("mutool", "qpdf");
    TempDir dir;
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    std::string refs;
    for (size_t i = 0; i < kAnnots.size(); ++i) refs += std::to_string(4 + i) + " 0 R ";
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 360] /Annots [" + refs + "] >>");
    for (const std::string &a : kAnnots) b.addObject("<< /Type /Annot " + a + " >>");
    b.setTrailer("Root", "1 0 R");
    const std::string path = dir.writeFile("annots.pdf", b.build());
    {
        auto session = OpenForEdit(path);
        ASSERT_TRUE(session);
        XTavroIncrementalWriter &w = *session->writer;
        UpdateAppearanceEditor editor(session->editor.get());
        PageAnnotationList *list = w.getDocument()->getPage(1)->getAnnotList(true);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->getCount(), int(kAnnots.size()));
        for (int i = 0; i < list->getCount(); ++i) {
            PageAnnotation *a = list->getAnnot(i);
            XPDObj *obj = w.EditObject(a->ref.num, a->ref.gen);
            ASSERT_TRUE(obj && obj->value.isDict()) << i;
            PDFDict *d = obj->value.getDict();
            a->buildAppearance(d, nullptr, 1, &editor, nullptr, nullptr);
            ASSERT_TRUE(a->appearance.isXPDObj()) << kAnnots[size_t(i)];
            PDFValue ap;
            ap.initDict(w.getDocument()->getXRef());
            ap.getDict()->set("N", a->appearance);
            d->set("AP", ap);
        }
        ASSERT_GT(session->editor->Save(nullptr, false), 0);
    }
    EXPECT_EQ(QpdfProblems(path), "");

    EngineDocument saved(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
    ASSERT_TRUE(saved.isOk());
    // The rectangles follow the geometry, though the list that made the
    // annotations editable had moved them for display already.
    const PageAnnotationList *list = saved.getPage(1)->getAnnotList(true);
    for (int i = 0; i < list->getCount(); ++i) {
        const double *r = list->getAnnot(i)->rect;
        EXPECT_GT(r[2] - r[0], 10) << kAnnots[size_t(i)];
    }
    const auto result = tavro::test::CompareFirstPageWithMutool(&saved, path, "saved-appearances");
    EXPECT_TRUE(result.ok) << result.message;
}
