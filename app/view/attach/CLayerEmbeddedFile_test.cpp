// The embedded-file layer on real books: the summary badge through the
// document's life, and attachments opened and saved as the pane asks.
#include "view/attach/CLayerEmbeddedFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "annotations/edit/book/EditorAnnotService.h"
#include "annotations/load/LoadingAnnotManager.h"
#include "base/Utf16.h"
#include "book/BookServices.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/UpdateEditingService.h"
#include "book/ViewerSettings.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/ui/TestUi.h"
#include "writer/update/EmbeddedFileStore.h"

namespace {

using plat::ui::Rect;
using tavro::CLayerEmbeddedFile;

// Records what the layer asks of the badge's surface.
struct Surface {
    int places = 0;
    bool shown = false;
    plat::ui::Rect rect;
    int alpha = -1;
    std::function<void()> click;
};

class RecordingSurface : public tavro::SummarySurface {
public:
    explicit RecordingSurface(Surface &s) : s_(s) {}
    void SetPicture(const std::vector<uint32_t> &, int, int alpha) override { s_.alpha = alpha; }
    void Place(const plat::ui::Rect &client) override { s_.rect = client, s_.shown = true, ++s_.places; }
    void Hide() override { s_.shown = false; }

private:
    Surface &s_;
};

// Documents with these attachments (name and bytes).
std::string AttachmentsDocument(const std::vector<std::pair<std::string, std::string>> &files) {
    tavro::test::PdfBuilder b;
    std::string names;
    int num = 20;
    for (const auto &[name, bytes] : files) {
        std::string literal;
        for (char c : name) {
            if (c == '(' || c == ')' || c == '\\') literal += '\\';
            literal += c;
        }
        b.addStreamAt(num + 1, 0, "/Type /EmbeddedFile", bytes);
        b.addObjectAt(num, 0,
                      "<< /Type /Filespec /F (" + literal + ") /UF (" + literal + ") /EF << /F " +
                          std::to_string(num + 1) + " 0 R >> >>");
        names += "(" + literal + ") " + std::to_string(num) + " 0 R ";
        num += 2;
    }
    return tavro::test::PagesDocument(b, {"/MediaBox [0 0 200 200]"}, "",
                                      "/Names << /EmbeddedFiles << /Names [" + names + "] >> >>");
}

class EmbeddedFileLayerTest : public tavro::test::BookEngineTest {
protected:
    void SetUp() override {
        BookEngineTest::SetUp();
        previous = tavro::GetBookServiceFactory();
        tavro::BookServiceFactory f;
        f.editing = tavro::MakeUpdateEditingService;
        tavro::SetBookServiceFactory(f);
        tavro::SummarySurfaces::SetFactory([this](plat::Window *, std::function<void()> clicked) {
            surface.click = std::move(clicked);
            return std::make_unique<RecordingSurface>(surface);
        });
        window.setClientRect({0, 0, 400, 300});
    }
    void TearDown() override {
        layer.reset();
        BookEngineTest::TearDown();
        tavro::SetBookServiceFactory(previous);
        tavro::SummarySurfaces::SetFactory({});
    }
    void Setting(const char *name, uint32_t value) {
        ui.profile.write(GetSettingsKeyPath(), name, plat::ProfileValue::Dword(value));
    }
    void Open(const std::string &path) {
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ASSERT_EQ(book->OpenFile(path), 1);
        layer = std::make_unique<CLayerEmbeddedFile>(book.get(), &window);
        layer->OnDocEvent(DOC_EVENT_VIEW_ATTACHED, 0);
    }
    int IndexOf(const std::u16string &fileName) {
        for (int i = 0; i < book->m_embeddedFiles->GetCount(); ++i)
            if (book->m_embeddedFiles->GetItem(i)->fileName == fileName) return i;
        return -1;
    }
    void Ask(int kind, const std::u16string &fileName) {
        const int index = IndexOf(fileName);
        ASSERT_GE(index, 0);
        layer->OnDocEvent(DOC_EVENT_ATTACHMENTS_CHANGED, PackDocEventArg(kind, index));
    }

