// A note's popup state and text written to the model, its Popup and its
// talk entry with undo, on books whose models come from the loader; the
// snapshots of open notes made for shown pages and dropped for others.
#include "view/creators/PopupNoteEdits.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/load/AnnotDates.h"
#include "annotations/model/CTavroAnnotation.h"
#include "book/BookLayout.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "gdiplus/GpBitmap.h"
#include "support/book/AnnotModelBook.h"
#include "support/ui/TestWindow.h"
#include "view/ViewConstants.h"
#include "view/creators/CreatorServices.h"

namespace {

using namespace tavro;

constexpr char kNoteWithPopup[] =
    "<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /NM (n1) /T (amy) /Contents (old) "
    "/RC (<body><p>rich</p></body>) /Popup 5 0 R >>";
constexpr char kItsPopup[] = "<< /Type /Annot /Subtype /Popup /Rect [120 500 320 700] /Parent 4 0 R /Open false >>";
constexpr char kNoteWithoutPopup[] =
    "<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /NM (n2) /T (amy) /Contents (plain) >>";

class PopupNoteEdits : public test::AnnotModelBookTest {
protected:
    void Make(const std::vector<std::vector<std::string>> &pages) {
        ASSERT_TRUE(OpenBytes(test::AnnotPages(pages)));
        book->CreateUndoStack();
        window.setDocEventHandler([this](uint32_t code, intptr_t lParam) {
            sent.push_back({code, lParam});
            return intptr_t(1);
        });
        book->m_bookView->Attach(&window);
    }
    void ReleaseBooks() override {
        if (book && book->m_bookView) book->m_bookView->Attach(nullptr);
        book.reset();
    }
    CTavroAnnotation *Note(int number) { return manager()->GetAnnotation(manager()->FindByObjNum(number)); }
    // The Popup's Rect and Open of the page's annotation numbered number.
    std::string PopupOf(int number, int page = 1) {
        AnnotPageSelection selection(*editor(), page);
        const int at = editor()->FindAnnotByObjNum(number);
        const int popup = at >= 0 ? editor()->FindAnnotByObjNum(editor()->GetRefValue(at, "Popup")) : -1;
        if (popup < 0) return "none";
        double r[4];
        editor()->GetRect(popup, &r[0], &r[1], &r[2], &r[3]);
        std::string out;
        for (double v : r) out += std::to_string(int(v)) + " ";
        return out + (editor()->GetBoolValue(popup, "Open") == 1 ? "open" : "closed");
    }
    std::u16string Text(int number, const char *key) {
        AnnotPageSelection selection(*editor(), 1);
        return DecodeTextString(editor()->GetStringValue(editor()->FindAnnotByObjNum(number), key).get());
    }
    int Kinds(int kind) {
        int n = 0;
        for (const auto &[code, lParam] : sent)
            if (code == uint32_t(DOC_EVENT_ANNOTS_CHANGED) && int(lParam >> 16) == kind) ++n;
        for (const auto &[code, lParam] : window.takePosts())
            if (code == uint32_t(DOC_EVENT_ANNOTS_CHANGED) && int(lParam >> 16) == kind) ++n;
        return n;
    }

