#include "document/DocCatalog.h"

#include <gtest/gtest.h>

#include <mutex>

#include <string>

#include "core/DynStringPtr.h"
#include "core/PtrList.h"
#include "core/StrHash.h"
#include "core/XRefTable.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/engine/DamagedFiles.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/EngineMessages.h"

using tavro::test::EngineMessages;
using tavro::test::OpenPdfBytes;
using tavro::test::OpenPdfFile;
using tavro::test::PdfBuilder;
using tavro::test::TempDir;

namespace {

std::string R(int num) { return std::to_string(num) + " 0 R"; }

// A catalog (object 1) over a Pages object (object 2) whose body the test
// states; extra catalog entries go into catalogExtra.
struct TreeBuilder {
    PdfBuilder b;
    TreeBuilder() {
        b.addObject("");  // 1: catalog
        b.addObject("");  // 2: top Pages
    }
    int page(const std::string &entries = "", int parent = 2) {
        return b.addObject("<< /Type /Page /Parent " + R(parent) + " " + entries + " >>");
    }
    std::string build(const std::string &pagesBody, const std::string &catalogExtra = "") {
        b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>");
        b.addObjectAt(2, 0, pagesBody);
        b.setTrailer("Root", "1 0 R");
        return b.build();
    }
};

TEST(DocCatalogPageTree, CountsLoopsAndMissingKids) {
    {
        // Count too small and hostile Counts: the walk's own count wins and
        // nothing is sized from the file's number.
        for (const char *count : {"1", "2147483647", "-5", "(x)"}) {
            SCOPED_TRACE(count);
            TreeBuilder t;
            std::string kids;
            for (int i = 0; i < 40; ++i) kids += R(t.page()) + " ";
            EngineMessages msgs;
            auto doc = OpenPdfBytes(t.build("<< /Type /Pages /Kids [" + kids + "] /Count " + count + " >>"));
            ASSERT_TRUE(doc->isOk()) << msgs.joined();
            EXPECT_EQ(doc->getPageCount(), 40);
            EXPECT_EQ(msgs.count("Page count in top-level pages object is incorrect"), 1);
            for (int i = 1; i <= 40; ++i) {
                ASSERT_NE(doc->getPage(i), nullptr);
                EXPECT_EQ(doc->getPage(i)->getNumber(), i);
                EXPECT_EQ(doc->getCatalog()->getPageRef(i)->num, i + 2);
            }
        }
    }
    {
        // One page object listed twice is two pages; only a kid naming its
        // own ancestor is a loop.
        TreeBuilder t;
        const int p3 = t.page();
        const int mid = t.b.addObject("<< /Type /Pages /Parent 2 0 R /Kids [" + R(p3) + " 2 0 R] /Count 1 >>");
        const int p5 = t.page();
        EngineMessages msgs;
        auto doc = OpenPdfBytes(t.build("<< /Type /Pages /Kids [" + R(mid) + " " + R(p5) + " " + R(mid) + " " + R(p5) +
                                        " 17 (x)] /Count 5 >>"));
        ASSERT_TRUE(doc->isOk()) << msgs.joined();
        EXPECT_EQ(doc->getPageCount(), 4);
        EXPECT_EQ(msgs.count("Loop in Pages tree"), 2) << msgs.joined();
        EXPECT_EQ(doc->getCatalog()->findPage(p5, 0), 2);
        EXPECT_EQ(doc->getCatalog()->findPage(p5, 1), 0);
        EXPECT_EQ(doc->getCatalog()->findPage(p3, 0), 1);
        EXPECT_EQ(doc->getCatalog()->getPageRef(3)->num, p3);
    }
    {
        // Kids that are not dictionaries (a missing object, a number) are
        // skipped with a message; a page written directly in Kids or as a
        // stream object is a page.
        TreeBuilder t;
        const int p = t.page();
        const int streamPage = t.b.addStream("/Type /Page /Parent 2 0 R /Rotate 90", "");
        const int number = t.b.addObject("7");
        EngineMessages msgs;
        auto doc = OpenPdfBytes(t.build("<< /Type /Pages /Kids [" + R(p) + " 99 0 R " + R(number) +
                                        " << /Type /Page /Rotate 180 >> " + R(streamPage) + "] /Count 3 >>"));
        ASSERT_TRUE(doc->isOk()) << msgs.joined();
        EXPECT_EQ(doc->getPageCount(), 3);
        EXPECT_TRUE(msgs.has("Kid object (page 2) is wrong type (null)")) << msgs.joined();
        EXPECT_TRUE(msgs.has("Kid object (page 2) is wrong type (integer)")) << msgs.joined();
        EXPECT_EQ(doc->getPage(2)->getRotate(), 180);
        EXPECT_EQ(doc->getCatalog()->getPageRef(2)->num, -1);
        EXPECT_EQ(doc->getPage(3)->getRotate(), 90);
        EXPECT_EQ(doc->getCatalog()->getPageRef(3)->num, streamPage);
    }
    {
        // A tree that lists one node twice at every level would make 2^40
        // pages: the walk stops at a bound and keeps what it found.
        TreeBuilder t;
        const int levels = 40;
        for (int i = 0; i < levels; ++i)
            t.b.addObjectAt(3 + i, 0, "<< /Type /Pages /Kids [" + R(4 + i) + " " + R(4 + i) + "] >>");
        t.b.addObjectAt(3 + levels, 0, "<< /Type /Page >>");
        EngineMessages msgs;
        auto doc = OpenPdfBytes(t.build("<< /Type /Pages /Kids [3 0 R] /Count 1 >>"));
        ASSERT_TRUE(doc->isOk()) << msgs.joined();
        EXPECT_GT(doc->getPageCount(), 1000);
        EXPECT_TRUE(msgs.has("Pages tree is too large"));
    }
    {
        // A nameless node with empty Kids adds no page; one with Type
        // neither Page nor Pages neither.
        TreeBuilder t;
        const int p = t.page();
        const int empty = t.b.addObject("<< /Kids [] >>");
        const int other = t.b.addObject("<< /Type /Template >>");
        EngineMessages msgs;
        auto doc =
            OpenPdfBytes(t.build("<< /Type /Pages /Kids [" + R(empty) + " " + R(p) + " " + R(other) + "] /Count 1 >>"));
        ASSERT_TRUE(doc->isOk()) << msgs.joined();
        EXPECT_EQ(doc->getPageCount(), 1);
        EXPECT_EQ(msgs.count("Kid object (page 1) is wrong type (dictionary)"), 1) << msgs.joined();
        EXPECT_EQ(msgs.count("Kid object (page 2) is wrong type (dictionary)"), 1) << msgs.joined();
    }
    {
        // No page at all, and a Pages entry that is not a reference.
        EngineMessages msgs;
        TreeBuilder t;
        EXPECT_FALSE(OpenPdfBytes(t.build("<< /Type /Pages /Kids [] /Count 0 >>"))->isOk());
        PdfBuilder b;
        b.addObjectAt(1, 0, "<< /Type /Catalog /Pages << /Type /Pages /Kids [] >> >>");
        b.setTrailer("Root", "1 0 R");
        EXPECT_FALSE(OpenPdfBytes(b.build())->isOk());
        EXPECT_TRUE(msgs.has("Top-level pages reference is wrong type (dictionary)")) << msgs.joined();
    }
}

// A damaged file that lost its top node keeps the pages naming it as their
// parent, in file order, through a node rebuilt in the table (read again on
// demand as any node); with no object naming it the file stays closed.
TEST(DocCatalogPageTree, ALostTopNodeIsRebuiltFromThePagesNamingIt) {
    {
        EngineMessages msgs;
        auto doc = OpenPdfBytes(tavro::test::LostPagesNodeDocument());
        ASSERT_TRUE(doc->isOk()) << msgs.joined();
        ASSERT_EQ(doc->getPageCount(), 3);
        EXPECT_TRUE(msgs.has("Pages tree node 2 is missing: rebuilt from the 2 objects naming it")) << msgs.joined();
        EXPECT_EQ(doc->getCatalog()->getPageRef(1)->num, 7);
        EXPECT_EQ(doc->getCatalog()->getPageRef(2)->num, 3);
        EXPECT_EQ(doc->getCatalog()->getPageRef(3)->num, 9);
        EXPECT_TRUE(doc->getXRef()->isRebuilt());
        tavro::ScopedValue node, count;
        doc->getXRef()->fetch(2, 0, &node);
        ASSERT_TRUE(node->isDictOfType("Pages"));
        node->dictGetResolved("Count", &count);
        EXPECT_TRUE(count->isInt() && count->getInt() == 3);
        // The page walk of a single page goes through the rebuilt node.
        {
            std::lock_guard<std::recursive_mutex> hold(doc->getCatalog()->getLock());
            doc->getCatalog()->loadPage(3);
        }
        EXPECT_EQ(doc->getCatalog()->getPageRef(3)->num, 9);
    }
    EngineMessages msgs;
    EXPECT_FALSE(OpenPdfBytes(tavro::test::LostPagesNodeDocument(false))->isOk());
    EXPECT_TRUE(msgs.has("Couldn't read page catalog")) << msgs.joined();
}

TEST(DocCatalogPageTree, DeepTreeIsBounded) {
    TreeBuilder t;
    // 2 -> 3 -> 4 -> ... far deeper than any real page tree.
    const int depth = 2000;
    for (int i = 0; i < depth; ++i) t.b.addObjectAt(3 + i, 0, "<< /Type /Pages /Kids [" + R(4 + i) + "] /Count 1 >>");
    t.b.addObjectAt(3 + depth, 0, "<< /Type /Page >>");
    const int shallow = t.page();
    EngineMessages msgs;
    auto doc = OpenPdfBytes(t.build("<< /Type /Pages /Kids [3 0 R " + R(shallow) + "] /Count 2 >>"));
    ASSERT_TRUE(doc->isOk()) << msgs.joined();
    EXPECT_EQ(doc->getPageCount(), 1);
    EXPECT_TRUE(msgs.has("Pages tree is too deep"));

    // A chain with a page at every level keeps the pages above the bound.
    TreeBuilder chain;
    for (int i = 0; i < depth; ++i)
        chain.b.addObjectAt(3 + 2 * i, 0,
                            "<< /Type /Pages /Kids [" + R(4 + 2 * i) + " " + R(5 + 2 * i) + "] /Count 1 >>");
    for (int i = 0; i < depth; ++i) chain.b.addObjectAt(4 + 2 * i, 0, "<< /Type /Page >>");
    auto deep = OpenPdfBytes(chain.build("<< /Type /Pages /Kids [3 0 R] /Count 1 >>"));
    ASSERT_TRUE(deep->isOk()) << msgs.joined();
    EXPECT_EQ(deep->getPageCount(), DocCatalog::kMaxTreeDepth - 2);
}

TEST(DocCatalogPageTree, BadPageEntries) {
    {
        // Contents of the wrong type stops the open.
        TreeBuilder t;
        const int p = t.page("/Contents 42");
        EngineMessages msgs;
        auto doc = OpenPdfBytes(t.build("<< /Type /Pages /Kids [" + R(p) + "] /Count 1 >>"));
        EXPECT_EQ(doc->getErrorCode(), docErrCatalog);
        EXPECT_TRUE(msgs.has("Page contents object (page 1) is wrong type (integer)")) << msgs.joined();
    }
    {
        // Beads of the wrong type are only reported.
        TreeBuilder t;
        const int p = t.page("/B 7 /Annots [] /Contents []");
        EngineMessages msgs;
        auto doc = OpenPdfBytes(t.build("<< /Type /Pages /Kids [" + R(p) + "] /Count 1 >>"));
        ASSERT_TRUE(doc->isOk());
        EXPECT_TRUE(msgs.has("Page beads object (page 1) is wrong type (integer)"));
        EXPECT_TRUE(doc->getPage(1)->getBeads()->isNull());
        EXPECT_TRUE(doc->getPage(1)->getAnnots()->isArray());
    }
}

TEST(DocCatalogPageTree, LoadPageGivesPlaceholderForBrokenEntries) {
    // The same file, with page 2's Contents turned into an integer after
    // the open: loading page 2 again yields an empty placeholder.
    TempDir dir;
    TreeBuilder t;
    const int content = t.b.addStream("", "0 0 m 1 1 l S");
    const int p1 = t.page("/MediaBox [0 0 300 300]");
    const int p2 = t.page("/MediaBox [0 0 200 100] /Contents " + R(content));
    std::string bytes = t.build("<< /Type /Pages /Kids [" + R(p1) + " " + R(p2) + "] /Count 2 >>");
    auto doc = OpenPdfFile(dir, bytes);
    ASSERT_TRUE(doc->isOk());
    DocCatalog *cat = doc->getCatalog();

    const std::string from = "/Contents " + R(content);
    std::string broken = bytes;
    broken.replace(broken.find(from), from.size(), "/Contents 42" + std::string(from.size() - 12, ' '));
    ASSERT_EQ(doc->reopenFile(dir.writeFile("broken.pdf", broken).c_str()), 0);

    EngineMessages msgs;
    {
        std::lock_guard<std::recursive_mutex> guard(cat->getLock());
        cat->loadPage(1);
        cat->loadPage(2);
    }
    EXPECT_EQ(cat->getPage(1)->getMediaBox()[2], 300);
    const DocPage *p = cat->getPage(2);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isOk());
    EXPECT_EQ(p->getMediaBox()[2], 50);
    EXPECT_EQ(p->getCropBox()[3], 50);
    EXPECT_TRUE(p->getContents()->isNull());
    EXPECT_TRUE(msgs.has("Page contents object (page 2) is wrong type (integer)")) << msgs.joined();
    EXPECT_TRUE(cat->isPageLoaded(2));
    EXPECT_FALSE(cat->isPageLoaded(3));
    EXPECT_EQ(cat->getPage(0), nullptr);
    EXPECT_EQ(cat->getPage(3), nullptr);
    EXPECT_EQ(cat->getPageRef(3), nullptr);
    EXPECT_EQ(cat->getPageCropBox(9), nullptr);
    EXPECT_EQ(cat->getPageRotate(9), 0);
}

