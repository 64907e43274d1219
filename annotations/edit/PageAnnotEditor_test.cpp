#include "annotations/edit/PageAnnotEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <thread>

#include "core/DynString.h"
#include "core/StrHash.h"
#include "core/XPDObjBase.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/PageAnnotation.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/annotations/AnnotEditFixture.h"
#include "support/writer/EditSession.h"

using namespace tavro::test;

namespace {

// Whether another thread can select a page while this one holds what it
// holds: it waits briefly, then this thread lets go.
bool OtherThreadSelectsAtOnce(PageAnnotEditor &editor, int page, const std::function<void()> &release) {
    std::atomic<bool> done{false};
    std::thread other([&] {
        tavro::AnnotPageSelection s(editor, page);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const bool atOnce = done;
    release();
    other.join();
    return atOnce;
}

}  // namespace

// Pages outside the document take no lock; a page without annotations takes
// it until the release; a release without a selection changes nothing.
TEST(PageAnnotEditor, SelectionLocksOnlyPagesThatExist) {
    EditorFixture f({"", "[7 0 R]"}, {"", "", Annot("Square")});
    ASSERT_TRUE(f.session);
    for (int page : {0, -1, 3}) {
        bool selected = true;
        EXPECT_EQ(f.editor.SelectPage(page, &selected), 0) << page;
        EXPECT_FALSE(selected) << page;
        EXPECT_FALSE(f.editor.HoldsSelection()) << page;
        EXPECT_EQ(f.editor.ReleasePage(), 0) << page;
        EXPECT_TRUE(OtherThreadSelectsAtOnce(f.editor, 2, [] {})) << page;
    }
    bool selected = false;
    EXPECT_EQ(f.editor.SelectPage(1, &selected), 0);
    EXPECT_TRUE(selected);
    EXPECT_EQ(f.editor.CurrentPage(), 1);
    EXPECT_FALSE(OtherThreadSelectsAtOnce(f.editor, 2, [&] { EXPECT_EQ(f.editor.ReleasePage(), 1); }));
    EXPECT_EQ(f.editor.CurrentPage(), 0);

    // A thread that holds nothing cannot release another's selection.
    ASSERT_EQ(f.editor.SelectPage(2), 1);
    int foreign = -1;
    std::thread([&] { foreign = f.editor.ReleasePage(); }).join();
    EXPECT_EQ(foreign, 0);
    EXPECT_TRUE(f.editor.HoldsSelection());
    EXPECT_EQ(f.editor.ReleasePage(), 1);

    f.editor.Detach();
    EXPECT_EQ(f.editor.SelectPage(2), 0);
    EXPECT_FALSE(f.editor.HoldsSelection());
}

// An inner selection (the book's flush inside an edit) gives the outer page
// and list back when it is released.
TEST(PageAnnotEditor, NestedSelectionRestoresTheOuterPage) {
    EditorFixture f({"[7 0 R 8 0 R]", "[9 0 R]"}, {"", "", Annot("Square"), Annot("Circle"), Annot("Ink")});
    ASSERT_TRUE(f.session);
    ASSERT_EQ(f.editor.SelectPage(1), 2);
    {
        tavro::AnnotPageSelection inner(f.editor, 2);
        EXPECT_EQ(inner.count(), 1);
        EXPECT_EQ(f.editor.CurrentPage(), 2);
        EXPECT_EQ(f.editor.GetAnnotObjNum(0), 9);
    }
    EXPECT_EQ(f.editor.CurrentPage(), 1);
    EXPECT_EQ(f.editor.GetAnnotCount(), 2);
    EXPECT_EQ(f.editor.GetAnnotObjNum(1), 8);
    EXPECT_TRUE(f.editor.HoldsSelection());
    EXPECT_EQ(f.editor.ReleasePage(), 1);
    EXPECT_FALSE(f.editor.HoldsSelection());
    EXPECT_EQ(f.editor.GetAnnotCount(), 0);
    EXPECT_EQ(f.editor.GetAnnot(0), nullptr);
}

TEST(PageAnnotEditor, LookupsByIndexNumberAndName) {
    EditorFixture f({"[4 0 R 5 0 R 6 0 R 7 0 R 6 0 R]"},
                    {Annot("Square", "/NM (A-15)"), Annot("Circle", "/NM (A)"), Annot("Text", "/NM 8 0 R"),
                     Annot("Link", "/NM <41004200>"), "(Indirect)"});
    ASSERT_TRUE(f.session);
    tavro::AnnotPageSelection page(f.editor, 1);
    ASSERT_EQ(page.count(), 5);
    ASSERT_NE(f.editor.GetAnnotSubtype(1), nullptr);
    EXPECT_EQ(f.editor.GetAnnotSubtype(1)->view(), "Circle");
    EXPECT_EQ(f.editor.GetAnnotSubtype(5), nullptr);
    EXPECT_EQ(f.editor.GetAnnotObjNum(-1), 0);
    // The first of two entries with one object.
    EXPECT_EQ(f.editor.FindAnnotByObjNum(6), 2);
    EXPECT_EQ(f.editor.FindAnnotByObjNum(8), -1);

    const struct {
        std::string name;
        int index;
    } names[] = {{"A", 1},
                 {"A-15", 0},
                 {"A-1", -1},
                 {"Indirect", 2},
                 {std::string("A\0B\0", 4), 3},
                 {std::string("A\0B", 3), -1},
                 {"", -1}};
    for (const auto &n : names) {
        EXPECT_EQ(f.editor.FindAnnotByName(n.name, true), n.index) << n.name;
        EXPECT_EQ(f.editor.FindAnnotByName(n.name, false), n.index) << n.name;
    }

    // A name changed through the writer is found at once.
    XPDObjBase *obj = f.editor.GetEditableDict(f.editor.GetAnnot(0), false);
    ASSERT_NE(obj, nullptr);
    PDFValue nm;
    nm.initString(DynString::fromCStr("Renamed"));
    obj->value.getDict()->set("NM", nm);
    EXPECT_EQ(f.editor.FindAnnotByName("Renamed", true), 0);
    EXPECT_EQ(f.editor.FindAnnotByName("A-15", true), -1);
}

TEST(PageAnnotEditor, VisibilityFollowsFlagsAndPopups) {
    EditorFixture f({"[4 0 R 5 0 R 6 0 R 7 0 R 8 0 R]"},
                    {Annot("Square", "/F 4"), Annot("Square", "/F 2"), Annot("Square", "/F 32"),
                     Annot("Popup", "/Parent 4 0 R"), Annot("Text", "/F 1")});
    ASSERT_TRUE(f.session);
    tavro::AnnotPageSelection page(f.editor, 1);
    ASSERT_EQ(page.count(), 5);
    const int visible[] = {1, 0, 0, 0, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f.editor.IsVisible(i), visible[i]) << i;
    EXPECT_EQ(f.editor.IsVisible(5), 0);
}

// Which changes are recorded and with what kind: the page image (0, 1) or
// only the window (2).
TEST(PageAnnotEditor, ChangeRecordsAndTheirKinds) {
    EditorFixture f({"[4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R]"},
                    {Annot("Square"), Annot("Link"), Annot("Popup", "/Parent 4 0 R"),
                     Annot("Text", "/IRT 4 0 R /State (Accepted)"), Annot("Text", "/IRT 4 0 R"), Annot("Ink")});
    ASSERT_TRUE(f.session);
    tavro::AnnotPageSelection page(f.editor, 1);
    ASSERT_EQ(page.count(), 6);
    ASSERT_EQ(f.editor.MarkLayerDrawn(5), 1);
    EXPECT_EQ(f.editor.MarkLayerDrawn(6), 0);

    const struct {
        int index;
        bool forced;
        int recorded;
        int kind;
    } cases[] = {{0, false, 1, 1}, {0, true, 1, 2},  {1, false, 1, 0}, {2, false, 0, 0},
                 {3, false, 0, 0}, {4, false, 0, 0}, {5, false, 1, 2}};
    for (const auto &c : cases) {
        f.editor.ResetChanges();
        EXPECT_EQ(f.editor.RecordAnnotChange(f.editor.GetAnnot(c.index), c.forced), c.recorded) << c.index;
        const std::vector<AnnotChangeRecord> changes = f.editor.Changes();
        ASSERT_EQ(int(changes.size()), c.recorded) << c.index;
        if (!c.recorded) continue;
        EXPECT_EQ(changes[0].kind, c.kind) << c.index;
        EXPECT_EQ(changes[0].page, 1);
        EXPECT_DOUBLE_EQ(changes[0].rect[2], 110);
    }
    EXPECT_EQ(f.editor.RecordAnnotChange(nullptr, false), 0);

    // Hiding twice changes once; a hidden annotation is then never recorded
    // through RecordAnnotChange, while its hiding was.
    f.editor.ResetChanges();
    EXPECT_EQ(f.editor.SetHiddenInView(1, true), 1);
    EXPECT_EQ(f.editor.SetHiddenInView(1, true), 0);
    EXPECT_EQ(f.editor.RecordAnnotChange(f.editor.GetAnnot(1), false), 0);
    EXPECT_EQ(f.editor.SetHiddenInView(2, true), 1);  // the mask is not applied here
    EXPECT_EQ(f.editor.SetHiddenInView(5, true), 1);
    std::vector<AnnotChangeRecord> changes = f.editor.Changes();
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].kind, 0);
    EXPECT_EQ(changes[1].kind, 1);
    EXPECT_EQ(changes[2].kind, 2);
    EXPECT_EQ(f.editor.SetHiddenInView(1, false), 1);
    EXPECT_EQ(f.editor.SetHiddenInView(9, true), 0);

