#include <gtest/gtest.h>

#include <string>

#include "core/ImageSampleReader.h"
#include "core/Stream.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/writer/EditSession.h"
#include "support/writer/EditedCopy.h"
#include "support/writer/PageRewriteDoc.h"

namespace tavro::test {
namespace {

struct Redacted : EditedCopy {
    using EditedCopy::EditedCopy;
    // Saved compacted; the path, empty on failure.
    std::string save() {
        CPageEditSession session(edit->editor.get());
        const std::string out = dir.file("out.pdf");
        return session.SaveAs(out.c_str(), 1, 0, 0) > 0 ? out : "";
    }
};

std::string MutoolText(const std::string &path) {
    std::string out;
    RunTool(CommandLine({"mutool", "draw", "-q", "-F", "txt", "-o", "-", path}) + " 2>/dev/null", &out);
    return out;
}

std::string Qdf(const TempDir &dir, const std::string &path) {
    const std::string qdf = dir.file("qdf.pdf");
    std::string log, bytes;
    if (RunTool(CommandLine({"qpdf", "--qdf", "--object-streams=disable", path, qdf}) + " 2>&1", &log) != 0) return "";
    ReadFileBytes(qdf, &bytes);
    return bytes;
}

// The page (200 points, drawn at 72 dpi) before and after, by mutool.
void DrawBeforeAndAfter(const std::string &in, const std::string &out, RgbImage *before, RgbImage *after) {
    std::string error;
    ASSERT_TRUE(MutoolRenderRgb(in, 1, 72, before, &error)) << error;
    ASSERT_TRUE(MutoolRenderRgb(out, 1, 72, after, &error)) << error;
    ASSERT_EQ(before->width, after->width);
}

// Channel values that differ by more than threshold between the two
// drawings, outside the area (page space) grown by margin.
int ChangedOutside(const RgbImage &before, const RgbImage &after, const TBox &area, double margin, int threshold) {
    int changed = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const int py = 200 - y;
            if (x >= area.x0 - margin && x <= area.x1 + margin && py >= area.y0 - margin && py <= area.y1 + margin)
                continue;
            const size_t i = (size_t(y) * size_t(before.width) + size_t(x)) * 3;
            for (int c = 0; c < 3; ++c) changed += std::abs(before.pixels[i + c] - after.pixels[i + c]) > threshold;
        }
    return changed;
}

// Text above and below, a square across the area, an image under its
// left half and hidden-layer text inside it.
std::string RedactionPage() {
    std::string samples;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 20; ++x) samples.push_back(char(30 + x));
    return RewriteTestDoc("BT /F1 12 Tf 20 110 Td (Secret words) Tj ET "
                          "BT /F1 12 Tf 20 20 Td (Public words) Tj ET "
                          "0 0 1 rg 5 95 190 10 re f "
                          "q 100 0 0 40 0 80 cm /Im1 Do Q "
                          "/OC /L1 BDC BT /F1 12 Tf 20 95 Td (Hidden words) Tj ET EMC",
                          "/XObject << /Im1 5 0 R >> /Properties << /L1 6 0 R >>",
                          {"stream:/Type /XObject /Subtype /Image /Width 20 /Height 4 /ColorSpace /DeviceGray "
                           "/BitsPerComponent 8|" +
                               samples,
                           "<< /Type /OCG /Name (Layer) >>"},
                          "/OCProperties << /OCGs [6 0 R] /D << /OFF [6 0 R] >> >>");
}

