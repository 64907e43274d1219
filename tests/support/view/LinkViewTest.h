#pragma once
// A book of links in the page view without a display, with one of the link
// tools current: clicks and drags through the view, the book's editor and
// undo stack underneath, pixels of the view's back buffer. Header only: its
// users link the link tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "book/BookLayout.h"
#include "book/CPDFBookView.h"
#include "support/book/LinkBookTest.h"
#include "support/ui/TestUi.h"
#include "support/view/ViewTestHost.h"
#include "view/CMyMemDC.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"
#include "view/linkedit/CToolLinkSel.h"
#include "view/linkedit/LinkCreateTools.h"

namespace tavro::test {

class LinkViewTest : public LinkBookTest {
protected:
    // Page 1: a page link 5, a web link 6, a link of two areas without an
    // action (7); page 2: none.
    void OpenView() {
        ASSERT_TRUE(Open({"[5 0 R 6 0 R 7 0 R]", ""},
                         {LinkAnnot("100 600 200 650", "/A << /S /GoTo /D [3 0 R /Fit] >>"),
                          LinkAnnot("300 600 400 650", "/A << /S /URI /URI (https://example.org/x) >>"),
                          LinkAnnot("100 400 300 450", "/QuadPoints [100 450 180 450 100 430 180 430 "
                                                       "200 420 300 420 200 400 300 400]")}));
        ShowWith(std::make_unique<CToolLinkSel>(book.get(), nullptr, 0));
    }
    // The open book in a view with the tool current.
    void ShowWith(std::unique_ptr<CToolBase> tool) {
        window = std::make_unique<ViewTestWindow>(plat::ui::Rect{0, 0, 1000, 900});
        view = std::make_unique<tavro::PageView>(host, *window);
        window->view = view.get();
        window->setDocEventHandler([this](uint32_t code, intptr_t lParam) { return view->OnDocEvent(code, lParam); });
        view->OnCreate(nullptr);
        book->m_viewMode = tavro::kViewModeOneColumn;
        view->AttachBook(book.get());
        Paint();
        const unsigned id = tool->GetToolId();
        view->SetCurrentTool(0, 0, std::move(tool));
        ASSERT_EQ(view->toolId(), id);
        Paint();
    }
    void TearDown() override {
        view.reset();
        LinkBookTest::TearDown();
    }
    void ReleaseBooks() override {
        view.reset();
        LinkBookTest::ReleaseBooks();
    }
    void Paint() {
        const plat::ui::Rect c = window->clientRect();
        buffer.Resize(c.right, c.bottom);
        for (int i = 0; i < 200 && (i == 0 || book->GetRenderJobCount() > 0); ++i) {
            view->OnDraw(buffer.pixels(), {0, 0, c.right, c.bottom});
            book->WaitRenderJobs();
        }
        view->OnDraw(buffer.pixels(), {0, 0, c.right, c.bottom});
    }
    std::vector<uint32_t> Pixels() const {
        std::vector<uint32_t> all;
        for (int y = 0; y < buffer.height(); ++y) all.insert(all.end(), buffer.row(y), buffer.row(y) + buffer.width());
        return all;
    }
    uint32_t Pixel(int x, int y) const { return buffer.row(y)[x]; }
    // The selection tool, or a drawing tool's own.
    CToolLinkSel &Tool() {
        if (auto *create = dynamic_cast<CToolLinkCreate *>(view->tool())) return *create->linkSel();
        return *static_cast<CToolLinkSel *>(view->tool());
    }
    plat::ui::Rect Device(int objNum) {
        plat::ui::Rect r;
        EXPECT_TRUE(Tool().DeviceRect({1, objNum, -1}, &r));
        return r;
    }
    BookPoint Centre(int objNum) {
        const plat::ui::Rect r = Device(objNum);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Click(BookPoint p, unsigned extra = 0) {
        host.drag.clear();
        view->OnLButtonDown(tavro::MK_LBUTTON | extra, p);
        view->OnLButtonUp(extra, p);
    }
    void Drag(BookPoint from, int dx, int dy, unsigned modifiers = 0) {
        host.drag = {{from.x + dx / 2, from.y + dy / 2}, {from.x + dx, from.y + dy}};
        host.modifiers = modifiers;
        view->OnLButtonDown(tavro::MK_LBUTTON, from);
        view->OnLButtonUp(0, {from.x + dx, from.y + dy});
        host.modifiers = 0;
    }
    std::vector<int> Selected() {
        std::vector<int> nums;
        for (const LinkRef &l : Tool().selection()) nums.push_back(l.num);
        std::sort(nums.begin(), nums.end());
        return nums;
    }
    std::vector<std::string> Rects() { return {Entry(5, "Rect"), Entry(6, "Rect"), Entry(7, "Rect")}; }

    plat::test::TestUi ui;
    ViewTestHost host;
    std::unique_ptr<ViewTestWindow> window;
    std::unique_ptr<tavro::PageView> view;
    CMyMemDC buffer;
};

}  // namespace tavro::test