    plat::test::TestWindow window;
    std::vector<std::pair<uint32_t, intptr_t>> sent;
};

TEST_F(PopupNoteEdits, CurrentValuesWriteNothingAndAMissingPopupIsMade) {
    Make({{kNoteWithPopup, kItsPopup, kNoteWithoutPopup}});
    CTavroAnnotation *note = Note(4);
    ASSERT_NE(note, nullptr);
    const int records = book->m_undoStack->GetCount();
    book->m_modified = 0;
    EXPECT_EQ(SetAnnotPopupOpen(book.get(), note, note->popupOpen, note->popupWidth, note->popupHeight, note->popupX,
                                note->popupY),
              0);
    EXPECT_EQ(book->m_undoStack->GetCount(), records);
    EXPECT_EQ(window.pendingPosts(), 0u);
    EXPECT_EQ(book->m_modified, 0);
    EXPECT_EQ(PopupOf(4), "120 500 320 700 closed");

    // The same values on a note without Popup: one made, no undo record.
    CTavroAnnotation *bare = Note(6);
    ASSERT_NE(bare, nullptr);
    ASSERT_EQ(PopupOf(6), "none");
    EXPECT_EQ(SetAnnotPopupOpen(book.get(), bare, bare->popupOpen, bare->popupWidth, bare->popupHeight, bare->popupX,
                                bare->popupY),
              1);
    EXPECT_EQ(book->m_undoStack->GetCount(), records);
    EXPECT_NE(PopupOf(6), "none");
    EXPECT_EQ(Kinds(0), 1) << "the pane selects its item";
    const std::string saved = Save();
    ASSERT_FALSE(saved.empty());
}

TEST_F(PopupNoteEdits, AHeightOf120At700SpansFrom580AndUndoAndRedoRestoreIt) {
    Make({{kNoteWithPopup, kItsPopup}});
    CTavroAnnotation *note = Note(4);
    ASSERT_EQ(SetAnnotPopupOpen(book.get(), note, 1, 200, 120, 150.0, 700.0), 1);
    EXPECT_EQ(PopupOf(4), "150 580 350 700 open");
    EXPECT_EQ(note->popupOpen, 1);
    note->SetPopupBitmap(plat::Bitmap::Create(4, 4, plat::PixelFormat32bppPARGB));
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    EXPECT_EQ(PopupOf(4), "120 500 320 700 closed");
    EXPECT_EQ(note->popupOpen, 0);
    EXPECT_EQ(note->popupBitmap, nullptr) << "the snapshot is stale";
    ASSERT_GT(book->m_undoStack->Redo(), 0);
    EXPECT_EQ(PopupOf(4), "150 580 350 700 open");
    EXPECT_EQ(note->popupWidth, 200);
}

TEST_F(PopupNoteEdits, UndoingATextEditPutsTheRichTextBackAndRedoRemovesIt) {
    Make({{kNoteWithPopup, kItsPopup}});
    CTavroAnnotation *note = Note(4);
    ASSERT_EQ(ApplyPopupNoteEdit(book.get(), note, note->name, note->annotNumber, u"new text", false), 1);
    EXPECT_EQ(note->contents, u"new text");
    EXPECT_EQ(Text(4, "Contents"), u"new text");
    EXPECT_EQ(Text(4, "RC"), u"");
    EXPECT_EQ(Kinds(kAnnotsChanged), 1) << "the layer ends its edit, the pane refreshes the item";
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    EXPECT_EQ(Text(4, "RC"), u"<body><p>rich</p></body>");
    EXPECT_EQ(Text(4, "Contents"), u"old");
    EXPECT_EQ(note->contents, u"old");
    ASSERT_GT(book->m_undoStack->Redo(), 0);
    EXPECT_EQ(Text(4, "RC"), u"");
    EXPECT_EQ(Text(4, "Contents"), u"new text");
}

TEST_F(PopupNoteEdits, RefreshMakesSnapshotsForShownPagesAndDropsTheOthers) {
    const std::string page1 = "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /NM (a) >>";
    const std::string page2 = "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /NM (b) >>";
    Make({{page1}, {page2}});
    std::vector<CTavroAnnotation *> drawn;
    SetPopupSnapshotRenderer([&](CPDFBook *, plat::Window *view, CTavroAnnotation *model) {
        EXPECT_EQ(view, &window);
        drawn.push_back(model);
        return plat::Bitmap::Create(model->popupWidth, model->popupHeight, plat::PixelFormat32bppPARGB);
    });
    for (CTavroAnnotation *m : Models()) {
        m->popupOpen = 1;
        m->popupWidth = 190, m->popupHeight = 120;
        m->SetPopupBitmap(plat::Bitmap::Create(1, 1, plat::PixelFormat32bppPARGB));
    }
    CTavroAnnotation *first = Models()[0];
    CTavroAnnotation *second = Models()[1];
    first->SetPopupBitmap(nullptr);
    book->m_viewMode = kViewModeSinglePage;
    book->m_firstShownPage = 1;
    RefreshPopupNotes(book.get(), &window);
    ASSERT_NE(first->popupBitmap, nullptr);
    EXPECT_EQ(first->popupBitmap->GetWidth(), 190);
    EXPECT_EQ(second->popupBitmap, nullptr) << "page 2 is not shown";
    // Page 2 comes into view: its note is drawn afresh, page 1's dropped.
    book->m_firstShownPage = 2;
    RefreshPopupNotes(book.get(), &window);
    EXPECT_EQ(first->popupBitmap, nullptr);
    ASSERT_NE(second->popupBitmap, nullptr);
    EXPECT_EQ(drawn, (std::vector<CTavroAnnotation *>{first, second}));
    // A closed note or one without a size gets none.
    second->SetPopupBitmap(nullptr);
    second->popupOpen = 0;
    EXPECT_EQ(ShowPopupNoteWindow(second, book.get(), &window), 0);
    second->popupOpen = 1, second->popupHeight = 0;
    EXPECT_EQ(ShowPopupNoteWindow(second, book.get(), &window), 0);
    SetPopupSnapshotRenderer({});
}

}  // namespace
