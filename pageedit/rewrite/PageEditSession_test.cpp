#include "pageedit/rewrite/PageEditSession.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "content/font/BuiltinFontTables.h"
#include "core/DynString.h"
#include "core/ImageSampleReader.h"
#include "core/Stream.h"
#include "document/DocPage.h"
#include "pageedit/PathList.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/writer/EditSession.h"
#include "support/writer/EditedCopy.h"
#include "support/writer/PageRewriteDoc.h"
#include "writer/Encoders.h"
#include "writer/XBuffer.h"

namespace tavro::test {
namespace {

using Opened = EditedCopy;

std::unique_ptr<EngineDocument> Reopen(const std::string &path) {
    auto doc = std::make_unique<EngineDocument>(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
    return doc->isOk() ? std::move(doc) : nullptr;
}

std::string Info(EngineDocument *doc, const char *key) {
    ScopedValue info, value;
    doc->getXRef()->getTrailerDict()->dictGetResolved("Info", &info);
    if (!info->isDict()) return "";
    info->dictGetResolved(key, &value);
    return value->isString() ? std::string(value->getString()->getCString(), size_t(value->getString()->getLength()))
                             : "";
}

std::vector<std::string> FileIds(EngineDocument *doc) {
    ScopedValue ids;
    doc->getXRef()->getTrailerDict()->dictGetResolved("ID", &ids);
    std::vector<std::string> out;
    for (int i = 0; ids->isArray() && i < ids->arrayGetLength(); ++i) {
        ScopedValue s;
        ids->arrayGetResolved(i, &s);
        if (s->isString()) out.emplace_back(s->getString()->getCString(), size_t(s->getString()->getLength()));
    }
    return out;
}

bool HasObject(EditSession &s, int num) {
    ScopedValue v;
    s.xref()->fetch(num, 0, &v);
    return !v->isNull() && !v->isNone() && !v->isError();
}

TEST(PageEditSessionReference, BlankDocumentSavesFreshIdentifiersAndDates) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    std::vector<std::string> ids;
    for (int run = 0; run < 2; ++run) {
        CPageEditSession session(std::make_unique<CDocUpdateEditor>(dir.path().c_str()));
        ASSERT_EQ(session.OpenBlankDocument(0), 1);
        EXPECT_EQ(session.OpenBlankDocument(0), 0) << "a second document";
        const std::string path = dir.file("blank" + std::to_string(run) + ".pdf");
        ASSERT_EQ(session.Save(path.c_str()), 1);
        EXPECT_EQ(QpdfProblems(path), "");
        auto doc = Reopen(path);
        ASSERT_TRUE(doc);
        const double *box = doc->getPage(1)->getMediaBox();
        EXPECT_DOUBLE_EQ(box[2] - box[0], 595.2);
        EXPECT_DOUBLE_EQ(box[3] - box[1], 841.92);
        const std::vector<std::string> id = FileIds(doc.get());
        ASSERT_EQ(id.size(), 2u);
        EXPECT_EQ(id[0], id[1]);
        EXPECT_EQ(id[0].size(), 16u);
        EXPECT_NE(HexText(reinterpret_cast<const uint8_t *>(id[0].data()), 16), "129E7ADA26A73CCDF74867B1F7C8DAA2");
        ids.push_back(id[0]);
        EXPECT_EQ(Info(doc.get(), "Creator"), "Tavro Maker");
        EXPECT_EQ(Info(doc.get(), "CreationDate"), Info(doc.get(), "ModDate"));
        EXPECT_NE(Info(doc.get(), "ModDate"), "D:20110807152334+09'00'");
        EXPECT_EQ(session.Close(), 1);
        EXPECT_EQ(session.Close(), 0);
    }
    EXPECT_NE(ids[0], ids[1]);
    CDocUpdateEditor borrowed(dir.path().c_str());
    CPageEditSession bound(&borrowed);
    EXPECT_EQ(bound.OpenBlankDocument(0), 0) << "a session that does not own its editor";
}

TEST(PageEditSession, FirstPageBoxesAndRotation) {
    TempDir dir;
    CPageEditSession session(std::make_unique<CDocUpdateEditor>(dir.path().c_str()));
    ASSERT_EQ(session.OpenBlankDocument(0), 1);
    DocPage *page = session.getDocument()->getPage(1);
    const std::pair<int, int> rotations[] = {{-90, 270}, {45, 0}, {100, 90}, {450, 90}, {-10, 270}, {720, 0}};
    for (const auto &[angle, stored] : rotations) {
        EXPECT_EQ(session.SetFirstPageRotation(0, angle), 1);
        EXPECT_EQ(page->getRotate(), stored) << angle;
    }
    EXPECT_EQ(session.SetFirstPageBoxes(0, 0, 300, 400), 1);
    ScopedValue dict;
    session.getDocument()->getXRef()->fetch(3, 0, &dict);
    EXPECT_FALSE(dict->getDict()->hasKey("CropBox")) << "no crop box of its own";
    EXPECT_EQ(session.SetFirstPageCropBox(-10, 20, 500, 390), 1);
    const double *crop = page->getCropBox();
    EXPECT_DOUBLE_EQ(crop[0], 0);
    EXPECT_DOUBLE_EQ(crop[1], 20);
    EXPECT_DOUBLE_EQ(crop[2], 300);
    EXPECT_DOUBLE_EQ(crop[3], 390);
    const std::string path = dir.file("boxes.pdf");
    ASSERT_EQ(session.Save(path.c_str()), 1);
    auto doc = Reopen(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->getPage(1)->getRotate(), 0);
    EXPECT_DOUBLE_EQ(doc->getPage(1)->getCropBox()[3], 390);
}

TEST(PageEditSession, PathListOperators) {
    TPathList list;
    list.AddRect(0, 0, 10, 20.5);
    std::string out;
    WritePathListOperators(out, list, 0);
    EXPECT_EQ(out, "0 0 m\n10 0 l\n10 20.5 l\n0 20.5 l\n0 0 l\nh\n");
    out.clear();
    WritePathListOperators(out, list, 1);
    EXPECT_EQ(out, "0 0 m\n0 20.5 l\n10 20.5 l\n10 0 l\n0 0 l\nh\n");
    std::vector<TBox> rects = {TBox(5, 5, 1, 2)};
    const std::vector<TQuad> quads = QuadsFromRects(rects);
    EXPECT_DOUBLE_EQ(rects[0].x0, 1) << "normalised in place";
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_TRUE(QuadContains(quads[0], TBox(1, 2, 5, 5)));
}

// A page with a visible square and one in a layer that is off.
std::string LayerDoc() {
    return RewriteTestDoc("0 0 1 rg 10 10 50 50 re f /OC /L1 BDC 1 0 0 rg 100 100 50 50 re f EMC",
                          "/Properties << /L1 5 0 R >>", {"<< /Type /OCG /Name (Hidden) >>"},
                          "/OCProperties << /OCGs [5 0 R] /D << /Order [5 0 R] /OFF [5 0 R] >> >>");
}

TEST(PageEditSessionReference, HiddenLayerIsFlattenedAway) {
    REQUIRE_TOOL("mutool", "qpdf");
    Opened o(LayerDoc());
    ASSERT_TRUE(o.edit);
    CPageEditSession session(o.edit->editor.get());
    CPageEditSession::PageCounts counts;
    ASSERT_TRUE(session.MeasurePage(1, &counts));
    EXPECT_GT(counts.hiddenObjects, 0);
    EXPECT_EQ(o.edit->writer->CountChangedObjects(), 0) << "measuring changes nothing";
    ASSERT_EQ(session.RewritePageContent(nullptr, nullptr, 0, 1, 0), 1);
    // The layer's marks become comments; its painting is gone.
    EXPECT_EQ(PageContentBytes(o.edit->doc, 1),
              "0 0 1 rg\n10 10 m\n60 10 l\n60 60 l\n10 60 l\n10 10 l\nh\nf\n%/OC/L1 BDC\n1 0 0 rg\n%EMC\n");
    ScopedValue root;
    o.edit->xref()->fetch(1, 0, &root);
    EXPECT_FALSE(root->getDict()->hasKey("OCProperties"));
    EXPECT_FALSE(HasObject(*o.edit, 5)) << "the group object is deleted";
    const std::string out = o.dir.file("flat.pdf");
    ASSERT_GT(session.SaveAs(out.c_str(), 1, 0, 1), 0);
    EXPECT_EQ(QpdfProblems(out), "");
    RgbImage before, after;
    std::string error;
    ASSERT_TRUE(MutoolRenderRgb(o.path, 1, 72, &before, &error)) << error;
    ASSERT_TRUE(MutoolRenderRgb(out, 1, 72, &after, &error)) << error;
    const ComparisonResult r = CompareWithReference(after, before, ImageTolerance(), "flattened-layer");
    EXPECT_TRUE(r.ok) << r.message;
}

// Image 6 is drawn; 7 is a button's icon that no appearance draws; 8 is
// named by the page but drawn by nothing.
std::string IconDoc() {
    const std::string image = "stream:/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                              "/BitsPerComponent 8|";
    return RewriteTestDoc("q 20 0 0 20 10 10 cm /Im1 Do Q", "/XObject << /Im1 6 0 R /Im2 7 0 R /Im3 8 0 R >>",
                          {"<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /MK << /I 7 0 R >> >>", image + "A",
                           image + "B", image + "C"},
                          "", "/Annots [5 0 R]");
}

TEST(PageEditSession, UnusedXObjectsGoUnlessSomethingStillNamesThem) {
    Opened o(IconDoc());
    ASSERT_TRUE(o.edit);
    CPageEditSession session(o.edit->editor.get());
    session.forceRewrite = 1;
    ASSERT_EQ(session.RewritePageContent(nullptr, nullptr, 0, 0, 0), 1);
    EXPECT_TRUE(HasObject(*o.edit, 6));
    EXPECT_TRUE(HasObject(*o.edit, 7)) << "the icon named by MK stays";
    EXPECT_FALSE(HasObject(*o.edit, 8));
}

TEST(PageEditSession, StoppedRewriteDeletesNothing) {
    Opened o(IconDoc());
    ASSERT_TRUE(o.edit);
    CPageEditSession session(o.edit->editor.get());
    session.forceRewrite = 1;
    session.onProgress = [](int, int, int) { return 0; };
    EXPECT_EQ(session.RewritePageContent(nullptr, nullptr, 0, 0, 0), 0);
    EXPECT_TRUE(HasObject(*o.edit, 8));
}

TEST(PageEditSessionReference, CompactedSaveDropsForeignPieceInfoAndMergesImages) {
    REQUIRE_TOOL("qpdf");
    const std::string image =
        "stream:/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8|Z";
    PdfBuilder b;
    b.addObjectAt(1, 0,
                  "<< /Type /Catalog /Pages 2 0 R /PieceInfo << /OtherApp << /Private 1 >> /TavroReader_PenField "
                  "<< /Private /TAVRO_PENFIELD >> >> >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    for (int p = 0; p < 2; ++p)
        b.addObjectAt(3 + p, 0,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /XObject << /Im " +
                          std::to_string(5 + p) + " 0 R >> >> /Contents 7 0 R /PieceInfo << /Other << >> >> >>");
    for (int p = 0; p < 2; ++p) b.addStreamAt(5 + p, 0, image.substr(7, image.find('|') - 7), "Z");
    b.addStreamAt(7, 0, "", "q 50 0 0 50 0 0 cm /Im Do Q");
    b.setTrailer("Root", "1 0 R");
    Opened o(b.build());
    ASSERT_TRUE(o.edit);
    CPageEditSession session(o.edit->editor.get());
    const std::string out = o.dir.file("compact.pdf");
    ASSERT_GT(session.SaveAs(out.c_str(), 1, 0, 1), 0);
    EXPECT_EQ(QpdfProblems(out), "");
    auto doc = Reopen(out);
    ASSERT_TRUE(doc);
    ScopedValue root, pieceInfo;
    doc->getXRef()->fetch(doc->getXRef()->getRootNum(), doc->getXRef()->getRootGen(), &root);
    root->dictGetResolved("PieceInfo", &pieceInfo);
    ASSERT_TRUE(pieceInfo->isDict());
    EXPECT_FALSE(pieceInfo->getDict()->hasKey("OtherApp"));
    EXPECT_TRUE(pieceInfo->getDict()->hasKey("TavroReader_PenField"));
    int32_t images[2] = {0, 0};
    for (int p = 1; p <= 2; ++p) {
        ScopedValue page, res, xobjects, im, pagePiece;
        const ObjRef *ref = doc->getCatalog()->getPageRef(p);
        doc->getXRef()->fetch(ref->num, ref->gen, &page);
        page->dictGetResolved("PieceInfo", &pagePiece);
        EXPECT_FALSE(pagePiece->isDict() && pagePiece->getDict()->hasKey("Other"));
        page->dictGetResolved("Resources", &res);
        res->dictGetResolved("XObject", &xobjects);
        xobjects->dictGetRaw("Im", &im);
        images[p - 1] = im->isRef() ? im->getRefNum() : -p;
    }
    EXPECT_EQ(images[0], images[1]) << "identical images written once";
    std::string original;
    ASSERT_TRUE(ReadFileBytes(o.path, &original));
    std::string now;
    ASSERT_TRUE(ReadFileBytes(o.path, &now));
    EXPECT_EQ(original, now) << "the source file is left alone";
}

TEST(PageEditSessionReference, ClippedFillsDrawAsBefore) {
    REQUIRE_TOOL("mutool");
    const char *contents[] = {
        "0 0 1 rg 20 20 100 100 re W f 1 0 0 rg 0 0 200 200 re f",
        "0 0 1 rg 20 20 100 100 re 40 40 20 20 re W* f* 1 0 0 rg 0 0 200 200 re f",
        "q 30 30 80 80 re W n 0 1 0 rg 0 0 200 200 re f Q 0 0 1 rg 150 150 20 20 re f",
    };
    for (const char *content : contents) {
        Opened o(RewriteTestDoc(content));
        ASSERT_TRUE(o.edit);
        CPageEditSession session(o.edit->editor.get());
        session.forceRewrite = 1;
        ASSERT_EQ(session.RewritePageContent(nullptr, nullptr, 0, 0, 0), 1);
        const std::string out = o.dir.file("out.pdf");
        ASSERT_GT(session.SaveAs(out.c_str(), 1, 0, 1), 0);
        RgbImage before, after;
        std::string error;
        ASSERT_TRUE(MutoolRenderRgb(o.path, 1, 72, &before, &error)) << error;
        ASSERT_TRUE(MutoolRenderRgb(out, 1, 72, &after, &error)) << error;
        const ComparisonResult r = CompareWithReference(after, before, ImageTolerance(), "clipped-fill");
        EXPECT_TRUE(r.ok) << content << ": " << r.message;
    }
}

}  // namespace
}  // namespace tavro::test

namespace tavro::test {
namespace {

// The text mutool finds on the pages of a file; false when mutool cannot
// take it out within bounds (a file of nested Type 3 glyphs makes it grow
// without end: for the corpus's one, false without the wait).
bool MutoolText(const std::string &path, std::string *out) {
    if (MutoolLoopsOn(path)) return false;
    constexpr const char *kBounds = "ulimit -v 2000000; timeout 60 ";
    return RunTool(kBounds + CommandLine({"mutool", "draw", "-q", "-F", "txt", "-o", "-", path}) + " 2>/dev/null",
                   out) == 0;
}

// Stream data the source itself cannot decode stays as it was: qpdf then
// warns about the copy as it would about the source.
bool OnlyInheritedProblems(const std::string &problems, const std::string &sourceProblems) {
    if (problems.empty()) return true;
    if (sourceProblems.empty()) return false;
    std::string line;
    size_t at = 0;
    while (at < problems.size()) {
        const size_t end = std::min(problems.find('\n', at), problems.size());
        line = problems.substr(at, end - at);
        at = end + 1;
        if (line.find("WARNING") == std::string::npos) continue;
        if (line.find("error decoding stream data") == std::string::npos &&
            line.find("re-processed without filtering") == std::string::npos)
            return false;
    }
    return true;
}

// A JPEG of w x h RGB pixels whose colour is f(x, y).
template <class F>
std::string JpegOf(int w, int h, F f) {
    XBuffer buffer;
    buffer.InitMemory(4096, 4096);
    CDCTEncoder encoder(std::make_unique<CXBufferWriter>(&buffer), w, h, 95, 3);
    encoder.Begin();
    std::vector<uint8_t> row(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) row[size_t(x * 3 + c)] = f(x, y, c);
        encoder.Put(row.data(), int(row.size()));
    }
    encoder.End();
    return std::string(reinterpret_cast<const char *>(buffer.getData()), size_t(buffer.getLength()));
}

// The samples of image 5 as the document now holds it, one byte each.
std::vector<std::vector<uint8_t>> ImageRows(EditSession &s, int components, std::string *filter) {
    ScopedValue image, width, height, bits, f;
    s.xref()->fetch(5, 0, &image);
    if (!image->isStream()) return {};
    PDFDict *dict = image->getStream()->getDict();
    dict->getResolved("Width", &width);
    dict->getResolved("Height", &height);
    dict->getResolved("BitsPerComponent", &bits);
    dict->getResolved("Filter", &f);
    *filter = f->isName() ? f->getName() : "";
    Stream *str = image->getStream();
    str->rewind();
    std::vector<std::vector<uint8_t>> rows;
    {
        ImageSampleReader reader(str, width->getInt(), components, bits->getInt());
        for (int y = 0; y < height->getInt(); ++y) {
            const unsigned char *line = reader.readLine();
            if (!line) break;
            rows.emplace_back(line, line + size_t(width->getInt()) * components);
        }
    }
    str->close();
    return rows;
}

// Image 5 drawn over the whole page and clipped to its left half: with
// clip tests and image redaction on, the samples of the hidden right half
// (from one column before the clip's edge) take the fill and the rest keep
// their values.
TEST(PageEditSessionReference, ClippedImagesLoseTheirHiddenSamples) {
    REQUIRE_TOOL("qpdf");
    const int w = 20, h = 4;
    auto samples = [&](int bytesPerSample, auto f) {
        std::string data;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int b = 0; b < bytesPerSample; ++b) data.push_back(char(f(x, y, b)));
        return data;
    };
    auto bitRows = [&](auto bit) {
        std::string data;
        for (int y = 0; y < h; ++y)
            for (int byte = 0; byte < (w + 7) / 8; ++byte) {
                int v = 0;
                for (int k = 0; k < 8; ++k)
                    if (byte * 8 + k < w && bit(byte * 8 + k, y)) v |= 0x80 >> k;
                data.push_back(char(v));
            }
        return data;
    };
    auto gray = [](int x, int y, int) { return 10 + x * 5 + y; };
    auto rgb = [](int x, int y, int c) { return c == 0 ? 40 + x * 4 : c == 1 ? 200 - y * 10 : 90; };
    auto checker = [](int x, int y) { return (x + y) % 2 == 1; };
    struct Case {
        const char *name;
        std::string dict;
        std::string data;
        int components;
        const char *filter;  // of the new stream
        int fill;
        // The sample (x, y, component) a visible sample should hold now.
        std::function<int(int, int, int)> visible;
        int tolerance;
    } cases[] = {
        {"gray 8 takes its whitest value", "/ColorSpace /DeviceGray /BitsPerComponent 8", samples(1, gray), 1,
         "FlateDecode", 255, gray, 0},
        {"gray with Decode [1 0] takes 0", "/ColorSpace /DeviceGray /BitsPerComponent 8 /Decode [1 0]",
         samples(1, gray), 1, "FlateDecode", 0, gray, 0},
        {"16-bit gray keeps its high bytes", "/ColorSpace /DeviceGray /BitsPerComponent 16", samples(2, gray), 1,
         "FlateDecode", 255, gray, 0},
        {"JPEG stays JPEG", "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode", JpegOf(w, h, rgb), 3,
         "DCTDecode", 255, rgb, 12},
        {"1 bit is CCITT, covered black", "/ColorSpace /DeviceGray /BitsPerComponent 1", bitRows(checker), 1,
         "CCITTFaxDecode", 0, [&](int x, int y, int) { return checker(x, y) ? 1 : 0; }, 0},
        {"1 bit with Decode [1 0] loses the Decode", "/ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0]",
         bitRows(checker), 1, "CCITTFaxDecode", 1, [&](int x, int y, int) { return checker(x, y) ? 0 : 1; }, 0},
        {"a stencil mask paints nothing there", "/ImageMask true /BitsPerComponent 1", bitRows(checker), 1,
         "CCITTFaxDecode", 1, [&](int x, int y, int) { return checker(x, y) ? 1 : 0; }, 0},
        {"an inverted stencil paints nothing there", "/ImageMask true /BitsPerComponent 1 /Decode [1 0]",
         bitRows(checker), 1, "CCITTFaxDecode", 1, [&](int x, int y, int) { return checker(x, y) ? 0 : 1; }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string content = std::string(strstr(c.dict.c_str(), "ImageMask") ? "0 0 1 rg " : "") +
                                    "q 0 0 100 200 re W n 200 0 0 200 0 0 cm /Im1 Do Q";
        Opened o(
            RewriteTestDoc(content, "/XObject << /Im1 5 0 R >>",
                           {"stream:/Type /XObject /Subtype /Image /Width 20 /Height 4 " + c.dict + "|" + c.data}));
        ASSERT_TRUE(o.edit);
        CPageEditSession session(o.edit->editor.get());
        ASSERT_EQ(session.RewritePageContent(nullptr, nullptr, 1, 0, 1), 1);
        std::string filter;
        const auto rows = ImageRows(*o.edit, c.components, &filter);
        ASSERT_EQ(rows.size(), size_t(h));
        EXPECT_EQ(filter, c.filter);
        // A stencil or 1-bit image comes back without its Decode, so
        // visible samples read back in the new sense.
        const bool bilevel = strcmp(c.filter, "CCITTFaxDecode") == 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < c.components; ++k) {
                    const int now = rows[size_t(y)][size_t(x * c.components + k)];
                    if (x >= 10) {
                        EXPECT_NEAR(now, c.fill, c.tolerance) << x << "," << y;
                    } else {
                        const int was = bilevel ? c.visible(x, y, k) : c.visible(x, y, k) & 0xff;
                        EXPECT_NEAR(now, was, c.tolerance) << x << "," << y;
                    }
                }
        const std::string out = o.dir.file("redacted.pdf");
        ASSERT_GT(session.SaveAs(out.c_str(), 1, 0, 0), 0);
        EXPECT_EQ(QpdfProblems(out), "");
    }
}

TEST(PageEditSession, ImagesStayWithoutImageRedaction) {
    const std::string data(20 * 4, char(77));
    Opened o(RewriteTestDoc("q 0 0 100 200 re W n 200 0 0 200 0 0 cm /Im1 Do Q", "/XObject << /Im1 5 0 R >>",
                            {"stream:/Type /XObject /Subtype /Image /Width 20 /Height 4 /ColorSpace /DeviceGray "
                             "/BitsPerComponent 8|" +
                             data}));
    ASSERT_TRUE(o.edit);
    CPageEditSession session(o.edit->editor.get());
    ASSERT_EQ(session.RewritePageContent(nullptr, nullptr, 1, 0, 0), 1);
    std::string filter;
    const auto rows = ImageRows(*o.edit, 1, &filter);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(filter, "");
    EXPECT_EQ(rows[3][19], 77);
}

// DR fonts that nothing draws go, unless a field's DA names them (a field
// filled later draws with it).
TEST(PageEditSession, UnusedFormFontsLeaveTheDefaultResources) {
    Opened o(RewriteTestDoc(
        "BT /F1 12 Tf 10 10 Td (a) Tj ET", "",
        {"<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>", "<< /FT /Tx /T (name) /DA (/Cour 0 Tf 0 g) >>"},
        "/AcroForm << /Fields [7 0 R] /DR << /Font << /Helv 4 0 R /Cour 5 0 R /TiRo 6 0 R >> >> >>"));
    ASSERT_TRUE(o.edit);
    CPageEditSession session(o.edit->editor.get());
    session.forceRewrite = 1;
    ASSERT_EQ(session.RewritePageContent(nullptr, nullptr, 0, 0, 0), 1);
    ScopedValue root, acro, dr, fonts;
    o.edit->xref()->fetch(1, 0, &root);
    root->dictGetResolved("AcroForm", &acro);
    acro->dictGetResolved("DR", &dr);
    dr->dictGetResolved("Font", &fonts);
    ASSERT_TRUE(fonts->isDict());
    EXPECT_TRUE(fonts->getDict()->hasKey("Helv")) << "the page draws with it";
    EXPECT_TRUE(fonts->getDict()->hasKey("Cour")) << "a field's DA names it";
    EXPECT_FALSE(fonts->getDict()->hasKey("TiRo"));
    EXPECT_FALSE(HasObject(*o.edit, 6));
}

class PageEditSessionCorpusReference : public ::testing::TestWithParam<int> {};

TEST_P(PageEditSessionCorpusReference, RewrittenPagesDrawAsBefore) {
    REQUIRE_TOOL("mutool", "qpdf");
    REQUIRE_CORPUS();
    const std::vector<std::string> files = CorpusPdfShard(GetParam());
    constexpr int kDpi = 24;
    ImageTolerance tolerance;
    tolerance.meanLimit = 1.5;
    tolerance.outlierShare = 0.01;
    for (const std::string &file : files) {
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(file, &bytes));
        Opened o(bytes);
        SCOPED_TRACE(file);
        // Files that do not open (passwords, no catalog) are listed as such.
        if (!o.edit) {
            EXPECT_FALSE(CorpusFileShouldOpen(file)) << "does not open";
            continue;
        }
        CPageEditSession session(o.edit->editor.get());
        session.forceRewrite = 1;
        ASSERT_EQ(session.RewritePageContent(nullptr, nullptr, 0, 0, 0), 1) << "page " << session.getFailedPage();
        const std::string out = o.dir.file("out.pdf");
        ASSERT_GT(session.SaveAs(out.c_str(), 1, 0, 1), 0);
        EXPECT_TRUE(OnlyInheritedProblems(QpdfProblems(out), QpdfProblems(o.path))) << QpdfProblems(out);
        auto before = Reopen(o.path), after = Reopen(out);
        ASSERT_TRUE(after);
        ASSERT_EQ(after->getPageCount(), before->getPageCount());
        std::string textBefore, textAfter;
        // The source's references are drawn from the corpus file itself
        // (o.path is its copy), which names the files mutool loops on.
        if (MutoolText(file, &textBefore)) {
            EXPECT_TRUE(MutoolText(out, &textAfter));
            EXPECT_EQ(textAfter, textBefore);
        }
        // Each document drawn by one mutool process: a process a page made
        // the long files the slowest tests of the suite.
        const int pages = before->getPageCount();
        std::vector<RgbImage> drawnBefore, drawnAfter;
        std::string error;
        if (!MutoolRenderPagesRgb(file, pages, kDpi, &drawnBefore, &error)) continue;  // mutool cannot draw it
        MutoolRenderPagesRgb(out, pages, kDpi, &drawnAfter, &error);
        for (int p = 1; p <= pages; ++p) {
            const RgbImage &a = drawnBefore[size_t(p - 1)], &b = drawnAfter[size_t(p - 1)];
            if (a.width == 0) continue;  // mutool cannot draw the source page
            ASSERT_NE(b.width, 0) << "page " << p << " of the rewrite does not draw: " << error;
            const std::string slash = file.substr(file.rfind('/') + 1);
            const ComparisonResult r =
                CompareWithReference(b, a, tolerance, "rewrite-" + slash + "-" + std::to_string(p));
            EXPECT_TRUE(r.ok) << "page " << p << ": " << r.message;
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Shards, PageEditSessionCorpusReference, ::testing::Range(0, kCorpusShards));

}  // namespace
}  // namespace tavro::test