TEST(PageRedactionReference, RegionsLeaveNothingBehind) {
    REQUIRE_TOOL("mutool", "qpdf");
    Redacted r(RedactionPage());
    ASSERT_TRUE(r.edit);
    CPageEditSession session(r.edit->editor.get());
    std::vector<TBox> rects = {TBox(150, 130, 10, 90)};
    ASSERT_EQ(session.RedactRegions(1, rects, 0, 0, 0, 0, 0), 1);
    EXPECT_DOUBLE_EQ(rects[0].x0, 10) << "normalised in place";
    // The image's samples under the area (x 10..150 of its 0..100 span,
    // rows within y 90..130 of 80..120) took its whitest value.
    {
        ScopedValue image;
        r.edit->xref()->fetch(5, 0, &image);
        ASSERT_TRUE(image->isStream());
        Stream *s = image->getStream();
        s->rewind();
        ImageSampleReader reader(s, 20, 1, 8);
        for (int y = 0; y < 4; ++y) {
            const unsigned char *row = reader.readLine();
            ASSERT_TRUE(row);
            EXPECT_EQ(row[0], 30) << "left of the area";
            if (y == 0) {
                EXPECT_EQ(row[10], 255) << "under the area";
            }
        }
        s->close();
    }
    const std::string out = r.save();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(QpdfProblems(out), "");
    const std::string text = MutoolText(out);
    EXPECT_EQ(text.find("Secret"), std::string::npos) << text;
    EXPECT_NE(text.find("Public words"), std::string::npos) << text;
    const std::string qdf = Qdf(r.dir, out);
    ASSERT_FALSE(qdf.empty());
    EXPECT_EQ(qdf.find("Secret"), std::string::npos);
    EXPECT_EQ(qdf.find("Hidden"), std::string::npos) << "hidden layers are redacted too";
    EXPECT_NE(qdf.find("1 0 0 RG"), std::string::npos) << "the overlay";
    // The area is black, the square outside it still blue, the page's
    // lower text untouched.
    RgbImage page;
    std::string error;
    ASSERT_TRUE(MutoolRenderRgb(out, 1, 72, &page, &error)) << error;
    auto at = [&](int x, int y) { return &page.pixels[(size_t(200 - y) * page.width + x) * 3]; };
    EXPECT_LT(at(100, 110)[0] + at(100, 110)[1] + at(100, 110)[2], 30);
    EXPECT_GT(at(180, 100)[2], 200);
    EXPECT_LT(at(180, 100)[0], 60);
}

// Whether the 200-unit page drawn at 72 dpi is red at (x, y), y up.
bool IsRed(const RgbImage &page, int x, int y) {
    const uint8_t *p = &page.pixels[(size_t(200 - y) * page.width + size_t(x)) * 3];
    return p[0] > 200 && p[1] < 60;
}

// The marks of page 1 applied, the document saved and its page drawn.
bool AppliedAndDrawn(Redacted &r, RgbImage *page) {
    CPageEditSession session(r.edit->editor.get());
    if (session.RedactMarkedAreas(1) != 1) return false;
    const std::string out = r.save();
    std::string error;
    return !out.empty() && MutoolRenderRgb(out, 1, 72, page, &error);
}

TEST(PageRedactionReference, MarkedAreasAreCutOutOfThePage) {
    REQUIRE_TOOL("mutool");
    // Two quads in one mark; the page is red all over.
    Redacted r(RewriteTestDoc("1 0 0 rg 0 0 200 200 re f", "",
                              {"<< /Type /Annot /Subtype /Redact /Rect [10 10 190 60] "
                               "/QuadPoints [10 60 60 60 10 10 60 10 140 60 190 60 140 10 190 10] >>"},
                              "", "/Annots [5 0 R]"));
    ASSERT_TRUE(r.edit);
    RgbImage page;
    ASSERT_TRUE(AppliedAndDrawn(r, &page));
    auto red = [&](int x, int y) { return IsRed(page, x, y); };
    EXPECT_FALSE(red(35, 35)) << "the first quad";
    EXPECT_FALSE(red(165, 35)) << "the second quad";
    EXPECT_TRUE(red(100, 35)) << "between them";
    EXPECT_TRUE(red(100, 150));
    CPageEditSession session(r.edit->editor.get());
    EXPECT_EQ(session.RedactMarkedAreas(2), 0) << "no such page";
}

// QuadPoints running round the quad (upper left, upper right, lower
// right, lower left) are a bow tie in QuadPoints order: the whole quad is
// cut out all the same.
TEST(PageRedactionReference, ABowTieMarkCutsOutItsWholeQuad) {
    REQUIRE_TOOL("mutool");
    Redacted r(RewriteTestDoc("1 0 0 rg 0 0 200 200 re f", "",
                              {"<< /Type /Annot /Subtype /Redact /Rect [10 10 110 110] "
                               "/QuadPoints [10 110 110 110 110 10 10 10] >>"},
                              "", "/Annots [5 0 R]"));
    ASSERT_TRUE(r.edit);
    RgbImage page;
    ASSERT_TRUE(AppliedAndDrawn(r, &page));
    auto red = [&](int x, int y) { return IsRed(page, x, y); };
    for (const auto &[x, y] : {std::pair{20, 60}, {100, 60}, {60, 20}, {60, 100}, {15, 15}, {105, 105}})
        EXPECT_FALSE(red(x, y)) << x << "," << y;
    EXPECT_TRUE(red(150, 150));
}

