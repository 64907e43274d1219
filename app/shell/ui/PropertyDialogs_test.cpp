// The annotation and document properties dialogs on real property grids:
// what they show of a model or a document, what OK writes back (and Cancel
// does not), and the document's saved edits as qpdf and our engine read them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "annotations/model/AnnotMarks.h"
#include "annotations/model/AnnotRecords.h"
#include "annotations/model/AnnotShapes.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/UpdateEditingService.h"
#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "shell/ui/CAnnotationInfoDlg.h"
#include "shell/ui/CDocInfoDlg.h"
#include "shell/ui/CTabCtrlEx.h"
#include "shell/ui/PropertyTabs.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/book/BookStandIns.h"
#include "support/ui/TestUi.h"
#include "support/ui/qt/GrabCheck.h"
#include "ui/qt/PropertyGrid.h"

namespace {

using tavro::CAnnotationInfoDlg;
using tavro::CDocInfoDlg;

// Runs the dialog's initialisation, lets the test change it, and presses OK or Cancel.
template <class Dialog>
void Press(Dialog &dialog, bool ok) {
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.tabs().buttons()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                      Qt::LeftButton);
}

// The captions of a grid's top-level categories.
QStringList Categories(plat::PropertyGrid *grid) {
    QStringList list;
    for (int i = 0; i < grid->tree()->topLevelItemCount(); ++i) list << grid->tree()->topLevelItem(i)->text(0);
    return list;
}

// The items of one category, by caption.
plat::PropertyItem *ItemIn(plat::PropertyGrid *grid, const QString &category, const QString &caption) {
    for (plat::PropertyItem *item : grid->items())
        if (item->category() == category && item->caption() == caption) return item;
    return nullptr;
}

class AnnotationProperties : public ::testing::Test {
protected:
    std::unique_ptr<CTavroRectangleAnnot> rectangle() {
        auto m = std::make_unique<CTavroRectangleAnnot>(2.0, 10, 10, 100, 60);
        m->author = u"Kim";
        m->subject = u"Box";
        m->opacity = 50;
        m->fillColor = 0x0000FF;  // red
        return m;
    }
    plat::test::TestUi ui;
};

TEST_F(AnnotationProperties, OpacityOutsideOneToHundredKeepsTheValue) {
    const std::pair<const char *, int> cases[] = {{"0", 50}, {"101", 50}, {"100", 100}, {"abc", 50}, {"7", 7}};
    for (const auto &[typed, kept] : cases) {
        auto model = rectangle();
        CAnnotationInfoDlg dialog;
        dialog.m_annotation = model.get();
        dialog.OnInitDialog();
        ASSERT_TRUE(dialog.displayGrid()->setValue("Opacity", typed));
        Press(dialog, true);
        EXPECT_EQ(model->opacity, kept) << typed;
        EXPECT_EQ(dialog.m_changed, kept != 50 ? 1 : 0) << typed;
    }
}

TEST_F(AnnotationProperties, UseFillDecidesTheFillColour) {
    struct Case {
        const char *useFill;
        const char *colour;
        int32_t stored;
    };
    const Case cases[] = {
        {"0", "#00ff00", -1},        // off: none, whatever the colour item shows
        {"1", "#ffffff", 0xFFFFFF},  // on with white: white
        {"1", "#00ff00", 0x00FF00},
    };
    for (const Case &c : cases) {
        auto model = rectangle();
        model->fillColor = c.useFill[0] == '1' ? -1 : 0x0000FF;
        const uint32_t lineColor = model->color;
        CAnnotationInfoDlg dialog;
        dialog.m_annotation = model.get();
        dialog.OnInitDialog();
        plat::PropertyGrid *grid = dialog.displayGrid();
        // With no fill the colour item shows white.
        if (c.useFill[0] == '1') {
            EXPECT_EQ(ItemIn(grid, "Fill", "Colors")->value(), "#ffffff");
        }
        ASSERT_TRUE(grid->setValue("Use Fill", c.useFill));
        plat::PropertyItem *colour = ItemIn(grid, "Fill", "Colors");
        ASSERT_TRUE(colour);
        ASSERT_TRUE(grid->commitFromEditor(*colour, c.colour));
        Press(dialog, true);
        EXPECT_EQ(model->fillColor, c.stored) << c.useFill << c.colour;
        // The line colour under "Line" is a different item and stays.
        EXPECT_EQ(model->color, lineColor);
    }
}

