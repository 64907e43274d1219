#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "annotations/ui/CStampModName.h"
#include "annotations/ui/CStampTmplDlg.h"
#include "annotations/ui/CUserStampDlg.h"
#include "annotations/ui/CUserStampPreview.h"
#include "book/EngineStartup.h"
#include "support/NumberedPages.h"
#include "support/TempDir.h"
#include "support/ui/TestPrompt.h"
#include "ui/core/Services.h"

namespace tavro {
namespace {

using test::TempDir;

constexpr int kOk = 0x00000400;  // QDialogButtonBox::Ok, as CUserStampDlg::button takes it

class StampDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        InitEngineGlobals(nullptr, nullptr);
        plat::Services services;
        services.prompt = &prompt;
        scope = std::make_unique<plat::ScopedServices>(services);
        source = dir.writeFile("five.pdf", test::NumberedPages(5));
        folder = dir.path() + "/Stamp";
        mkdir(folder.c_str(), 0700);
    }
    void TearDown() override {
        scope.reset();
        ShutdownEngineGlobals();
    }

    // Saves the dialog's picture for a person to look at when a check fails.
    void Keep(QWidget &w, const char *name) {
        if (HasFailure()) w.grab().save(QString("out/%1.png").arg(name));
    }

    static std::vector<std::string> Names(const QListWidget *list) {
        std::vector<std::string> names;
        for (int i = 0; i < list->count(); ++i) names.push_back(list->item(i)->text().toStdString());
        return names;
    }

    TempDir dir;
    plat::test::TestPrompt prompt;
    std::unique_ptr<plat::ScopedServices> scope;
    std::string source, folder;
};

// Whether the preview shows something darker than its gray backdrop.
bool PreviewShowsAPicture(CUserStampPreview *preview) {
    const QImage shot = preview->grab().toImage();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 40) return true;
    return false;
}

TEST_F(StampDialogs, TheTemplateDialogAddsRenamesMovesAndDeletesStamps) {
    CStampTmplDlg dialog(nullptr, folder);
    dialog.resize(640, 400);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.list()->count(), 0);

    // Each addition picks a page of the five-page file and names it.
    auto addPage = [&](int page, const char *name) {
        dialog.runCreation = [&, page, name](CUserStampDlg &create) {
            create.OnFileChosen(source);
            for (int p = 1; p < page; ++p) QTest::mouseClick(create.button(CUserStampDlg::kNextPage), Qt::LeftButton);
            EXPECT_EQ(create.pageLabel()->text(), QString("%1 / 5").arg(page));
            QTest::keyClicks(create.nameEdit(), name);
            QTest::mouseClick(create.button(kOk), Qt::LeftButton);
            return create.result() == QDialog::Accepted;
        };
        QTest::mouseClick(dialog.button(CStampTmplDlg::kAddStamp), Qt::LeftButton);
    };
    addPage(3, "Third");
    EXPECT_EQ(Names(dialog.list()), (std::vector<std::string>{"Third"}));
    EXPECT_EQ(dialog.fileEdit()->text().toStdString(), source);
    EXPECT_TRUE(PreviewShowsAPicture(dialog.preview()));
    addPage(5, "Fifth");
    EXPECT_EQ(Names(dialog.list()), (std::vector<std::string>{"Third", "Fifth"}));
    EXPECT_EQ(dialog.list()->currentRow(), 1);
    EXPECT_EQ(dialog.store().records()[1].page, u"2");

    // An empty name warns and keeps the dialog; the next name is taken.
    dialog.runNameDialog = [&](QDialog &d) {
        auto &rename = static_cast<CStampModName &>(d);
        rename.nameEdit()->clear();
        rename.accept();
        EXPECT_EQ(rename.result(), 0);
        QTest::keyClicks(rename.nameEdit(), "Last");
        rename.accept();
        return rename.result() == QDialog::Accepted;
    };
    prompt.answerMessageBox(plat::Answer::Ok);
    QTest::mouseClick(dialog.button(CStampTmplDlg::kModifyName), Qt::LeftButton);
    ASSERT_EQ(prompt.messageBoxes().size(), 1u);
    EXPECT_EQ(prompt.messageBoxes()[0].text, "The name of the stamp was not entered.");
    EXPECT_EQ(prompt.messageBoxes()[0].caption, "The name left blank");
    EXPECT_EQ(Names(dialog.list()), (std::vector<std::string>{"Third", "Last"}));

    QTest::mouseClick(dialog.button(CStampTmplDlg::kMoveTop), Qt::LeftButton);
    EXPECT_EQ(Names(dialog.list()), (std::vector<std::string>{"Last", "Third"}));
    EXPECT_EQ(dialog.list()->currentRow(), 0);
    QTest::mouseClick(dialog.button(CStampTmplDlg::kMoveTop), Qt::LeftButton);  // already first
    EXPECT_EQ(Names(dialog.list()), (std::vector<std::string>{"Last", "Third"}));
    // The index is written in list order and read so by a new dialog.
    {
        CStampTmplDlg again(nullptr, folder);
        EXPECT_EQ(Names(again.list()), (std::vector<std::string>{"Last", "Third"}));
    }

    QTest::mouseClick(dialog.button(CStampTmplDlg::kDeleteStamp), Qt::LeftButton);
    EXPECT_EQ(Names(dialog.list()), (std::vector<std::string>{"Third"}));
    EXPECT_EQ(dialog.store().records()[0].page, u"1");
    QTest::mouseClick(dialog.button(CStampTmplDlg::kDeleteStamp), Qt::LeftButton);
    EXPECT_EQ(dialog.list()->count(), 0);
    EXPECT_FALSE(dialog.preview()->HasImage());
    EXPECT_NE(access((folder + "/UStamp.pdf").c_str(), F_OK), 0);
    EXPECT_NE(access((folder + "/UStamp.xml").c_str(), F_OK), 0);
    Keep(dialog, "stamp-template");
}