// The path points of a content stream: the numbers before each m, l and c.
std::vector<std::pair<double, double>> PathPoints(const std::string &content) {
    std::vector<std::pair<double, double>> points;
    std::vector<double> numbers;
    size_t at = 0;
    while (at < content.size()) {
        const size_t end = std::min(content.find_first_of(" \n", at), content.size());
        const std::string word = content.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        char *stop = nullptr;
        const double v = strtod(word.c_str(), &stop);
        if (*stop == 0) {
            numbers.push_back(v);
            continue;
        }
        if (word == "m" || word == "l" || word == "c")
            for (size_t k = 0; k + 1 < numbers.size(); k += 2) points.emplace_back(numbers[k], numbers[k + 1]);
        numbers.clear();
    }
    return points;
}

// A filled triangle, a stroked line and a stroked curve run across the
// area: what lies inside it goes, what lies outside is drawn as before.
TEST(PageRedactionReference, DrawingsCrossingTheAreaAreCutAtIt) {
    REQUIRE_TOOL("mutool", "qpdf");
    const std::string drawing = "0 0 1 rg 10 10 m 190 10 l 100 190 l h f 1 0 0 RG 4 w 0 100 m 200 100 l S "
                                "0 0.6 0 RG 2 w 20 150 m 80 40 120 160 180 50 c S 0.5 g 30 30 20 20 re f";
    Redacted r(RewriteTestDoc(drawing));
    ASSERT_TRUE(r.edit);
    CPageEditSession session(r.edit->editor.get());
    std::vector<TBox> rects = {TBox(60, 60, 140, 140)};
    ASSERT_EQ(session.RedactRegions(1, rects, 255, 255, 255, 0, 0), 1);
    const std::string content = PageContentBytes(r.edit->doc, 1);
    const auto points = PathPoints(content);
    EXPECT_GT(points.size(), 10u);
    for (const auto &[x, y] : points) {
        // The white overlay's own outline lies on the area's edge.
        EXPECT_FALSE(x > 60.001 && x < 139.999 && y > 60.001 && y < 139.999) << x << "," << y << "\n" << content;
    }
    const std::string out = r.save();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(QpdfProblems(out), "");
    RgbImage before, after;
    DrawBeforeAndAfter(r.path, out, &before, &after);
    // The area and its edge pixels aside.
    EXPECT_LE(ChangedOutside(before, after, TBox(60, 60, 140, 140), 3, 48), 20) << "drawn as before outside the area";
    const uint8_t *inside = &after.pixels[(size_t(100) * after.width + 100) * 3];
    EXPECT_GT(inside[0] + inside[1] + inside[2], 3 * 250) << "the area is white";
}

// A shading, and a pattern fill running into the area, paint nothing
// under it once it is redacted without a fill, and as before around it.
TEST(PageRedactionReference, ShadingsAndPatternsAreCutAtTheArea) {
    REQUIRE_TOOL("mutool", "qpdf");
    const std::string axial = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 200 0] "
                              "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>";
    struct Case {
        const char *name;
        std::string content, resources;
        std::vector<std::string> objects;
    } cases[] = {
        {"sh operator", "q 0 0 200 200 re W n /Sh0 sh Q", "/Shading << /Sh0 5 0 R >>", {axial}},
        {"shading pattern",
         "/Pattern cs /P0 scn 0 0 m 200 0 l 0 200 l h f",
         "/Pattern << /P0 5 0 R >>",
         {"<< /PatternType 2 /Shading " + axial + " >>"}},
        {"tiling pattern",
         "/Pattern cs /P0 scn 0 0 m 200 0 l 0 200 l h f",
         "/Pattern << /P0 5 0 R >>",
         {"stream:/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
          "/Resources << >>|1 0 0 rg 0 0 6 6 re f"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Redacted r(RewriteTestDoc(c.content, c.resources, c.objects));
        ASSERT_TRUE(r.edit);
        CPageEditSession session(r.edit->editor.get());
        const double corners[8] = {60, 60, 140, 60, 140, 140, 60, 140};
        ASSERT_EQ(session.RedactAreas(1, {TQuad(corners)}, -1, -1, -1, 0, 0, 0), 1);
        const std::string out = r.save();
        ASSERT_FALSE(out.empty());
        RgbImage before, after;
        DrawBeforeAndAfter(r.path, out, &before, &after);
        int paintedInside = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const int py = 200 - y;
                const size_t i = (size_t(y) * size_t(after.width) + size_t(x)) * 3;
                if (x >= 62 && x <= 138 && py >= 62 && py <= 138)
                    paintedInside += after.pixels[i] + after.pixels[i + 1] + after.pixels[i + 2] < 3 * 250;
            }
        EXPECT_EQ(paintedInside, 0) << "nothing painted under the area\n" << PageContentBytes(r.edit->doc, 1);
        EXPECT_LE(ChangedOutside(before, after, TBox(60, 60, 140, 140), 2, 32), 20) << "painted as before around it";
        EXPECT_EQ(QpdfProblems(out), "");
    }
}