TEST_F(AnnotationProperties, TitlesAndItemsFollowTheModel) {
    // A typewriter free text: no "Colors" under "Line", titled "Text".
    std::unique_ptr<CTavroFreeTextAnnot> typewriter(NewFreeTextModel(1.0, 1, 0, 0, 100, 30));
    CAnnotationInfoDlg text;
    text.m_annotation = typewriter.get();
    text.OnInitDialog();
    EXPECT_EQ(text.windowTitle(), "Text Property");
    EXPECT_EQ(ItemIn(text.displayGrid(), "Line", "Colors"), nullptr);
    EXPECT_TRUE(ItemIn(text.displayGrid(), "Font", "Colors"));
    EXPECT_EQ(text.generalGrid()->value("Category").value_or("?"), "Text");

    // A zoom box, whatever its type.
    auto zoom = rectangle();
    zoom->brem = std::make_unique<CBremInfo>();
    zoom->brem->action = u"Zoom";
    CAnnotationInfoDlg box;
    box.m_annotation = zoom.get();
    box.OnInitDialog();
    EXPECT_EQ(box.windowTitle(), "Zoom Box Property");
    // Toggle-layer information makes the title read-only and is not the category.
    EXPECT_TRUE(box.generalGrid()->item("Title")->readOnly());
    EXPECT_EQ(box.generalGrid()->value("Category").value_or("?"), "Rectangle");

    // A stamp without toggle layer or border: its empty "Line" is the last
    // category and goes.
    CTavroStampAnnot stamp(0, 0, 50, 50, 0);
    ASSERT_FALSE(stamp.HasBorderWidth());
    CAnnotationInfoDlg stampDialog;
    stampDialog.m_annotation = &stamp;
    stampDialog.OnInitDialog();
    EXPECT_EQ(stampDialog.windowTitle(), "Add Image Property");
    EXPECT_EQ(Categories(stampDialog.displayGrid()), QStringList{"Transparency"});

    // A line: thickness, style and both endings.
    CTavroLineAnnot line(1.5, 0, 0, 50, 50);
    line.SetLineEndingCode(1, 2);
    CAnnotationInfoDlg lineDialog;
    lineDialog.m_annotation = &line;
    lineDialog.OnInitDialog();
    EXPECT_EQ(Categories(lineDialog.displayGrid()), (QStringList{"Transparency", "Line", "Line ending styles"}));
    EXPECT_EQ(lineDialog.displayGrid()->value("Thickness").value_or("?"), "1.5");
    EXPECT_EQ(lineDialog.displayGrid()->value("End").value_or("?"), "Closed");
    ASSERT_TRUE(lineDialog.displayGrid()->setValue("Start", "Diamon"));
    ASSERT_TRUE(lineDialog.displayGrid()->setValue("Thickness", "-3"));
    Press(lineDialog, true);
    EXPECT_EQ(line.GetLineEndingCode(0), 6);
    EXPECT_EQ(line.GetLineWidth(), 1.5);  // a negative thickness is ignored
}

TEST_F(AnnotationProperties, ReadOnlyAndCancelChangeNothing) {
    auto model = rectangle();
    CAnnotationInfoDlg readOnly;
    readOnly.m_annotation = model.get();
    readOnly.m_readOnly = 1;
    readOnly.OnInitDialog();
    for (plat::PropertyGrid *grid : {readOnly.displayGrid(), readOnly.generalGrid()})
        for (plat::PropertyItem *item : grid->items())
            EXPECT_TRUE(item->readOnly() || item->kind() == plat::PropertyKind::ReadOnly)
                << item->caption().toStdString();
    // The user cannot type into them.
    plat::PropertyItem *author = readOnly.generalGrid()->item("Author");
    EXPECT_FALSE(readOnly.generalGrid()->commitFromEditor(*author, "Lee"));
    EXPECT_FALSE(readOnly.generalGrid()->startEditing("Title"));

    CAnnotationInfoDlg cancelled;
    cancelled.m_annotation = model.get();
    cancelled.OnInitDialog();
    ASSERT_TRUE(cancelled.generalGrid()->setValue("Author", "Lee"));
    ASSERT_TRUE(cancelled.displayGrid()->setValue("Opacity", "20"));
    cancelled.defaultBox()->setChecked(true);
    Press(cancelled, false);
    EXPECT_EQ(model->author, u"Kim");
    EXPECT_EQ(model->opacity, 50);
    EXPECT_EQ(cancelled.m_changed, 0);
    EXPECT_EQ(cancelled.m_setAsDefault, 0);

    CAnnotationInfoDlg accepted;
    accepted.m_annotation = model.get();
    accepted.OnInitDialog();
    ASSERT_TRUE(accepted.generalGrid()->setValue("Author", "Lee"));
    accepted.defaultBox()->setChecked(true);
    Press(accepted, true);
    EXPECT_EQ(model->author, u"Lee");
    EXPECT_EQ(accepted.m_setAsDefault, 1);
}

