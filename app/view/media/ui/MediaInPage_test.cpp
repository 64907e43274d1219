// A rendition link of a page plays its embedded WAVE through the program's
// players once the scripted trust answer allows it.
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "book/BookServices.h"
#include "book/DocEvents.h"
#include "document/MediaAction.h"
#include "support/Fixtures.h"
#include "support/PagesDocument.h"
#include "support/Require.h"
#include "support/view/LinkViewFixture.h"
#include "ui/qt/media/QtMediaBackend.h"
#include "view/ViewConstants.h"
#include "view/media/MediaPlayers.h"
#include "view/media/MultimediaTrust.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;
constexpr int kWaitMs = 15000;
constexpr int kScreen = 40;

std::string WaveLinkDocument(const std::string &wave) {
    test::PdfBuilder b;
    b.addObjectAt(kScreen, 0, "<< /Type /Annot /Subtype /Screen /Rect [100 400 300 600] /A 41 0 R >>");
    b.addObjectAt(41, 0, "<< /S /Rendition /OP 0 /AN 40 0 R /R 42 0 R >>");
    b.addObjectAt(42, 0,
                  "<< /S /MR /C << /S /MCD /CT (audio/wav) /D << /Type /Filespec /F (tone.wav) /EF << /F 43 0 R >> >> "
                  "/P << /TF (TEMPACCESS) >> >> >>");
    b.addStreamAt(43, 0, "/Type /EmbeddedFile", wave);
    return test::PagesDocument(b, {"/MediaBox [0 0 612 792] /Annots [40 0 R]"});
}

class MediaInPage : public test::LinkViewFixture {
protected:
    void SetUp() override {
        LinkViewFixture::SetUp();
        ForgetTrustedMediaDocuments();
        plat::InstallQtMediaBackend();
        InstallMediaPlayers();
    }
    void TearDown() override {
        LinkViewFixture::TearDown();
        MediaPlayerManager::SetTrustCheck({});
        BookServiceFactory services = GetBookServiceFactory();
        services.extractMediaFile = nullptr;
        SetBookServiceFactory(services);
        plat::InstallMediaBackendFactory({});
        ForgetTrustedMediaDocuments();
    }
    // Opens the document and records the window's media events.
    void OpenRecording(const std::string &bytes) {
        Open(bytes, kViewModeSinglePage);
        window->setDocEventHandler([this](uint32_t code, intptr_t lParam) {
            if (code == DOC_EVENT_MEDIA_STATE && lParam == kScreen) ++started;
            return view->OnDocEvent(code, lParam);
        });
    }
    int started = 0;
};

using MediaInPageReference = MediaInPage;

TEST_F(MediaInPageReference, TrustedWaveLinkStartsAPlayer) {
    REQUIRE_TOOL("sox");
    const std::string wavePath = dir.file("tone.wav");
    ASSERT_EQ(test::RunTool("sox -n -r 22050 -c 1 -b 16 '" + wavePath + "' synth 1.5 sine 660", nullptr), 0);
    std::string wave;
    ASSERT_TRUE(test::ReadFileBytes(wavePath, &wave));
    OpenRecording(WaveLinkDocument(wave));

    ui.prompt.answerDialog(kProtectDialogName, plat::Answer::Ok, {{kProtectOnce, "1"}, {kProtectAlways, "0"}});
    view->OnLButtonDown(MK_LBUTTON, Centre(1, 100, 400, 300, 600));
    view->OnLButtonUp(MK_LBUTTON, Centre(1, 100, 400, 300, 600));
    ASSERT_EQ(ui.prompt.dialogs(), std::vector<std::string>{kProtectDialogName});
    EXPECT_TRUE(QTest::qWaitFor([&] { return started > 0; }, kWaitMs)) << "205 never came";
    MediaPlayerManager::ScopedLock lock;
    IMediaPlayer *player = MediaPlayerManager::FirstPlayer(window.get());
    ASSERT_NE(player, nullptr);
    const MediaPlaySettings &s = *player->GetPlay().settings;
    // The clip lies in the document's folder inside the private one.
    EXPECT_TRUE(s.isTempFile);
    EXPECT_EQ(fs::path(s.mediaPath).extension(), ".wav");
    EXPECT_TRUE(s.mediaPath.starts_with(GetAppTempFolder())) << s.mediaPath;
    EXPECT_EQ(s.documentPath, path);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->GetPosition() > 0.1; }, kWaitMs));
}

TEST_F(MediaInPage, DocumentShownUnderAnotherNameIsNeverRemembered) {
    OpenRecording(WaveLinkDocument("RIFF"));
    // As a document opened from an attachment of another one.
    book->m_sourceName = u"/docs/parent.pdf";
    ui.prompt.answerDialog(kProtectDialogName, plat::Answer::Ok, {{kProtectOnce, "0"}, {kProtectAlways, "1"}});
    view->OnLButtonDown(MK_LBUTTON, Centre(1, 100, 400, 300, 600));
    view->OnLButtonUp(MK_LBUTTON, Centre(1, 100, 400, 300, 600));
    EXPECT_EQ(ui.prompt.dialogs().size(), 1u);
    EXPECT_TRUE(ui.profile.valueNames(TrustedMediaKey()).empty());
}

std::vector<fs::path> FilesIn(const std::string &folder) {
    std::vector<fs::path> files;
    for (const auto &entry : fs::recursive_directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(MediaInPage, RefusedLinkWritesNoClipAndPlaysNothing) {
    OpenRecording(WaveLinkDocument("RIFF"));
    const std::vector<fs::path> before = FilesIn(GetAppTempFolder());
    ui.prompt.answerDialog(kProtectDialogName, plat::Answer::Cancel);
    view->OnLButtonDown(MK_LBUTTON, Centre(1, 100, 400, 300, 600));
    view->OnLButtonUp(MK_LBUTTON, Centre(1, 100, 400, 300, 600));
    MediaPlayerManager::ScopedLock lock;
    EXPECT_EQ(MediaPlayerManager::FirstPlayer(window.get()), nullptr);
    EXPECT_EQ(FilesIn(GetAppTempFolder()), before);
    EXPECT_EQ(started, 0);
}

}  // namespace
}  // namespace tavro