    // The toggle-layer mark records the area before and after, once.
    f.editor.ResetChanges();
    EXPECT_EQ(f.editor.MarkToggleLayer(0), 1);
    EXPECT_EQ(f.editor.MarkToggleLayer(0), 0);
    EXPECT_EQ(f.editor.MarkToggleLayer(2), 1);
    EXPECT_EQ(f.editor.Changes().size(), 2u);

    // Attaching again keeps pending records; detaching drops them.
    EXPECT_EQ(f.editor.AddChange(1, 1, 0, 0, 0, 0), 2);
    f.editor.Attach(f.session->doc, f.session->editor.get());
    EXPECT_EQ(f.editor.Changes().size(), 3u);
    f.editor.Detach();
    EXPECT_TRUE(f.editor.Changes().empty());
}

// F written through the writer: showing or hiding changes the page image,
// other flags only the view; the engine's own bits stay.
TEST(PageAnnotEditor, FlagsChangeAndRecord) {
    EditorFixture f({"[4 0 R 5 0 R]"}, {Annot("Square", "/F 4"), Annot("Popup", "/Parent 4 0 R")});
    ASSERT_TRUE(f.session);
    tavro::AnnotPageSelection page(f.editor, 1);
    ASSERT_EQ(page.count(), 2);
    const struct {
        int index;
        uint32_t flags;
        int result;
        int records;  // -1: none
    } cases[] = {{0, 4, 0, -1},      {0, 4 | 2, 1, 1}, {0, 4 | 2 | 128, 1, 2},
                 {0, 0x10004, 1, 1}, {1, 1, 1, -1},    {9, 1, 0, -1}};
    for (const auto &c : cases) {
        f.editor.ResetChanges();
        EXPECT_EQ(f.editor.SetFlags(c.index, c.flags), c.result) << c.flags;
        const std::vector<AnnotChangeRecord> changes = f.editor.Changes();
        if (c.records < 0) {
            EXPECT_TRUE(changes.empty()) << c.flags;
        } else {
            ASSERT_EQ(changes.size(), 1u) << c.flags;
            EXPECT_EQ(changes[0].kind, c.records) << c.flags;
        }
    }
    EXPECT_EQ(f.editor.GetFlags(0), 4u);
    EXPECT_TRUE(f.editor.GetAnnot(1)->flags & AnnotSuppressed);
    EXPECT_EQ(f.editor.GetFlags(1), 1u);
    tavro::ScopedValue dict, flags;
    f.session->xref()->fetch(4, 0, &dict);
    dict->dictGetResolved("F", &flags);
    ASSERT_TRUE(flags->isInt());
    EXPECT_EQ(flags->getInt(), 4);
    EXPECT_TRUE(f.editor.IsVisible(0));
}

