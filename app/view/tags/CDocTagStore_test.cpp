// The tags kept inside the PDF: reading the catalog array, and its changes
// through the incremental writer as they come back from the saved file.
#include "view/tags/CDocTagStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "support/Fixtures.h"
#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/writer/EditSession.h"
#include "view/tags/CUserTagManager.h"
#include "writer/update/CDocUpdateEditor.h"

using namespace tavro::test;

namespace {

// Pages 3, 4, 5 (pages 1 to 3). The array holds: an indirect tag of page 1,
// a direct tag of page 2 with a colour, an indirect tag of page 3, and what
// is not a tag: a number, a dictionary of another type, a tag whose page
// is not a reference, a tag of object 9 (no page).
std::string TaggedDocument() {
    PdfBuilder b;
    b.addObjectAt(21, 0, "<< /Type /TAVROBookmark /P 3 0 R /T (one) >>");
    b.addObjectAt(22, 0, "<< /Type /TAVROBookmark /P 5 0 R /C [0 0 1] >>");
    b.addObjectAt(23, 0, "<< /Type /TAVROBookmark /P 9 0 R /T (orphan) >>");
    b.addObjectAt(9, 0, "<< /Type /Page >>");
    b.addObjectAt(20, 0,
                  "[21 0 R << /Type /TAVROBookmark /P 4 0 R /T (two) /C [0 1 0.5] >> 7 << /Type /Other /P 3 0 R >> "
                  "<< /Type /TAVROBookmark /P 4 >> 22 0 R 23 0 R]");
    return PagesDocument(b, {"", "", ""}, "", "/TAVROBookmarks 20 0 R");
}

std::string PlainDocument() {
    PdfBuilder b;
    return PagesDocument(b, {"", "", ""});
}

struct Opened {
    std::unique_ptr<EditSession> session;
    CDocTagStore store;
};

std::unique_ptr<Opened> Open(const std::string &path) {
    auto o = std::make_unique<Opened>();
    o->session = OpenForEdit(path);
    if (!o->session || !o->store.Attach(o->session->doc, o->session->editor.get())) return nullptr;
    return o;
}

// "page:title:r,g,b" per entry, in array order.
std::string Describe(const CDocTagStore &store) {
    std::string s;
    for (int i = 0; i < store.Count(); ++i) {
        const CDocTagStore::Entry &e = *store.Get(i);
        char color[64];
        snprintf(color, sizeof color, "%g,%g,%g", e.red, e.green, e.blue);
        s += (i ? " " : "") + std::to_string(store.PageOf(e)) + ":" + e.title + ":" + color + "@" +
             std::to_string(e.position);
    }
    return s;
}

std::string SaveAndCheck(Opened &o, const TempDir &dir, const std::string &name) {
    const std::string out = dir.file(name);
    EXPECT_EQ(o.session->editor->Save(out.c_str(), true), 1);
    EXPECT_EQ(QpdfProblems(out), "");
    return out;
}

TEST(DocTagStore, ReadsOnlyTagDictionariesWithAPageReference) {
    TempDir dir;
    auto o = Open(dir.writeFile("t.pdf", TaggedDocument()));
    ASSERT_TRUE(o);
    EXPECT_EQ(Describe(o->store), "1:one:1,0,0@0 2:two:0,1,0.5@1 3::0,0,1@5 0:orphan:1,0,0@6");
    EXPECT_EQ(o->store.FindTagByPage(2), 1);
    for (int page : {0, 4, -1}) EXPECT_EQ(o->store.FindTagByPage(page), -1) << page;

    CDocTagStore unbound;
    EXPECT_FALSE(unbound.Attach(nullptr, nullptr));
    EXPECT_EQ(unbound.AddTag(1, u"x", 1, 0, 0), 0);
    EXPECT_FALSE(unbound.SetTitle(0, u"x"));
}

TEST(DocTagStoreReference, TwoRemovalsInARowLeaveExactlyTheRemainingDictionaries) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    auto o = Open(dir.writeFile("t.pdf", TaggedDocument()));
    ASSERT_TRUE(o);
    o->store.RemoveTag(1);  // the direct one of page 2
    o->store.RemoveTag(0);  // the indirect one of page 1
    o->store.RemoveTag(7);  // out of range: nothing
    EXPECT_EQ(Describe(o->store), "3::0,0,1@3 0:orphan:1,0,0@4");
    const std::string saved = SaveAndCheck(*o, dir, "removed.pdf");

    auto again = Open(saved);
    ASSERT_TRUE(again);
    EXPECT_EQ(Describe(again->store), "3::0,0,1@3 0:orphan:1,0,0@4");
    // The removed indirect dictionary is gone from the file.
    tavro::ScopedValue gone;
    again->session->xref()->fetch(21, 0, &gone);
    EXPECT_FALSE(gone->isDict());
}