    plat::test::TestUi ui;
    plat::test::TestWindow window;
    Surface surface;
    tavro::BookServiceFactory previous;
    tavro::test::TempDir dir;
    std::unique_ptr<CLayerEmbeddedFile> layer;
};

using EmbeddedFileLayerCorpusTest = EmbeddedFileLayerTest;

TEST_F(EmbeddedFileLayerCorpusTest, TheBadgeFollowsTheDocumentTheViewAndTheUser) {
    REQUIRE_CORPUS();
    const std::string corpus = tavro::test::CorpusFolder();
    Setting("EmbeddedFileSummaryIcon.Show", 1);
    Open(corpus + "/py-pdf-sample-files/025-attachment_with-attachment.pdf");
    ASSERT_EQ(book->m_embeddedFiles->GetCount(), 1);
    ASSERT_NE(layer->SummaryWindow(), nullptr);
    EXPECT_TRUE(surface.shown);
    EXPECT_EQ(surface.rect, (plat::ui::Rect{10, 10, 60, 60}));  // top-left, margin 10, size 50
    EXPECT_EQ(surface.alpha, 80 * 255 / 100);
    EXPECT_EQ(layer->SummaryWindow()->m_count, 1);

    // A click puts it away and asks the frame for the attachments pane.
    surface.click();
    EXPECT_FALSE(surface.shown);
    const auto posts = window.takePosts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0], std::make_pair(uint32_t(DOC_EVENT_FRAME_COMMAND), intptr_t(tavro::kCmdAttachmentsWindow)));
    // A change of the list does not bring it back; the next attach does.
    layer->OnDocEvent(DOC_EVENT_ATTACHMENTS_CHANGED, PackDocEventArg(tavro::kAttachListAdded, -1));
    EXPECT_FALSE(surface.shown);
    layer->OnDocEvent(DOC_EVENT_VIEW_ATTACHED, 0);
    EXPECT_TRUE(surface.shown);

    // The view hidden and shown again.
    layer->OnDocEvent(DOC_EVENT_WINDOW_MOVED, tavro::kViewHidden);
    EXPECT_FALSE(surface.shown);
    layer->OnDocEvent(DOC_EVENT_WINDOW_MOVED, tavro::kViewShown);
    EXPECT_TRUE(surface.shown);
    // Closing hides it, without a click to undo.
    layer->OnDocEvent(DOC_EVENT_DOC_CLOSED, 0);
    EXPECT_FALSE(surface.shown);
    EXPECT_EQ(layer->SummaryWindow()->m_count, 0);
    EXPECT_FALSE(layer->SummaryWindow()->m_dismissed);
}

TEST_F(EmbeddedFileLayerTest, WithoutTheSettingNoBadgeButEventsStillReachTheFrame) {
    Open(dir.writeFile("one.pdf", AttachmentsDocument({{"x.txt", "text"}})));
    ASSERT_EQ(book->m_embeddedFiles->GetCount(), 1);
    EXPECT_EQ(layer->OnDocEvent(DOC_EVENT_ATTACHMENTS_CHANGED, PackDocEventArg(tavro::kAttachListAdded, -1)), 0);
    EXPECT_EQ(layer->SummaryWindow(), nullptr);
    EXPECT_EQ(surface.places, 0);
}

TEST_F(EmbeddedFileLayerTest, BadgeSizeAndPlaceComeFromTheSettingsAndTheScreen) {
    Setting("EmbeddedFileSummaryIcon.Show", 1);
    Setting("EmbeddedFileSummaryIcon.Size", 20);
    Setting("EmbeddedFileSummaryIcon.Pos", 4);
    window.setDpi(144);
    Open(dir.writeFile("one.pdf", AttachmentsDocument({{"x.txt", "text"}})));
    // 20 is raised to 32, then 48 at 144 dpi; margin 10 becomes 15.
    EXPECT_EQ(surface.rect, (plat::ui::Rect{400 - 15 - 48, 300 - 15 - 48, 400 - 15, 300 - 15}));
    EXPECT_EQ(layer->SummaryWindow()->Size(), 48);
    EXPECT_EQ(layer->SummaryWindow()->Picture().size(), size_t(48 * 48));
}

TEST_F(EmbeddedFileLayerTest, APdfStartsAnInstanceWithItsWorkFileAndOtherFilesAskOnce) {
    const std::string path = dir.writeFile("files.pdf", AttachmentsDocument({{"A.PDF", "%PDF-1.4 a"},
                                                                             {"say \"hi\" now.pdf", "%PDF-1.4 b"},
                                                                             {"/mergefile:c.pdf", "%PDF-1.4 c"},
                                                                             {"x.txt", "text"},
                                                                             {"y.txt", "why"}}));
    Open(path);
    for (const std::u16string name : {u"A.PDF", u"say \"hi\" now.pdf", u"/mergefile:c.pdf"}) {
        const size_t before = ui.launcher.started().size();
        Ask(tavro::kAttachOpen, name);
        ASSERT_EQ(ui.launcher.started().size(), before + 1);
        const std::vector<std::string> &args = ui.launcher.started().back();
        ASSERT_EQ(args.size(), 4u);
        EXPECT_EQ(args[0], "/title:Attachment: " + plat::Utf16ToUtf8(name) + " (READONLY)");
        EXPECT_EQ(args[1], "/fake_pdf:" + path);
        EXPECT_EQ(args[2], "/openmem");
        // The work file: in the book's own temporary folder, read-only, not
        // executable, with the attachment's bytes.
        const std::string &work = args[3];
        EXPECT_EQ(work.rfind(book->m_tempFolder + "/", 0), 0u) << work;
        struct stat st {};
        ASSERT_EQ(stat(work.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0400u);
        std::string bytes;
        tavro::test::ReadFileBytes(work, &bytes);
        EXPECT_EQ(bytes.substr(0, 8), "%PDF-1.4");
    }
    EXPECT_TRUE(ui.prompt.messageBoxes().empty()) << "a PDF is not asked about";

    // x.txt asks once: after Yes, never again.
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    Ask(tavro::kAttachOpen, u"x.txt");
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 1u);
    EXPECT_NE(ui.prompt.messageBoxes()[0].text.find("'x.txt'"), std::string::npos);
    EXPECT_EQ(ui.prompt.messageBoxes()[0].caption, "Open File");
    ASSERT_EQ(ui.launcher.opened().size(), 1u);
    Ask(tavro::kAttachOpen, u"x.txt");
    EXPECT_EQ(ui.prompt.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.launcher.opened().size(), 2u);
    // No opens nothing and says nothing more.
    ui.prompt.answerMessageBox(plat::Answer::No);
    Ask(tavro::kAttachOpen, u"y.txt");
    EXPECT_EQ(ui.prompt.messageBoxes().size(), 2u);
    EXPECT_EQ(ui.launcher.opened().size(), 2u);
    // An index the store does not have does nothing.
    layer->OnDocEvent(DOC_EVENT_ATTACHMENTS_CHANGED, PackDocEventArg(tavro::kAttachOpen, 40));
    EXPECT_EQ(ui.prompt.messageBoxes().size(), 2u);
}