// A soft mask whose group draws text under the area is rewritten without
// it, in a new graphics state; a mask away from the area stays as it is.
TEST(PageRedactionReference, SoftMaskGroupsLoseWhatLiesUnderTheArea) {
    REQUIRE_TOOL("mutool", "qpdf");
    const std::vector<std::string> objects = {
        "stream:/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency /CS /DeviceGray >> "
        "/Resources << /Font << /F1 4 0 R >> >>|1 g 0 0 200 200 re f 0 g BT /F1 24 Tf 70 95 Td (Hush) Tj ET",
        "<< /Type /ExtGState /SMask << /Type /Mask /S /Luminosity /G 5 0 R >> >>"};
    struct Case {
        double x0, y0, x1, y1;
        bool maskKept;
    } cases[] = {{60, 60, 140, 140, false}, {5, 5, 25, 25, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.maskKept ? "away from the area" : "under the area");
        Redacted r(RewriteTestDoc("/GS0 gs 1 0 0 rg 0 0 200 200 re f", "/ExtGState << /GS0 6 0 R >>", objects));
        ASSERT_TRUE(r.edit);
        CPageEditSession session(r.edit->editor.get());
        const double corners[8] = {c.x0, c.y0, c.x1, c.y0, c.x1, c.y1, c.x0, c.y1};
        ASSERT_EQ(session.RedactAreas(1, {TQuad(corners)}, -1, -1, -1, 0, 0, 0), 1);
        const std::string out = r.save();
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(QpdfProblems(out), "");
        const std::string qdf = Qdf(r.dir, out);
        ASSERT_FALSE(qdf.empty());
        EXPECT_EQ(qdf.find("(Hush)") != std::string::npos, c.maskKept) << PageContentBytes(r.edit->doc, 1);
        EXPECT_EQ(PageContentBytes(r.edit->doc, 1).find("/GS0 gs") != std::string::npos, c.maskKept);
        RgbImage before, after;
        DrawBeforeAndAfter(r.path, out, &before, &after);
        EXPECT_LE(ChangedOutside(before, after, TBox(c.x0, c.y0, c.x1, c.y1), 3, 32), 20)
            << "drawn as before outside the area";
    }
}