TEST(DocCatalogPageTree, InsertPageMovesTheTable) {
    TreeBuilder t;
    const int p1 = t.page("/MediaBox [0 0 100 100]");
    const int p2 = t.page("/MediaBox [0 0 200 200]");
    auto doc = OpenPdfBytes(t.build("<< /Type /Pages /Kids [" + R(p1) + " " + R(p2) + "] /Count 2 >>"));
    ASSERT_TRUE(doc->isOk());
    DocCatalog *cat = doc->getCatalog();
    // The tree itself is unchanged here, so loading the new slot 1 reads
    // the tree's first page again.
    cat->insertPage(1, p1, 0);
    EXPECT_EQ(cat->getPageCount(), 3);
    EXPECT_EQ(cat->getPage(2)->getNumber(), 2);
    EXPECT_EQ(cat->getPage(3)->getNumber(), 3);
    EXPECT_EQ(cat->getPage(3)->getMediaBox()[2], 200);
    EXPECT_EQ(cat->getPageRef(3)->num, p2);
    EXPECT_EQ(cat->getPage(1)->getMediaBox()[2], 100);
    cat->insertPage(9, 1, 0);  // out of range: ignored
    EXPECT_EQ(cat->getPageCount(), 3);
}

TEST(DocPageAttributes, InheritanceRotationAndBoxes) {
    TreeBuilder t;
    const int res = t.b.addObject("<< /Font << /F1 << /Type /Font >> >> >>");
    const int mid = t.b.addObject("");
    struct Case {
        std::string entries;
        double media[4], crop[4], art[4];
        int rotate;
        bool ownResources;
    } cases[] = {
        // Inherits MediaBox, CropBox, Rotate and Resources; ArtBox is not
        // inherited, so it is the crop box.
        {"", {0, 0, 500, 600}, {10, 10, 400, 500}, {10, 10, 400, 500}, 90, false},
        {"/Rotate -90", {0, 0, 500, 600}, {10, 10, 400, 500}, {10, 10, 400, 500}, 270, false},
        {"/Rotate 450", {0, 0, 500, 600}, {10, 10, 400, 500}, {10, 10, 400, 500}, 90, false},
        {"/Rotate 45", {0, 0, 500, 600}, {10, 10, 400, 500}, {10, 10, 400, 500}, 45, false},
        {"/Rotate -720", {0, 0, 500, 600}, {10, 10, 400, 500}, {10, 10, 400, 500}, 0, false},
        {"/Rotate 2147483647", {0, 0, 500, 600}, {10, 10, 400, 500}, {10, 10, 400, 500}, 2147483647 % 360, false},
        {"/Rotate 90.0", {0, 0, 500, 600}, {10, 10, 400, 500}, {10, 10, 400, 500}, 90, false},
        // Inverted boxes are normalised, then clamped to the MediaBox.
        {"/CropBox [612 792 0 0] /ArtBox [450 550 50 50]",
         {0, 0, 500, 600},
         {0, 0, 500, 600},
         {50, 50, 450, 550},
         90,
         false},
        {"/MediaBox [100 100 0 0] /CropBox [-50 -50 50 50]",
         {0, 0, 100, 100},
         {0, 0, 50, 50},
         {0, 0, 50, 50},
         90,
         false},
        // Empty boxes fall back: an empty CropBox or one wholly outside the
        // MediaBox to the MediaBox, an empty MediaBox to US Letter, the
        // other boxes to the CropBox.
        {"/CropBox [600 700 700 800] /ArtBox [0 0 0 0]",
         {0, 0, 500, 600},
         {0, 0, 500, 600},
         {0, 0, 500, 600},
         90,
         false},
        {"/CropBox [20 20 20 40]", {0, 0, 500, 600}, {0, 0, 500, 600}, {0, 0, 500, 600}, 90, false},
        {"/MediaBox [0 0 0 0] /CropBox [0 0 300 300]", {0, 0, 612, 792}, {0, 0, 300, 300}, {0, 0, 300, 300}, 90, false},
        // Malformed boxes are ignored.
        {"/MediaBox [0 0 10] /CropBox [0 0 (a) 5] /ArtBox 7",
         {0, 0, 500, 600},
         {10, 10, 400, 500},
         {10, 10, 400, 500},
         90,
         false},
        {"/Resources " + R(res), {0, 0, 500, 600}, {10, 10, 400, 500}, {10, 10, 400, 500}, 90, true},
    };
    std::string kids;
    for (const Case &c : cases) kids += R(t.page(c.entries, mid)) + " ";
    const int plain = t.page();  // directly under the top: defaults
    t.b.addObjectAt(mid, 0,
                    "<< /Type /Pages /Parent 2 0 R /Kids [" + kids + "] /Count " + std::to_string(std::size(cases)) +
                        " /CropBox [10 10 400 500] /ArtBox [1 1 2 2] /Rotate 90 >>");
    EngineMessages msgs;
    auto doc = OpenPdfBytes(t.build("<< /Type /Pages /Kids [" + R(mid) + " " + R(plain) + "] /Count " +
                                    std::to_string(std::size(cases) + 1) +
                                    " /MediaBox [0 0 500 600] /Resources << /XObject << >> >> >>"));
    ASSERT_TRUE(doc->isOk()) << msgs.joined();
    ASSERT_EQ(doc->getPageCount(), int(std::size(cases)) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.entries);
        const DocPage *p = doc->getPage(int(i) + 1);
        for (int k = 0; k < 4; ++k) {
            EXPECT_DOUBLE_EQ(p->getMediaBox()[k], c.media[k]) << k;
            EXPECT_DOUBLE_EQ(p->getCropBox()[k], c.crop[k]) << k;
            EXPECT_DOUBLE_EQ(p->getArtBox()[k], c.art[k]) << k;
            EXPECT_DOUBLE_EQ(p->getBleedBox()[k], c.crop[k]) << k;
            EXPECT_DOUBLE_EQ(p->getTrimBox()[k], c.crop[k]) << k;
        }
        EXPECT_EQ(p->getRotate(), c.rotate);
        EXPECT_EQ(doc->getCatalog()->getPageRotate(int(i) + 1), c.rotate);
        const PDFValue *r = p->getResourceDict();
        ASSERT_NE(r, nullptr);
        tavro::ScopedValue font;
        r->dictGetResolved("Font", &font);
        EXPECT_EQ(font->isDict(), c.ownResources);
    }
    const DocPage *p = doc->getPage(int(std::size(cases)) + 1);
    EXPECT_FALSE(p->hasCropBox());
    EXPECT_EQ(p->getRotate(), 0);
    EXPECT_DOUBLE_EQ(p->getCropBox()[2], 500);
    // No MediaBox anywhere: US Letter.
    TreeBuilder bare;
    const int only = bare.page();
    auto plainDoc = OpenPdfBytes(bare.build("<< /Type /Pages /Kids [" + R(only) + "] /Count 1 >>"));
    ASSERT_TRUE(plainDoc->isOk());
    EXPECT_DOUBLE_EQ(plainDoc->getPage(1)->getMediaBox()[2], 612);
    EXPECT_DOUBLE_EQ(plainDoc->getPage(1)->getMediaBox()[3], 792);
    EXPECT_EQ(plainDoc->getPage(1)->getResourceDict(), nullptr);
}