TEST(DocTagStoreReference, OrphansAreLeftOutAndRemovedOnlyWhenWritten) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    const std::string path = dir.writeFile("t.pdf", TaggedDocument());
    for (bool write : {false, true}) {
        auto o = Open(path);
        ASSERT_TRUE(o);
        EXPECT_TRUE(o->store.RemoveOrphanTags(write));
        EXPECT_EQ(Describe(o->store), "1:one:1,0,0@0 2:two:0,1,0.5@1 3::0,0,1@5") << write;
        EXPECT_EQ(o->session->writer->CountChangedObjects() > 0, write);
        if (!write) continue;
        auto again = Open(SaveAndCheck(*o, dir, "orphans.pdf"));
        ASSERT_TRUE(again);
        EXPECT_EQ(Describe(again->store), "1:one:1,0,0@0 2:two:0,1,0.5@1 3::0,0,1@5");
    }
}

TEST(DocTagStoreReference, AddsTagsIntoANewArrayAndRefusesTakenOrMissingPages) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    auto o = Open(dir.writeFile("plain.pdf", PlainDocument()));
    ASSERT_TRUE(o);
    EXPECT_EQ(o->store.Count(), 0);
    EXPECT_GT(o->store.AddTag(2, u"Kapitel \u00fc\u4e2d", 0, 0.5, 1), 0);
    EXPECT_GT(o->store.AddTag(1, nullptr, -1, 0, 0), 0);
    EXPECT_EQ(o->store.AddTag(2, u"again", 1, 0, 0), 0);
    for (int page : {0, 4, -3}) EXPECT_EQ(o->store.AddTag(page, u"out", 1, 0, 0), 0) << page;
    EXPECT_EQ(o->store.Count(), 2);

    auto again = Open(SaveAndCheck(*o, dir, "added.pdf"));
    ASSERT_TRUE(again);
    ASSERT_EQ(again->store.Count(), 2);
    EXPECT_EQ(TextStringToCString(again->store.Get(0)->title), u"Kapitel \u00fc\u4e2d");
    EXPECT_EQ(again->store.PageOf(*again->store.Get(0)), 2);
    EXPECT_EQ(again->store.Get(0)->blue, 1);
    // No colour given: the default red.
    EXPECT_FALSE(again->store.Get(1)->hasTitle);
    EXPECT_EQ(again->store.Get(1)->red, 1);
}

TEST(DocTagStoreReference, EditingADirectTagMovesItIntoItsOwnObject) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    auto o = Open(dir.writeFile("t.pdf", TaggedDocument()));
    ASSERT_TRUE(o);
    EXPECT_EQ(o->store.Get(1)->self.num, 0);
    EXPECT_TRUE(o->store.SetTitle(1, u"zwei"));
    EXPECT_NE(o->store.Get(1)->self.num, 0);
    EXPECT_TRUE(o->store.SetColor(1, 0.2, 0.4, 0.6));
    EXPECT_TRUE(o->store.SetColor(0, -1, 0, 0));  // drops "C": red again
    EXPECT_FALSE(o->store.SetTitle(9, u"none"));

    auto again = Open(SaveAndCheck(*o, dir, "edited.pdf"));
    ASSERT_TRUE(again);
    EXPECT_EQ(Describe(again->store), "1:one:1,0,0@0 2:zwei:0.2,0.4,0.6@1 3::0,0,1@5 0:orphan:1,0,0@6");
}

TEST(DocTagStoreReference, TheTagListRoundTripsThroughTheStore) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    auto o = Open(dir.writeFile("t.pdf", TaggedDocument()));
    ASSERT_TRUE(o);
    o->store.RemoveOrphanTags(true);
    CUserTagManager tags([] { return 3; });
    EXPECT_EQ(tags.LoadFromDocument(o->store), 3);
    EXPECT_EQ(tags.GetTag(1)->color, 0x7FFF00u);  // 0, 1, 0.5 as 0x00BBGGRR
    tags.GetTag(0)->title = u"first";
    tags.GetTag(2)->color = 0x00FF00;
    // A second load adds nothing: one tag per page.
    EXPECT_EQ(tags.LoadFromDocument(o->store), 0);
    EXPECT_EQ(tags.SaveToDocument(o->store), 2);
    EXPECT_EQ(tags.SaveToDocument(o->store), 0);

    auto again = Open(SaveAndCheck(*o, dir, "saved.pdf"));
    ASSERT_TRUE(again);
    CUserTagManager reopened([] { return 3; });
    reopened.LoadFromDocument(again->store);
    ASSERT_EQ(reopened.Count(), 3);
    EXPECT_EQ(reopened.GetTag(0)->title, u"first");
    EXPECT_EQ(reopened.GetTag(2)->color, 0x00FF00u);
}

}  // namespace
