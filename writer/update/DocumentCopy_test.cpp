// Copying objects of another document, and the page tree.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/StreamTestSupport.h"
#include "support/writer/EditSession.h"
#include "writer/update/CDocUpdateEditor.h"

using namespace tavro::test;
using tavro::ScopedValue;

namespace {

XPDObj *Obj(const PDFValue &v) { return v.isXPDObj() ? static_cast<XPDObj *>(v.getXPDObj()) : nullptr; }

PDFValue Ref(int num) {
    PDFValue r;
    r.initRef(num, 0);
    return r;
}

// Objects 10 and 11 refer to each other; 12 holds a page reference and a
// stream.
std::string SourceDocument() {
    PdfBuilder b;
    b.addPageTree(2, "BT ET");
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /Holder 12 0 R >>");
    b.addObjectAt(10, 0, "<< /Next 11 0 R /Name (ten) >>");
    b.addObjectAt(11, 0, "<< /Next 10 0 R /Name (eleven) >>");
    b.addObjectAt(12, 0, "<< /Page 5 0 R /Data 13 0 R /Secret (a secret string) >>");
    b.addStreamAt(13, 0, "/Kind /Data", "stream data that must arrive intact", true);
    return b.build();
}

TEST(DocumentCopy, CopiesEachObjectOnceAndLeavesExcludedOnesOut) {
    TempDir dir;
    auto dest = OpenForEdit(dir.writeFile("dest.pdf", PdfBuilder::minimalDocument(1, "")));
    ASSERT_TRUE(dest);
    EngineDocument *source = dest->editor->OpenOtherDocument(dir.writeFile("src.pdf", SourceDocument()).c_str(), true);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(dest->editor->OpenOtherDocument(dir.file("src.pdf").c_str(), true), source);
    XRefTable *src = source->getXRef();

    ScopedValue first, again;
    dest->editor->CopyObjectDeep(src, Ref(10), &first, nullptr);
    XPDObj *ten = Obj(first.get());
    ASSERT_NE(ten, nullptr);
    ScopedValue next, back;
    ten->value.dictGetRaw("Next", &next);
    ASSERT_NE(Obj(next.get()), nullptr);
    Obj(next.get())->value.dictGetRaw("Next", &back);
    EXPECT_EQ(Obj(back.get()), ten);  // the cycle ends at the object being built
    dest->editor->CopyObjectDeep(src, Ref(10), &again, nullptr);
    EXPECT_EQ(Obj(again.get()), ten);  // a second copy reuses the objects

    ExcludePagesFromCopy(src, source->getCatalog());
    const CDocUpdateEditor::SkipKeys skip = {"Secret"};
    ScopedValue holder, page, data, secret;
    dest->editor->CopyObjectDeep(src, Ref(12), &holder, &skip);
    ASSERT_NE(Obj(holder.get()), nullptr);
    Obj(holder.get())->value.dictGetRaw("Page", &page);
    Obj(holder.get())->value.dictGetRaw("Secret", &secret);
    EXPECT_TRUE(page->isNull());
    EXPECT_TRUE(secret->isNull());
    Obj(holder.get())->value.dictGetResolved("Data", &data);
    ASSERT_TRUE(data->isStream());
    EXPECT_EQ(ReadAll(data->getStream()), "stream data that must arrive intact");

    // The destination's own reference whose mark is its own number stays.
    SetXRefEntryTarget(dest->xref(), 3, 0, 3, 0, true);
    ScopedValue own;
    dest->editor->CopyObjectDeep(dest->xref(), Ref(3), &own, nullptr);
    EXPECT_TRUE(own->isRef());

    std::unique_ptr<EngineDocument> separate(dest->editor->OpenOtherDocument(dir.file("src.pdf").c_str(), false));
    EXPECT_NE(separate.get(), source);
}

// A stream of an encrypted source is deciphered once and enciphered once
// by an encrypted destination.
TEST(DocumentCopyReference, StreamsOfEncryptedSourcesReadTheSame) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    const std::string plainSource = dir.writeFile("src.pdf", SourceDocument());
    const std::string plainDest = dir.writeFile("dest.pdf", PdfBuilder::minimalDocument(1, ""));
    std::string out;
    for (const char *name : {"src", "dest"}) {
        ASSERT_EQ(RunTool(CommandLine({"qpdf", "--encrypt", "u", "o", "256", "--", dir.file(std::string(name) + ".pdf"),
                                       dir.file(std::string(name) + "-enc.pdf")}) +
                              " 2>&1",
                          &out),
                  0)
            << out;
    }
    for (const char *destName : {"dest.pdf", "dest-enc.pdf"}) {
        auto dest = OpenForEdit(dir.file(destName), "u");
        ASSERT_TRUE(dest) << destName;
        // The passwords stay the caller's.
        const tavro::DynStringPtr password = tavro::MakeDynString("u");
        auto *source = new EngineDocument(DynString::fromCStr(dir.file("src-enc.pdf").c_str()), password.get(),
                                          password.get(), nullptr);
        std::unique_ptr<EngineDocument> owned(source);
        ASSERT_TRUE(source->isOk());
        // qpdf numbers the objects anew: the catalog leads to the holder.
        ScopedValue sourceCatalog, holder, copy;
        source->getXRef()->fetch(source->getXRef()->getRootNum(), source->getXRef()->getRootGen(), &sourceCatalog);
        sourceCatalog->dictGetRaw("Holder", &holder);
        dest->editor->CopyObjectDeep(source->getXRef(), holder.get(), &copy, nullptr);
        ASSERT_NE(Obj(copy.get()), nullptr);
        // Hung from the catalog, so the saved file holds it.
        const ObjRef root = dest->xref()->getRoot();
        XPDObj *catalog = dest->writer->EditObject(root.num, root.gen);
        PDFValue ref;
        catalog->value.getDict()->set("Copied", *ref.initXPDObj(Obj(copy.get())));
        const std::string saved = dir.file(std::string("copied-") + destName);
        ASSERT_EQ(dest->editor->Save(saved.c_str(), true), 1);
        auto reread = OpenForEdit(saved, "u");
        ASSERT_TRUE(reread);
        ScopedValue cat, copied, data, secret;
        reread->xref()->fetch(reread->xref()->getRootNum(), reread->xref()->getRootGen(), &cat);
        cat->dictGetResolved("Copied", &copied);
        ASSERT_TRUE(copied->isDict()) << destName;
        copied->dictGetResolved("Data", &data);
        copied->dictGetResolved("Secret", &secret);
        ASSERT_TRUE(data->isStream()) << destName;
        EXPECT_EQ(ReadAll(data->getStream()), "stream data that must arrive intact") << destName;
        ASSERT_TRUE(secret->isString());
        EXPECT_EQ(secret->getString()->toStdString(), "a secret string") << destName;
    }
}

