#include "book/CMyPDF.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "base/Utf16.h"
#include "content/GfxOpList.h"
#include "core/RefKeyedCache.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "document/PageLink.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "tavro/ResourceStrings.h"

namespace {

using tavro::test::PdfBuilder;
using tavro::test::TempDir;

// Opens the bytes, written to a file of the folder, in the renderer.
int OpenBytes(CMyPDF &pdf, const TempDir &dir, const std::string &bytes, const char *name = "doc.pdf") {
    const std::u16string path = plat::Utf8ToUtf16(dir.writeFile(name, bytes));
    const std::u16string cache = plat::Utf8ToUtf16(dir.path());
    return pdf.OpenFile(path, &cache, 0);
}

struct Permissions {
    bool print, change, copy, notes, fill, assemble, save, q21, q22, editAnnots, view;
};

Permissions Ask(CMyPDF &pdf) {
    return {pdf.OkToPrint(),      pdf.OkToChange(),     pdf.OkToCopy(),     pdf.OkToAddNotes(),
            pdf.OkToFillForm(),   pdf.OkToAssemble(),   pdf.OkToSave(),     pdf.HandlerQuery21(),
            pdf.HandlerQuery22(), pdf.OkToEditAnnots(), pdf.OkToViewPage(1)};
}

void ExpectPermissions(const Permissions &got, const Permissions &want, const char *name) {
    const bool g[] = {got.print, got.change, got.copy, got.notes,      got.fill, got.assemble,
                      got.save,  got.q21,    got.q22,  got.editAnnots, got.view};
    const bool w[] = {want.print, want.change, want.copy, want.notes,      want.fill, want.assemble,
                      want.save,  want.q21,    want.q22,  want.editAnnots, want.view};
    for (size_t i = 0; i < sizeof g; ++i) EXPECT_EQ(g[i], w[i]) << name << " query " << i;
}

TEST(CMyPDFReference, PermissionsOfPlainEncryptedAndClosedDocuments) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    const std::string plain = PdfBuilder::minimalDocument(1, "0 0 m 10 10 l S");
    CMyPDF pdf;
    ExpectPermissions(Ask(pdf), {false, false, false, false, false, false, false, true, true, true, true}, "closed");
    ASSERT_EQ(OpenBytes(pdf, dir, plain), 1);
    ExpectPermissions(Ask(pdf), {true, true, true, true, true, true, true, true, true, true, true}, "plain");
    pdf.Close();
    ExpectPermissions(Ask(pdf), {false, false, false, false, false, false, false, true, true, true, true},
                      "after close");

    struct Case {
        const char *name;
        std::initializer_list<std::string_view> options;
        Permissions want;
    } cases[] = {
        {"RC4 128, print only",
         {"128", "--use-aes=n", "--print=full", "--modify=none", "--extract=n", "--annotate=n"},
         {true, false, false, false, false, false, true, true, true, false, true}},
        {"AES 256, no print or assembly",
         {"256", "--print=none", "--modify=all", "--extract=y", "--annotate=y", "--assemble=n"},
         {false, true, true, true, true, false, true, true, true, true, true}},
    };
    for (const Case &c : cases) {
        const std::string bytes = tavro::test::QpdfEncrypted(dir.path(), plain, c.options);
        ASSERT_FALSE(bytes.empty()) << c.name;
        ASSERT_EQ(OpenBytes(pdf, dir, bytes, "enc.pdf"), 1) << c.name;
        ExpectPermissions(Ask(pdf), c.want, c.name);
    }
}

// True when another thread cannot take the lock now.
bool HeldElsewhere(std::recursive_mutex &lock) {
    bool taken = false;
    std::thread([&] {
        taken = lock.try_lock();
        if (taken) lock.unlock();
    }).join();
    return !taken;
}

TEST(CMyPDF, OpenedDocumentsShareTheRendererLockAndLimitOperatorListsPastTwentyPages) {
    TempDir dir;
    for (int pages : {20, 21}) {
        CMyPDF pdf;
        ASSERT_EQ(OpenBytes(pdf, dir, PdfBuilder::minimalDocument(pages, "0 0 m 10 10 l S")), 1);
        EXPECT_EQ(pdf.m_pageCount, pages);
        XRefTable *xref = pdf.m_doc->getXRef();
        RefKeyedCache<GfxOpList> *cache = GfxOpList::cacheOf(xref);
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(cache->getByteLimit(), pages > 20 ? GfxOpList::kCacheByteLimit : 0) << pages;
        EXPECT_EQ(cache->getCountLimit(), 0);
        // Render threads that bracket their fetches take the renderer's lock.
        xref->lock();
        EXPECT_TRUE(HeldElsewhere(pdf.m_docLock));
        xref->unlock();
        EXPECT_FALSE(HeldElsewhere(pdf.m_docLock));
    }
}