// M is stamped on every kind but widgets, and the edit reaches the saved
// file.
TEST(PageAnnotEditor, EditableDictStampsModifiedAndSaves) {
    EditorFixture f({"[4 0 R 5 0 R]"}, {Annot("Square", "/M (D:19990101000000Z)"), Annot("Widget", "/FT /Btn /T (b)")});
    ASSERT_TRUE(f.session);
    {
        tavro::AnnotPageSelection page(f.editor, 1);
        ASSERT_EQ(page.count(), 2);
        ASSERT_NE(f.editor.GetEditableDict(f.editor.GetAnnot(0), true), nullptr);
        ASSERT_NE(f.editor.GetEditableDict(f.editor.GetAnnot(1), true), nullptr);
        EXPECT_EQ(f.editor.GetEditableDict(nullptr, true), nullptr);
    }
    ASSERT_GT(f.session->editor->Save(nullptr, false), 0);
    EngineDocument saved(DynString::fromCStr(f.path.c_str()), nullptr, nullptr, nullptr);
    ASSERT_TRUE(saved.isOk());
    tavro::ScopedValue square, widget, m, wm;
    saved.getXRef()->fetch(4, 0, &square);
    saved.getXRef()->fetch(5, 0, &widget);
    ASSERT_TRUE(square->isDict());
    square->dictGetResolved("M", &m);
    ASSERT_TRUE(m->isString());
    EXPECT_TRUE(std::regex_match(std::string(m->getString()->view()), std::regex(R"(D:\d{14}[-+Z]\d{2}'\d{2}')")))
        << m->getString()->view();
    widget->dictGetResolved("M", &wm);
    EXPECT_FALSE(wm->isString());
}

