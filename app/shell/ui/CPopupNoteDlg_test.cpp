// The pop-up note window on real widgets over a book whose models come
// from the loader: its size for an author and the colour of its header,
// another talker's note read-only in blue, a drag off its parent brought
// back, sizes kept at 96 dpi against a 144-dpi view, Korean composed into
// its text, and its snapshot.
#include "shell/ui/CPopupNoteDlg.h"

#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "gdiplus/GpBitmap.h"
#include "support/book/AnnotModelBook.h"
#include "support/ui/TestWindow.h"
#include "talk/Talk.h"
#include "talk/TalkClient.h"
#include "view/creators/CreatorServices.h"

namespace {

using namespace tavro;

std::string Note(const std::string &extra) {
    return "<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /NM (n1) /Contents (hello) " + extra + " >>";
}

class PopupNote : public test::AnnotModelBookTest {
protected:
    void Make(const std::string &note, int dpi = 96) {
        ASSERT_TRUE(OpenBytes(test::AnnotPages({{note}})));
        window.setDpi(dpi);
        book->m_bookView->Attach(&window);
        parent.resize(800, 600);
        parent.show();
        model = manager()->GetAnnotation(0);
        ASSERT_NE(model, nullptr);
    }
    void ReleaseBooks() override {
        dialog.reset();
        if (book && book->m_bookView) book->m_bookView->Attach(nullptr);
        book.reset();
    }
    CPopupNoteDlg &Open(const std::function<void(CPopupNoteDlg &)> &before = {}) {
        dialog = std::make_unique<CPopupNoteDlg>(&parent, CPopupNoteDlg::kTemplateNote);
        dialog->annotation = model;
        dialog->book = book.get();
        dialog->talkKey = model->name;
        dialog->objectNumber = model->annotNumber;
        dialog->liveEdit = true;
        if (before) before(*dialog);
        dialog->OnInitDialog();
        dialog->SyncFromAnnotation();
        dialog->show();
        QCoreApplication::processEvents();
        return *dialog;
    }
    // Pixels of the grabbed window inside r that are near the colour (not
    // those left transparent).
    static int Count(const QImage &image, const QRect &r, QColor colour) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > 0 && std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                                             std::abs(c.blue() - colour.blue()) <
                                         60)
                    ++n;
            }
        return n;
    }
    static QRect Rect(const CImageCommandButton *b) {
        return {b->rect.left, b->rect.top, b->rect.width(), b->rect.height()};
    }

    plat::test::TestWindow window;
    QWidget parent;
    CTavroAnnotation *model = nullptr;
    std::unique_ptr<CPopupNoteDlg> dialog;
};

TEST_F(PopupNote, ANewWindowIsSizedForItsAuthorAndItsHeaderReadsOnItsColour) {
    struct Case {
        const char *colour;
        QColor header;
    };
    for (const Case &c : {Case{"[0.2 0 0]", Qt::white}, Case{"[1 1 0.6]", Qt::black}}) {
        SCOPED_TRACE(c.colour);
        Make(Note(std::string("/T (abcdefghij) /C ") + c.colour));
        CPopupNoteDlg &note = Open();
        EXPECT_EQ(note.size(), QSize(190, 120));
        EXPECT_EQ(note.HeaderTextColor(), c.header);
        const QImage shot = note.grab().toImage();
        EXPECT_NEAR(shot.pixelColor(1, 60).alpha(), 220, 1) << "the page shows through";
        const QRect author = Rect(note.CommandMap().GetButton(2));
        EXPECT_GT(Count(shot, author, c.header), 5) << "the author's letters";
        EXPECT_FALSE(note.IsReadOnly());
        EXPECT_TRUE(note.edit()->isVisible());
        EXPECT_EQ(note.GetNoteText(), u"hello");
        // The stored size was empty: the window's own, at the annotation's corner.
        EXPECT_EQ(model->popupWidth, 190);
        EXPECT_EQ(model->popupHeight, 120);
        ReleaseBooks();
    }
}

TEST_F(PopupNote, AnotherTalkersNoteIsReadOnlyAndBlue) {
    Make(Note("/T (bob) /C [1 1 0.6]"));
    CTalkClient *talks = BookTalkClient(book.get());
    ASSERT_NE(talks, nullptr);
    ASSERT_NE(talks->FindTalk(u"n1"), nullptr);
    talks->loginType = 1;
    talks->ownTalker = std::make_unique<CTalker>();
    talks->ownTalker->SetValue(u"nm", u"amy");
    CPopupNoteDlg &note = Open();
    EXPECT_TRUE(note.IsReadOnly());
    EXPECT_FALSE(note.edit()->isVisible());
    const QImage shot = note.grab().toImage();
    EXPECT_GT(Count(shot, note.edit()->geometry(), Qt::blue), 5) << "the text in blue";
    QTest::keyClicks(note.edit(), "xyz");
    QTest::keyClicks(&note, "xyz");
    EXPECT_EQ(note.GetNoteText(), u"hello");
}

