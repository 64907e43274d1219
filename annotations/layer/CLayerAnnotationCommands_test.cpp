// The annotation layer's commands over all annotations on real books:
// the filters, the notes of all models, Delete All and flattening, each
// with its undo.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "base/Utf16.h"
#include "book/BookServices.h"
#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "book/UndoStack.h"
#include "commands/CommandIds.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/Require.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/view/AnnotLayerViewTest.h"
#include "talk/Talk.h"
#include "talk/TalkClient.h"
#include "view/creators/CreatorServices.h"

namespace {

using namespace tavro;

constexpr const char *kAnnotatedBook = "py-pdf-sample-files/024-annotations_annotated_pdf.pdf";

std::string Square(const std::string &rect, const std::string &extra = "") {
    return "<< /Type /Annot /Subtype /Square /Rect [" + rect + "] /C [1 0 0] /IC [0 0 1] " + extra + " >>";
}

// The types of the models the filters let through, sorted.
std::vector<int> ShownTypes(CTavroAnnotManager &manager) {
    std::vector<int> types;
    for (int i = 0; i < manager.GetCount(); ++i)
        if (manager.IsShown(manager.GetAnnotation(i), -1)) types.push_back(manager.GetAnnotation(i)->type);
    std::sort(types.begin(), types.end());
    return types;
}

class Commands : public test::AnnotLayerViewTest {
protected:
    CmdUI State(int id) {
        CmdUI state;
        view->OnUpdateCmd(id, state);
        return state;
    }
    bool Enabled(int id) { return State(id).enabled; }
    bool Checked(int id) { return State(id).checked; }
};

class CorpusCommands : public Commands {
protected:
    // The annotated book of the corpus: a note, a highlight and Lucas's ink.
    bool OpenAnnotatedBook() {
        const std::string path = test::CorpusFolder() + "/" + kAnnotatedBook;
        if (!Open(path)) return false;
        MakeView();
        return manager()->GetCount() == 3;
    }
};

TEST_F(CorpusCommands, FiltersShowHideAndToggleByTypeAndAuthor) {
    REQUIRE_CORPUS();
    ASSERT_TRUE(OpenAnnotatedBook());
    manager()->SetDefaultAuthor(u"Lucas");
    const std::vector<int> all{kAnnotHighlight, kAnnotStickyNote, kAnnotInk};
    EXPECT_FALSE(Enabled(kCmdShowAllAnnots));
    struct Step {
        const char *what;
        int command;
        std::vector<int> shown;
    } steps[] = {
        {"hide all", kCmdHideAllAnnots, {}},
        {"show all", kCmdShowAllAnnots, all},
        {"the highlight out of all types: only it", kCmdFirstTypeFilter, {kAnnotHighlight}},
        {"the highlight again: nothing", kCmdFirstTypeFilter, {}},
        {"all types again", kCmdAllTypes, all},
        {"only mine", kCmdOnlyMine, {kAnnotInk}},
        {"all users", kCmdAllAuthors, all},
        {"an id of the range without a type changes nothing", 33040, all},
    };
    for (const Step &s : steps) {
        view->OnCmdMsg(s.command);
        std::vector<int> expected = s.shown;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ShownTypes(*manager()), expected) << s.what;
    }
    // Hide All turns itself off once nothing shows; the check marks follow.
    view->OnCmdMsg(kCmdHideAllAnnots);
    EXPECT_FALSE(Enabled(kCmdHideAllAnnots));
    EXPECT_TRUE(Enabled(kCmdShowAllAnnots));
    EXPECT_FALSE(Checked(kCmdAllAuthors));
    EXPECT_TRUE(Checked(kCmdOnlyMine));
    view->OnCmdMsg(kCmdShowAllAnnots);
    EXPECT_TRUE(Checked(kCmdAllTypes));
    EXPECT_FALSE(Checked(kCmdFirstTypeFilter));
}

TEST_F(CorpusCommands, OnlyMineDropsTheOthersFromTheSelection) {
    REQUIRE_CORPUS();
    ASSERT_TRUE(OpenAnnotatedBook());
    manager()->SetDefaultAuthor(u"Lucas");
    for (CTavroAnnotation *m : Models()) layer->SelectModel(m, true);
    ASSERT_EQ(layer->selection().size(), 3u);
    view->OnCmdMsg(kCmdOnlyMine);
    ASSERT_EQ(layer->selection().size(), 1u);
    EXPECT_EQ(layer->GetSelectedModel(-1)->author, u"Lucas");
}

