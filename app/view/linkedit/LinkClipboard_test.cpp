// Copying and pasting links through the "TAVRO_LINKS" clipboard block in
// the page view: the block's form, the clipboard document, pasting onto
// other pages, and blocks from elsewhere that must paste nothing.
#include "view/linkedit/LinkClipboard.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/EngineStartup.h"
#include "core/DynString.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/view/LinkViewTest.h"
#include "view/linkedit/LinkEdits.h"

namespace {

using plat::ui::Rect;
using tavro::test::LinkAnnot;

// The paste files of this instance's temporary folder.
std::vector<std::string> PasteFiles() {
    std::vector<std::string> names;
    DIR *d = opendir(GetAppTempFolder().c_str());
    if (!d) return names;
    while (dirent *e = readdir(d))
        if (std::string(e->d_name).rfind("_cd_", 0) == 0) names.push_back(e->d_name);
    closedir(d);
    return names;
}

class LinkClipboard : public tavro::test::LinkViewTest {
protected:
    // Page 1 (600 x 800): a page link 5 and a web link 6; page 2 (300 x
    // 300, beside every rectangle of page 1's links): a link 7.
    void OpenPages() {
        tavro::test::PdfBuilder b;
        b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
        b.addObject("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
        b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [5 0 R 6 0 R] >>");
        b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [7 0 R] >>");
        b.addObject(LinkAnnot("400 600 500 650", "/A << /S /GoTo /D [4 0 R /Fit] >> /H /O"));
        b.addObject(LinkAnnot("420 680 520 700", "/A << /S /URI /URI (https://example.org/c) >>"));
        b.addObject(LinkAnnot("10 10 60 40"));
        b.setTrailer("Root", "1 0 R");
        ASSERT_TRUE(OpenBytes(b.build()));
        ShowWith(std::make_unique<CToolLinkSel>(book.get(), nullptr, 0));
    }
    std::vector<uint8_t> Block() {
        auto data = ui.clipboard.data(tavro::kLinkClipboardFormat);
        return data ? std::vector<uint8_t>(data->begin(), data->end()) : std::vector<uint8_t>();
    }
    void SetBlock(const std::vector<uint8_t> &bytes) {
        plat::ClipboardContents c;
        c.formats[tavro::kLinkClipboardFormat] = plat::Bytes(bytes.begin(), bytes.end());
        ui.clipboard.set(c);
    }
};

// A copy across pages keeps the first link's page; its block holds the
// links' bounds at 7200 dpi and their document. Pasted onto a page the
// bounds miss, the copies are centred there, selected, one undo step, and
// the saved file passes qpdf.
using LinkClipboardReference = LinkClipboard;

TEST_F(LinkClipboardReference, CopyAndPasteOntoAnotherPage) {
    REQUIRE_TOOL("qpdf");
    OpenPages();
    Click(Centre(5));
    Click(Centre(6), tavro::MK_CONTROL);
    const tavro::LinkRef onPage2{2, 7, 0};
    Tool().SelectLink(&onPage2, true);
    ASSERT_EQ(Tool().selection().size(), 3u);
    EXPECT_TRUE(Tool().CanDo(2));
    EXPECT_FALSE(Tool().CanDo(4));
    view->OnCmdMsg(tavro::kCmdCopy);
    EXPECT_EQ(Selected(), (std::vector<int>{5, 6}));
    const auto block = tavro::ParseLinkBlock(Block());
    ASSERT_TRUE(block);
    EXPECT_TRUE(tavro::IsGuidString(block->id));
    const double union5and6[4] = {400, 600, 520, 700};
    EXPECT_EQ(block->rect, book->PageRectToImage(1, union5and6, tavro::kLinkClipboardResolution));
    EXPECT_TRUE(Tool().CanDo(4));

    book->m_currentPage = 2;
    view->OnCmdMsg(tavro::kCmdPaste);
    const std::vector<int> annots = PageAnnots(2);
    ASSERT_EQ(annots.size(), 3u);
    EXPECT_EQ(Selected(), (std::vector<int>{annots[1], annots[2]}));
    // The union (120 x 100) centred on the page (150, 150).
    std::string first = SavedEntry(annots[1], "Rect"), second = SavedEntry(annots[2], "Rect");
    EXPECT_EQ(first, "[90 100 190 150]");
    EXPECT_EQ(second, "[110 180 210 200]");
    EXPECT_EQ(SavedEntry(annots[1], "H"), "/O");
    EXPECT_NE(SavedEntry(annots[1], "A").find("/D [4 0 R /Fit]"), std::string::npos) << SavedEntry(annots[1], "A");
    EXPECT_NE(SavedEntry(annots[2], "A").find("(https://example.org/c)"), std::string::npos);
    EXPECT_EQ(tavro::test::QpdfProblems(savedPath), "");
    ASSERT_EQ(PasteFiles().size(), 1u);

    ASSERT_GT(book->m_undoStack->Undo(), 0);
    EXPECT_EQ(PageAnnots(2), (std::vector<int>{7}));
    ASSERT_GT(book->m_undoStack->Redo(), 0);
    EXPECT_EQ(PageAnnots(2), annots);

    // Again: the file is reused and the copies land at the same place.
    view->OnCmdMsg(tavro::kCmdPaste);
    const std::vector<int> twice = PageAnnots(2);
    ASSERT_EQ(twice.size(), 5u);
    EXPECT_EQ(SavedEntry(twice[3], "Rect"), first);
    EXPECT_EQ(PasteFiles().size(), 1u);
}

// Blocks that are short, of another program, with an identifier that is
// not a GUID or with a body that is not PDF paste nothing and leave no file.
TEST_F(LinkClipboard, ForeignBlocksPasteNothing) {
    OpenPages();
    const std::vector<std::string> files = PasteFiles();
    const std::string pdf = "%PDF-1.7\n1 0 obj << >> endobj\n";
    const auto block = [&](const std::string &name, const std::string &id, const std::string &body) {
        std::string b = name + id;
        b.resize(63, '\0');
        b += body;
        return std::vector<uint8_t>(b.begin(), b.end());
    };
    const std::string goodId = tavro::NewGuidString();
    const std::vector<std::vector<uint8_t>> bad = {
        std::vector<uint8_t>(20, 'T'),
        block("TAVRO_LINKZ", goodId, pdf),
        block("TAVRO_LINKS", "../../x", pdf),
        block("TAVRO_LINKS", goodId, "<html>not a document</html>"),
        block("TAVRO_LINKS", goodId, "%PDF-1.7 but nothing of one"),
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        SetBlock(bad[i]);
        view->OnCmdMsg(tavro::kCmdPaste);
        EXPECT_EQ(PageAnnots(1), (std::vector<int>{5, 6})) << i;
        EXPECT_EQ(PasteFiles(), files) << i;
    }
    EXPECT_EQ(book->m_undoStack->GetCount(), 0);
}

// On real files: the first link of the first page that has one is copied
// into a clipboard document and pasted back onto its page with the same
// look and action; a file qpdf passes stays clean when saved.
class CorpusLinksReference : public tavro::test::LinkBookTest {};

TEST_F(CorpusLinksReference, CopiedLinksPasteBackAlike) {
    REQUIRE_TOOL("qpdf");
    REQUIRE_CORPUS();
    const std::vector<std::string> files = tavro::test::CorpusPdfFiles();
    int pasted = 0;
    for (const std::string &file : files) {
        book = std::make_unique<CPDFBook>(kEditorBookName);
        book->CreateUndoStack();
        if (book->OpenFile(file) != 1) {
            EXPECT_FALSE(tavro::test::CorpusFileShouldOpen(file)) << file << " does not open";
            continue;
        }
        if (!book->m_annotEditing) continue;
        int page = 0, index = -1;
        for (int p = 1; p <= book->m_pageCount && !page; ++p) {
            tavro::AnnotPageSelection s(editor(), p);
            for (int i = 0; i < s.count() && !page; ++i)
                if (const DynString *st = editor().GetAnnotSubtype(i); st && std::string(st->getCString()) == "Link")
                    page = p, index = i;
        }
        if (!page) continue;
        SCOPED_TRACE(file);
        CLinkData before;
        bool readable = false;
        double rect[4];
        {
            tavro::AnnotPageSelection s(editor(), page);
            readable = tavro::ReadLinkData(editor(), index, &before);
            editor().GetRect(index, &rect[0], &rect[1], &rect[2], &rect[3]);
        }
        const std::string clip = dir.file("clip" + std::to_string(pasted) + ".pdf");
        ASSERT_GT(tavro::CopyAnnotsToFile(*book, page, {index}, clip, 0), 0);
        const int count = int(PageAnnots(page).size());
        ASSERT_EQ(tavro::PasteAnnotsFromFile(*book, page, clip, "Link", std::min(rect[0], rect[2]) + 10,
                                             std::min(rect[1], rect[3]) + 10, 0, 0),
                  1);
        ASSERT_EQ(int(PageAnnots(page).size()), count + 1);
        if (readable) {
            tavro::AnnotPageSelection s(editor(), page);
            CLinkData after;
            ASSERT_TRUE(tavro::ReadLinkData(editor(), count, &after));
            EXPECT_TRUE(after.IsEqual(before));
        }
        ++pasted;
        book->m_modified = 1;
        const std::string out = dir.file("pasted" + std::to_string(pasted) + ".pdf");
        ASSERT_EQ(book->SaveCopyAs(out), 1);
        if (tavro::test::QpdfProblems(file).empty()) {
            EXPECT_EQ(tavro::test::QpdfProblems(out), "");
        }
    }
    EXPECT_GT(pasted, 0);
}

}  // namespace
