#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "core/DynString.h"
#include "core/StrHash.h"
#include "core/XPDObjBase.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/Require.h"
#include "support/annotations/AnnotEditFixture.h"
#include "support/engine/TestEngineConfig.h"

using namespace tavro::test;

namespace {

// One page (object 3): a note (4) with a pop-up (5), a reply (6) with its
// own pop-up (7), a second reply (8), a group member (9), a square (10)
// whose appearance is stream 11, and a plain square (12).
std::vector<std::string> ThreadObjects() {
    return {Annot("Text", "/Popup 5 0 R /NM (note)"),
            Annot("Popup", "/Parent 4 0 R"),
            Annot("Text", "/IRT 4 0 R /Popup 7 0 R"),
            Annot("Popup", "/Parent 6 0 R"),
            Annot("Text", "/IRT 4 0 R"),
            Annot("Text", "/IRT 4 0 R /RT /Group"),
            Annot("Square", "/AP << /N 11 0 R >>"),
            "<< /Length 0 >>\nstream\n\nendstream",
            Annot("Square")};
}
const char *const kThreadAnnots = "[4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 12 0 R]";

std::vector<int> AnnotNumbers(PageAnnotEditor &editor) {
    std::vector<int> nums;
    for (int i = 0; i < editor.GetAnnotCount(); ++i) nums.push_back(editor.GetAnnotObjNum(i));
    return nums;
}

// The numbers of page 1's Annots entries as the document reads them now.
std::vector<int> EntryNumbers(EditorFixture &f) {
    std::vector<int> nums;
    tavro::ScopedValue page, annots;
    f.session->xref()->fetch(f.pageNums[0], 0, &page);
    page->dictGetResolved("Annots", &annots);
    for (int i = 0; annots->isArray() && i < annots->arrayGetLength(); ++i) {
        tavro::ScopedValue e;
        nums.push_back(annots->arrayGetRaw(i, &e)->getRefNum());
    }
    return nums;
}

}  // namespace

// A note goes with its pop-up, its replies and theirs; group members and
// other annotations stay. With objects kept for undo only the entries go.
TEST(PageAnnotRemoval, NoteGoesWithPopupsAndReplies) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "objects kept" : "objects deleted");
        TestEngineConfig config;
        config.load(keep ? "hostFlag yes\n" : "")->setHostFlag(keep ? "yes" : "no");
        EditorFixture f({kThreadAnnots}, ThreadObjects());
        ASSERT_TRUE(f.session);
        tavro::AnnotPageSelection page(f.editor, 1);
        ASSERT_EQ(page.count(), 8);
        EXPECT_EQ(f.editor.RemoveAnnot(8), 0);
        EXPECT_EQ(f.editor.RemoveAnnot(0), keep ? 5 : 10);
        EXPECT_EQ(AnnotNumbers(f.editor), (std::vector<int>{9, 10, 12}));
        EXPECT_EQ(EntryNumbers(f), (std::vector<int>{9, 10, 12}));
        for (int n : {4, 5, 6, 7, 8}) EXPECT_EQ(f.HoldsDict(n), keep) << n;
        EXPECT_TRUE(f.HoldsDict(9));
        ASSERT_EQ(f.editor.Changes().size(), 1u);
        EXPECT_EQ(f.editor.Changes()[0].kind, 1);

        // The square's appearance goes with it unless kept.
        EXPECT_EQ(f.editor.RemoveAnnots(1, {f.editor.GetAnnot(1)}), 1);
        EXPECT_EQ(AnnotNumbers(f.editor), (std::vector<int>{9, 12}));
        tavro::ScopedValue stream;
        f.session->xref()->fetch(11, 0, &stream);
        EXPECT_EQ(stream->isStream(), keep);
        EXPECT_EQ(f.editor.Changes().size(), 1u);  // RemoveAnnots records nothing

        if (!keep) continue;
        // Put back: beyond the end appends, and the page link is set.
        f.editor.ResetChanges();
        EXPECT_EQ(f.editor.ReinsertAnnot(99, 4), 4);
        EXPECT_EQ(f.editor.ReinsertAnnot(0, 5), 5);
        EXPECT_EQ(AnnotNumbers(f.editor), (std::vector<int>{5, 9, 12, 4}));
        EXPECT_EQ(EntryNumbers(f), (std::vector<int>{5, 9, 12, 4}));
        EXPECT_EQ(f.editor.Changes().size(), 1u);  // the pop-up is subordinate
        tavro::ScopedValue note, p;
        f.session->xref()->fetch(4, 0, &note);
        note->getDict()->getRaw("P", &p);
        EXPECT_EQ(p->getRefNum(), f.pageNums[0]);
    }
}