TEST_F(EmbeddedFileLayerTest, SavingProposesASafeNameAndWritesTheBytes) {
    Open(dir.writeFile("files.pdf", AttachmentsDocument({{"a:b.txt", "saved bytes"}})));
    const std::string target = dir.path() + "/out.txt";
    ui.prompt.answerFileDialog(plat::FileDialogResult{{target}, 0});
    Ask(tavro::kAttachSave, u"a:b.txt");
    ASSERT_EQ(ui.prompt.fileDialogs().size(), 1u);
    EXPECT_EQ(ui.prompt.fileDialogs()[0].fileName, "a_b.txt");
    std::string bytes;
    ASSERT_TRUE(tavro::test::ReadFileBytes(target, &bytes));
    EXPECT_EQ(bytes, "saved bytes");
    // Cancelled: nothing written, nothing said.
    ui.prompt.answerFileDialog(std::nullopt);
    Ask(tavro::kAttachSave, u"a:b.txt");
    EXPECT_TRUE(ui.prompt.messageBoxes().empty());
}

// A page with a FileAttachment annotation (object 30) holding note.txt.
std::string AnnotationAttachmentDocument() {
    tavro::test::PdfBuilder b;
    b.addStreamAt(31, 0, "/Type /EmbeddedFile", "noted");
    b.addObjectAt(30, 0,
                  "<< /Type /Annot /Subtype /FileAttachment /Rect [100 100 140 140] /F 4 /Name /PushPin "
                  "/FS << /Type /Filespec /F (note.txt) /UF (note.txt) /Desc (what it says) /EF << /F 31 0 R >> >> >>");
    return tavro::test::PagesDocument(b, {"/MediaBox [0 0 400 400] /Annots [30 0 R]"});
}

TEST_F(EmbeddedFileLayerTest, AnAttachmentAnnotationHasATooltipAndItsSelectionNamesItsItem) {
    tavro::BookServiceFactory f;
    f.editing = tavro::MakeUpdateEditingService;
    f.annotEditing = tavro::MakeAnnotEditingService;
    f.annotManager = MakeLoadingAnnotManager;
    tavro::SetBookServiceFactory(f);
    Open(dir.writeFile("annot.pdf", AnnotationAttachmentDocument()));
    layer->OnDocEvent(DOC_EVENT_ATTACHMENTS_CHANGED, PackDocEventArg(tavro::kAttachListAdded, -1));
    ASSERT_EQ(book->m_embeddedFiles->GetCount(), 1);
    ASSERT_EQ(book->m_annotManager->Count(), 1);

    book->m_bookView->Attach(&window);
    book->m_viewMode = tavro::kViewModeSinglePage;
    book->InitPageRange(book->m_bookView.get(), 1);
    book->SetZoom(100);
    book->LayoutPages(book->m_bookView.get());
    const tavro::BookPoint on = book->PagePointToDevice(1, 120, 120);
    const tavro::BookPoint off = book->PagePointToDevice(1, 300, 300);
    const intptr_t id = layer->OnToolHitTest(on);
    EXPECT_EQ(id, reinterpret_cast<intptr_t>(book->m_annotManager->GetModel(0)));
    EXPECT_EQ(layer->GetToolTipText(id), u"Attachment: note.txt\nwhat it says");
    EXPECT_EQ(layer->OnToolHitTest(off), -1);

    // The model selected: the pane hears which attachment it is.
    window.takePosts();
    layer->OnDocEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(tavro::kAttachSelected, 0));
    const auto posts = window.takePosts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0],
              std::make_pair(uint32_t(DOC_EVENT_ATTACHMENTS_CHANGED), PackDocEventArg(tavro::kAttachSelected, 0)));
    book->m_bookView->Attach(nullptr);
}

}  // namespace