TEST_F(PopupNote, ADragOffItsParentIsBroughtBack) {
    Make(Note("/T (amy)"));
    CPopupNoteDlg &note = Open();
    note.move(500, 300);
    // The header drags the window; the move would put it past the corner.
    const QPoint grab(60, 10);
    QTest::mousePress(&note, Qt::LeftButton, {}, grab);
    QTest::mouseMove(&note, grab + QPoint(400, 400));
    QTest::mouseRelease(&note, Qt::LeftButton, {}, grab + QPoint(400, 400));
    EXPECT_EQ(note.geometry().bottomRight(), QPoint(799, 599));
    EXPECT_TRUE(note.Moved());
    note.move(100, 100);
    QTest::mousePress(&note, Qt::LeftButton, {}, grab);
    QTest::mouseMove(&note, grab - QPoint(300, 300));
    QTest::mouseRelease(&note, Qt::LeftButton, {}, grab - QPoint(300, 300));
    EXPECT_EQ(note.pos(), QPoint(0, 0));
}

TEST_F(PopupNote, At144DpiStoredSizesShowHalfAgainAsLarge) {
    Make(Note("/T (amy)"), 144);
    model->popupX = 200, model->popupY = 600;
    model->popupWidth = 200, model->popupHeight = 120;
    CPopupNoteDlg &note = Open();
    EXPECT_EQ(note.size(), QSize(300, 180));
    EXPECT_EQ(note.SyncToAnnotation(), 0);
    ASSERT_NE(model->popupBitmap, nullptr) << "the snapshot is kept";
    EXPECT_EQ(model->popupBitmap->GetWidth(), 300);
    model->popupWidth = 240;
    note.SyncFromAnnotation();
    ASSERT_EQ(note.width(), 360);
    note.resize(300, 180);
    EXPECT_EQ(note.SyncToAnnotation(), 1);
    EXPECT_EQ(note.Geometry().width, 200);
    EXPECT_EQ(note.Geometry().height, 120);
}

TEST_F(PopupNote, KoreanComposedInTheEditIsItsText) {
    Make(Note("/T (amy)"));
    CPopupNoteDlg &note = Open();
    QPlainTextEdit *edit = note.edit();
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    QInputMethodEvent composing(QStringLiteral("한"), {});
    QCoreApplication::sendEvent(edit, &composing);
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("한글"));
    QCoreApplication::sendEvent(edit, &committed);
    EXPECT_EQ(note.GetNoteText(), u"hello한글");
}

TEST_F(PopupNote, TheSnapshotHoldsTheTextAndLineBreaksComeBackAsLineFeeds) {
    Make(Note("/T (amy) /C [1 1 0.6]"));
    CPopupNoteDlg &note = Open();
    note.edit()->setPlainText(QStringLiteral("one\r\ntwo\rthree"));
    EXPECT_EQ(note.GetNoteText(), u"one\ntwo\nthree");
    std::unique_ptr<plat::Bitmap> picture = note.CaptureSnapshot();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), note.width());
    EXPECT_TRUE(note.edit()->isVisible()) << "the edit comes back";
    // The text is drawn into the picture: dark pixels inside the edit's area.
    const QImage shown = note.grab().toImage();
    plat::BitmapData data;
    ASSERT_EQ(picture->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat32bppPARGB, &data), plat::Ok);
    const QImage snapshot(static_cast<const uchar *>(data.Scan0), int(data.Width), int(data.Height), data.Stride,
                          QImage::Format_ARGB32_Premultiplied);
    EXPECT_GT(Count(snapshot, note.edit()->geometry(), Qt::black), 10);
    picture->UnlockBits(&data);
    EXPECT_GT(Count(shown, note.edit()->geometry(), Qt::white), 10);
}

TEST_F(PopupNote, CornersSizeDownToTheMinimumAndCancelModificationReadsTheNoteAgain) {
    Make(Note("/T (amy)"));
    model->popupX = 200, model->popupY = 600;
    model->popupWidth = 240, model->popupHeight = 160;
    CPopupNoteDlg &note = Open();
    const QRect before = note.geometry();
    // The bottom-right corner: smaller than 150 x 120 stops there; the place stays.
    const QPoint corner(note.width() - 5, note.height() - 5);
    QTest::mousePress(&note, Qt::LeftButton, {}, corner);
    QTest::mouseMove(&note, corner - QPoint(200, 200));
    QTest::mouseRelease(&note, Qt::LeftButton, {}, corner - QPoint(200, 200));
    EXPECT_EQ(note.size(), QSize(150, 120));
    EXPECT_EQ(note.pos(), before.topLeft());
    EXPECT_FALSE(note.Moved());
    // The bottom-left corner moves the left edge: a new place.
    const QPoint left(5, note.height() - 5);
    QTest::mousePress(&note, Qt::LeftButton, {}, left);
    QTest::mouseMove(&note, left - QPoint(30, 0));
    QTest::mouseRelease(&note, Qt::LeftButton, {}, left - QPoint(30, 0));
    EXPECT_EQ(note.width(), 180);
    EXPECT_EQ(note.x(), before.x() - 30);
    EXPECT_TRUE(note.Moved());
    note.edit()->setPlainText(QStringLiteral("changed"));
    note.OnCommand(CPopupNoteDlg::kCmdCancelModification);
    EXPECT_EQ(note.GetNoteText(), u"hello");
    EXPECT_EQ(note.geometry(), before) << "place and size from the annotation again";
    EXPECT_FALSE(note.Moved());
    // The list command asks the pane for the annotation's item.
    window.takePosts();
    note.OnCommand(CPopupNoteDlg::kCmdShowAnnotList);
    const auto posts = window.takePosts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].second, PackDocEventArg(0x04, 0));
}

}  // namespace
