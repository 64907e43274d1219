// Info entries, the XMP packet, PieceInfo, thumbnails and metadata streams.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "crypto/CryptoUtil.h"
#include "document/DocCatalog.h"
#include "document/ZxDoc.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/StreamTestSupport.h"
#include "support/writer/EditSession.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/XmpPacket.h"

using namespace tavro::test;
using tavro::ScopedValue;

namespace {

std::string InfoText(EditSession &s, const char *key) {
    ScopedValue info, v;
    s.xref()->getTrailerDict()->dictGetResolved("Info", &info);
    if (info->isDict()) info->dictGetResolved(key, &v);
    return v->isString() ? v->getString()->toStdString() : "(none)";
}

bool Set(EditSession &s, const char *key, const std::string &bytes) {
    return s.editor->SetInfoEntry(key, tavro::MakeDynString(std::string_view(bytes)).get()) == 1;
}

std::string Packet(EditSession &s) {
    const tavro::DynStringPtr d(s.doc->getCatalog()->readMetadata());
    return d ? d->toStdString() : "";
}

bool Contains(const std::string &s, const std::string &part) { return s.find(part) != std::string::npos; }

// The Info of the trailer as given (empty: none).
std::string DocumentWithInfo(const std::string &info, const std::string &extraCatalog = "",
                             const std::string &id = "") {
    PdfBuilder b;
    b.addPageTree(1, "");
    if (!extraCatalog.empty()) b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R " + extraCatalog + " >>");
    if (!info.empty()) b.setTrailer("Info", info);
    if (!id.empty()) b.setTrailer("ID", id);
    return b.build();
}

TEST(DocumentMetadata, InfoEntriesAreKept) {
    const std::string shapes[] = {"20 0 R", "<< /Title (Old) /Author (Me) >>", ""};
    for (const std::string &info : shapes) {
        TempDir dir;
        PdfBuilder b;
        b.addPageTree(1, "");
        b.addObjectAt(20, 0, "<< /Title (Old) /Author (Me) >>");
        if (!info.empty()) b.setTrailer("Info", info);
        auto s = OpenForEdit(dir.writeFile("in.pdf", b.build()));
        ASSERT_TRUE(s);
        ASSERT_TRUE(Set(*s, "Subject", "New"));
        ASSERT_TRUE(Set(*s, "Keywords", "More"));
        const std::string out = dir.file("out.pdf");
        ASSERT_EQ(s->editor->Save(out.c_str(), true), 1);
        auto r = OpenForEdit(out);
        ASSERT_TRUE(r);
        EXPECT_EQ(InfoText(*r, "Subject"), "New") << info;
        EXPECT_EQ(InfoText(*r, "Keywords"), "More") << info;
        EXPECT_EQ(InfoText(*r, "Title"), info.empty() ? "(none)" : "Old") << info;
        EXPECT_EQ(InfoText(*r, "Author"), info.empty() ? "(none)" : "Me") << info;
    }
}

TEST(DocumentMetadataReference, XmpPacketFollowsInfo) {
    REQUIRE_TOOL("mutool", "xmllint");
    struct Case {
        std::string title;
        std::string expected;
    };
    const Case cases[] = {
        {"Plain", "<rdf:li>Plain</rdf:li>"},
        {std::string("\xFE\xFF\0A\0&", 6), "<rdf:li xml:lang=\"x-default\">A&amp;</rdf:li>"},
        {"Tom & <Jerry>", "<rdf:li>Tom &amp; &lt;Jerry&gt;</rdf:li>"},
        {"bell\x01here", "here</rdf:li>"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        auto s = OpenForEdit(dir.writeFile("in.pdf", DocumentWithInfo("")));
        ASSERT_TRUE(s);
        ASSERT_TRUE(Set(*s, "Title", c.title));
        ASSERT_TRUE(Set(*s, "CreationDate", "D:20240102030405+09'00'"));
        ASSERT_EQ(s->editor->UpdateXmpMetadata(nullptr), 1);
        ASSERT_EQ(s->editor->UpdateXmpMetadata(nullptr), 1);  // replaced, not doubled
        const std::string packet = Packet(*s);
        EXPECT_TRUE(Contains(packet, c.expected)) << packet;
        EXPECT_TRUE(Contains(packet, "<xmp:CreateDate>2024-01-02T03:04:05+09:00</xmp:CreateDate>")) << packet;
        std::unique_ptr<ZxDoc> parsed(ZxDoc::parse(packet.data(), uint32_t(packet.size())));
        EXPECT_TRUE(parsed && parsed->findElement("rdf:RDF")) << c.title;
        const std::string out = dir.file("out.pdf");
        ASSERT_EQ(s->editor->Save(out.c_str(), true), 1);
        std::string result;
        EXPECT_EQ(
            RunTool(CommandLine({"mutool", "show", "-b", out, "Root/Metadata"}) + " | xmllint --noout - 2>&1", &result),
            0)
            << result;
    }
}

TEST(DocumentMetadata, XmpIdentifiers) {
    const std::string id = "<000102030405060708090A0B0C0D0E0F> <F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF>";
    TempDir dir;
    auto s = OpenForEdit(dir.writeFile("in.pdf", DocumentWithInfo("<< /Title (t) >>", "", "[" + id + "]")));
    ASSERT_TRUE(s);
    ASSERT_EQ(s->editor->UpdateXmpMetadata(nullptr), 1);
    std::string packet = Packet(*s);
    EXPECT_TRUE(Contains(packet, "<xmpMM:DocumentID>uuid:00010203-0405-0607-0809-0a0b0c0d0e0f</xmpMM:DocumentID>"))
        << packet;
    // The instance is the revision the writer saves: its second identifier.
    int32_t n = 0;
    uint8_t *second = EncHexToBytes(s->writer->getFileId2().c_str(), &n);
    ASSERT_EQ(n, 16);
    EXPECT_TRUE(Contains(packet, "<xmpMM:InstanceID>" + MakeXmpUuid(second) + "</xmpMM:InstanceID>")) << packet;
    free(second);
    // A packet's own document identifier is kept, with a new instance.
    const std::string old = "<?xpacket begin=\"\"?><x:xmpmeta><rdf:RDF><rdf:Description><xapMM:DocumentID>uuid:kept-id"
                            "</xapMM:DocumentID></rdf:Description></rdf:RDF></x:xmpmeta>";
    const tavro::DynStringPtr given = tavro::MakeDynString(old.c_str());
    ASSERT_EQ(s->editor->UpdateXmpMetadata(given.get()), 1);
    packet = Packet(*s);
    EXPECT_TRUE(Contains(packet, "<xmpMM:DocumentID>uuid:kept-id</xmpMM:DocumentID>")) << packet;
    EXPECT_FALSE(Contains(packet, "uuid:f0f1f2f3"));
    ASSERT_EQ(s->editor->UpdateXmpMetadata(given.get()), 1);
    EXPECT_NE(Packet(*s), packet);
}

TEST(DocumentMetadata, XmpDatesHoldWhatTheDateHolds) {
    struct Case {
        const char *pdf;
        const char *xmp;
    };
    const Case cases[] = {
        {"D:20240102030405Z", "2024-01-02T03:04:05"},
        {"D:20240102030405+09'00'", "2024-01-02T03:04:05+09:00"},
        {"D:20240102030405-05'30", "2024-01-02T03:04:05-05:30"},
        {"D:20240102030405+09", "2024-01-02T03:04:05+09"},
        {"D:202401020304", "2024-01-02T03:04"},
        {"D:2024010203", "2024-01-02"},
        {"D:202401", "2024-01"},
        {"D:2024", "2024"},
        {"D:20", ""},
        {"D:x", ""},
        {"", ""},
        {"20240102", "2024-01-02"},
    };
    for (const Case &c : cases) EXPECT_EQ(PdfDateToXmpDate(c.pdf), c.xmp) << c.pdf;
    const uint8_t bytes[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_EQ(MakeXmpUuid(bytes), "uuid:00010203-0405-0607-0809-0a0b0c0d0e0f");
    EXPECT_EQ(MakeXmpUuid(nullptr).size(), MakeXmpUuid(bytes).size());
    EXPECT_NE(MakeXmpUuid(nullptr), MakeXmpUuid(nullptr));
}

// Page 3 draws forms 5 and 6, which both draw image 7; the image, the
// page and a marked-content property carry metadata.
TEST(DocumentMetadataReference, SharedMetadataIsDeletedOnce) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Metadata 9 0 R /Thumb 11 0 R /Resources << "
                  "/XObject << /A 5 0 R /B 6 0 R >> /Properties << /P << /Metadata 10 0 R >> >> >> >>");
    for (int form : {5, 6})
        b.addStreamAt(form, 0, "/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /I 7 0 R >> >>",
                      "/I Do");
    b.addStreamAt(7, 0,
                  "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray "
                  "/Metadata 8 0 R",
                  std::string(1, '\0'));
    for (int meta : {8, 9, 10}) b.addStreamAt(meta, 0, "/Type /Metadata /Subtype /XML", "<x/>");
    b.addStreamAt(11, 0, "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", std::string(1, '\0'));
    b.setTrailer("Root", "1 0 R");
    auto s = OpenForEdit(dir.writeFile("in.pdf", b.build()));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->editor->RemoveMetadataStreams(), 3);
    EXPECT_EQ(s->editor->RemoveThumbnails(), 1);
    for (int gone : {8, 9, 10, 11}) {
        ScopedValue v;
        s->xref()->fetch(gone, 0, &v);
        EXPECT_TRUE(v->isNull()) << gone;
    }
    ScopedValue image, meta;
    s->xref()->fetch(7, 0, &image);
    ASSERT_TRUE(image->isStream());
    image->getStream()->getDict()->getRaw("Metadata", &meta);
    EXPECT_TRUE(meta->isNull());
    const std::string out = dir.file("out.pdf");
    ASSERT_EQ(s->editor->Save(out.c_str(), true), 1);
    std::string result;
    EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", out}) + " 2>&1", &result), 0) << result;
}