TEST_F(AnnotationProperties, StyleListShowsItsPictures) {
    auto model = rectangle();
    model->SetDashPreset(3);
    CAnnotationInfoDlg dialog;
    dialog.m_annotation = model.get();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    plat::PropertyGrid *grid = dialog.displayGrid();
    const plat::PropertyItem *style = grid->item("Style");
    ASSERT_TRUE(style);
    EXPECT_EQ(style->value(), "dash");
    EXPECT_EQ(dialog.tabs().tabs()->pictureIndex(*style), 3);
    ASSERT_TRUE(grid->setValue("Style", "long-dash dots"));
    EXPECT_EQ(dialog.tabs().tabs()->pictureIndex(*style), 6);
    // The picture beside the value: black line pixels, no silver key left.
    QTreeWidgetItem *row = nullptr;
    for (QTreeWidgetItem *r : grid->tree()->findItems("Style", Qt::MatchRecursive | Qt::MatchExactly, 0)) row = r;
    ASSERT_TRUE(row);
    const QRect cell = grid->tree()->visualItemRect(row);
    const QImage grab = tavro::test::GrabWidget(grid->tree()->viewport());
    const int valueLeft = grid->tree()->columnViewportPosition(1);
    int black = 0, silver = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = valueLeft; x < valueLeft + 40 && x < grab.width(); ++x) {
            const QRgb p = grab.pixel(x, y);
            black += qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40;
            silver += p == qRgb(192, 192, 192);
        }
    EXPECT_GT(black, 4) << tavro::test::SaveGrab(grab, "annotation-style-pictures").toStdString();
    EXPECT_EQ(silver, 0) << tavro::test::SaveGrab(grab, "annotation-style-pictures").toStdString();
    Press(dialog, true);
    EXPECT_EQ(model->GetDashPreset(), 6);
}

// Documents opened with the real editing service.
class DocumentProperties : public ::testing::Test {
protected:
    DocumentProperties() : previous(tavro::GetBookServiceFactory()) {
        tavro::BookServiceFactory f = previous;
        f.editing = tavro::MakeUpdateEditingService;
        tavro::SetBookServiceFactory(f);
    }
    ~DocumentProperties() override { tavro::SetBookServiceFactory(previous); }

    std::string fixture(const std::string &name, const std::string &catalogEntries) {
        tavro::test::PdfBuilder b;
        b.addPageTree(2, "");
        const int info =
            b.addObject("<< /Title (Plan) /Author (Kim) /Creator (Writer) /CreationDate (D:20200708153012+09'00') >>");
        b.setTrailer("Info", std::to_string(info) + " 0 R");
        b.replaceAll("/Type /Catalog", "/Type /Catalog " + catalogEntries);
        return dir.writeFile(name, b.build());
    }
    std::unique_ptr<CPDFBook> open(const std::string &path) {
        auto book = std::make_unique<CPDFBook>(kEditorBookName);
        EXPECT_EQ(book->OpenFile(path), 1);
        return book;
    }
    QString shown(CDocInfoDlg &d, const char *caption, int grid = 0) {
        return (grid == 0 ? d.descriptions() : d.security())->value(caption).value_or("(none)");
    }

    tavro::BookServiceFactory previous;
    plat::test::TestUi ui;
    tavro::test::TempDir dir;
};