TEST(PageAnnotRemovalReference, LastAnnotationTakesTheAnnotsEntry) {
    REQUIRE_TOOL("qpdf");
    EditorFixture f({"5 0 R"}, {Annot("Square"), "[4 0 R]"});
    ASSERT_TRUE(f.session);
    {
        tavro::AnnotPageSelection page(f.editor, 1);
        ASSERT_EQ(page.count(), 1);
        EXPECT_EQ(f.editor.RemoveAnnot(0), 2);
        EXPECT_EQ(f.editor.GetAnnotCount(), 0);
    }
    ASSERT_GT(f.session->editor->Save(nullptr, false), 0);
    EXPECT_EQ(QpdfProblems(f.path), "");
    EngineDocument saved(DynString::fromCStr(f.path.c_str()), nullptr, nullptr, nullptr);
    ASSERT_TRUE(saved.isOk());
    tavro::ScopedValue page, annots, array, square;
    saved.getXRef()->fetch(f.pageNums[0], 0, &page);
    ASSERT_TRUE(page->isDict());
    page->getDict()->getRaw("Annots", &annots);
    EXPECT_TRUE(annots->isNull() || annots->isNone());
    saved.getXRef()->fetch(5, 0, &array);
    EXPECT_FALSE(array->isArray());
    saved.getXRef()->fetch(4, 0, &square);
    EXPECT_FALSE(square->isDict());
}

// Reply cycles and pop-ups that point back end; a long reply chain goes in
// one walk, by either removal.
TEST(PageAnnotRemoval, CyclesAndLongChainsEnd) {
    EditorFixture cycle({"[4 0 R 5 0 R 6 0 R 7 0 R]"},
                        {Annot("Text", "/IRT 5 0 R /Popup 6 0 R"), Annot("Text", "/IRT 4 0 R /Popup 6 0 R"),
                         Annot("Popup", "/Parent 4 0 R /Popup 4 0 R"), Annot("Ink")});
    ASSERT_TRUE(cycle.session);
    {
        tavro::AnnotPageSelection page(cycle.editor, 1);
        ASSERT_EQ(page.count(), 4);
        EXPECT_EQ(cycle.editor.RemoveAnnot(0), 6);
        EXPECT_EQ(AnnotNumbers(cycle.editor), (std::vector<int>{7}));
    }

    constexpr int kChain = 100000;
    std::vector<std::string> objects;
    std::string annots = "[";
    for (int i = 0; i < kChain; ++i) {
        const int num = 4 + i;
        objects.push_back(i == 0 ? Annot("Square") : Annot("Text", "/IRT " + std::to_string(num - 1) + " 0 R"));
        annots += std::to_string(num) + " 0 R ";
    }
    annots += "]";
    for (const bool listed : {false, true}) {
        EditorFixture f({annots}, objects);
        ASSERT_TRUE(f.session);
        tavro::AnnotPageSelection page(f.editor, 1);
        ASSERT_EQ(page.count(), kChain);
        if (listed) {
            EXPECT_EQ(f.editor.RemoveAnnots(1, {f.editor.GetAnnot(0)}), 1);
        } else {
            EXPECT_EQ(f.editor.RemoveAnnot(0), 2 * kChain);
        }
        EXPECT_EQ(f.editor.GetAnnotCount(), 0);
    }
}