TEST(DocumentMetadata, PieceInfoDictionaries) {
    TempDir dir;
    PdfBuilder b;
    b.addPageTree(1, "");
    b.addObjectAt(1, 0,
                  "<< /Type /Catalog /Pages 2 0 R /PieceInfo << /TavroPlayer << /Private << "
                  "/QA.CheckOnClick 1 >> >> >> >>");
    auto s = OpenForEdit(dir.writeFile("in.pdf", b.build()));
    ASSERT_TRUE(s);
    ScopedValue setting, missing;
    s->editor->GetPlayerSetting("QA.CheckOnClick", &setting);
    s->editor->GetPlayerSetting("Subtitle.Highlight.Alpha", &missing);
    EXPECT_TRUE(setting->isInt());
    EXPECT_TRUE(missing->isNull());

    // A page's only application dictionary: removing it removes PieceInfo.
    XPDObj *app = s->editor->GetPieceInfoDict(1, "Mine");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(s->editor->GetPieceInfoDict(1, "Mine"), app);
    XPDObj *piece = s->editor->GetPieceInfoDict(1, nullptr);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(s->editor->RemovePieceInfo(1, "Other"), 0);
    EXPECT_EQ(s->editor->RemovePieceInfo(1, "Mine"), 1);
    EXPECT_EQ(piece->state, xpdDeleted);
    ScopedValue page, raw;
    const ObjRef *ref = s->doc->getCatalog()->getPageRef(1);
    s->xref()->fetch(ref->num, ref->gen, &page);
    page->dictGetRaw("PieceInfo", &raw);
    EXPECT_TRUE(raw->isNull());
    EXPECT_EQ(s->editor->RemovePieceInfo(2, nullptr), 0);
}

}  // namespace