TEST_F(Commands, DeleteAllAsksTheSecondLineKeepsToggleLayersAndIsOneUndoStep) {
    const std::string doc = test::AnnotPages(
        {{Square("100 600 160 660"), Square("200 600 260 660", "/TAVRO_TOGGLELAYER.GROUP /g /Subj (TEST.TOGGLELAYER)")},
         {Square("100 600 160 660"), "<< /Type /Annot /Subtype /Redact /Rect [300 300 400 320] >>"}});
    ASSERT_TRUE(OpenBytes(doc));
    book->m_properties->SetFlag("SUPPORT_BREM");
    Reload();
    MakeView();
    ASSERT_EQ(manager()->GetCount(), 4);
    // No: nothing changes.
    ui.prompt.answerMessageBox(plat::Answer::No);
    view->OnCmdMsg(kCmdDeleteAllAnnots);
    EXPECT_EQ(manager()->GetCount(), 4);
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.prompt.messageBoxes()[0].text, "Are you sure you want to delete all annotations in the document?");
    EXPECT_EQ(ui.prompt.messageBoxes()[0].caption, "Confirm deletion of all annotations");
    EXPECT_EQ(ui.prompt.messageBoxes()[0].buttons, plat::Buttons::YesNo);

    layer->SelectModel(Model(5), false);
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    view->OnCmdMsg(kCmdDeleteAllAnnots);
    // The toggle-layer square stays, model and annotation; the redaction
    // mark's model goes with its annotation.
    ASSERT_EQ(manager()->GetCount(), 1);
    EXPECT_NE(Model(6), nullptr);
    EXPECT_EQ(PageAnnotCount(1), 1);
    EXPECT_EQ(PageAnnotCount(2), 0);
    EXPECT_TRUE(layer->selection().empty());
    EXPECT_EQ(book->m_undoStack->GetCount(), 1);

    view->OnCmdMsg(kCmdUndo);
    EXPECT_EQ(manager()->GetCount(), 4);
    EXPECT_EQ(PageAnnotCount(1), 2);
    EXPECT_EQ(PageAnnotCount(2), 2);
    EXPECT_TRUE(layer->selection().empty());
}

TEST_F(Commands, TheBatchDeletionAsksNothingAndRecordsNothing) {
    ASSERT_TRUE(OpenBytes(
        test::AnnotPages({{Square("100 600 160 660"),
                           Square("200 600 260 660", "/TAVRO_DRAGNDROP.TYPE /Drop /TAVRO_DRAGNDROP.ALIGN /Middle")}})));
    book->m_properties->SetFlag("SUPPORT_DRAGDROP");
    Reload();
    MakeView();
    ASSERT_EQ(manager()->GetCount(), 2);
    view->OnCmdMsg(kCmdAnnotDeleteAll);
    EXPECT_EQ(manager()->GetCount(), 1);
    EXPECT_EQ(PageAnnotCount(1), 1);
    EXPECT_EQ(book->m_undoStack->GetCount(), 0);
    EXPECT_TRUE(ui.prompt.messageBoxes().empty());
}

TEST_F(CorpusCommands, FlattenSelectedTakesTheHighlightAndLeavesTheNote) {
    REQUIRE_CORPUS();
    ASSERT_TRUE(OpenAnnotatedBook());
    CTavroAnnotation *note = nullptr, *highlight = nullptr;
    for (CTavroAnnotation *m : Models()) {
        if (m->type == kAnnotStickyNote) note = m;
        if (m->type == kAnnotHighlight) highlight = m;
    }
    ASSERT_TRUE(note && highlight);
    const int highlightNumber = highlight->annotNumber;
    layer->SelectModel(note, false);
    EXPECT_FALSE(Enabled(kCmdFlattenSelected));
    layer->SelectModel(highlight, true);
    ASSERT_TRUE(Enabled(kCmdFlattenSelected));
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    view->OnCmdMsg(kCmdFlattenSelected);
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.prompt.messageBoxes()[0].caption, "Flattening Annotations");
    EXPECT_EQ(manager()->GetCount(), 2);
    EXPECT_EQ(manager()->FindByObjNum(highlightNumber), -1);
    EXPECT_EQ(PageAnnotCount(1), 2);
    EXPECT_EQ(book->m_undoStack->GetCount(), 1);
    view->OnCmdMsg(kCmdUndo);
    EXPECT_EQ(manager()->GetCount(), 3);
    EXPECT_GE(manager()->FindByObjNum(highlightNumber), 0);
}

