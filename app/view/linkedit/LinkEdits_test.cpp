#include "view/linkedit/LinkEdits.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/book/LinkBookTest.h"
#include "view/linkedit/LinkDialogFields.h"

namespace {

using tavro::test::LinkAnnot;

class LinkEdits : public tavro::test::LinkBookTest {
protected:
    // Page 1: a plain link (5), a link to a named destination (6), a named
    // action (7); page 2: none. The destination "Chapter" is page 2.
    bool OpenLinks() {
        return Open({"[5 0 R 6 0 R 7 0 R]", ""},
                    {LinkAnnot("10 20 110 70"), LinkAnnot("10 100 110 150", "/A << /S /GoTo /D (Chapter) >>"),
                     LinkAnnot("10 200 110 250", "/A << /S /Named /N /NextPage >>"), "<< /Chapter [4 0 R /Fit] >>"},
                    "/Dests 8 0 R");
    }
    // data written to link 5 as a new link's look and action, then read back.
    bool RoundTrip(const CLinkData &data, CLinkData *back) {
        tavro::AnnotPageSelection s(editor(), 1);
        const int index = editor().FindAnnotByObjNum(5);
        return tavro::WriteNewLinkData(editor(), index, data) == 1 && tavro::ReadLinkData(editor(), index, back);
    }
};

// Every look and each action kind comes back as written: visible links of
// each width and type, invisible ones with a solid border of width 0.
TEST_F(LinkEdits, RecordRoundTripsThroughTheLink) {
    ASSERT_TRUE(OpenLinks());
    for (int type = 0; type < 2; ++type)
        for (int style = 0; style < 4; ++style)
            for (int width = 0; width < 3; ++width)
                for (int border = 0; border < 3; ++border) {
                    CLinkData d;
                    d.linkType = type;
                    d.highlightStyle = style;
                    d.borderWidth = width;
                    d.borderType = border;
                    d.actionKind = (style + width + border) % 3;
                    d.pageIndex = 1;
                    d.url = u"https://example.org/a";
                    d.filePath = u"notes/b.pdf";
                    CLinkData back;
                    ASSERT_TRUE(RoundTrip(d, &back));
                    CLinkData expect = d;
                    if (type == CLinkData::kInvisible) expect.borderWidth = expect.borderType = 0;
                    // Only the chosen action's text comes back.
                    if (d.actionKind != CLinkData::kWebLink) expect.url.clear();
                    if (d.actionKind != CLinkData::kOpenFile) expect.filePath.clear();
                    if (d.actionKind != CLinkData::kGoToPage) expect.pageIndex = 0;
                    EXPECT_TRUE(back.IsEqual(expect)) << type << style << width << border;
                }
}

// What a saved copy holds, read by the engine: H by style, BS of a dotted
// thin link and of an invisible one, each action's dictionary.
using LinkEditsReference = LinkEdits;

TEST_F(LinkEditsReference, SavedLinksHoldTheEntries) {
    REQUIRE_TOOL("qpdf");
    ASSERT_TRUE(OpenLinks());
    struct Case {
        int style;
        int type, width, border, action;
        const char *h, *bs, *actionText;
    } const cases[] = {
        {0, 0, 0, 1, 0, "/N", "<< /Type /Border /S /D /W 1 /D [1 2] >>", "/GoTo"},
        {1, 0, 2, 0, 1, "/I", "<< /Type /Border /S /S /W 3 >>", "(https://example.org/a)"},
        {2, 0, 1, 2, 2, "/O", "<< /Type /Border /S /U /W 2 >>", "(notes/b.pdf)"},
        {3, 1, 2, 1, 0, "/P", "<< /Type /Border /S /S /W 0.0 >>", "/GoTo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.h);
        ASSERT_TRUE(Open({"[5 0 R]", ""}, {LinkAnnot("10 20 110 70")}));
        CLinkData d;
        d.highlightStyle = c.style;
        d.linkType = c.type;
        d.borderWidth = c.width;
        d.borderType = c.border;
        d.actionKind = c.action;
        d.url = u"https://example.org/a";
        d.filePath = u"notes/b.pdf";
        {
            tavro::AnnotPageSelection s(editor(), 1);
            ASSERT_EQ(tavro::WriteNewLinkData(editor(), 0, d), 1);
        }
        EXPECT_EQ(SavedEntry(5, "H"), c.h);
        EXPECT_EQ(SavedEntry(5, "BS"), c.bs);
        const std::string a = SavedEntry(5, "A");
        EXPECT_NE(a.find(c.actionText), std::string::npos) << a;
        if (c.action == CLinkData::kGoToPage) {
            EXPECT_NE(a.find("/D [3 0 R /Fit]"), std::string::npos) << a;
        }
        EXPECT_EQ(tavro::test::QpdfProblems(savedPath), "");
    }
}

// Back from links: a named destination gives its page; an action of another
// kind, or none, gives no record.
TEST_F(LinkEdits, ReadsNamedDestinationsAndRefusesOtherActions) {
    ASSERT_TRUE(OpenLinks());
    tavro::AnnotPageSelection s(editor(), 1);
    CLinkData named;
    ASSERT_TRUE(tavro::ReadLinkData(editor(), editor().FindAnnotByObjNum(6), &named));
    EXPECT_EQ(named.actionKind, CLinkData::kGoToPage);
    EXPECT_EQ(named.pageIndex, 1);
    EXPECT_EQ(named.linkType, CLinkData::kVisible);  // a link without BS has a border of 1
    CLinkData other;
    EXPECT_FALSE(tavro::ReadLinkData(editor(), editor().FindAnnotByObjNum(7), &other));
    EXPECT_FALSE(tavro::ReadLinkData(editor(), editor().FindAnnotByObjNum(5), &other));
}

// Identifiers: the GUID form, distinct, and the form check refuses paths
// and near misses.
TEST(LinkGuid, NewIdentifiersHaveTheGuidForm) {
    std::set<std::string> seen;
    for (int i = 0; i < 8; ++i) {
        const std::string id = tavro::NewGuidString();
        EXPECT_TRUE(tavro::IsGuidString(id)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 8u);
    for (const char *bad :
         {"", "../../x", "0123456789abcdef0123456789abcdef0123", "01234567-89ab-cdef-0123-456789abcdeg",
          "01234567-89ab-cdef-0123-456789abcde/", "01234567-89ab-cdef-0123-456789abcdef0"})
        EXPECT_FALSE(tavro::IsGuidString(bad)) << bad;
    EXPECT_TRUE(tavro::IsGuidString("01234567-89ab-CDEF-0123-456789abcdef"));
}

}  // namespace

namespace {

// Files a link stores: relative ones as they are, absolute ones relative to
// the document's folder, with ".." where they lie elsewhere.
TEST(LinkFiles, StoredRelativeToTheDocument) {
    struct {
        const char *file, *document, *stored;
    } const cases[] = {
        {"/home/u/docs/b.pdf", "/home/u/docs/a.pdf", "b.pdf"},
        {"/home/u/docs/sub/b.pdf", "/home/u/docs/a.pdf", "sub/b.pdf"},
        {"/home/u/other/b.pdf", "/home/u/docs/a.pdf", "../other/b.pdf"},
        {"/srv/b.pdf", "/home/u/docs/a.pdf", "../../../srv/b.pdf"},
        {"notes/b.pdf", "/home/u/docs/a.pdf", "notes/b.pdf"},
        {"/home/u/b.pdf", "", "/home/u/b.pdf"},
    };
    for (const auto &c : cases) EXPECT_EQ(tavro::LinkFileForDocument(c.file, c.document), c.stored) << c.file;
}

// The record travels through the dialog's fields unchanged; fields that
// are not numbers keep the record's values.
TEST(LinkDialogFields, RecordRoundTrips) {
    CLinkData d;
    d.linkType = 1;
    d.highlightStyle = 3;
    d.borderWidth = 2;
    d.borderType = 1;
    d.color = 0x123456;
    d.actionKind = 2;
    d.pageIndex = 4;
    d.url = u"https://example.org/\u00e9";
    d.filePath = u"../x.pdf";
    plat::DialogFields f = tavro::LinkDataToFields(d, 7, u"/tmp/a.pdf");
    EXPECT_EQ(f["pageCount"], "7");
    EXPECT_EQ(f["documentPath"], "/tmp/a.pdf");
    CLinkData back;
    tavro::LinkDataFromFields(f, &back);
    EXPECT_TRUE(back.IsEqual(d));
    f["pageIndex"] = "x";
    f["linkType"] = "";
    CLinkData kept;
    tavro::LinkDataFromFields(f, &kept);
    EXPECT_EQ(kept.pageIndex, 0);  // the default stays
    EXPECT_EQ(kept.linkType, 0);
}

}  // namespace