TEST(PageAnnotRemoval, RepliesAndKindsBeforeRemoving) {
    EditorFixture f({"[4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R]"},
                    {Annot("Square"), Annot("Text", "/IRT 4 0 R"), Annot("Text", "/IRT 4 0 R"),
                     Annot("Text", "/IRT 4 0 R /State (Accepted) /StateModel (Review)"), Annot("Text", "/IRT 4 0 R"),
                     "<< /Type /Annot /Rect [0 0 1 1] >>"});
    ASSERT_TRUE(f.session);
    tavro::AnnotPageSelection page(f.editor, 1);
    ASSERT_GE(page.count(), 5);
    int32_t first = 0;
    EXPECT_EQ(f.editor.GetReplies(0, &first, 1), 3);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(f.editor.GetReplies(0, nullptr, 0), 3);
    EXPECT_EQ(f.editor.GetReplies(1, nullptr, 0), 0);
    EXPECT_EQ(f.editor.GetReplies(40, nullptr, 0), 0);

    StrHash markups(true, 7), squares(true, 7);
    void *const member = reinterpret_cast<void *>(intptr_t(1));
    markups.add(DynString::fromCStr("Highlight"), member);
    markups.add(DynString::fromCStr("Underline"), member);
    squares.add(DynString::fromCStr("Square"), member);
    EngineDocument *doc = f.session->doc;
    EXPECT_TRUE(PageAnnotEditor::CollectAnnotsOfSubtypes(doc, 1, &markups).empty());
    const std::vector<PageAnnotation *> of = PageAnnotEditor::CollectAnnotsOfSubtypes(doc, 1, &squares);
    ASSERT_EQ(of.size(), 1u);
    EXPECT_EQ(of[0]->ref.num, 4);
    const std::vector<PageAnnotation *> notOf = PageAnnotEditor::CollectAnnotsOfSubtypes(doc, 1, &squares, false);
    ASSERT_EQ(notOf.size(), 4u);
    for (const PageAnnotation *a : notOf) EXPECT_TRUE(a->isSubtype("Text"));
    EXPECT_TRUE(PageAnnotEditor::CollectAnnotsOfSubtypes(doc, 2, &squares).empty());
}

// The editing tool removes in order and writes an incremental update that
// keeps the source as its first bytes, checks clean and draws without the
// removed annotations.
TEST(PageAnnotRemovalReference, ToolDeletesAndSavesIncrementally) {
    REQUIRE_TOOL("qpdf", "mutool");
    auto face = [](const char *rgb) {
        const std::string content = std::string(rgb) + " rg 0 0 100 100 re f";
        return "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Length " + std::to_string(content.size()) +
               " >>\nstream\n" + content + "\nendstream";
    };
    EditorFixture f(
        {"[4 0 R 5 0 R 6 0 R 7 0 R 9 0 R]"},
        {Annot("Text", "/Popup 5 0 R"), Annot("Popup", "/Parent 4 0 R"), Annot("Text", "/IRT 4 0 R"),
         "<< /Type /Annot /Subtype /Square /Rect [100 600 200 700] /F 4 /AP << /N 8 0 R >> >>", face("1 0 0"),
         "<< /Type /Annot /Subtype /Square /Rect [300 600 400 700] /F 4 /AP << /N 10 0 R >> >>", face("0 1 0")});
    ASSERT_TRUE(f.session);
    f.session.reset();  // the tool opens the file itself
    const std::string out = f.dir.file("out.pdf");
    std::string log;
    ASSERT_EQ(RunTool(CommandLine({TAVRO_ANNOT_PATH, f.path, "-o", out, "--delete", "1", "0", "--delete", "1", "0"}) +
                          " 2>&1",
                      &log),
              0)
        << log;
    std::string before, after;
    ASSERT_TRUE(ReadFileBytes(f.path, &before));
    ASSERT_TRUE(ReadFileBytes(out, &after));
    EXPECT_EQ(after.compare(0, before.size(), before), 0);
    EXPECT_GT(after.size(), before.size());
    EXPECT_EQ(QpdfProblems(out), "");
    ASSERT_EQ(RunTool(CommandLine({TAVRO_ANNOT_PATH, "--list", out}), &log), 0);
    EXPECT_EQ(log, "1\t0\t9\tSquare\t300 600 400 700\t4\t\n");

    RgbImage was, is;
    std::string error;
    ASSERT_TRUE(MutoolRenderRgb(f.path, 1, 72, &was, &error)) << error;
    ASSERT_TRUE(MutoolRenderRgb(out, 1, 72, &is, &error)) << error;
    const struct {
        int x, y;
        uint8_t before[3], after[3];
    } probes[] = {{150, 150, {255, 0, 0}, {255, 255, 255}},
                  {350, 150, {0, 255, 0}, {0, 255, 0}},
                  {50, 400, {255, 255, 255}, {255, 255, 255}}};
    for (const auto &p : probes)
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(was.at(p.x, p.y)[c], p.before[c], 8) << p.x << "," << p.y;
            EXPECT_NEAR(is.at(p.x, p.y)[c], p.after[c], 8) << p.x << "," << p.y;
        }

    // Nothing to remove, no page, or no number: no file written.
    const std::string none = f.dir.file("none.pdf");
    EXPECT_EQ(RunTool(CommandLine({TAVRO_ANNOT_PATH, f.path, "-o", none, "--delete", "1", "9"}) + " 2>&1", &log), 1);
    EXPECT_EQ(RunTool(CommandLine({TAVRO_ANNOT_PATH, f.path, "-o", none, "--delete", "2", "0"}) + " 2>&1", &log), 1);
    EXPECT_EQ(RunTool(CommandLine({TAVRO_ANNOT_PATH, f.path, "-o", none, "--delete", "1", "x"}) + " 2>&1", &log), 2);
    EXPECT_FALSE(ReadFileBytes(none, &log));
}