// Polygons become triangles that cover exactly their area; outlines that
// cross themselves, have no area or too few corners are refused.
TEST(PageRedaction, PolygonsBecomeTrianglesOfTheirArea) {
    struct Case {
        const char *name;
        std::vector<TFPoint> polygon;
        size_t triangles;  // 0: refused
    } cases[] = {
        {"L shape, clockwise and closed", {{0, 0}, {0, 20}, {10, 20}, {10, 10}, {20, 10}, {20, 0}, {0, 0}}, 4},
        {"square with a corner on an edge", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, 3},
        {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 0},
        {"line", {{0, 0}, {5, 5}, {10, 10}}, 0},
        {"two corners", {{0, 0}, {10, 10}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TQuad> quads;
        EXPECT_EQ(QuadsFromPolygon(c.polygon, &quads), c.triangles > 0);
        EXPECT_EQ(quads.size(), c.triangles);
        if (c.triangles == 0) continue;
        // Sample points off every triangle edge: inside the polygon in one
        // triangle, outside in none.
        for (double y = 0.61; y < 20; y += 1)
            for (double x = 0.37; x < 20; x += 1) {
                const bool inL = x < 10 || y < 10;
                const bool inside = c.polygon.size() == 7 ? (inL && y < 20) : (x < 10 && y < 10);
                int hits = 0;
                for (const TQuad &q : quads) hits += q.ContainsPoint(x, y);
                EXPECT_EQ(hits, inside ? 1 : 0) << x << "," << y;
            }
    }
}

// The structure element behind redacted text loses its replacement texts;
// the one behind untouched text keeps them.
TEST(PageRedactionReference, StructureElementsOfRedactedTextLoseTheirTexts) {
    REQUIRE_TOOL("qpdf");
    Redacted r(RewriteTestDoc("/P << /MCID 0 >> BDC BT /F1 12 Tf 20 110 Td (Covered words) Tj ET EMC "
                              "/P << /MCID 1 >> BDC BT /F1 12 Tf 20 20 Td (Open words) Tj ET EMC",
                              "",
                              {"<< /Type /StructTreeRoot /K [6 0 R 7 0 R] /ParentTree << /Nums [0 [6 0 R 7 0 R]] >> >>",
                               "<< /Type /StructElem /S /P /P 5 0 R /Pg 3 0 R /K 0 /Alt (Secret alt) "
                               "/ActualText (Secret text) /E (Secret expansion) >>",
                               "<< /Type /StructElem /S /P /P 5 0 R /Pg 3 0 R /K 1 /Alt (Kept alt) >>"},
                              "/StructTreeRoot 5 0 R", "/StructParents 0"));
    ASSERT_TRUE(r.edit);
    CPageEditSession session(r.edit->editor.get());
    std::vector<TBox> rects = {TBox(10, 100, 190, 130)};
    ASSERT_EQ(session.RedactRegions(1, rects, 0, 0, 0, 0, 0), 1);
    const std::string out = r.save();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(QpdfProblems(out), "");
    const std::string qdf = Qdf(r.dir, out);
    ASSERT_FALSE(qdf.empty());
    EXPECT_EQ(qdf.find("Secret"), std::string::npos);
    EXPECT_EQ(qdf.find("Covered"), std::string::npos);
    EXPECT_NE(qdf.find("Kept alt"), std::string::npos);
    EXPECT_NE(qdf.find("/MCID 0"), std::string::npos) << "the element keeps its content";
}

// Property lists named in the resources lose their replacement texts too:
// written inline without them, and gone from the resources.
TEST(PageRedactionReference, NamedPropertyListsLoseTheirReplacementTexts) {
    REQUIRE_TOOL("qpdf");
    Redacted r(RewriteTestDoc("/Span /P0 BDC BT /F1 12 Tf 20 110 Td (Covered words) Tj ET EMC "
                              "/Figure /P1 BDC BT /F1 12 Tf 20 20 Td (Open words) Tj ET EMC",
                              "/Properties << /P0 << /ActualText (Secret replacement) /Lang (en) >> "
                              "/P1 << /Alt (Kept alt) >> >>"));
    ASSERT_TRUE(r.edit);
    CPageEditSession session(r.edit->editor.get());
    std::vector<TBox> rects = {TBox(10, 100, 190, 130)};
    ASSERT_EQ(session.RedactRegions(1, rects, 0, 0, 0, 0, 0), 1);
    const std::string content = PageContentBytes(r.edit->doc, 1);
    EXPECT_NE(content.find("/Span<</Lang(en)>> BDC"), std::string::npos) << content;
    EXPECT_NE(content.find("/Figure<</Alt(Kept alt)>> BDC"), std::string::npos) << content;
    const std::string out = r.save();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(QpdfProblems(out), "");
    const std::string qdf = Qdf(r.dir, out);
    ASSERT_FALSE(qdf.empty());
    EXPECT_EQ(qdf.find("Secret"), std::string::npos);
    EXPECT_EQ(qdf.find("/P0"), std::string::npos);
    EXPECT_NE(qdf.find("Kept alt"), std::string::npos);
}

TEST(PageRedactionReference, QuadPointsCountsAndRemovedGlyphs) {
    REQUIRE_TOOL("mutool");
    Redacted r(RewriteTestDoc("BT /F1 12 Tf 20 20 Td (ABC) Tj ET BT /F1 12 Tf 20 150 Td (Top) Tj ET"));
    ASSERT_TRUE(r.edit);
    CPageEditSession session(r.edit->editor.get());
    const double three[6] = {0, 0, 1, 1, 2, 2};
    EXPECT_EQ(session.RedactQuadPoints(1, three, 3, 1, 0), 0);
    // Seven points: one quad around "Top", the last three ignored.
    const double seven[14] = {15, 170, 60, 170, 15, 140, 60, 140, 0, 0, 5, 5, 9, 9};
    EXPECT_EQ(session.RedactQuadPoints(1, seven, 7, 0, 1), 1);
    const std::unordered_set<int32_t> glyphB = {1};
    EXPECT_EQ(session.RemovePageContentObjects(1, &glyphB), 1);
    const std::string out = r.save();
    ASSERT_FALSE(out.empty());
    const std::string text = MutoolText(out);
    EXPECT_EQ(text.find("Top"), std::string::npos) << text;
    EXPECT_EQ(text.find('B'), std::string::npos) << text;
    EXPECT_NE(text.find('A'), std::string::npos) << text;
    EXPECT_NE(text.find('C'), std::string::npos) << text;
}

// The first row of an image's samples (8-bit gray, 20 wide).
std::vector<int> FirstRow(EditSession &s, const PDFValue &image) {
    ScopedValue stream;
    image.resolve(s.xref(), &stream);
    std::vector<int> out;
    if (!stream->isStream()) return out;
    Stream *str = stream->getStream();
    str->rewind();
    {
        ImageSampleReader reader(str, 20, 1, 8);
        if (const unsigned char *row = reader.readLine()) out.assign(row, row + 20);
    }
    str->close();
    return out;
}

void PageImage(EditSession &s, int page, PDFValue *out) {
    ScopedValue dict, res, xobjects;
    const ObjRef *ref = s.doc->getCatalog()->getPageRef(page);
    s.xref()->fetch(ref->num, ref->gen, &dict);
    dict->dictGetResolved("Resources", &res);
    if (!res->isDict()) s.doc->getCatalog()->getPage(page)->getResourceDict()->copyTo(&res);  // inherited
    res->dictGetResolved("XObject", &xobjects);
    xobjects->dictGetRaw("Im1", out);
}

// An image whose samples cannot be read to the end cannot lose the ones
// under the area: the redaction fails and the page stays as it was.
TEST(PageRedaction, AnImageThatCannotBeRewrittenLeavesThePageAsItWas) {
    Redacted r(RewriteTestDoc("BT /F1 12 Tf 20 110 Td (Secret words) Tj ET q 100 0 0 40 0 80 cm /Im1 Do Q",
                              "/XObject << /Im1 5 0 R >>",
                              {"stream:/Type /XObject /Subtype /Image /Width 20 /Height 4 /ColorSpace /DeviceGray "
                               "/BitsPerComponent 8|short"}));
    ASSERT_TRUE(r.edit);
    const std::string before = PageContentBytes(r.edit->doc, 1);
    CPageEditSession session(r.edit->editor.get());
    std::vector<TBox> rects = {TBox(10, 90, 150, 130)};
    EXPECT_EQ(session.RedactRegions(1, rects, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(session.getFailedPage(), 1);
    EXPECT_EQ(PageContentBytes(r.edit->doc, 1), before);
    ScopedValue image;
    PageImage(*r.edit, 1, &image);
    EXPECT_EQ(image->isRef() ? image->getRefNum() : 0, 5) << "the page still names its own image";
    // Text alone can still be taken out.
    EXPECT_EQ(session.RedactRegions(1, rects, 0, 0, 0, 1, 0), 1);
    EXPECT_EQ(PageContentBytes(r.edit->doc, 1).find("Secret"), std::string::npos);
}

// Two pages showing one image, named in each page's resources or in the
// page tree's, which both inherit.
std::string TwoPagesSharingAnImage(bool inherited) {
    std::string samples;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 20; ++x) samples.push_back(char(30 + x));
    const std::string resources = "/Resources << /XObject << /Im1 5 0 R >> >>";
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 " + (inherited ? resources : "") + " >>");
    for (int p = 0; p < 2; ++p)
        b.addObjectAt(3 + p, 0,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] " + (inherited ? "" : resources) +
                          " /Contents 6 0 R >>");
    b.addStreamAt(5, 0,
                  "/Type /XObject /Subtype /Image /Width 20 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  samples);
    b.addStreamAt(6, 0, "", "q 200 0 0 40 0 0 cm /Im1 Do Q");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

// Page 2 shows the same image: it keeps every sample, whether the pages
// name it themselves or inherit it (page 1 then takes its resources as its
// own and page 2 still finds the image where it inherits it).
TEST(PageRedactionReference, ASharedImageIsCopiedBeforeItChanges) {
    REQUIRE_TOOL("qpdf");
    for (bool inherited : {false, true}) {
        Redacted r(TwoPagesSharingAnImage(inherited));
        ASSERT_TRUE(r.edit);
        CPageEditSession session(r.edit->editor.get());
        std::vector<TBox> rects = {TBox(100, 0, 200, 40)};
        ASSERT_EQ(session.RedactRegions(1, rects, 0, 0, 0, 0, 0), 1) << inherited;
        ScopedValue first, second;
        PageImage(*r.edit, 1, &first);
        PageImage(*r.edit, 2, &second);
        EXPECT_NE(first->isXPDObj() ? first->getXPDObj()->srcNum : first->getRefNum(), 5)
            << inherited << ": page 1 names a copy";
        const std::vector<int> kept = FirstRow(*r.edit, second.get()), changed = FirstRow(*r.edit, first.get());
        ASSERT_EQ(kept.size(), 20u) << inherited;
        ASSERT_EQ(changed.size(), 20u) << inherited;
        EXPECT_EQ(kept[15], 45) << inherited;
        EXPECT_EQ(changed[15], 255) << inherited;
        EXPECT_EQ(changed[2], 32) << inherited;
        const std::string out = r.save();
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(QpdfProblems(out), "") << inherited;
    }
}

}  // namespace
}  // namespace tavro::test

namespace tavro::test {
namespace {

// A form drawn only inside the area, named in the page tree's resources
// that both pages inherit: it leaves the file unless the other page names
// it too (then that page still draws it).
TEST(PageRedactionReference, AnInheritedFormUnderTheAreaLeavesTheFile) {
    REQUIRE_TOOL("qpdf", "mutool");
    if (!HaveTool("mutool") || !HaveTool("qpdf")) GTEST_SKIP() << "mutool or qpdf is not installed";
    for (bool secondDrawsIt : {false, true}) {
        SCOPED_TRACE(secondDrawsIt ? "page 2 draws the form" : "page 2 does not");
        PdfBuilder b;
        b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
        b.addObjectAt(2, 0,
                      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Resources << /Font << /F1 5 0 R >> "
                      "/XObject << /Fm1 6 0 R >> >> >>");
        b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 7 0 R >>");
        b.addObjectAt(4, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 8 0 R >>");
        b.addObjectAt(5, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        b.addStreamAt(6, 0, "/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /Font << /F1 5 0 R >> >>",
                      "BT /F1 12 Tf 40 110 Td (FormSecret) Tj ET");
        b.addStreamAt(7, 0, "", "BT /F1 12 Tf 20 20 Td (Public words) Tj ET /Fm1 Do");
        b.addStreamAt(8, 0, "",
                      std::string("BT /F1 12 Tf 20 20 Td (Second page) Tj ET") + (secondDrawsIt ? " /Fm1 Do" : ""));
        b.setTrailer("Root", "1 0 R");
        Redacted r(b.build());
        ASSERT_TRUE(r.edit);
        CPageEditSession session(r.edit->editor.get());
        std::vector<TBox> rects = {TBox(30, 100, 150, 130)};
        ASSERT_EQ(session.RedactRegions(1, rects, 0, 0, 0, 0, 0), 1);
        const std::string out = r.save();
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(QpdfProblems(out), "");
        EXPECT_EQ(Qdf(r.dir, out).find("FormSecret") != std::string::npos, secondDrawsIt);
        std::string first, second;
        RunTool(CommandLine({"mutool", "draw", "-q", "-F", "txt", "-o", "-", out, "1"}) + " 2>/dev/null", &first);
        RunTool(CommandLine({"mutool", "draw", "-q", "-F", "txt", "-o", "-", out, "2"}) + " 2>/dev/null", &second);
        EXPECT_EQ(first.find("FormSecret"), std::string::npos) << first;
        EXPECT_NE(first.find("Public words"), std::string::npos) << first;
        EXPECT_NE(second.find("Second page"), std::string::npos) << second;
        EXPECT_EQ(second.find("FormSecret") != std::string::npos, secondDrawsIt) << second;
    }
}

// Every glyph whose box meets the area goes, the last of a word centred in
// it too, and no glyph beside the area (Helvetica 12: "Dict" spans 20 to
// 40.66, the space to 44, "i" to 46.66).
TEST(PageRedactionReference, GlyphsMeetingTheAreaGoAndOnlyThose) {
    REQUIRE_TOOL("mutool");
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool is not installed";
    struct Case {
        TBox area;
        const char *kept;
    } cases[] = {
        {TBox(22, 112, 38, 120), " isStream"},     // centred in "Dict": its "t" goes too
        {TBox(20, 108, 40.66, 124), " isStream"},  // "Dict" exactly: the space and "i" stay
        {TBox(30, 108, 36, 124), "D t isStream"},
    };
    for (const Case &c : cases) {
        Redacted r(RewriteTestDoc("BT /F1 12 Tf 20 110 Td (Dict isStream) Tj ET BT /F1 12 Tf 20 60 Td (Below) Tj ET"));
        ASSERT_TRUE(r.edit);
        CPageEditSession session(r.edit->editor.get());
        std::vector<TBox> rects = {c.area};
        ASSERT_EQ(session.RedactRegions(1, rects, -1, -1, -1, 0, 0), 1);
        const std::string out = r.save();
        ASSERT_FALSE(out.empty());
        const std::string text = MutoolText(out);
        EXPECT_EQ(text.substr(0, text.find('\n')), c.kept) << c.area.x0 << ".." << c.area.x1 << "\n" << text;
        EXPECT_NE(text.find("Below"), std::string::npos) << text;
    }
}

// An image drawn large across the area and small far from it: the large
// placement draws a redacted copy, the small one keeps every sample.
TEST(PageRedactionReference, PlacementsAwayFromTheAreaKeepTheImage) {
    REQUIRE_TOOL("qpdf", "mutool");
    if (!HaveTool("mutool") || !HaveTool("qpdf")) GTEST_SKIP() << "mutool or qpdf is not installed";
    std::string samples;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 20; ++x) samples.push_back(char(10 * x));
    Redacted r(RewriteTestDoc("q 200 0 0 40 0 100 cm /Im1 Do Q q 40 0 0 8 150 20 cm /Im1 Do Q",
                              "/XObject << /Im1 5 0 R >>",
                              {"stream:/Type /XObject /Subtype /Image /Width 20 /Height 4 /ColorSpace /DeviceGray "
                               "/BitsPerComponent 8|" +
                               samples}));
    ASSERT_TRUE(r.edit);
    CPageEditSession session(r.edit->editor.get());
    std::vector<TBox> rects = {TBox(100, 90, 200, 150)};
    ASSERT_EQ(session.RedactRegions(1, rects, -1, -1, -1, 0, 0), 1);
    const std::string out = r.save();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(QpdfProblems(out), "");
    RgbImage before, after;
    DrawBeforeAndAfter(r.path, out, &before, &after);
    auto at = [](const RgbImage &page, int x, int y) { return &page.pixels[(size_t(200 - y) * page.width + x) * 3]; };
    for (int x = 151; x < 190; ++x)
        for (int y = 21; y < 28; ++y)
            EXPECT_EQ(at(before, x, y)[0], at(after, x, y)[0]) << "small placement " << x << "," << y;
    EXPECT_EQ(at(before, 50, 120)[0], at(after, 50, 120)[0]) << "the large placement's left half";
    EXPECT_GT(at(after, 190, 120)[0], 250) << "under the area the copy lost its samples";
    EXPECT_LT(at(before, 190, 120)[0], 250);
}

// Text of a layer that is off is counted by the measuring run and leaves
// a view-only rewrite, which then draws as the original did.
TEST(PageRedactionReference, ViewOnlyRewriteTakesOutHiddenLayers) {
    REQUIRE_TOOL("qpdf", "mutool");
    if (!HaveTool("mutool") || !HaveTool("qpdf")) GTEST_SKIP() << "mutool or qpdf is not installed";
    Redacted r(RewriteTestDoc("BT /F1 12 Tf 20 110 Td (Shown words) Tj ET "
                              "/OC /L1 BDC BT /F1 12 Tf 20 60 Td (Hidden words) Tj ET EMC",
                              "/Properties << /L1 5 0 R >>", {"<< /Type /OCG /Name (Layer) >>"},
                              "/OCProperties << /OCGs [5 0 R] /D << /OFF [5 0 R] >> >>"));
    ASSERT_TRUE(r.edit);
    CPageEditSession session(r.edit->editor.get());
    CPageEditSession::PageCounts counts;
    ASSERT_TRUE(session.MeasurePage(1, &counts));
    EXPECT_EQ(counts.hiddenText, 1);
    EXPECT_EQ(counts.hiddenObjects, 1);
    ASSERT_EQ(session.RewritePageContent(nullptr, nullptr, 0, 1, 0), 1);
    const std::string out = r.save();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(QpdfProblems(out), "");
    const std::string qdf = Qdf(r.dir, out);
    EXPECT_EQ(qdf.find("Hidden"), std::string::npos);
    EXPECT_EQ(qdf.find("OCProperties"), std::string::npos);
    EXPECT_NE(MutoolText(out).find("Shown words"), std::string::npos);
    RgbImage before, after;
    DrawBeforeAndAfter(r.path, out, &before, &after);
    EXPECT_EQ(before.pixels, after.pixels);
}

}  // namespace
}  // namespace tavro::test
