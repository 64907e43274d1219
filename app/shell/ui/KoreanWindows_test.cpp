// The program in Korean: the main window and every box its commands open
// show no caption in English letters only, apart from proper names.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <set>

#include "book/ViewerSettings.h"
#include "commands/CommandIds.h"
#include "shell/FrameCommands.h"
#include "shell/ShellFolders.h"
#include "shell/ui/CMainFrame.h"
#include "support/NumeralPages.h"
#include "support/shell/ui/WholeProgramTest.h"
#include "support/ui/TestUi.h"
#include "tavro/ResourceStrings.h"
#include "ui/core/Profile.h"
#include "ui/qt/QtTimers.h"
#include "ui/qt/Ribbon.h"
#include "view/ViewAccelerators.h"
#include "view/ui/ViewMenu.h"

namespace {

// Names that stay as they are in every language.
const char *const kProperNames[] = {"Tavro Reader", "Tavro", "PDF", "Ctrl", "Shift", "Alt", "Esc", "Tab",
                                    "Enter",        "Home",  "End", "PgUp", "PgDn",  "F1",  "HWP", "HTML",
                                    "JPEG",         "XFDF",  "FDF", "XML",  "AES",   "RC4", "URL", "ID",
                                    "DPI",          "dpi",   "pt",  "mm",   "cm",    "in",  "px"};

// A text with English words and nothing else a Korean reader reads.
bool EnglishOnly(QString text) {
    text.remove('&');
    for (const char *name : kProperNames) text.replace(QString::fromUtf8(name), " ");
    int letters = 0;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) return false;
        if (c.isLetter()) ++letters;
    }
    return letters >= 2;
}

QString Plain(const QString &text) {
    if (!Qt::mightBeRichText(text)) return text;
    QTextDocument d;
    d.setHtml(text);
    return d.toPlainText();
}

// The window's own captions: title, labels, buttons, group titles, tabs and
// column headings (not what the document or the user typed: the main
// window's title is the document's name).
std::set<std::string> EnglishCaptions(QWidget *root, bool withTitle = true) {
    std::set<std::string> out;
    auto check = [&](const QString &text, const char *kind) {
        if (EnglishOnly(Plain(text))) out.insert(std::string(kind) + " \"" + Plain(text).toStdString() + "\"");
    };
    if (withTitle) check(root->windowTitle(), "title");
    for (QLabel *l : root->findChildren<QLabel *>())
        if (l->isVisibleTo(root)) check(l->text(), "label");
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>())
        if (b->isVisibleTo(root)) check(b->text(), "button");
    for (QGroupBox *g : root->findChildren<QGroupBox *>())
        if (g->isVisibleTo(root)) check(g->title(), "group");
    for (QTabBar *t : root->findChildren<QTabBar *>())
        if (t->isVisibleTo(root))
            for (int i = 0; i < t->count(); ++i) check(t->tabText(i), "tab");
    for (QTableWidget *t : root->findChildren<QTableWidget *>())
        for (int c = 0; c < t->columnCount(); ++c)
            if (QTableWidgetItem *h = t->horizontalHeaderItem(c)) check(h->text(), "heading");
    return out;
}

class KoreanWindows : public tavro::test::WholeProgramTest {
protected:
    plat::test::TestUi ui;
    plat::QtTimers timers;
    plat::ScopedServices services{plat::Services{&timers, &ui.clipboard, &ui.prompt, &ui.launcher, &ui.modules,
                                                 &ui.printers, &ui.http, &ui.profile}};

    void TearDown() override {
        WholeProgramTest::TearDown();
        tavro::UnloadStringTable();
    }
    // Runs the command; the box it opens is read and closed.
    std::set<std::string> BoxCaptions(int id) {
        std::set<std::string> found;
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box || box == frame) return;
            seen = true;
            found = EnglishCaptions(box);
            if (auto *d = qobject_cast<QDialog *>(box))
                d->reject();
            else
                box->close();
        });
        poll.start(20);
        frame->dispatchCommand(id);
        poll.stop();
        if (!seen) found.insert("(no box opened)");
        return found;
    }
};

TEST_F(KoreanWindows, TheFrameAndItsBoxesSpeakKorean) {
    ui.profile.write(plat::SettingsKeyPath(tavro::kProfileName), "Lang", plat::ProfileValue::String("kor"));
    Open(dir.writeFile("three.pdf", tavro::test::NumeralPagesDocument(3)));
    ASSERT_STRNE(tavro::FindResourceString(106), "Untitled") << "the Korean table is not loaded";
    EXPECT_EQ(EnglishCaptions(frame, false), std::set<std::string>{}) << "the main window";
    // The ribbon's own texts: its customisation menu and tooltips.
    plat::Ribbon *ribbon = frame->ribbon();
    ribbon->buildTabs();
    for (QAction *a : ribbon->customiseMenu()->actions())
        EXPECT_FALSE(EnglishOnly(a->text())) << a->text().toStdString();
    for (QToolButton *b : ribbon->findChildren<QToolButton *>())
        if (b->text().isEmpty() || b->arrowType() != Qt::NoArrow) {
            EXPECT_FALSE(EnglishOnly(b->toolTip())) << b->toolTip().toStdString();
        }
    for (QToolButton *b : ribbon->backstage()->findChildren<QToolButton *>())
        EXPECT_FALSE(EnglishOnly(b->toolTip())) << b->toolTip().toStdString();
    // The annotation layer's context menus.
    for (int id : {tavro::kMenuAnnotation, tavro::kMenuAnnotAttachment, tavro::kMenuAnnotSound}) {
        QMenu menu;
        tavro::FillViewMenu(
            &menu, tavro::ViewContextMenu(id), [](int, bool *, bool *) {}, [](int) {}, &menu);
        std::vector<QMenu *> menus{&menu};
        for (size_t m = 0; m < menus.size(); ++m)
            for (QAction *a : menus[m]->actions()) {
                if (a->menu()) menus.push_back(a->menu());
                EXPECT_FALSE(EnglishOnly(a->text())) << "menu " << id << ": " << a->text().toStdString();
            }
    }
    std::vector<int> boxes(std::begin(tavro::kFrameBoxCommands), std::end(tavro::kFrameBoxCommands));
    // The form download box is its template's plain dialog in every language.
    boxes.erase(std::remove(boxes.begin(), boxes.end(), tavro::kCmdDownloadForm), boxes.end());
    // Remove Watermarks asks through a message box, not a window of its own.
    boxes.erase(std::remove(boxes.begin(), boxes.end(), tavro::kCmdRemoveWatermarks), boxes.end());
    // Reduce File Size asks through the seam's file dialog first.
    boxes.erase(std::remove(boxes.begin(), boxes.end(), tavro::kCmdReduceFileSize), boxes.end());
    boxes.push_back(tavro::kCmdAppAbout);
    boxes.push_back(tavro::kCmdFilePrint);
    for (int id : boxes) {
        bool enabled = false, checked = false;
        frame->CommandState(id, &enabled, &checked);
        if (!enabled) continue;  // the security tab of a document without security
        EXPECT_EQ(BoxCaptions(id), std::set<std::string>{}) << "command " << id;
    }
}

}  // namespace