// UserUnit scales the page by its own entry only, within sane bounds.
TEST(DocPageAttributes, UserUnitIsThePagesOwn) {
    TreeBuilder t;
    const int mid = t.b.addObject("");
    const std::pair<std::string, double> cases[] = {
        {"/UserUnit 2", 2},   {"/UserUnit 72.0", 72}, {"", 1}, {"/UserUnit 0", 1}, {"/UserUnit -3", 1},
        {"/UserUnit 1e9", 1}, {"/UserUnit (2)", 1},
    };
    std::string kids;
    for (const auto &c : cases) kids += R(t.page(c.first, mid)) + " ";
    t.b.addObjectAt(mid, 0,
                    "<< /Type /Pages /Parent 2 0 R /Kids [" + kids + "] /Count " + std::to_string(std::size(cases)) +
                        " /UserUnit 5 >>");
    auto doc = OpenPdfBytes(t.build("<< /Type /Pages /Kids [" + R(mid) + "] /Count " +
                                    std::to_string(std::size(cases)) + " /MediaBox [0 0 100 50] >>"));
    ASSERT_TRUE(doc->isOk());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_DOUBLE_EQ(doc->getPage(int(i) + 1)->getUserUnit(), cases[i].second) << cases[i].first;
}

TEST(DocPageAttributes, AnnotationReferencesAndSetters) {
    TreeBuilder t;
    const int a1 = t.b.addObject("<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] >>");
    const int a2 = t.b.addObject("<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] >>");
    const int meta = t.b.addStream("/Type /Metadata /Subtype /XML", "<x/>");
    const int p = t.page("/Annots [" + R(a1) + " " + R(a2) + " 5] /Metadata " + R(meta));
    auto doc = OpenPdfBytes(t.build("<< /Type /Pages /Kids [" + R(p) + "] /Count 1 >>"));
    ASSERT_TRUE(doc->isOk());
    DocPage *page = doc->getPage(1);

    tavro::ScopedValue e;
    page->findAnnotEntry(a2, &e);
    ASSERT_TRUE(e->isRef());
    EXPECT_EQ(e->getRefNum(), a2);
    tavro::ScopedValue none;
    page->findAnnotEntry(77, &none);
    EXPECT_TRUE(none->isNull());

    StrHash names(true, 7);
    names.add(DynString::fromCStr("Text"), reinterpret_cast<void *>(intptr_t(3)));
    EXPECT_EQ(page->findAnnotSubtypeIn(&names), 3);
    EXPECT_TRUE(page->hasAnnotNotIn(&names));  // the Link
    names.add(DynString::fromCStr("Link"), reinterpret_cast<void *>(intptr_t(9)));
    EXPECT_EQ(page->findAnnotSubtypeIn(&names), 9);
    EXPECT_FALSE(page->hasAnnotNotIn(&names));

    EXPECT_TRUE(page->getProperties()->metadata.isStream());
    PDFValue notStream;
    notStream.initInt(1);
    page->setMetadata(&notStream);
    EXPECT_TRUE(page->getProperties()->metadata.isNull());
    PDFValue arr;
    arr.initArray(doc->getXRef());
    page->setAnnotsValue(&arr);
    EXPECT_EQ(page->findAnnotSubtypeIn(&names), 0);
    page->setContents(&arr);
    EXPECT_TRUE(page->getContents()->isArray());
    arr.clear();
    PDFValue dict;
    dict.initDict(doc->getXRef());
    page->setResources(&dict);
    EXPECT_NE(page->getResourceDict(), nullptr);
    dict.clear();
    page->setNumber(4);
    EXPECT_EQ(page->getNumber(), 4);
}

