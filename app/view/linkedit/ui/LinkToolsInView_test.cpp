// The link selection tool in the real page view widget: its outlines and
// the XOR selection as a grab of the widget shows them.
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "annotations/edit/book/EditorAnnotService.h"
#include "book/BookLayout.h"
#include "book/BookServices.h"
#include "book/UpdateEditingService.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/ui/qt/GrabCheck.h"
#include "support/ui/qt/ShownView.h"
#include "view/PageView.h"
#include "view/linkedit/CToolLinkSel.h"
#include "view/linkedit/LinkCreateTools.h"

namespace {

// The page with one link, [100 600 300 700].
std::string OneLink() {
    tavro::test::PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [4 0 R] >>");
    b.addObject("<< /Type /Annot /Subtype /Link /Rect [100 600 300 700] /Border [0 0 0] /A << /S /URI /URI (x) >> >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

class LinkToolsInView : public ::testing::Test {
protected:
    void SetUp() override {
        previous = tavro::GetBookServiceFactory();
        tavro::BookServiceFactory f;
        f.editing = tavro::MakeUpdateEditingService;
        f.annotEditing = tavro::MakeAnnotEditingService;
        tavro::SetBookServiceFactory(f);
        tavro::RegisterLinkTools();
    }
    void TearDown() override { tavro::SetBookServiceFactory(previous); }
    tavro::BookServiceFactory previous;
    tavro::test::TempDir dir;
};

// The link's outline is translucent blue in the grab;
// selected, its hatched frame and handles change the pixels around it.
TEST_F(LinkToolsInView, OutlineAndSelectionShowInTheGrab) {
    tavro::test::ShownView shown(dir.writeFile("link.pdf", OneLink()), tavro::kViewModeOneColumn, 900, 800, 5000);
    ASSERT_TRUE(shown.ok);
    tavro::PageView &core = shown.view->core();
    ASSERT_TRUE(core.OnCmdMsg(CToolLinkSel::kToolId));
    ASSERT_EQ(core.toolId(), CToolLinkSel::kToolId);
    shown.Settle();
    const double rect[4] = {100, 600, 300, 700};
    const plat::ui::Rect r = shown.book->PageRectToDevice(1, rect).normalized();
    const QImage before = tavro::test::GrabWidget(shown.view->viewport());
    // Somewhere across the left edge the pen lies on the white page.
    bool outlined = false;
    const int y = (r.top + r.bottom) / 2;
    for (int x = r.left - 2; x <= r.left + 2; ++x) {
        const QRgb p = before.pixel(x, y);
        outlined = outlined || (qBlue(p) == 255 && std::abs(qRed(p) - 155) <= 3 && std::abs(qGreen(p) - 155) <= 3);
    }
    EXPECT_TRUE(outlined) << "saved " << tavro::test::SaveGrab(before, "link-outline").toStdString();
    EXPECT_EQ(before.pixel((r.left + r.right) / 2, y), qRgb(255, 255, 255));

    // A click would go on into the view's nested move loop; select as the
    // click does, XORing onto the shown pixels.
    auto *tool = static_cast<CToolLinkSel *>(core.tool());
    const tavro::LinkRef link{1, 4, 0};
    tool->DrawSelection(0, 0, nullptr);
    tool->SelectLink(&link, false);
    tool->DrawSelection(0, 0, nullptr);
    ASSERT_EQ(tool->selection().size(), 1u);
    shown.Settle();
    const QImage selected = tavro::test::GrabWidget(shown.view->viewport());
    // The filled handle at the top-left corner inverts the page there.
    const QRgb handle = selected.pixel(r.left + 3, r.top + 3);
    EXPECT_EQ(handle & 0xFFFFFF, ~before.pixel(r.left + 3, r.top + 3) & 0xFFFFFF)
        << "saved " << tavro::test::SaveGrab(selected, "link-selected").toStdString();
    // Outside the frame and handles nothing changed.
    EXPECT_EQ(selected.pixel(r.left - 20, y), before.pixel(r.left - 20, y));
    // A full repaint draws the same selection over the new page pixels.
    core.Repaint({0, 0, 900, 800});
    shown.Settle();
    const QImage repainted = tavro::test::GrabWidget(shown.view->viewport());
    EXPECT_TRUE(repainted == selected) << "saved " << tavro::test::SaveGrab(repainted, "link-repainted").toStdString();
}

}  // namespace