TEST_F(StampDialogs, TheCreationDialogTakesImagesAndWarnsOfWhatItCannotUse) {
    CUserStampDlg create;
    create.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&create));
    EXPECT_FALSE(create.button(kOk)->isEnabled());

    // A one-page file does not move on the page buttons.
    const std::string one = dir.writeFile("one.pdf", test::NumberedPages(1));
    create.OnFileChosen(one);
    QTest::mouseClick(create.button(CUserStampDlg::kNextPage), Qt::LeftButton);
    EXPECT_EQ(create.page(), 1);
    EXPECT_EQ(create.pageLabel()->text(), "1 / 1");

    // An image enables OK but not the page buttons, and shows fitted.
    QImage picture(300, 120, QImage::Format_RGB32);
    picture.fill(Qt::black);
    const std::string png = dir.path() + "/mark.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(png)));
    create.OnFileChosen(png);
    EXPECT_EQ(create.kind(), CUserStampDlg::kImage);
    EXPECT_TRUE(create.button(kOk)->isEnabled());
    EXPECT_FALSE(create.button(CUserStampDlg::kNextPage)->isEnabled());
    EXPECT_EQ(create.preview()->mode(), CUserStampPreview::kFittedImage);
    EXPECT_TRUE(PreviewShowsAPicture(create.preview()));
    // Wider than the control: scaled to its width less the margins.
    const plat::Rect fitted = create.preview()->PictureRect(260, 260);
    EXPECT_EQ(fitted.X, 10);
    EXPECT_EQ(fitted.Width, 240);

    // No name: 51/52; a damaged image: 54/55; the dialog stays open both times.
    prompt.answerMessageBox(plat::Answer::Ok);
    create.accept();
    EXPECT_EQ(create.result(), 0);
    const std::string damaged = dir.writeFile("broken.png", "\x89PNG not really");
    create.OnFileChosen(damaged);
    QTest::keyClicks(create.nameEdit(), "Broken");
    prompt.answerMessageBox(plat::Answer::Ok);
    create.accept();
    EXPECT_EQ(create.result(), 0);
    ASSERT_EQ(prompt.messageBoxes().size(), 2u);
    EXPECT_EQ(prompt.messageBoxes()[0].caption, "The name left blank");
    EXPECT_EQ(prompt.messageBoxes()[1].text, "Unable to save the image.");
    EXPECT_EQ(prompt.messageBoxes()[1].caption, "Stamp Creation");

    // A good image is made into a one-page PDF the owner adds.
    create.OnFileChosen(png);
    create.accept();
    EXPECT_EQ(create.result(), QDialog::Accepted);
    EXPECT_NE(create.path(), png);
    UserStampStore store(folder);
    store.Load();
    ASSERT_TRUE(store.AddFromImagePage(create.path(), create.sourcePath(), u"Mark")) << store.lastError();
    EXPECT_EQ(store.records()[0].file, u"" + QString::fromStdString(png).toStdU16String());
    Keep(create, "stamp-create");
}

}  // namespace
}  // namespace tavro
