// The annotation clipboard: where pastes land (repeated, after a cut,
// past the edge, off the page), what is left out, the undo step, pasting
// into another document, and blocks from other programs that are refused.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "book/EngineStartup.h"
#include "book/UndoStack.h"
#include "bookscripts/BookAnnotFragments.h"
#include "commands/CommandIds.h"
#include "document/PageAnnotation.h"
#include "support/TempDir.h"
#include "support/view/AnnotLayerViewTest.h"
#include "view/linkedit/LinkClipboard.h"

namespace {

using namespace tavro;
using Clipboard = test::AnnotLayerViewTest;

constexpr char kFormat[] = "TAVRO_ANNOTS";

std::string Square(const std::string &rect) {
    return "<< /Type /Annot /Subtype /Square /Rect [" + rect + "] /C [1 0 0] /IC [0 0 1] >>";
}

class ClipboardView : public Clipboard {
protected:
    // The lower-left corners of the page's annotations after the first
    // count, in list order.
    std::vector<std::pair<double, double>> CornersAfter(int count) {
        std::vector<std::pair<double, double>> out;
        AnnotPageSelection selection(*editor(), book->m_currentPage);
        for (int i = count; i < editor()->GetAnnotCount(); ++i) {
            const double *r = editor()->GetAnnot(i)->rect;
            out.emplace_back(std::round(std::min(r[0], r[2])), std::round(std::min(r[1], r[3])));
        }
        return out;
    }
    std::set<std::string> TempFiles() {
        std::set<std::string> names;
        const std::string folder = GetAppTempFolder();
        if (DIR *d = opendir(folder.c_str())) {
            while (dirent *e = readdir(d)) names.insert(e->d_name);
            closedir(d);
        }
        return names;
    }
};

TEST_F(ClipboardView, RepeatedPastesStepTenPointsACutPastesInPlaceAndTheEdgeAndThePageBringThemBack) {
    Make({{Square("100 600 160 660"), Square("520 100 595 160")}, {}});
    layer->SelectModel(Model(5), false);
    view->OnCmdMsg(kCmdCopy);
    ASSERT_TRUE(ui.clipboard.hasFormat(kFormat));
    view->OnCmdMsg(kCmdPaste);
    view->OnCmdMsg(kCmdPaste);
    EXPECT_EQ(CornersAfter(2), (std::vector<std::pair<double, double>>{{110, 590}, {120, 580}}));
    // Each paste is one step, its copy selected.
    EXPECT_EQ(book->m_undoStack->GetCount(), 2);
    ASSERT_EQ(layer->selection().size(), 1u);

    // A cut's first paste lands where the cut one was, the second 10 points off.
    layer->ClearSelection();
    layer->SelectModel(Model(5), false);
    view->OnCmdMsg(kCmdCut);
    EXPECT_EQ(Model(5), nullptr);
    const int left = PageAnnotCount(1);
    view->OnCmdMsg(kCmdPaste);
    view->OnCmdMsg(kCmdPaste);
    EXPECT_EQ(CornersAfter(left), (std::vector<std::pair<double, double>>{{100, 600}, {110, 590}}));

    // A copy at the right edge: its repeat runs past it and falls back.
    layer->ClearSelection();
    layer->SelectModel(Model(6), false);
    view->OnCmdMsg(kCmdCopy);
    const int before = PageAnnotCount(1);
    view->OnCmdMsg(kCmdPaste);
    EXPECT_EQ(CornersAfter(before), (std::vector<std::pair<double, double>>{{520, 100}}));
}

TEST_F(ClipboardView, APasteOffThePageIsCentredAndUndoTakesAllPastedAtOnce) {
    // Page 2 is small: the copied squares of page 1 lie outside it.
    ASSERT_TRUE(OpenBytes([] {
        std::string doc = test::AnnotPages({{Square("400 600 460 660"), Square("500 700 560 760")}, {}});
        const size_t second = doc.find("/MediaBox [0 0 600 800]", doc.find("/MediaBox [0 0 600 800]") + 1);
        doc.replace(second, 23, "/MediaBox [0 0 200 200]");
        return doc;
    }()));
    MakeView();
    layer->SelectModel(Model(5), false);
    layer->SelectModel(Model(6), true);
    view->OnCmdMsg(kCmdCopy);
    book->GoNextPage();
    window->drain();
    ASSERT_EQ(book->m_currentPage, 2);
    view->OnCmdMsg(kCmdPaste);
    // The union (400..560 by 600..760) centred on the page's (100, 100).
    EXPECT_EQ(CornersAfter(0), (std::vector<std::pair<double, double>>{{20, 20}, {120, 120}}));
    EXPECT_EQ(book->m_undoStack->GetCount(), 1);
    view->OnCmdMsg(kCmdUndo);
    EXPECT_EQ(PageAnnotCount(2), 0);
}

TEST_F(ClipboardView, LinksAndWidgetsOfABlockAreNotPasted) {
    Make({{Square("100 600 160 660"), "<< /Type /Annot /Subtype /Link /Rect [200 600 260 660] /Border [0 0 1] >>",
           "<< /Type /Annot /Subtype /Widget /FT /Tx /T (f) /Rect [300 600 360 620] >>"}});
    // A block another program made of all three.
    const std::string clip = dir.file("all.pdf");
    {
        AnnotPageSelection selection(*editor(), 1);
        ASSERT_GT(ExportAnnotsToPdf(*book, 1, {0, 1, 2}, clip, 0), 0);
    }
    LinkBlock block{"0a1b2c3d-0000-4000-8000-00000000abcd", {0, 0, 1, 1}, ""};
    ASSERT_TRUE(test::ReadFileBytes(clip, &block.pdf));
    const std::vector<uint8_t> bytes = BuildClipBlock(kFormat, block);
    plat::ClipboardContents contents;
    contents.formats[kFormat] = plat::Bytes(bytes.begin(), bytes.end());
    ui.clipboard.set(contents);
    view->OnCmdMsg(kCmdPaste);
    std::vector<std::string> kinds;
    {
        AnnotPageSelection selection(*editor(), 1);
        for (int i = 3; i < editor()->GetAnnotCount(); ++i) kinds.push_back(editor()->GetAnnot(i)->getSubtypeName());
    }
    EXPECT_EQ(kinds, std::vector<std::string>{"Square"});
}

TEST_F(ClipboardView, BlocksOfOtherProgramsThatAreNotWholeAreRefused) {
    Make({{Square("100 600 160 660")}});
    layer->SelectModel(Model(4), false);
    view->OnCmdMsg(kCmdCopy);
    const plat::Bytes good = *ui.clipboard.data(kFormat);
    const std::set<std::string> held = TempFiles();
    struct Case {
        const char *what;
        plat::Bytes bytes;
    };
    plat::Bytes mistagged = good, pathId = good, huge = good;
    mistagged[0] = 'X';
    const std::string escape = "../../x";
    std::copy(escape.begin(), escape.end(), pathId.begin() + 12);
    huge.resize(100u << 20, ' ');
    const Case cases[] = {
        {"short", plat::Bytes(good.begin(), good.begin() + 60)},
        {"mistagged", mistagged},
        {"an identifier that names a path", pathId},
        {"100 MB", huge},
    };
    for (const Case &c : cases) {
        plat::ClipboardContents contents;
        contents.formats[kFormat] = c.bytes;
        ui.clipboard.set(contents);
        view->OnCmdMsg(kCmdPaste);
        EXPECT_EQ(PageAnnotCount(1), 1) << c.what;
        EXPECT_EQ(TempFiles(), held) << c.what;
    }
    // The whole block still pastes, its file in this instance's folder only.
    plat::ClipboardContents contents;
    contents.formats[kFormat] = good;
    ui.clipboard.set(contents);
    view->OnCmdMsg(kCmdPaste);
    EXPECT_EQ(PageAnnotCount(1), 2);
    EXPECT_EQ(TempFiles().size(), held.size() + 1);
}

}  // namespace