TEST_F(DocumentProperties, ShowsInformationFileFactsAndView) {
    const std::string path = fixture("plan.pdf", "/PageLayout /TwoPageLeft /ViewerPreferences << /Direction /R2L >>");
    auto book = open(path);
    CDocInfoDlg d;
    d.m_book = book.get();
    d.OnInitDialog();
    EXPECT_EQ(shown(d, "Title"), "Plan");
    EXPECT_EQ(shown(d, "Subject"), "");
    EXPECT_EQ(shown(d, "Application"), "Writer");
    EXPECT_EQ(shown(d, "Creation Date"), "2020/07/08 PM 03:30:12");
    EXPECT_EQ(shown(d, "Modified Date"), "(none)");  // only entries that exist
    EXPECT_EQ(shown(d, "Number of pages"), "2");
    EXPECT_EQ(shown(d, "Page Size"), "215.9 x 279.4 mm (8.50 x 11.00 in)");
    EXPECT_EQ(shown(d, "File Path"), QString::fromStdString(path));
    EXPECT_TRUE(shown(d, "File size").endsWith(" Bytes)"));
    EXPECT_EQ(shown(d, "Reading Direction").trimmed(), "from right to left (Binding on right)");
    EXPECT_EQ(shown(d, "Page Layout").trimmed(), "Two");
    EXPECT_EQ(shown(d, "Cover Page on two page view.").trimmed(), "Do not Show Cover");
    EXPECT_EQ(Categories(d.security()), (QStringList{"Document Security", "Overview of document restrictions"}));
    EXPECT_EQ(shown(d, "Security Methods", 1), "Disable the security");

    // "Single" makes the cover read-only at once, "Two" editable again.
    plat::PropertyItem *layout = CDocInfoDlg::FindItemByTag(*d.descriptions(), "View.PageLayout");
    plat::PropertyItem *cover = CDocInfoDlg::FindItemByTag(*d.descriptions(), "View.CoverPage");
    ASSERT_TRUE(layout && cover);
    EXPECT_FALSE(cover->readOnly());
    ASSERT_TRUE(d.descriptions()->setValue("Page Layout", layout->options().value(1)));
    EXPECT_TRUE(cover->readOnly());
    ASSERT_TRUE(d.descriptions()->setValue("Page Layout", layout->options().value(2)));
    EXPECT_FALSE(cover->readOnly());
    d.reject();  // nothing written
    EXPECT_EQ(book->m_modified, 0);
}

TEST_F(DocumentProperties, InitialTabOutsideTheTabsShowsTheFirst) {
    auto book = open(fixture("tabs.pdf", ""));
    for (const auto &[asked, shownTab] : {std::pair{0, 0}, {1, 1}, {5, 0}, {-1, 0}}) {
        CDocInfoDlg d;
        d.m_book = book.get();
        d.m_initialTab = asked;
        d.OnInitDialog();
        EXPECT_EQ(d.tabs().tabs()->currentIndex(), shownTab) << asked;
        EXPECT_EQ(d.tabs().tabs()->tabText(0), "Descriptions");
        EXPECT_EQ(d.tabs().tabs()->tabText(1), "Security");
    }
    // Without a book there are no tabs, and OK writes nothing.
    CDocInfoDlg empty;
    empty.OnInitDialog();
    EXPECT_EQ(empty.tabs().tabs()->count(), 0);
    Press(empty, true);
}

using DocumentPropertiesReference = DocumentProperties;