// ---------------------------------------------------------------------------

std::string Utf16Be(const std::u16string &s) {
    std::string out = "<FEFF";
    char buf[8];
    for (char16_t c : s) {
        snprintf(buf, sizeof buf, "%04X", unsigned(c));
        out += buf;
    }
    return out + ">";
}

PDFValue *FindDest(DocCatalog *cat, const std::string &name, PDFValue *out) {
    const tavro::DynStringPtr key(DynString::fromBytes(name.data(), int(name.size())));
    cat->lookupDestArray(key.get(), out);
    return out;
}

TEST(DocCatalogNames, NamedDestinationsAndNameTrees) {
    TreeBuilder t;
    const int p = t.page();
    // The tree: a leaf found by Limits, a node with both Names and Kids, and
    // UTF-16 keys.
    const int leafA = t.b.addObject("<< /Limits [(alpha) (delta)] /Names [(alpha) [" + R(p) + " /Fit] (beta) << /D [" +
                                    R(p) + " /XYZ 0 0 0] >> (delta) << /S /GoTo >>] >>");
    const int leafB = t.b.addObject("<< /Limits [" + Utf16Be(u"m") + " " + Utf16Be(u"\u00fcber") + "] /Names [" +
                                    Utf16Be(u"stra\u00dfe") + " [" + R(p) + " /FitH 5] (tiny) [" + R(p) + " /Fit]] >>");
    const int both = t.b.addObject("<< /Names [(solo) [" + R(p) + " /Fit]] /Kids [" + R(leafA) + "] >>");
    const int tree = t.b.addObject("<< /Kids [" + R(leafA) + " " + R(leafB) + "] >>");
    EngineMessages msgs;
    auto doc = OpenPdfBytes(t.build("<< /Type /Pages /Kids [" + R(p) + "] /Count 1 >>",
                                    "/Dests << /old [" + R(p) + " /Fit] /bad 5 >> /Names << /Dests " + R(tree) +
                                        " /AP " + R(both) + " >>"));
    ASSERT_TRUE(doc->isOk());
    DocCatalog *cat = doc->getCatalog();

    struct Case {
        std::string name;
        int length;  // of the destination array, 0 for none
    } cases[] = {
        {"old", 2},     {"alpha", 2}, {"beta", 5}, {"delta", 0},
        {"missing", 0}, {"bad", 0},   {"tiny", 2}, {std::string("\xfe\xff\0s\0t\0r\0a\0\xdf\0e", 14), 3},
        {"zzz", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tavro::ScopedValue d;
        FindDest(cat, c.name, &d);
        if (c.length) {
            ASSERT_TRUE(d->isArray());
            EXPECT_EQ(d->arrayGetLength(), c.length);
        } else {
            EXPECT_TRUE(d->isNull());
        }
    }
    // "delta" holds a dictionary without D, "bad" an integer (found in
    // Dests, so the tree is not asked).
    EXPECT_EQ(msgs.count("Bad named destination value"), 2) << msgs.joined();

    // A UTF-16 key finds a PDFDocEncoding key and the other way round.
    const tavro::DynStringPtr key(DynString::fromBytes("\xfe\xff\0a\0l\0p\0h\0a", 12));
    tavro::ScopedValue v;
    cat->lookupNameTree(cat->getNamesDests(), key.get(), &v);
    EXPECT_TRUE(v->isArray());

    // Names wins over Kids in one node.
    tavro::ScopedValue names, ap;
    tavro::ScopedValue catalog;
    doc->getXRef()->fetch(1, 0, &catalog);
    catalog->dictGetResolved("Names", &names);
    names->dictGetResolved("AP", &ap);
    for (const char *k : {"solo", "alpha"}) {
        const tavro::DynStringPtr ks(DynString::fromCStr(k));
        tavro::ScopedValue r;
        cat->lookupNameTree(&ap.get(), ks.get(), &r);
        EXPECT_EQ(r->isArray(), std::string(k) == "solo") << k;
    }
}

TEST(DocCatalogNames, NameTreeLoopIsBounded) {
    TreeBuilder t;
    const int p = t.page();
    // A node whose only kid is itself, with Limits that always match.
    const int self = t.b.addObject("");
    t.b.addObjectAt(self, 0, "<< /Limits [(a) (z)] /Kids [" + R(self) + "] >>");
    auto doc = OpenPdfBytes(t.build("<< /Type /Pages /Kids [" + R(p) + "] /Count 1 >>",
                                    "/Names << /Dests " + R(self) + " /EmbeddedFiles " + R(self) + " >>"));
    ASSERT_TRUE(doc->isOk());
    tavro::ScopedValue d;
    FindDest(doc->getCatalog(), "m", &d);
    EXPECT_TRUE(d->isNull());
    EXPECT_EQ(doc->getCatalog()->getEmbeddedFiles(), nullptr);
}

TEST(DocCatalogNames, EmbeddedFiles) {
    TreeBuilder t;
    const int p = t.page();
    const int data = t.b.addStream("/Type /EmbeddedFile", "hello");
    const std::string ef = "/EF << /F " + R(data) + " >>";
    const int leaf =
        t.b.addObject("<< /Names [(k1) << /Type /Filespec /UF " + Utf16Be(u"r\u00e9sum\u00e9.txt") +
                      " /F (resume.txt) " + ef + " /Desc (CV) >> (k2) << /F (plain.txt) " + ef + " >> (k3) << " + ef +
                      " >> 5 << " + ef + " >> (k5) << /EF << /F << /Length 0 >> >> >> (k6) 7] >>");
    // The same leaf twice: it is read once.
    const int root = t.b.addObject("<< /Kids [" + R(leaf) + " " + R(leaf) + "] >>");
    auto doc = OpenPdfBytes(
        t.build("<< /Type /Pages /Kids [" + R(p) + "] /Count 1 >>", "/Names << /EmbeddedFiles " + R(root) + " >>"));
    ASSERT_TRUE(doc->isOk());
    const EmbeddedFiles *files = doc->getCatalog()->getEmbeddedFiles();
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->size(), 4u);
    auto entry = [&](int i) { return (*files)[size_t(i)].get(); };
    EXPECT_EQ(entry(0)->name->toStdString(), std::string("\xfe\xff\0r\0\xe9\0s\0u\0m\0\xe9\0.\0t\0x\0t", 22));
    ASSERT_NE(entry(0)->description, nullptr);
    EXPECT_EQ(entry(0)->description->toStdString(), "CV");
    EXPECT_EQ(entry(1)->name->toStdString(), "plain.txt");
    EXPECT_EQ(entry(1)->description, nullptr);
    EXPECT_EQ(entry(2)->name->toStdString(), "k3");
    EXPECT_EQ(entry(3)->name->toStdString(), "?");
    EXPECT_TRUE(entry(0)->file.isRef());
    EXPECT_EQ(entry(0)->file.getRefNum(), data);
}