// A tree of `pages` pages given as PDF source: kids lists per node.
struct TreeCase {
    const char *name;
    std::vector<int> groups;  // pages per intermediate node; empty: flat
    int depth;                // levels of intermediate nodes above each group
    int expected;
};

// Pages under `groups` nodes, each group node `depth` levels below the
// root through single-kid chains.
std::string TreeDocument(int pages, const TreeCase &c) {
    PdfBuilder b;
    int next = 3;
    std::string rootKids;
    std::vector<std::pair<int, int>> pageParent;  // page object, parent
    auto addPages = [&](int parent, int count, std::string *kids) {
        for (int i = 0; i < count; ++i) {
            const int num = next++;
            pageParent.push_back({num, parent});
            *kids += std::to_string(num) + " 0 R ";
        }
    };
    if (c.groups.empty()) {
        addPages(2, pages, &rootKids);
    } else {
        for (int group : c.groups) {
            std::string *kids = &rootKids;
            std::vector<std::pair<int, std::string>> chain;
            for (int level = 0; level < c.depth; ++level) {
                const int node = next++;
                *kids += std::to_string(node) + " 0 R ";
                chain.push_back({node, ""});
                kids = &chain.back().second;
            }
            // The chain's nodes: each holds the next, the last the pages.
            std::string leaves;
            addPages(chain.back().first, group, &leaves);
            for (size_t k = 0; k < chain.size(); ++k) {
                const int up = k == 0 ? 2 : chain[k - 1].first;
                const std::string kidsOf = k + 1 < chain.size() ? std::to_string(chain[k + 1].first) + " 0 R" : leaves;
                b.addObjectAt(chain[k].first, 0,
                              "<< /Type /Pages /Parent " + std::to_string(up) + " 0 R /Count " + std::to_string(group) +
                                  " /Kids [" + kidsOf + "] >>");
            }
        }
    }
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0,
                  "<< /Type /Pages /Count " + std::to_string(pages) +
                      " /MediaBox [0 0 200 300] /Resources << /Font "
                      "<< /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> /Kids [" +
                      rootKids + "] >>");
    for (auto [page, parent] : pageParent)
        b.addObjectAt(page, 0, "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

// Kids counts level by level, from the root.
std::string Shape(XRefTable *x, const PDFValue &node, int depth = 0) {
    ScopedValue resolved, kids;
    node.resolve(x, &resolved);
    if (!resolved->isDictOfType("Pages")) return "p";
    resolved->dictGetResolved("Kids", &kids);
    std::string s = "(";
    for (int i = 0; kids->isArray() && i < kids->arrayGetLength(); ++i)
        s += Shape(x, kids->getArray()->at(i), depth + 1);
    return s + ")";
}

int CountPages(const std::string &shape) { return int(std::count(shape.begin(), shape.end(), 'p')); }

TEST(PageTree, RebuildsOnlyTreesThatNeedIt) {
    const TreeCase cases[] = {
        {"20 flat", {}, 0, 0},
        {"21 flat", {}, 0, 1},
        {"4 nodes of 20", {20, 20, 20, 20}, 1, 0},
        {"4 nodes of 30", {30, 30, 30, 30}, 1, 1},
        {"three levels", {20, 20, 20, 20}, 3, 1},
    };
    const int pages[] = {20, 21, 80, 120, 80};
    int i = 0;
    for (const TreeCase &c : cases) {
        TempDir dir;
        auto s = OpenForEdit(dir.writeFile("tree.pdf", TreeDocument(pages[i++], c)));
        ASSERT_TRUE(s) << c.name;
        ScopedValue root;
        s->xref()->fetch(2, 0, &root);
        int smallest = 0, largest = 0;
        EXPECT_EQ(PageTreeNeedsRebuild(s->xref(), root.get(), 0, &smallest, &largest), c.expected) << c.name;
    }
}

TEST(PageTreeReference, RebuiltTreesAreBalanced) {
    REQUIRE_TOOL("qpdf");
    struct Case {
        int pages;
        const char *top;  // page counts of the root's kids
    };
    for (const Case c : {Case{250, "100 100 50"}, Case{25, "10 10 5"}, Case{21, "10 10 1"}}) {
        TempDir dir;
        const std::string path = dir.writeFile("tree.pdf", TreeDocument(c.pages, TreeCase{"flat", {}, 0, 1}));
        auto s = OpenForEdit(path);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->editor->RebuildPageTree(nullptr, 0, 0), 1);
        const std::string out = dir.file("out.pdf");
        ASSERT_EQ(s->editor->Save(out.c_str(), true), 1);
        auto r = OpenForEdit(out);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->doc->getPageCount(), c.pages);
        ScopedValue root, kids;
        r->xref()->fetch(2, 0, &root);
        root->dictGetResolved("Kids", &kids);
        std::string top;
        for (int i = 0; kids->isArray() && i < kids->arrayGetLength(); ++i)
            top += (i ? " " : "") + std::to_string(CountPages(Shape(r->xref(), kids->getArray()->at(i))));
        EXPECT_EQ(top, c.top) << c.pages;
        if (c.pages == 250) {
            std::string tens;
            for (int i = 0; i < 10; ++i) tens += "(pppppppppp)";
            EXPECT_EQ(Shape(r->xref(), kids->getArray()->at(0)), "(" + tens + ")");
        }
        // Every page holds what it inherited.
        ScopedValue page;
        const ObjRef *last = r->doc->getCatalog()->getPageRef(c.pages);
        r->xref()->fetch(last->num, last->gen, &page);
        for (const char *key : {"Resources", "MediaBox", "CropBox", "Rotate"})
            EXPECT_TRUE(page->getDict()->hasKey(key)) << key;
        std::string result;
        EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", out}) + " 2>&1", &result), 0) << result;
    }
}