TEST_F(DocumentPropertiesReference, SavedEditsReadBack) {
    REQUIRE_TOOL("qpdf");
    const std::string path = fixture("edit.pdf", "/ViewerPreferences << /Direction /R2L >> /PageLayout /SinglePage");
    auto book = open(path);
    CDocInfoDlg d;
    d.m_book = book.get();
    int refreshed = 0;
    d.m_refreshView = [&] { ++refreshed; };
    d.OnInitDialog();
    ASSERT_TRUE(d.descriptions()->setValue("Title", "New plan"));
    ASSERT_TRUE(d.descriptions()->setValue("Author", QString::fromUtf8("\xea\xb9\x80 Kim")));
    plat::PropertyItem *direction = CDocInfoDlg::FindItemByTag(*d.descriptions(), "View.ReadingOrder");
    plat::PropertyItem *layout = CDocInfoDlg::FindItemByTag(*d.descriptions(), "View.PageLayout");
    ASSERT_TRUE(d.descriptions()->setValue("Reading Direction", direction->options().value(0)));  // Undefined
    ASSERT_TRUE(d.descriptions()->setValue("Page Layout", layout->options().value(4)));           // two page scroll
    Press(d, true);
    EXPECT_EQ(book->m_modified, 1);
    EXPECT_EQ(refreshed, 1);
    const std::string saved = dir.file("saved.pdf");
    ASSERT_EQ(book->SaveCopyAs(saved), 1);
    EXPECT_EQ(tavro::test::QpdfProblems(saved), "");

    auto again = open(saved);
    EngineDocument *doc = again->m_renderer->m_doc.get();
    tavro::ScopedValue catalog, info, prefs, layoutName;
    const ObjRef root = doc->getXRef()->getRoot();
    doc->getXRef()->fetch(root.num, root.gen, &catalog);
    // Direction was ViewerPreferences' only entry: the dictionary is gone.
    EXPECT_FALSE(catalog->getDict()->hasKey("ViewerPreferences"));
    catalog->dictGetResolved("PageLayout", &layoutName);
    EXPECT_TRUE(layoutName->isName("TwoColumnRight"));
    CDocInfoDlg shownAgain;
    shownAgain.m_book = again.get();
    shownAgain.OnInitDialog();
    EXPECT_EQ(shownAgain.descriptions()->value("Title").value_or("?"), "New plan");
    EXPECT_EQ(shownAgain.descriptions()->value("Author").value_or("?"), QString::fromUtf8("\xea\xb9\x80 Kim"));
    // The XMP packet carries them too.
    std::string bytes;
    ASSERT_TRUE(dir.readFile("saved.pdf", &bytes));
    EXPECT_NE(bytes.find("New plan"), std::string::npos);
    EXPECT_NE(bytes.find("<x:xmpmeta"), std::string::npos);
}

TEST_F(DocumentPropertiesReference, DirectionKeepsOtherViewerPreferences) {
    REQUIRE_TOOL("qpdf");
    auto book = open(fixture("prefs.pdf", "/ViewerPreferences << /Direction /R2L /HideToolbar true >>"));
    CDocInfoDlg d;
    d.m_book = book.get();
    d.OnInitDialog();
    plat::PropertyItem *direction = CDocInfoDlg::FindItemByTag(*d.descriptions(), "View.ReadingOrder");
    ASSERT_TRUE(d.descriptions()->setValue("Reading Direction", direction->options().value(1)));
    Press(d, true);
    const std::string saved = dir.file("prefs-saved.pdf");
    ASSERT_EQ(book->SaveCopyAs(saved), 1);
    EXPECT_EQ(tavro::test::QpdfProblems(saved), "");
    std::string bytes;
    ASSERT_TRUE(dir.readFile("prefs-saved.pdf", &bytes));
    EXPECT_NE(bytes.find("/L2R"), std::string::npos);
    EXPECT_NE(bytes.rfind("HideToolbar"), bytes.find("HideToolbar"));  // written again in the update
}

TEST_F(DocumentPropertiesReference, ADocumentWithoutInformationGetsIt) {
    REQUIRE_TOOL("qpdf");
    auto book = open(dir.writeFile("bare.pdf", tavro::test::PdfBuilder::minimalDocument(1, "")));
    CDocInfoDlg d;
    d.m_book = book.get();
    d.OnInitDialog();
    EXPECT_EQ(shown(d, "Title"), "");
    EXPECT_EQ(shown(d, "Application"), "(none)");
    ASSERT_TRUE(d.descriptions()->setValue("Keywords", "plans, maps"));
    Press(d, true);
    const std::string saved = dir.file("bare-saved.pdf");
    ASSERT_EQ(book->SaveCopyAs(saved), 1);
    EXPECT_EQ(tavro::test::QpdfProblems(saved), "");
    auto again = open(saved);
    CDocInfoDlg shownAgain;
    shownAgain.m_book = again.get();
    shownAgain.OnInitDialog();
    EXPECT_EQ(shownAgain.descriptions()->value("Keywords").value_or("?"), "plans, maps");
}