TEST(DocCatalogEntries, MetadataBaseUriAndCatalogValues) {
    TempDir dir;
    TreeBuilder t;
    const int p = t.page();
    const int meta = t.b.addStream("/Type /Metadata /Subtype /XML", "<?xpacket begin='x'?><rdf/>", true);
    const std::string bytes = t.build("<< /Type /Pages /Kids [" + R(p) + "] /Count 1 >>",
                                      "/Metadata " + R(meta) +
                                          " /Outlines << /Count 0 >> /AcroForm << /Fields [] >> /Threads [] "
                                          "/OCProperties << /OCGs [] >> /StructTreeRoot << >>");
    auto doc = OpenPdfFile(dir, bytes, "sub/dir/doc.pdf");
    ASSERT_TRUE(doc->isOk());
    DocCatalog *cat = doc->getCatalog();
    tavro::DynStringPtr m(cat->readMetadata());
    ASSERT_NE(m.get(), nullptr);
    EXPECT_EQ(m->toStdString(), "<?xpacket begin='x'?><rdf/>");
    EXPECT_TRUE(cat->getOutlines()->isDict());
    EXPECT_TRUE(cat->getAcroForm()->isDict());
    EXPECT_TRUE(cat->getThreads()->isArray());
    EXPECT_TRUE(cat->getOCProperties()->isDict());
    EXPECT_TRUE(cat->getStructTreeRoot()->isDict());
    ASSERT_NE(cat->getBaseURI(), nullptr);
    EXPECT_EQ(cat->getBaseURI()->toStdString(), "file://localhost" + dir.path() + "/sub/dir");
    EXPECT_EQ(cat->getPageLabels(), nullptr);
    EXPECT_EQ(cat->findLabelRun(1), nullptr);

    // From memory: no base URI; a wrong Subtype is reported and read anyway;
    // URI Base wins.
    TreeBuilder t2;
    const int p2 = t2.page();
    const int meta2 = t2.b.addStream("/Subtype /Text", "abc");
    EngineMessages msgs;
    auto mem = OpenPdfBytes(t2.build("<< /Type /Pages /Kids [" + R(p2) + "] /Count 1 >>", "/Metadata " + R(meta2)));
    ASSERT_TRUE(mem->isOk());
    EXPECT_EQ(mem->getCatalog()->getBaseURI(), nullptr);
    m.reset(mem->getCatalog()->readMetadata());
    ASSERT_NE(m.get(), nullptr);
    EXPECT_EQ(m->toStdString(), "abc");
    EXPECT_TRUE(msgs.has("Unknown Metadata type: 'Text'"));

    TreeBuilder t3;
    const int p3 = t3.page();
    auto withBase = OpenPdfFile(
        dir, t3.build("<< /Type /Pages /Kids [" + R(p3) + "] /Count 1 >>", "/URI << /Base (http://example.org/) >>"),
        "b.pdf");
    ASSERT_TRUE(withBase->isOk());
    EXPECT_EQ(withBase->getCatalog()->getBaseURI()->toStdString(), "http://example.org/");
    EXPECT_EQ(withBase->getCatalog()->readMetadata(), nullptr);
}

}  // namespace