// On real files: the first annotation of the first annotated page removed
// with what belongs to it, saved as an incremental update of a copy, reads
// back without it while the rest of the page stays.
TEST(PageAnnotRemovalCorpusReference, RealFilesRemoveAndSave) {
    REQUIRE_TOOL("qpdf");
    REQUIRE_CORPUS();
    const std::vector<std::string> files = CorpusPdfFiles();
    TempDir dir;
    int saved = 0;
    for (const std::string &path : files) {
        std::unique_ptr<EditSession> session = OpenForEdit(path);
        if (!session) {
            EXPECT_FALSE(CorpusFileShouldOpen(path)) << path << " does not open";
            continue;
        }
        if (session->xref()->isEncrypted()) continue;
        PageAnnotEditor editor;
        editor.Attach(session->doc, session->editor.get());
        int page = 0, before = 0, removedNum = 0;
        for (int p = 1; p <= session->doc->getCatalog()->getPageCount() && !page; ++p) {
            tavro::AnnotPageSelection s(editor, p);
            if (s.count() == 0) continue;
            page = p;
            before = s.count();
            removedNum = editor.GetAnnotObjNum(0);
            EXPECT_GT(editor.RemoveAnnot(0), 0) << path;
        }
        editor.Detach();
        if (!page || removedNum <= 0) continue;
        const std::string out = dir.file("saved" + std::to_string(saved) + ".pdf");
        ASSERT_GT(session->editor->Save(out.c_str(), false), 0) << path;
        session.reset();
        ++saved;
        std::string source, written;
        ASSERT_TRUE(ReadFileBytes(path, &source));
        ASSERT_TRUE(ReadFileBytes(out, &written));
        EXPECT_EQ(written.compare(0, source.size(), source), 0) << path;
        EXPECT_EQ(QpdfProblems(out).find("ERROR"), std::string::npos) << path;
        std::unique_ptr<EditSession> back = OpenForEdit(out);
        ASSERT_TRUE(back) << path;
        PageAnnotEditor reader;
        reader.Attach(back->doc, back->editor.get());
        tavro::AnnotPageSelection s(reader, page);
        EXPECT_LT(s.count(), before) << path;
        EXPECT_EQ(reader.FindAnnotByObjNum(removedNum), -1) << path;
    }
    EXPECT_GT(saved, 0);
}