TEST_F(DocumentProperties, SignedUnencryptedDocumentRestrictsEverything) {
    tavro::test::ScopedBookStandIns standIns;
    standIns.log.fieldTree = true;
    standIns.log.signedSignature = true;
    auto book = open(fixture("signed.pdf", ""));
    CDocInfoDlg d;
    d.m_book = book.get();
    d.OnInitDialog();
    plat::PropertyGrid *grid = d.security();
    for (const char *caption :
         {"Print", "Copy or Extract Contents", "Annotations", "Document Assembly", "Fill out form fields"})
        EXPECT_EQ(ItemIn(grid, "Overview of document restrictions", caption)->value(), "Not Allowed") << caption;
    // A locked book's texts are read-only.
    EXPECT_TRUE(d.descriptions()->item("Title")->readOnly());
}

using DocumentPropertiesCorpus = DocumentProperties;

TEST_F(DocumentPropertiesCorpus, EveryCorpusFileShowsItsProperties) {
    REQUIRE_CORPUS();
    const std::vector<std::string> files = tavro::test::CorpusPdfFiles();
    for (const std::string &path : files) {
        if (!tavro::test::CorpusFileShouldOpen(path)) continue;
        auto book = open(path);
        if (!book->IsOpen()) continue;  // reported by open()
        CDocInfoDlg d;
        d.m_book = book.get();
        d.OnInitDialog();
        EXPECT_EQ(shown(d, "Number of pages"), QString::number(book->m_pageCount)) << path;
        EXPECT_TRUE(shown(d, "File size").endsWith(" Bytes)")) << path;
        const QString created = shown(d, "Creation Date");
        // A date the file holds in PDF form shows in display form.
        EXPECT_FALSE(created.startsWith("D:") && created.size() > 15) << path << ": " << created.toStdString();
        EXPECT_EQ(Categories(d.security()), (QStringList{"Document Security", "Overview of document restrictions"}))
            << path;
    }
}

TEST_F(DocumentPropertiesReference, EncryptedFixturesShowMethodPasswordsAndBits) {
    REQUIRE_TOOL("qpdf");
    const std::string plain = tavro::test::PdfBuilder::minimalDocument(1, "");
    struct Case {
        const char *name;
        std::initializer_list<std::string_view> options;
        const char *algorithm;
        const char *print, *copy, *accessibility;
    };
    const Case cases[] = {
        {"rc4",
         {"128", "--use-aes=n", "--print=none", "--accessibility=n"},
         "128-bit RC4",
         "Not Allowed",
         "Allowed",
         "Not Allowed"},
        {"aes128", {"128", "--use-aes=y", "--extract=n"}, "128-bit AES", "Allowed", "Not Allowed", "Allowed"},
        {"aes256", {"256", "--print=none"}, "256-bit AES", "Not Allowed", "Allowed", "Allowed"},
    };
    for (const Case &c : cases) {
        const std::string bytes = tavro::test::QpdfEncrypted(dir.path(), plain, c.options);
        ASSERT_FALSE(bytes.empty()) << c.name;
        auto book = open(dir.writeFile(std::string(c.name) + ".pdf", bytes));
        CDocInfoDlg d;
        d.m_book = book.get();
        d.m_initialTab = 1;
        d.OnInitDialog();
        plat::PropertyGrid *grid = d.security();
        auto detail = [&](const char *caption) {
            const plat::PropertyItem *i = ItemIn(grid, "Details", caption);
            return i ? i->value().toStdString() : std::string("(none)");
        };
        EXPECT_EQ(grid->value("Security Methods").value_or("?"), "Standard Security(Password Security)") << c.name;
        EXPECT_EQ(detail("Open Password"), "No") << c.name;  // empty user password
        EXPECT_EQ(detail("Permissions Password"), "Yes") << c.name;
        EXPECT_EQ(detail("Encryption Algorithm"), c.algorithm) << c.name;
        EXPECT_EQ(detail("Print"), c.print) << c.name;
        EXPECT_EQ(detail("Copy or Extract Contents"), c.copy) << c.name;
        EXPECT_EQ(detail("Extraction of the contents for accessibility"), c.accessibility) << c.name;
        EXPECT_EQ(ItemIn(grid, "Overview of document restrictions", "Extraction of the contents for accessibility")
                      ->value()
                      .toStdString(),
                  c.accessibility)
            << c.name;
        EXPECT_EQ(ItemIn(grid, "Overview of document restrictions", "Print")->value().toStdString(), c.print) << c.name;
        EXPECT_EQ(d.tabs().tabs()->currentIndex(), 1);
    }
}

}  // namespace