// The page's Annots as an editable array object, whatever the file stored.
TEST(PageAnnotEditor, PageAnnotsArrayBecomesAnObject) {
    EditorFixture f({"[6 0 R 7 0 R]", "", "8 0 R"},
                    {Annot("Square", "/NM (first)"), Annot("Circle", "/NM (second)"), "[]"});
    ASSERT_TRUE(f.session);
    XPDObjBase *direct = f.editor.GetPageAnnotsArray(1);
    XPDObjBase *none = f.editor.GetPageAnnotsArray(2);
    XPDObjBase *ref = f.editor.GetPageAnnotsArray(3);
    ASSERT_TRUE(direct && none && ref);
    EXPECT_EQ(f.editor.GetPageAnnotsArray(1), direct);
    EXPECT_EQ(ref->srcNum, 8);
    ASSERT_TRUE(direct->value.isArray());
    EXPECT_EQ(direct->value.arrayGetLength(), 2);
    ASSERT_TRUE(none->value.isArray());
    EXPECT_EQ(none->value.arrayGetLength(), 0);
    EXPECT_EQ(f.editor.GetPageAnnotsArray(4), nullptr);
    {
        tavro::AnnotPageSelection page(f.editor, 1);
        ASSERT_EQ(page.count(), 2);
        EXPECT_EQ(f.editor.FindAnnotByName("second", true), 1);
    }

    ASSERT_GT(f.session->editor->Save(nullptr, false), 0);
    EngineDocument saved(DynString::fromCStr(f.path.c_str()), nullptr, nullptr, nullptr);
    ASSERT_TRUE(saved.isOk());
    for (int page : {1, 2}) {
        tavro::ScopedValue dict, raw, array, first;
        saved.getXRef()->fetch(f.pageNums[size_t(page - 1)], 0, &dict);
        ASSERT_TRUE(dict->isDict());
        dict->getDict()->getRaw("Annots", &raw);
        EXPECT_TRUE(raw->isRef()) << page;
        dict->dictGetResolved("Annots", &array);
        ASSERT_TRUE(array->isArray()) << page;
        EXPECT_EQ(array->arrayGetLength(), page == 1 ? 2 : 0);
        if (page == 1) {
            array->arrayGetRaw(0, &first);
            ASSERT_TRUE(first->isRef());
            EXPECT_EQ(first->getRef().num, 6);
        }
    }
}