TEST_F(Commands, FlattenAllLeavesHiddenAnnotationsLinksAndWidgets) {
    ASSERT_TRUE(OpenBytes(test::AnnotPages({{
        Square("100 600 160 660"),
        Square("200 600 260 660", "/F 2"),
        "<< /Type /Annot /Subtype /Link /Rect [300 600 360 660] /Border [0 0 1] >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (f) /Rect [400 600 460 620] >>",
    }})));
    MakeView();
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    view->OnCmdMsg(kCmdFlattenAnnots);
    EXPECT_EQ(ui.prompt.messageBoxes().at(0).caption, "Flattening All Annotations");
    AnnotPageSelection selection(*editor(), 1);
    std::set<int> left;
    for (int i = 0; i < editor()->GetAnnotCount(); ++i) left.insert(editor()->GetAnnotObjNum(i));
    EXPECT_EQ(left, (std::set<int>{5, 6, 7}));
}

using CorpusCommandsReference = CorpusCommands;

// The page object's Contents, Resources and Annots as qpdf shows them.
std::string PageKeys(const std::string &path) {
    std::string out;
    test::RunTool(test::CommandLine({"qpdf", "--json", "--json-key=qpdf", "--json-object=3", path}) + " 2>&1", &out);
    // The page dictionary's keys stand at one indentation.
    const std::string keyIndent(10, ' ');
    std::string keys, line, current;
    std::istringstream lines(out);
    while (std::getline(lines, line)) {
        if (line.rfind(keyIndent + "\"", 0) == 0)
            current = line.substr(keyIndent.size(), line.find(':') - keyIndent.size());
        else if (line.rfind(keyIndent, 0) != 0)
            current.clear();
        if (current == "\"/Contents\"" || current == "\"/Resources\"" || current == "\"/Annots\"") keys += line + "\n";
    }
    return keys;
}

TEST_F(CorpusCommandsReference, FlattenAllDrawsLikeTheAnnotatedPageAndUndoGivesThePageBack) {
    REQUIRE_CORPUS();
    REQUIRE_TOOL("qpdf", "mutool");
    ASSERT_TRUE(OpenAnnotatedBook());
    const std::string before = Save();
    ASSERT_FALSE(before.empty());
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    view->OnCmdMsg(kCmdFlattenAnnots);
    // The note has no face on the page: it stays.
    ASSERT_EQ(manager()->GetCount(), 1);
    EXPECT_EQ(Models()[0]->type, kAnnotStickyNote);
    EXPECT_EQ(book->m_undoStack->GetCount(), 1);
    const std::string flattened = Save();
    EXPECT_EQ(test::QpdfProblems(flattened), "");
    test::RgbImage annotated, drawn;
    std::string error;
    ASSERT_TRUE(test::MutoolRenderRgb(before, 1, 72, &annotated, &error)) << error;
    ASSERT_TRUE(test::MutoolRenderRgb(flattened, 1, 72, &drawn, &error)) << error;
    const test::ImageDifference d = test::CompareImages(annotated, drawn, 64);
    EXPECT_TRUE(d.sameSize);
    EXPECT_LT(d.mean, 1.0);
    EXPECT_LT(d.outliers, 0.01);

    view->OnCmdMsg(kCmdUndo);
    EXPECT_EQ(manager()->GetCount(), 3);
    const std::string undone = Save();
    EXPECT_EQ(test::QpdfProblems(undone), "");
    EXPECT_EQ(PageKeys(undone), PageKeys(before));
    EXPECT_NE(PageKeys(flattened), PageKeys(before));
    view->OnCmdMsg(kCmdRedo);
    EXPECT_EQ(manager()->GetCount(), 1);
}