std::string RotatedPageDocument() {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Rotate 90 /Contents 4 0 R"
                  " /Annots [5 0 R 6 0 R] >>");
    b.addStreamAt(4, 0, "", "0 0 1 rg 10 10 50 50 re f");
    b.addObjectAt(5, 0, "<< /Type /Annot /Subtype /Link /Rect [0 0 50 50] /A << /S /URI /URI (http://a.example) >> >>");
    b.addObjectAt(6, 0, "<< /Type /Annot /Subtype /Link /Rect [60 0 90 50] /Dest [3 0 R /Fit] >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

TEST(CMyPDF, PageGeometryFollowsRotateResolutionAndViewRotation) {
    TempDir dir;
    CMyPDF pdf;
    int w = -1, h = -1;
    pdf.GetPageSizePixels(72, 1, 0, &w, &h);
    EXPECT_EQ(w, 0);  // nothing open
    ASSERT_EQ(OpenBytes(pdf, dir, RotatedPageDocument()), 1);
    struct {
        double resolution;
        int rotation, w, h;
    } cases[] = {{72, 0, 100, 200}, {144, 0, 200, 400}, {72, 90, 200, 100}, {72, 270, 200, 100}, {36, 180, 50, 100}};
    for (const auto &c : cases) {
        pdf.GetPageSizePixels(c.resolution, 1, c.rotation, &w, &h);
        EXPECT_EQ(w, c.w) << c.resolution << " " << c.rotation;
        EXPECT_EQ(h, c.h) << c.resolution << " " << c.rotation;
    }
    // The renderer's own resolution and rotation stand in for 0 and -1.
    pdf.m_resolution = 144;
    pdf.m_rotation = 90;
    pdf.GetPageSizePixels(0, 1, -1, &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 200);
    pdf.GetPageSizePixels(72, 2, 0, &w, &h);
    EXPECT_EQ(w, 0);
    double box[4];
    EXPECT_EQ(pdf.GetPageCropBox(1, box), 1);
    EXPECT_EQ(box[2], 200);
    EXPECT_EQ(pdf.GetPageCropBox(0, box), 0);
}

TEST(CMyPDF, LinkListsAreCachedPerPageAndReleased) {
    TempDir dir;
    CMyPDF pdf;
    ASSERT_EQ(OpenBytes(pdf, dir, RotatedPageDocument()), 1);
    EXPECT_EQ(pdf.GetPageLinks(0), nullptr);
    EXPECT_EQ(pdf.GetPageLinks(2), nullptr);
    PageLinkList *links = pdf.GetPageLinks(1);
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->getCount(), 2);
    EXPECT_EQ(pdf.GetPageLinks(1), links);
    EXPECT_EQ(pdf.ReleasePageLinks(1), 1);
    EXPECT_EQ(pdf.ReleasePageLinks(1), 0);
    pdf.GetPageLinks(1);
    EXPECT_EQ(pdf.ReleasePageLinks(0), 1);
    EXPECT_EQ(pdf.ReleasePageLinks(0), 0);
    EXPECT_NE(pdf.GetPageLinks(1), nullptr);
}

TEST(CMyPDF, OpenErrorTexts) {
    TempDir dir;
    CMyPDF pdf;
    std::u16string text;
    int code = 0;
    EXPECT_EQ(pdf.GetOpenErrorText(&text, &code), 0);
    EXPECT_EQ(pdf.OpenFile(plat::Utf8ToUtf16(dir.file("missing.pdf")), nullptr, 0), 0);
    EXPECT_EQ(pdf.GetOpenErrorText(&text, &code), 1);
    EXPECT_EQ(plat::Utf16ToUtf8(text), "This file is damaged or cannot be opened.");
    EXPECT_EQ(code, -1);
    EXPECT_FALSE(pdf.OkToSave());
    EXPECT_EQ(pdf.m_pageCount, 0);
}

TEST(CMyPDF, HandlerErrorTextWithBackslashNShowsAsTwoLines) {
    TempDir dir;
    // An outside string table whose text carries a backslash and an n.
    ASSERT_TRUE(tavro::LoadStringTable(dir.writeFile("ko.tsv", "3211\tWrong security.\\\\nAsk the author.\n")));
    PdfBuilder b;
    b.addPageTree(1, "0 0 m 10 10 l S");
    // No O and U strings: no password can open it.
    const int encrypt = b.addObject("<< /Filter /Standard /V 2 /R 3 /Length 128 /P -4 >>");
    b.setTrailer("Encrypt", std::to_string(encrypt) + " 0 R");
    b.setTrailer("ID", "[<00112233445566778899aabbccddeeff> <00112233445566778899aabbccddeeff>]");
    CMyPDF pdf;
    EXPECT_EQ(OpenBytes(pdf, dir, b.build()), 0);
    std::u16string text;
    int code = 0;
    EXPECT_EQ(pdf.GetOpenErrorText(&text, &code), 1);
    tavro::UnloadStringTable();
    EXPECT_EQ(plat::Utf16ToUtf8(text), "Wrong security.\nAsk the author.");
    EXPECT_NE(code, 0);
}

}  // namespace