TEST(PageTree, InsertsFirstLastAndThroughCycles) {
    for (int position : {0, 1, 999}) {
        TempDir dir;
        auto s = OpenForEdit(dir.writeFile("doc.pdf", PdfBuilder::minimalDocument(2, "")));
        ASSERT_TRUE(s);
        XPDObj *page = s->writer->NewObject();
        PDFValue d;
        d.initDict(s->xref());
        d.getDict()->set("Type", tavro::NameValue("Page"));
        page->SetValue(d);
        ASSERT_EQ(s->editor->InsertPageAt(position, page->srcNum, page->srcGen), 1);
        const std::string out = dir.file("out.pdf");
        ASSERT_EQ(s->editor->Save(out.c_str(), true), 1);
        auto r = OpenForEdit(out);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->doc->getPageCount(), 3);
        const int expected = position == 0 ? 1 : position == 1 ? 2 : 3;
        EXPECT_EQ(r->doc->getCatalog()->getPageRef(expected)->num, page->srcNum) << position;
        ScopedValue tree, count;
        r->xref()->fetch(2, 0, &tree);
        tree->dictGetResolved("Count", &count);
        EXPECT_EQ(count->getInt(), 3);
    }
    // A node that is its own parent: the walk up ends.
    TempDir dir;
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Parent 2 0 R /Count 1 /Kids [3 0 R] >>");
    b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
    b.setTrailer("Root", "1 0 R");
    auto s = OpenForEdit(dir.writeFile("cycle.pdf", b.build()));
    ASSERT_TRUE(s);
    XPDObj *page = s->writer->NewObject();
    page->SetValue(*PDFValue().initNull());
    EXPECT_EQ(s->editor->InsertPageAt(1, page->srcNum, page->srcGen), 1);
}

}  // namespace