TEST_F(Commands, AllNotesOpenAndCloseAsOneStep) {
    Make({{"<< /Type /Annot /Subtype /Text /Rect [100 600 120 620] /Contents (a) >>",
           "<< /Type /Annot /Subtype /Text /Rect [200 600 220 620] /Contents (b) >>"}});
    view->OnCmdMsg(kCmdOpenAllPopups);
    for (CTavroAnnotation *m : Models()) EXPECT_NE(m->popupOpen, 0);
    view->OnCmdMsg(kCmdCloseAllPopups);
    for (CTavroAnnotation *m : Models()) EXPECT_EQ(m->popupOpen, 0);
    EXPECT_EQ(book->m_undoStack->GetCount(), 2);
    view->OnCmdMsg(kCmdUndo);
    for (CTavroAnnotation *m : Models()) EXPECT_NE(m->popupOpen, 0);
}

TEST_F(Commands, TheSelectionsNotesOpenAndCloseAsOneStepEach) {
    Make({{"<< /Type /Annot /Subtype /Text /Rect [100 600 120 620] /Contents (a) >>",
           "<< /Type /Annot /Subtype /Text /Rect [200 600 220 620] /Contents (b) >>",
           "<< /Type /Annot /Subtype /Text /Rect [300 600 320 620] /Contents (c) >>"}});
    EXPECT_FALSE(Enabled(33033));
    layer->SelectModel(Model(4), false);
    layer->SelectModel(Model(5), true);
    EXPECT_TRUE(Enabled(33033));
    EXPECT_TRUE(Enabled(33032));
    view->OnCmdMsg(33033);
    EXPECT_NE(Model(4)->popupOpen, 0);
    EXPECT_NE(Model(5)->popupOpen, 0);
    EXPECT_EQ(Model(6)->popupOpen, 0) << "not selected";
    view->OnCmdMsg(33032);
    EXPECT_EQ(Model(4)->popupOpen, 0);
    EXPECT_EQ(Model(5)->popupOpen, 0);
    EXPECT_EQ(book->m_undoStack->GetCount(), 2);
    view->OnCmdMsg(kCmdUndo);
    EXPECT_NE(Model(4)->popupOpen, 0);
    EXPECT_NE(Model(5)->popupOpen, 0);
}

}  // namespace

// --- the exchange with files

class CorpusExchange : public CorpusCommands {
protected:
    // Opens the book again, every annotation deleted without undo.
    bool OpenPristine() {
        view.reset();
        if (!OpenAnnotatedBook()) return false;
        layer->DeleteAllAnnots(false);
        book->m_undoStack->DeleteRecords();
        return manager()->GetCount() == 0;
    }
    std::multiset<int> Types() {
        std::multiset<int> types;
        for (CTavroAnnotation *m : Models()) types.insert(m->type);
        return types;
    }
    void Choose(const std::vector<std::string> &paths) {
        plat::FileDialogResult result;
        result.paths = paths;
        ui.prompt.answerFileDialog(result);
    }
};
using CorpusExchangeReference = CorpusExchange;

TEST_F(CorpusExchangeReference, EveryExportIsWellFormedAndImportsIntoAPristineCopy) {
    REQUIRE_CORPUS();
    REQUIRE_TOOL("xmllint");
    ASSERT_TRUE(OpenAnnotatedBook());
    const std::multiset<int> types = Types();
    for (const char *ext : {"fdf", "xfdf", "xml"}) {
        SCOPED_TRACE(ext);
        view.reset();
        ASSERT_TRUE(OpenAnnotatedBook());
        const std::string path = dir.file(std::string("all.") + ext);
        Choose({path});
        view->OnCmdMsg(kCmdExportAllAnnots);
        ASSERT_EQ(ui.prompt.fileDialogs().back().title, "Export Annotation");
        EXPECT_EQ(ui.prompt.fileDialogs().back().filters.size(), 3u);
        EXPECT_TRUE(ui.prompt.messageBoxes().empty());
        if (std::string(ext) != "fdf") {
            std::string lint;
            EXPECT_EQ(test::RunTool(test::CommandLine({"xmllint", "--noout", path}) + " 2>&1", &lint), 0) << lint;
        }
        ASSERT_TRUE(OpenPristine());
        Choose({path});
        view->OnCmdMsg(kCmdImportAnnots);
        EXPECT_EQ(Types(), types);
        // One step takes them away again.
        EXPECT_EQ(book->m_undoStack->GetCount(), 1);
        view->OnCmdMsg(kCmdUndo);
        EXPECT_EQ(manager()->GetCount(), 0);
    }
}

