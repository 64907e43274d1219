// The measure layer in a page view without a display, hosted by a test
// window that makes the real coordinate popup, on pages with a geospatial
// viewport made here.
#include "view/measure/CLayerMeasure.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <string>

#include "book/DocEvents.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/ui/TestUi.h"
#include "support/ui/qt/GrabCheck.h"
#include "support/view/ViewTestHost.h"
#include "view/CMyMemDC.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"
#include "view/measure/ui/CGeoInfoDlg.h"

namespace {

using tavro::BookPoint;
using tavro::test::ViewTestHost;
using tavro::test::ViewTestWindow;

// The viewport [150 100 500 700] maps latitude 40..41 from its bottom edge
// (y 700) to its top (y 100) and longitude -80..-79 from left to right.
std::string GeoPage(bool withPoints) {
    tavro::test::PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    const std::string gpts = withPoints ? "/GPTS [40 -80 41 -80 41 -79 40 -79]" : "";
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /VP [<< /Type /Viewport "
                "/BBox [150 100 500 700] /Measure << /Type /Measure /Subtype /GEO " +
                gpts + " >> >>] >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

class MeasureLayer : public tavro::test::BookEngineTest, public MeasureHost {
protected:
    void Open(bool withPoints) {
        tavro::PageView::SetLayerFactory([this](CPDFBook *b, plat::Window *w) {
            auto layers = tavro::PageView::DefaultLayers(b, w);
            layers.push_back(std::make_unique<CLayerMeasure>(b, w, this));
            return layers;
        });
        window = std::make_unique<ViewTestWindow>(plat::ui::Rect{0, 0, 1000, 900});
        view = std::make_unique<tavro::PageView>(host, *window);
        window->view = view.get();
        window->setDocEventHandler([this](uint32_t code, intptr_t lParam) { return view->OnDocEvent(code, lParam); });
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ASSERT_EQ(book->OpenFile(dir.writeFile("geo.pdf", GeoPage(withPoints))), 1);
        view->OnCreate(book.get());
        view->AttachBook(book.get());
        const plat::ui::Rect c = window->clientRect();
        buffer.Resize(c.right, c.bottom);
        view->OnDraw(buffer.pixels(), {0, 0, c.right, c.bottom});
        layer = dynamic_cast<CLayerMeasure *>(view->FindLayer(CLayerMeasure::kName));
        ASSERT_NE(layer, nullptr);
        layer->OnDocEvent(DOC_EVENT_DOC_ATTACHED, 0);
    }
    void TearDown() override {
        view.reset();
        tavro::PageView::SetLayerFactory(nullptr);
        BookEngineTest::TearDown();
    }
    void ReleaseBooks() override {
        view.reset();
        BookEngineTest::ReleaseBooks();
    }
    std::unique_ptr<GeoInfoPopup> CreateGeoPopup() override {
        return tavro::ShowGeoInfoPopup(
            &hostWidget, [this] { view->SetCurrentTool(tavro::kToolHand, tavro::kCursorHandTool, nullptr); });
    }
    bool Enabled() {
        tavro::CmdUI state;
        EXPECT_TRUE(view->OnUpdateCmd(tavro::kToolMeasure, state));
        return state.enabled;
    }
    CGeoInfoDlg *Popup() { return dynamic_cast<CGeoInfoDlg *>(layer->popup()); }
    int VisiblePopups() {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets()) n += dynamic_cast<CGeoInfoDlg *>(w) && w->isVisible();
        return n;
    }
    // A client point whose page x is exactly x (the view's scale is a
    // ratio of small integers), near page y.
    BookPoint ExactlyAtX(double x, double y) {
        const BookPoint near = book->PagePointToDeviceD(1, x, y);
        for (int dx = -3; dx <= 3; ++dx) {
            float px, py;
            int page = -1;
            book->DeviceToPagePoint(&px, &py, &page, near.x + dx, near.y);
            if (px == float(x)) return {near.x + dx, near.y};
        }
        ADD_FAILURE() << "no client point at page x " << x;
        return near;
    }

    plat::test::TestUi ui;
    tavro::test::TempDir dir;
    ViewTestHost host;
    QWidget hostWidget;
    std::unique_ptr<ViewTestWindow> window;
    std::unique_ptr<tavro::PageView> view;
    CMyMemDC buffer;
    CLayerMeasure *layer = nullptr;
};

// Inside the viewport the popup shows both coordinates with four decimals;
// on its edge it shows nothing new.
TEST_F(MeasureLayer, ShowsCoordinatesInsideTheViewport) {
    Open(true);
    EXPECT_TRUE(Enabled());
    ASSERT_TRUE(view->OnCmdMsg(tavro::kToolMeasure));
    ASSERT_NE(Popup(), nullptr);
    EXPECT_TRUE(Popup()->isVisible());
    EXPECT_EQ(view->toolId(), CToolMeasure::kToolId);

    const BookPoint inside = book->PagePointToDeviceD(1, 300, 400);
    float px, py;
    int page = -1;
    book->DeviceToPagePoint(&px, &py, &page, inside.x, inside.y);
    view->OnMouseMove(0, inside);
    const double first = (double(py) - 700) / (100.0 - 700) * (41.0 - 40) + 40;
    const double second = (double(px) - 150) / (500.0 - 150) * (-79.0 + 80) - 80;
    EXPECT_EQ(Popup()->text(CGeoInfoDlg::kFirstText), QString::asprintf("%.4f", first));
    EXPECT_EQ(Popup()->text(CGeoInfoDlg::kSecondText), QString::asprintf("%.4f", second));
    EXPECT_TRUE(Popup()->text(CGeoInfoDlg::kFirstText).startsWith("40.")) << Popup()->text(1179).toStdString();
    EXPECT_DRAWN(Popup(), "geo-info-popup", 4);

    const QString shown = Popup()->text(CGeoInfoDlg::kSecondText);
    view->OnMouseMove(0, ExactlyAtX(150, 300));
    EXPECT_EQ(Popup()->text(CGeoInfoDlg::kSecondText), shown);
    // A press on the page is the tool's: nothing else reacts.
    view->OnLButtonDown(tavro::MK_LBUTTON, inside);
    EXPECT_EQ(view->toolId(), CToolMeasure::kToolId);
}

// Invoked twice there is one popup; any key closes it and the host goes
// back to the hand tool.
TEST_F(MeasureLayer, OnePopupClosedByAnyKey) {
    Open(true);
    view->OnCmdMsg(tavro::kToolMeasure);
    view->OnCmdMsg(tavro::kToolMeasure);
    EXPECT_EQ(VisiblePopups(), 1);
    tavro::CmdUI state;
    view->OnUpdateCmd(tavro::kToolMeasure, state);
    EXPECT_TRUE(state.checked);
    QTest::keyClick(Popup(), Qt::Key_A);
    EXPECT_FALSE(Popup()->isVisible());
    EXPECT_EQ(view->toolId(), unsigned(tavro::kToolHand));
    EXPECT_EQ(VisiblePopups(), 0);
}

// Without GPTS the command is disabled.
TEST_F(MeasureLayer, DisabledWithoutGeoPoints) {
    Open(false);
    EXPECT_FALSE(Enabled());
}

}  // namespace