TEST(PageAnnotEditor, CountsAndFindsAcrossPages) {
    EditorFixture f({"[6 0 R 7 0 R]", "", "[8 0 R]"},
                    {Annot("Square", "/Popup 7 0 R"), Annot("Popup", "/Parent 6 0 R"), Annot("Ink")});
    ASSERT_TRUE(f.session);
    EXPECT_EQ(f.editor.CountAllAnnots(), 3);

    StrHash ink(true, 7), square(true, 7), none(true, 7);
    void *const mark = reinterpret_cast<void *>(intptr_t(1));
    ink.add(DynString::fromCStr("Ink"), mark);
    square.add(DynString::fromCStr("Square"), mark);
    none.add(DynString::fromCStr("Stamp"), mark);
    EXPECT_EQ(f.editor.FindPageWithSubtypes(0, &ink), 3);
    EXPECT_EQ(f.editor.FindPageWithSubtypes(-4, &square), 1);
    EXPECT_EQ(f.editor.FindPageWithSubtypes(2, &square), 0);
    EXPECT_EQ(f.editor.FindPageWithSubtypes(1, &none), 0);
    EXPECT_EQ(f.editor.FindPageWithSubtypes(1, nullptr), 0);

    f.editor.SetDefaultAuthor(DynString::fromCStr("reviewer"));
    f.editor.SetDefaultAuthor(DynString::fromCStr("editor"));
    ASSERT_NE(f.editor.DefaultAuthor(), nullptr);
    EXPECT_EQ(f.editor.DefaultAuthor()->view(), "editor");
    f.editor.Detach();
    EXPECT_EQ(f.editor.CountAllAnnots(), 0);
}

// On real files: the page counts add up to the document's count, and every
// annotation is found again by its number and by its name.
TEST(PageAnnotEditorCorpus, RealFilesLookUpEveryAnnotation) {
    REQUIRE_CORPUS();
    const std::vector<std::string> files = CorpusPdfFiles();
    int opened = 0;
    int annots = 0;
    for (const std::string &path : files) {
        std::unique_ptr<EditSession> session = OpenForEdit(path);
        if (!session) {
            EXPECT_FALSE(CorpusFileShouldOpen(path)) << path << " does not open";
            continue;
        }
        ++opened;
        PageAnnotEditor editor;
        editor.Attach(session->doc, session->editor.get());
        int sum = 0;
        for (int p = 1; p <= session->doc->getCatalog()->getPageCount(); ++p) {
            tavro::AnnotPageSelection page(editor, p);
            ASSERT_TRUE(page.locked()) << path << " page " << p;
            sum += page.count();
            for (int i = 0; i < page.count(); ++i) {
                const int num = editor.GetAnnotObjNum(i);
                if (num <= 0) continue;  // a direct dictionary
                EXPECT_LE(editor.FindAnnotByObjNum(num), i) << path;
                tavro::ScopedValue dict, nm;
                session->xref()->fetch(num, editor.GetAnnot(i)->ref.gen, &dict);
                if (dict->isDict() && dict->dictGetResolved("NM", &nm)->isString() &&
                    nm->getString()->getLength() > 0) {
                    const int found = editor.FindAnnotByName(std::string(nm->getString()->view()), true);
                    EXPECT_GE(found, 0) << path;
                    EXPECT_LE(found, i) << path;
                }
            }
        }
        EXPECT_EQ(editor.CountAllAnnots(), sum) << path;
        annots += sum;
    }
    EXPECT_GT(opened, 0);
    EXPECT_GT(annots, 0);
}

// The listing tool: one line per annotation, names kept on one line; the
// editing service gives a direct dictionary an object of its own.
TEST(PageAnnotEditor, ListToolPrintsEveryAnnotation) {
    EditorFixture f({"[6 0 R]", "", "[7 0 R << /Subtype /Text /Rect [1 2 3 4] >>]"},
                    {Annot("Square", "/F 4 /NM (a\\tb\\\\c)"), Annot("Link", "/F 2")});
    ASSERT_TRUE(f.session);
    std::string out;
    ASSERT_EQ(RunTool(CommandLine({TAVRO_ANNOT_PATH, "--list", f.path}), &out), 0);
    EXPECT_EQ(out,
              "1\t0\t6\tSquare\t10 20 110 70\t4\ta\\011b\\134c\n"
              "3\t0\t7\tLink\t10 20 110 70\t2\t\n"
              "3\t1\t8\tText\t1 2 3 4\t0\t\n");  // a direct dictionary becomes an object
    EXPECT_EQ(RunTool(CommandLine({TAVRO_ANNOT_PATH, "--list", f.dir.file("missing.pdf")}) + " 2>&1", &out), 1);
    EXPECT_EQ(
        RunTool(CommandLine({TAVRO_ANNOT_PATH, "--list", f.dir.writeFile("bad.pdf", "not a pdf")}) + " 2>&1", &out), 1);
}
