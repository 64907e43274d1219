// Outline edits, checked in the saved file: the items, their nesting and
// counts, and every First, Last, Prev, Next and Parent link.
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/DynString.h"
#include "core/PtrList.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "document/OutlineTree.h"
#include "support/Fixtures.h"
#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/writer/EditSession.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/OutlineEditor.h"

using namespace tavro::test;
using tavro::ScopedValue;

namespace {

// One, Two (open, kids a, b, c) and Three on three pages.
std::string OutlineDocument() {
    PdfBuilder b;
    b.addObjectAt(20, 0, "<< /Type /Outlines /First 21 0 R /Last 23 0 R /Count 6 >>");
    b.addObjectAt(21, 0, "<< /Title (One) /Parent 20 0 R /Next 22 0 R /Dest [3 0 R /Fit] >>");
    b.addObjectAt(22, 0,
                  "<< /Title (Two) /Parent 20 0 R /Prev 21 0 R /Next 23 0 R /First 24 0 R /Last 26 0 R /Count 3 >>");
    b.addObjectAt(23, 0, "<< /Title (Three) /Parent 20 0 R /Prev 22 0 R >>");
    b.addObjectAt(24, 0, "<< /Title (a) /Parent 22 0 R /Next 25 0 R >>");
    b.addObjectAt(25, 0, "<< /Title (b) /Parent 22 0 R /Prev 24 0 R /Next 26 0 R >>");
    b.addObjectAt(26, 0, "<< /Title (c) /Parent 22 0 R /Prev 25 0 R >>");
    return PagesDocument(b, {"", "", ""}, "/MediaBox [0 0 200 300]", "/Outlines 20 0 R");
}

// The outline of the file: "[count]" after an item with a Count, kids in
// parentheses; a link that does not match adds "!key".
std::string Describe(XRefTable *x, const PDFValue &containerRef, int depth = 0) {
    ScopedValue container, count, first, last;
    containerRef.resolve(x, &container);
    if (!container->isDict() || depth > 8) return "?";
    std::string s;
    container->dictGetResolved("Count", &count);
    if (count->isInt()) s += "[" + std::to_string(count->getInt()) + "]";
    container->dictGetRaw("First", &first);
    container->dictGetRaw("Last", &last);
    if (!first->isRef()) return s + (last->isNull() ? "" : "!Last");
    s += "(";
    PDFValue at = first.get(), prev;
    prev.initNull();
    std::set<int> seen;
    for (int i = 0; at.isRef() && seen.insert(at.getRefNum()).second; ++i) {
        ScopedValue item, title, parent, p, next;
        at.resolve(x, &item);
        item->dictGetResolved("Title", &title);
        item->dictGetRaw("Parent", &parent);
        item->dictGetRaw("Prev", &p);
        item->dictGetRaw("Next", &next);
        s += (i ? " " : "") + (title->isString() ? title->getString()->toStdString() : "?");
        if (!parent->isRef() || parent->getRefNum() != containerRef.getRefNum()) s += "!Parent";
        if (p->isRef() != prev.isRef() || (p->isRef() && p->getRefNum() != prev.getRefNum())) s += "!Prev";
        if (!next->isRef() && (!last->isRef() || last->getRefNum() != at.getRefNum())) s += "!Last";
        s += Describe(x, at, depth + 1);
        prev = at;
        at = next.get();
    }
    return s + ")";
}

std::string DescribeOutline(EditSession *s) {
    ScopedValue catalog, outlines;
    s->xref()->fetch(s->xref()->getRootNum(), s->xref()->getRootGen(), &catalog);
    catalog->dictGetRaw("Outlines", &outlines);
    return outlines->isRef() ? Describe(s->xref(), outlines.get()) : "none";
}

OutlineEntry *Item(PtrList *list, int i) { return static_cast<OutlineEntry *>(list->get(i)); }

struct Outline {
    COutlineEditor *editor;
    OutlineTree *tree;
    OutlineEntry *top(int i) const { return Item(tree->getItems(), i); }
    OutlineEntry *kid(int i) const {
        top(1)->openKids();
        return Item(top(1)->getKids(), i);
    }
};

TEST(OutlineEditorReference, EditsKeepTheFileAndTheTreeInStep) {
    REQUIRE_TOOL("qpdf");
    const std::string original = "[6](One Two[3](a b c) Three)";
    struct Case {
        const char *name;
        bool withOutline;
        std::function<void(const Outline &)> edit;
        const char *expected;
    };
    const Case cases[] = {
        {"first item of a new outline", false,
         [](const Outline &o) { ASSERT_NE(o.editor->AddItem(nullptr, 0, u"New", 0), nullptr); }, "[1](New)"},
        {"added at the end and into an item", true,
         [](const Outline &o) {
             ASSERT_NE(o.editor->AddItem(nullptr, 99, u"Four", 99), nullptr);
             ASSERT_NE(o.editor->AddItem(o.top(0), 0, u"One.a", 2), nullptr);
         },
         "[8](One[1](One.a) Two[3](a b c) Three Four)"},
        {"the last top-level item deleted", false,
         [](const Outline &o) {
             OutlineEntry *e = o.editor->AddItem(nullptr, 0, u"Only", 1);
             EXPECT_EQ(o.editor->DeleteItem(e, true), 1);
             EXPECT_EQ(o.tree->getItems()->getLength(), 0);
         },
         "none"},
        {"the middle kid deleted", true, [](const Outline &o) { EXPECT_EQ(o.editor->DeleteItem(o.kid(1), true), 1); },
         "[5](One Two[2](a c) Three)"},
        {"the only kid deleted", true,
         [](const Outline &o) {
             for (int i = 0; i < 3; ++i) EXPECT_EQ(o.editor->DeleteItem(o.kid(0), true), 1);
         },
         "[3](One Two Three)"},
        {"below itself and to its place: refused", true,
         [](const Outline &o) {
             EXPECT_EQ(o.editor->MoveItem(o.top(1), o.kid(0), 0), 0);
             EXPECT_EQ(o.editor->MoveItem(o.top(1), o.top(1), 0), 0);
             EXPECT_EQ(o.editor->MoveItem(o.top(1), nullptr, 1), 0);
         },
         "[6](One Two[3](a b c) Three)"},
        {"the first of three to the end", true,
         [](const Outline &o) { EXPECT_EQ(o.editor->MoveItem(o.top(0), nullptr, 3), 1); },
         "[6](Two[3](a b c) Three One)"},
        {"the last kid to the front", true,
         [](const Outline &o) { EXPECT_EQ(o.editor->MoveItem(o.kid(2), o.top(1), 0), 1); },
         "[6](One Two[3](c a b) Three)"},
        {"a top-level item into another", true,
         [](const Outline &o) { EXPECT_EQ(o.editor->MoveItem(o.top(2), o.top(1), 1), 1); },
         "[6](One Two[4](a Three b c))"},
        {"a kid out to the top level", true,
         [](const Outline &o) { EXPECT_EQ(o.editor->MoveItem(o.kid(0), nullptr, 0), 1); },
         "[6](a One Two[2](b c) Three)"},
        {"collapsed", true, [](const Outline &o) { EXPECT_EQ(o.editor->CollapseItem(o.top(1)), 0); },
         "[3](One Two[-3](a b c) Three)"},
        {"collapsed and expanded", true,
         [](const Outline &o) {
             o.editor->CollapseItem(o.top(1));
             EXPECT_EQ(o.editor->ExpandItem(o.top(1)), 3);
             EXPECT_EQ(o.editor->ExpandItem(o.top(0)), 0) << "no kids";
         },
         "[6](One Two[3](a b c) Three)"},
        {"an unchanged count stops the walk", true,
         [](const Outline &o) {
             EXPECT_EQ(o.editor->UpdateCount(o.kid(0)), 0);
             EXPECT_EQ(o.editor->UpdateCount(nullptr), 0);
         },
         "[6](One Two[3](a b c) Three)"},
        {"renamed", true,
         [](const Outline &o) {
             EXPECT_EQ(o.editor->SetTitle(o.top(0), u"Eins"), 1);
             // The document's own entry holds the new title, for every reader.
             EXPECT_EQ(o.top(0)->getTitle()->toStdString(), "Eins");
         },
         "[6](Eins Two[3](a b c) Three)"},
        {"deleted and put back", true,
         [](const Outline &o) {
             OutlineEntry *two = o.top(1);
             EXPECT_EQ(o.editor->DeleteItem(two, false), 1);
             EXPECT_EQ(o.editor->InsertItem(nullptr, 1, two, true), two);
         },
         "[6](One Two[3](a b c) Three)"},
        {"everything deleted and put back", true,
         [](const Outline &o) {
             OutlineTree *kept = nullptr;
             EXPECT_EQ(o.editor->DeleteAll(false, &kept), 1);
             ASSERT_NE(kept, nullptr);
             EXPECT_EQ(o.tree->getItems()->getLength(), 0);
             EXPECT_EQ(o.editor->SetOutlineRoot(kept), 1);
             EXPECT_EQ(kept->getItems()->getLength(), 0) << "the replaced, empty outline";
             delete kept;
         },
         "[6](One Two[3](a b c) Three)"},
        {"everything deleted", true, [](const Outline &o) { EXPECT_EQ(o.editor->DeleteAll(true), 1); }, "none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        PdfBuilder b;
        auto s =
            OpenForEdit(dir.writeFile("in.pdf", c.withOutline ? OutlineDocument() : PagesDocument(b, {"", "", ""})));
        ASSERT_TRUE(s);
        if (c.withOutline) {
            ASSERT_EQ(DescribeOutline(s.get()), original);
        }
        COutlineEditor editor;
        editor.SetDocument(s->doc, s->editor.get(), s->doc->getOutline());
        c.edit(Outline{&editor, editor.GetTree()});
        const std::string out = dir.file("out.pdf");
        ASSERT_EQ(s->editor->Save(out.c_str(), true), 1);
        auto r = OpenForEdit(out);
        ASSERT_TRUE(r);
        EXPECT_EQ(DescribeOutline(r.get()), c.expected);
        std::string result;
        EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", out}) + " 2>&1", &result), 0) << result;
    }
}

// An added item's action goes to its page, to page 1 for a page the
// document lacks.
TEST(OutlineEditor, AddedItemsGoToTheirPage) {
    TempDir dir;
    PdfBuilder b;
    auto s = OpenForEdit(dir.writeFile("in.pdf", PagesDocument(b, {"", "", ""})));
    ASSERT_TRUE(s);
    COutlineEditor editor;
    editor.SetDocument(s->doc, s->editor.get(), s->doc->getOutline());
    for (int page : {2, 0, 4}) ASSERT_NE(editor.AddItem(nullptr, 99, u"Item", page), nullptr);
    const std::string out = dir.file("out.pdf");
    ASSERT_EQ(s->editor->Save(out.c_str(), true), 1);
    auto r = OpenForEdit(out);
    ASSERT_TRUE(r);
    ScopedValue catalog, outlines, item;
    r->xref()->fetch(r->xref()->getRootNum(), r->xref()->getRootGen(), &catalog);
    catalog->dictGetResolved("Outlines", &outlines);
    outlines->dictGetResolved("First", &item);
    for (int expected : {2, 1, 1}) {
        ScopedValue action, dest, next, s2, type;
        ASSERT_TRUE(item->isDict());
        item->dictGetResolved("A", &action);
        action->dictGetResolved("S", &s2);
        action->dictGetResolved("Type", &type);
        EXPECT_TRUE(s2->isName("GoTo"));
        EXPECT_TRUE(type->isName("Action"));
        action->dictGetResolved("D", &dest);
        ASSERT_TRUE(dest->isArray());
        const PDFValue &page = dest->getArray()->at(0);
        ASSERT_TRUE(page.isRef());
        EXPECT_EQ(r->doc->getCatalog()->findPage(page.getRefNum(), page.getRefGen()), expected);
        item->dictGetResolved("Next", &next);
        item.get().clear();
        item.get() = next.release();
    }
}

}  // namespace
