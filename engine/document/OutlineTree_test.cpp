#include "document/OutlineTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/DynString.h"
#include "core/PtrList.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "document/LinkAction.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/EngineMessages.h"

using tavro::test::EngineMessages;
using tavro::test::OpenPdfBytes;
using tavro::test::PagedDocBuilder;

namespace {

constexpr char kLoop[] = "Loop detected in outline item list";

// An outline as object 6 with items 7 on, each given as its entries
// without << >>; objects 1-5 are a one-page document.
struct OutlineDoc {
    PagedDocBuilder p{1};
    int item(const std::string &entries) { return p.b.addObject("<< " + entries + " >>"); }
    std::unique_ptr<EngineDocument> open(const std::string &outlineEntries, bool direct = false) {
        if (direct) return OpenPdfBytes(p.build("/Outlines << " + outlineEntries + " >>"));
        p.b.addObjectAt(6, 0, "<< /Type /Outlines " + outlineEntries + " >>");
        return OpenPdfBytes(p.build("/Outlines 6 0 R"));
    }
};

OutlineEntry *At(PtrList *list, int i) { return static_cast<OutlineEntry *>(list->get(i)); }

std::string Titles(PtrList *list) {
    std::string s;
    for (int i = 0; list && i < list->getLength(); ++i) s += At(list, i)->getTitle()->toStdString();
    return s;
}

TEST(OutlineTree, TopLevelKidsCountsAndActions) {
    OutlineDoc o;
    o.p.b.addObject("");  // 6, the outline
    // 7 A (closed, two kids 10, 11), 8 B (action), 9 C (no action).
    o.p.b.addObjectAt(7, 0,
                      "<< /Title (A) /Parent 6 0 R /Next 8 0 R /First 10 0 R /Last 11 0 R /Count -3 /Dest [0 /Fit] >>");
    o.p.b.addObjectAt(8, 0, "<< /Title (B) /Parent 6 0 R /Next 9 0 R /A << /S /URI /URI (http://x/) >> >>");
    o.p.b.addObjectAt(9, 0, "<< /Title (C) /Parent 6 0 R /Dest 5 >>");
    o.p.b.addObjectAt(10, 0, "<< /Title (a1) /Parent 7 0 R /Next 11 0 R /First 12 0 R /Last 12 0 R /Count 1 >>");
    o.p.b.addObjectAt(11, 0, "<< /Title (a2) /Parent 7 0 R >>");
    o.p.b.addObjectAt(12, 0, "<< /Title (x) /Parent 10 0 R >>");
    auto doc = o.open("/First 7 0 R /Last 9 0 R /Count 3");
    ASSERT_TRUE(doc->isOk());
    OutlineTree *tree = doc->getOutline();
    ASSERT_NE(tree->getItems(), nullptr);
    EXPECT_EQ(Titles(tree->getItems()), "ABC");
    EXPECT_EQ(tree->getRef(), (ObjRef{6, 0}));
    OutlineEntry *a = At(tree->getItems(), 0);
    EXPECT_FALSE(a->isOpen());
    EXPECT_EQ(a->getCount(), -3);
    EXPECT_EQ(a->getKids(), nullptr);  // read on first need
    ASSERT_NE(a->getAction(), nullptr);
    EXPECT_EQ(a->getAction()->GetKind(), actionGoTo);
    EXPECT_EQ(At(tree->getItems(), 1)->getAction()->GetKind(), actionURI);
    EXPECT_EQ(At(tree->getItems(), 2)->getAction(), nullptr);

    // A closed entry with two kids counts -2 (its open kid's kid counts too
    // only when the entry itself is open).
    EXPECT_EQ(a->updateOpenCount(), -3);
    EXPECT_EQ(Titles(a->getKids()), "a1a2");
    EXPECT_EQ(At(a->getKids(), 0)->getParent(), a);
    At(a->getKids(), 0)->setOpen(false);
    EXPECT_EQ(a->updateOpenCount(), -2);
    a->setOpen(true);
    At(a->getKids(), 0)->setOpen(true);
    EXPECT_EQ(a->updateOpenCount(), 3);
}

TEST(OutlineTree, BrokenListsEndEarly) {
    struct Case {
        const char *name;
        int loops;
        const char *titles;
    } cases[] = {
        {"wrong parent", 0, "A"},
        {"next to itself", 1, "A"},
        {"next not a reference", 0, "AB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OutlineDoc o;
        o.p.b.addObject("");  // 6
        const std::string name = c.name;
        if (name == "wrong parent") {
            o.p.b.addObjectAt(7, 0, "<< /Title (A) /Parent 6 0 R /Next 8 0 R >>");
            o.p.b.addObjectAt(8, 0, "<< /Title (B) /Parent 7 0 R /Next 9 0 R >>");
            o.p.b.addObjectAt(9, 0, "<< /Title (C) /Parent 6 0 R >>");
        } else if (name == "next to itself") {
            o.p.b.addObjectAt(7, 0, "<< /Title (A) /Parent 6 0 R /Next 7 0 R >>");
        } else {
            o.p.b.addObjectAt(7, 0, "<< /Title (A) /Parent 6 0 R /Next 8 0 R >>");
            o.p.b.addObjectAt(8, 0, "<< /Title (B) /Parent 6 0 R /Next << /Title (Z) >> >>");
        }
        EngineMessages msgs;
        auto doc = o.open("/First 7 0 R /Last 7 0 R");
        ASSERT_TRUE(doc->isOk());
        EXPECT_EQ(Titles(doc->getOutline()->getItems()), c.titles);
        EXPECT_EQ(msgs.count(kLoop), c.loops);
    }
    {
        // A Next into a sibling's subtree read before ends the list once.
        OutlineDoc o;
        o.p.b.addObject("");  // 6
        o.p.b.addObjectAt(7, 0, "<< /Title (A) /Parent 6 0 R /Next 8 0 R /First 9 0 R /Last 9 0 R >>");
        o.p.b.addObjectAt(8, 0, "<< /Title (B) /Parent 6 0 R /First 10 0 R /Last 10 0 R >>");
        o.p.b.addObjectAt(9, 0, "<< /Title (a) /Parent 7 0 R >>");
        o.p.b.addObjectAt(10, 0, "<< /Title (b) /Parent 8 0 R /Next 9 0 R >>");
        EngineMessages msgs;
        auto doc = o.open("/First 7 0 R /Last 8 0 R");
        PtrList *top = doc->getOutline()->getItems();
        At(top, 0)->openKids();
        At(top, 1)->openKids();
        EXPECT_EQ(Titles(At(top, 1)->getKids()), "b");
        EXPECT_EQ(msgs.count(kLoop), 1);
    }
    {
        // A direct Outlines dictionary: no item's Parent can match.
        OutlineDoc o;
        o.p.b.addObjectAt(7, 0, "<< /Title (A) /Parent 6 0 R >>");
        auto doc = o.open("/First 7 0 R /Last 7 0 R", true);
        ASSERT_TRUE(doc->isOk());
        EXPECT_EQ(Titles(doc->getOutline()->getItems()), "");
    }
    {
        // Without an outline, or without First and Last references: no items.
        auto doc = OpenPdfBytes(PagedDocBuilder(1).build());
        EXPECT_EQ(doc->getOutline()->getItems(), nullptr);
    }
}

TEST(OutlineTree, InsertAndRemoveKids) {
    OutlineDoc o;
    o.p.b.addObject("");  // 6
    o.p.b.addObjectAt(7, 0, "<< /Title (P) /Parent 6 0 R /Next 8 0 R /First 9 0 R /Last 10 0 R /Count 2 >>");
    o.p.b.addObjectAt(8, 0, "<< /Title (Q) /Parent 6 0 R >>");
    o.p.b.addObjectAt(9, 0, "<< /Title (a) /Parent 7 0 R /Next 10 0 R >>");
    o.p.b.addObjectAt(10, 0, "<< /Title (b) /Parent 7 0 R >>");
    o.p.b.addObjectAt(11, 0, "<< /Title (n) >>");
    o.p.b.addObjectAt(12, 0, "<< /Title (m) >>");
    auto doc = o.open("/First 7 0 R /Last 8 0 R");
    OutlineTree *tree = doc->getOutline();
    OutlineEntry *p = At(tree->getItems(), 0);
    auto entry = [&](int num) {
        tavro::ScopedValue d;
        doc->getXRef()->fetch(num, 0, &d);
        const ObjRef ref{num, 0};
        return new OutlineEntry(&d.get(), doc.get(), &ref, tree);
    };
    // Beyond the end: appended, Last follows.
    OutlineEntry *n = entry(11);
    EXPECT_EQ(p->insertKid(5, n), 2);
    EXPECT_EQ(p->getLast()->getRefNum(), 11);
    EXPECT_EQ(p->getFirst()->getRefNum(), 9);
    EXPECT_EQ(p->getCount(), 3);
    // In the middle: First and Last stay.
    OutlineEntry *m = entry(12);
    EXPECT_EQ(p->insertKid(1, m), 1);
    EXPECT_EQ(Titles(p->getKids()), "ambn");
    EXPECT_EQ(p->getFirst()->getRefNum(), 9);
    EXPECT_EQ(p->getLast()->getRefNum(), 11);
    EXPECT_TRUE(p->removeKid(m));
    EXPECT_EQ(m->getParent(), nullptr);
    delete m;
    EXPECT_FALSE(p->removeKid(m));
    EXPECT_EQ(p->getCount(), 3);

    // An entry without kids gets a list, opens and counts 1; removing the
    // only kid keeps First and Last and counts 0.
    OutlineEntry *q = At(tree->getItems(), 1);
    OutlineEntry *k = entry(12);
    EXPECT_EQ(q->insertKid(0, k), 0);
    EXPECT_TRUE(q->isOpen());
    EXPECT_EQ(q->getCount(), 1);
    EXPECT_EQ(q->getFirst()->getRefNum(), 12);
    EXPECT_TRUE(q->removeKid(k));
    EXPECT_EQ(q->getCount(), 0);
    EXPECT_EQ(q->getFirst()->getRefNum(), 12);
    EXPECT_EQ(q->getLast()->getRefNum(), 12);
    // Top level: the front, the end, removal.
    EXPECT_EQ(tree->insertEntry(-3, k), 0);
    EXPECT_EQ(Titles(tree->getItems()), "mPQ");
    EXPECT_TRUE(tree->removeEntry(k));
    EXPECT_FALSE(tree->removeEntry(k));
    EXPECT_EQ(tree->insertEntry(99, k), 2);
    EXPECT_EQ(Titles(tree->getItems()), "PQm");
}

}  // namespace

namespace {

int CountEntries(PtrList *list, int depth) {
    int n = 0;
    for (int i = 0; list && i < list->getLength() && depth < OutlineEntry::kMaxDepth; ++i) {
        auto *e = static_cast<OutlineEntry *>(list->get(i));
        e->openKids();
        n += 1 + CountEntries(e->getKids(), depth + 1);
    }
    return n;
}

// Outlines of real files: as many entries as mutool lists.
TEST(OutlineTreeCorpusReference, RealFilesAgreeWithMutool) {
    REQUIRE_TOOL("mutool");
    REQUIRE_CORPUS();
    const std::vector<std::string> files = tavro::test::CorpusPdfFiles();
    int withOutline = 0;
    for (const std::string &path : files) {
        // Only files that name an outline (in the clear) are worth asking.
        std::string bytes;
        if (!tavro::test::ReadFileBytes(path, &bytes) || bytes.find("/Outlines") == std::string::npos) continue;
        std::string listing;
        if (tavro::test::RunTool(tavro::test::CommandLine({"mutool", "show", path, "outline"}) + " 2>/dev/null",
                                 &listing) != 0)
            continue;
        const int expected = int(std::count(listing.begin(), listing.end(), '\n'));
        if (expected == 0) continue;
        SCOPED_TRACE(path);
        EngineDocument doc(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
        ASSERT_TRUE(doc.isOk());
        EXPECT_EQ(CountEntries(doc.getOutline()->getItems(), 0), expected);
        ++withOutline;
    }
    EXPECT_GT(withOutline, 2);
}

}  // namespace