TEST_F(Commands, TheSameXfdfTwiceLeavesOneCopyAndUndoBringsBackWhatItReplaced) {
    Make({{Square("100 600 160 660", "/NM (first) /T (Ann)"), Square("200 600 260 660", "/NM (second) /T (Bo)")}});
    const std::string path = dir.file("twice.xfdf");
    ASSERT_EQ(layer->ExportToFile(path, true), 1);
    // Two files chosen at once: each is an undo step of its own.
    plat::FileDialogResult chosen;
    chosen.paths = {path, path};
    ui.prompt.answerFileDialog(chosen);
    view->OnCmdMsg(kCmdImportAnnots);
    EXPECT_EQ(manager()->GetCount(), 2);
    EXPECT_EQ(PageAnnotCount(1), 2);
    EXPECT_EQ(book->m_undoStack->GetCount(), 2);
    // The first import replaced the originals: undoing both brings them back.
    view->OnCmdMsg(kCmdUndo);
    view->OnCmdMsg(kCmdUndo);
    EXPECT_EQ(PageAnnotCount(1), 2);
    EXPECT_NE(Model(4), nullptr);
    EXPECT_NE(Model(5), nullptr);
}

TEST_F(CorpusExchange, AFailedExportSaysSoWithThePath) {
    REQUIRE_CORPUS();
    ASSERT_TRUE(OpenAnnotatedBook());
    const std::string missing = dir.file("no/such/folder/a.fdf");
    Choose({missing});
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    view->OnCmdMsg(kCmdExportAllAnnots);
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 1u);
    EXPECT_NE(ui.prompt.messageBoxes()[0].text.find(missing), std::string::npos);
}

// A full disk: files of the process stop growing past a few bytes while
// it lives.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &kept_);
        previous_ = signal(SIGXFSZ, SIG_IGN);
        rlimit small = kept_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &kept_);
        signal(SIGXFSZ, previous_);
    }

private:
    rlimit kept_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(CorpusExchange, AFailedExportLeavesTheEarlierFileByteForByte) {
    REQUIRE_CORPUS();
    ASSERT_TRUE(OpenAnnotatedBook());
    const std::string earlier = "earlier\n\x01\xff";
    for (const char *ext : {"fdf", "xfdf", "xml"}) {
        SCOPED_TRACE(ext);
        const std::string path = dir.file(std::string("kept.") + ext);
        ASSERT_TRUE(test::WriteFileBytes(path, earlier));
        Choose({path});
        ui.prompt.answerMessageBox(plat::Answer::Ok);
        const size_t reported = ui.prompt.messageBoxes().size();
        {
            FullDisk full(64);
            view->OnCmdMsg(kCmdExportAllAnnots);
        }
        ASSERT_EQ(ui.prompt.messageBoxes().size(), reported + 1);
        EXPECT_NE(ui.prompt.messageBoxes().back().text.find(path), std::string::npos);
        std::string bytes;
        ASSERT_TRUE(test::ReadFileBytes(path, &bytes));
        EXPECT_EQ(bytes, earlier);
    }
}

TEST_F(CorpusExchange, TheImportsWithoutDialogsTakeEachFormat) {
    REQUIRE_CORPUS();
    ASSERT_TRUE(OpenAnnotatedBook());
    const std::multiset<int> types = Types();
    const std::string fdf = dir.file("plain.fdf"), xfdf = dir.file("plain.xfdf"), xml = dir.file("plain.xml");
    ASSERT_EQ(layer->ExportToFile(fdf, false), 1);
    ASSERT_EQ(layer->ExportToFile(xfdf, true), 1);
    ASSERT_EQ(layer->ExportTalksToFile(xml), 1);
    // FDF and XFDF through the book: every model again, no undo.
    for (const auto &[path, isXfdf] : {std::pair{fdf, false}, std::pair{xfdf, true}}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(OpenPristine());
        window->takePosts();
        EXPECT_TRUE(layer->ImportFromFile(path, isXfdf));
        EXPECT_EQ(Types(), types);
        EXPECT_EQ(book->m_undoStack->GetCount(), 0);
        const std::vector<intptr_t> posted = ChangesPosted();
        ASSERT_FALSE(posted.empty());
        EXPECT_EQ(posted.back(), 0x10FFFF);
        EXPECT_FALSE(layer->ImportFromFile(dir.file("missing.fdf"), isXfdf));
    }
    // The talks file as one undo step.
    ASSERT_TRUE(OpenPristine());
    EXPECT_EQ(layer->ImportTalksFromFile(xml), 3);
    EXPECT_EQ(Types(), types);
    EXPECT_EQ(book->m_undoStack->GetCount(), 1);
    EXPECT_NE(book->m_modified.load(), 0);
}

TEST_F(Commands, AnXmlExportOfTheSelectionHoldsOnlyItsTalksAndNoStamp) {
    Make({{Square("100 600 160 660"), "<< /Type /Annot /Subtype /Stamp /Rect [200 600 260 660] /Name /Approved >>",
           Square("300 600 360 660")}});
    ASSERT_TRUE(Model(4) && Model(5) && Model(6));
    layer->SelectModel(Model(4), false);
    layer->SelectModel(Model(5), true);
    const std::string path = dir.file("selected.xml");
    ASSERT_EQ(layer->ExportSelectedToFile(path), 1);
    std::string text;
    ASSERT_TRUE(test::ReadFileBytes(path, &text));
    size_t talks = 0;
    for (size_t at = text.find("<Talk "); at != std::string::npos; at = text.find("<Talk ", at + 1)) ++talks;
    EXPECT_EQ(talks, 1u);
    EXPECT_NE(text.find(plat::Utf16ToUtf8(Model(4)->name)), std::string::npos);
    // Only stamps selected: nothing to write.
    layer->ClearSelection();
    layer->SelectModel(Model(5), false);
    EXPECT_EQ(layer->ExportSelectedToFile(dir.file("none.xml")), 0);
}

// --- stamps and the reviewer

TEST_F(Commands, TheStampLibraryTellsOfItsChangeAlsoWhenCancelled) {
    Make({{Square("100 600 160 660")}});
    ui.prompt.answerDialog(kStampLibraryDialogName, plat::Answer::Cancel);
    host.sent.clear();
    view->OnCmdMsg(kCmdManageStamps);
    window->drain();
    EXPECT_NE(std::find(host.sent.begin(), host.sent.end(),
                        std::make_pair(uint32_t(DOC_EVENT_ANNOT_COMMAND_DONE), intptr_t(0))),
              host.sent.end());
}

TEST_F(Commands, ANewReviewerNameIsTheNextAuthor) {
    // The talker is saved into the user's folder: this test's own.
    const test::ScopedEnv home("XDG_CONFIG_HOME", dir.path());
    Make({{Square("100 600 160 660")}});
    CTalkClient *talks = BookTalkClient(book.get());
    ASSERT_TRUE(talks && talks->ownTalker);
    ASSERT_TRUE(Enabled(kCmdReviewer));
    ui.prompt.answerDialog(kUserInfoDialogName, plat::Answer::Ok, {{"nm", "Reviewer Kim"}, {"email", "kim@x"}});
    view->OnCmdMsg(kCmdReviewer);
    EXPECT_EQ(talks->ownTalker->GetValue(u"nm"), u"Reviewer Kim");
    EXPECT_EQ(talks->ownTalker->GetValue(u"email"), u"kim@x");
    EXPECT_EQ(manager()->m_defaultAuthor, u"Reviewer Kim");
    // Cancel changes nothing.
    ui.prompt.answerDialog(kUserInfoDialogName, plat::Answer::Cancel, {{"nm", "Other"}});
    view->OnCmdMsg(kCmdReviewer);
    EXPECT_EQ(talks->ownTalker->GetValue(u"nm"), u"Reviewer Kim");
}
