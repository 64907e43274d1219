#include "content/GfxShading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine/EngineMessages.h"
#include "support/engine/ResourceTestDoc.h"

using namespace tavro::test;
using tavro::ShadingPtr;

namespace {

constexpr FixedColorComp kOne = kColorCompOne;

// 8-bit flags, coordinates and components: each vertex is its bytes.
const char *kMesh8 =
    "/ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 255 0 255 0 1]";

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(char(v));
    return s;
}

// A document whose object 2 is the shading (a stream when data is given).
struct ShadingDoc {
    ShadingDoc(const std::string &dictEntries, const std::string *data) : builder(BuilderWithCatalog()) {
        if (data)
            builder.addStream(dictEntries, *data);
        else
            builder.addObject("<< " + dictEntries + " >>");
        doc = std::make_unique<XRefTestDoc>(builder);
    }
    ShadingPtr parse() {
        PDFValue ref = RefValue(2);
        return ShadingPtr(GfxShading::parse(&ref, doc->xref));
    }
    PdfBuilder builder;
    std::unique_ptr<XRefTestDoc> doc;
};

ShadingPtr ParseDict(const std::string &entries) {
    ShadingDoc d(entries, nullptr);
    return d.parse();
}

ShadingPtr ParseStream(const std::string &entries, const std::string &data) {
    ShadingDoc d(entries, &data);
    return d.parse();
}

const char *kRamp = "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";

}  // namespace

// ---------------------------------------------------------------------------
// Types 1 to 3

TEST(GfxShading, AxialAndRadialEntries) {
    ShadingPtr axial = ParseDict(std::string("/ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 100 0] ") + kRamp +
                                 " /Domain [0 2] /Extend [true false] /BBox [1 2 3 4]");
    ASSERT_TRUE(axial);
    auto *a = static_cast<GfxAxialShading *>(axial.get());
    double x0, y0, x1, y1;
    a->getCoords(&x0, &y0, &x1, &y1);
    EXPECT_EQ(x1, 100);
    EXPECT_EQ(a->getDomain1(), 2);
    EXPECT_TRUE(a->getExtend0());
    EXPECT_FALSE(a->getExtend1());
    EXPECT_TRUE(a->getHasBBox());
    EXPECT_FALSE(a->getHasBackground());
    ColorValue c;
    a->getColor(0.25, &c);
    EXPECT_EQ(c.c[0], kOne / 4);
    EXPECT_EQ(c.c[31], 0);

    ShadingPtr radial =
        ParseDict(std::string("/ShadingType 3 /ColorSpace /DeviceRGB /Coords [0 0 1 5 5 10] ") +
                  "/Background [1 0 0.5] /Function [" + "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> " +
                  "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >> " +
                  "<< /FunctionType 2 /Domain [0 1] /C0 [0.5] /C1 [0.5] /N 1 >>]");
    ASSERT_TRUE(radial);
    auto *r = static_cast<GfxRadialShading *>(radial.get());
    EXPECT_TRUE(r->getHasBackground());
    EXPECT_EQ(r->getBackground()->c[2], kOne / 2);
    EXPECT_EQ(r->getFunctionCount(), 3);
    // Three one-output functions fill one component each.
    r->getColor(1, &c);
    EXPECT_EQ(c.c[0], kOne);
    EXPECT_EQ(c.c[1], 0);
    EXPECT_EQ(c.c[2], kOne / 2);
}

TEST(GfxShading, FunctionShadingDefaults) {
    ShadingPtr s = ParseDict("/ShadingType 1 /ColorSpace /DeviceGray /Function /Identity");
    ASSERT_TRUE(s);
    auto *f = static_cast<GfxFunctionShading *>(s.get());
    EXPECT_EQ(f->getDomainX0(), 0);
    EXPECT_EQ(f->getDomainX1(), 1);
    EXPECT_EQ(f->getDomainY0(), 0);
    EXPECT_EQ(f->getDomainY1(), 1);
    EXPECT_EQ(f->getMatrix()[0], 1);
    ColorValue c;
    f->getColor(0.5, 0.25, &c);
    EXPECT_EQ(c.c[0], kOne / 2);
    EXPECT_EQ(c.c[1], kOne / 4);
}

TEST(GfxShading, MalformedShadingsAndTheirMessages) {
    std::string functions33 = "/Function [";
    for (int i = 0; i < 33; ++i) functions33 += "/Identity ";
    functions33 += "]";
    struct Case {
        std::string entries;
        bool usable;
        const char *message;
    };
    const std::vector<Case> cases = {
        {"/ShadingType /Axial", false, "Invalid ShadingType in shading dictionary"},
        {"/ShadingType 9", false, "Unknown shading type 9"},
        {"/ShadingType 4", false, "Invalid Type 4 shading object"},
        {"/ShadingType 5", false, "Invalid Type 5 shading object"},
        {"/ShadingType 6", false, "Invalid Type 6 shading object"},
        {"/ShadingType 7", false, "Invalid Type 7 shading object"},
        {"/ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 1 1] /Function /Identity", false,
         "Missing or invalid Coords in shading dictionary"},
        {"/ShadingType 3 /ColorSpace /DeviceGray /Coords [0 0 1 1] /Function /Identity", false,
         "Missing or invalid Coords in shading dictionary"},
        {"/ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 1] " + functions33, false,
         "Invalid Function array in shading dictionary"},
        {"/ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 1]", false, "Expected function dictionary or stream"},
        {"/ShadingType 2 /ColorSpace /Foo /Coords [0 0 1 1] /Function /Identity", false,
         "Bad color space in shading dictionary"},
        {"/ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 1] /Function /Identity /Background [1]", true,
         "Bad Background in shading dictionary"},
        {"/ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 1] /Function /Identity /BBox [0 0 1]", true,
         "Bad BBox in shading dictionary"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entries);
        EngineMessages log;
        ShadingPtr s = ParseDict(c.entries);
        EXPECT_EQ(bool(s), c.usable);
        EXPECT_TRUE(log.has(c.message)) << log.joined();
    }
    // Not a dictionary or stream: nothing to report.
    EngineMessages log;
    PDFValue num = ParseObjectText("12");
    EXPECT_FALSE(ShadingPtr(GfxShading::parse(&num, nullptr)));
    EXPECT_TRUE(log.all().empty());
}

// ---------------------------------------------------------------------------
// Mesh shadings

TEST(GfxShading, FreeFormTrianglesShareEdgesByFlag) {
    // Vertices: flag, x, y, gray.
    const std::string data = Bytes({0, 0,  0,  0,   0, 10, 0,  50, 0, 0,  10, 100,  // triangle 0 1 2
                                    1, 10, 10, 150,                                 // 1 2 3
                                    2, 20, 20, 200,                                 // 1 3 4
                                    0, 30, 30, 255, 7, 40, 30, 0,  7, 40, 40, 0,    // 5 6 7
                                    0, 1});                                         // cut vertex
    EngineMessages log;
    ShadingPtr s = ParseStream(std::string("/ShadingType 4 ") + kMesh8, data);
    ASSERT_TRUE(s) << log.joined();
    auto *g = static_cast<GfxGouraudTriangleShading *>(s.get());
    ASSERT_EQ(g->getVertexCount(), 8);
    ASSERT_EQ(g->getTriangleCount(), 4);
    const int expected[4][3] = {{0, 1, 2}, {1, 2, 3}, {1, 3, 4}, {5, 6, 7}};
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(g->getTriangleIndexes(t)[k], expected[t][k]) << t << " " << k;
    double x[3], y[3];
    ColorValue c[3];
    g->getTriangle(1, &x[0], &y[0], &c[0], &x[1], &y[1], &c[1], &x[2], &y[2], &c[2]);
    EXPECT_EQ(x[2], 10);
    EXPECT_EQ(y[2], 10);
    EXPECT_EQ(c[2].c[0], tavro::TruncToInt(150 * (1.0 / 255) * 65536));
    EXPECT_TRUE(log.all().empty()) << log.joined();
}

TEST(GfxShading, CutMeshStreamsKeepWhatWasRead) {
    // The stream ends inside the third vertex: two vertices, no triangle.
    ShadingPtr s = ParseStream(std::string("/ShadingType 4 ") + kMesh8, Bytes({0, 0, 0, 0, 0, 10, 0, 50, 0, 0}));
    ASSERT_TRUE(s);
    auto *g = static_cast<GfxGouraudTriangleShading *>(s.get());
    EXPECT_EQ(g->getVertexCount(), 2);
    EXPECT_EQ(g->getTriangleCount(), 0);
}

TEST(GfxShading, LatticeRowsMakeTwoTrianglesPerCell) {
    const std::string entries =
        "/ShadingType 5 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 /VerticesPerRow 3 "
        "/Decode [0 255 0 255 0 1]";
    struct Case {
        int vertices;
        int triangles;
    };
    for (const Case &c : {Case{9, 8}, Case{8, 4}, Case{5, 0}}) {
        SCOPED_TRACE(c.vertices);
        std::string data;
        for (int v = 0; v < c.vertices; ++v) data += Bytes({v % 3, v / 3, v * 20});
        ShadingPtr s = ParseStream(entries, data);
        ASSERT_TRUE(s);
        auto *g = static_cast<GfxGouraudTriangleShading *>(s.get());
        EXPECT_EQ(g->getVertexCount(), c.vertices);
        ASSERT_EQ(g->getTriangleCount(), c.triangles);
        if (c.triangles == 8) {
            // Cell (1, 1) starts at vertex 4.
            const int32_t *last = g->getTriangleIndexes(7);
            EXPECT_EQ(last[0], 5);
            EXPECT_EQ(last[1], 7);
            EXPECT_EQ(last[2], 8);
        }
    }
    EngineMessages log;
    EXPECT_FALSE(ParseStream("/ShadingType 5 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
                             "/VerticesPerRow 1 /Decode [0 1 0 1 0 1]",
                             ""));
    EXPECT_TRUE(log.has("Missing or invalid VerticesPerRow in shading dictionary"));
}

TEST(GfxShading, MeshParametersAreChecked) {
    struct Case {
        const char *entries;
        const char *message;
    };
    const std::vector<Case> cases = {
        {"/ShadingType 4 /ColorSpace /DeviceGray /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 1 0 1 0 1]",
         "Missing or invalid BitsPerCoordinate in shading dictionary"},
        {"/ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 33 /BitsPerComponent 8 /BitsPerFlag 8 "
         "/Decode [0 1 0 1 0 1]",
         "Missing or invalid BitsPerCoordinate in shading dictionary"},
        {"/ShadingType 6 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 0 /BitsPerFlag 8 "
         "/Decode [0 1 0 1 0 1]",
         "Missing or invalid BitsPerComponent in shading dictionary"},
        {"/ShadingType 7 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 /Decode [0 1 0 1 0 1]",
         "Missing or invalid BitsPerFlag in shading dictionary"},
        {"/ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
         "/Decode [0 1 0 1 0]",
         "Missing or invalid Decode array in shading dictionary"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entries);
        EngineMessages log;
        EXPECT_FALSE(ParseStream(c.entries, Bytes({0, 0, 0, 0})));
        EXPECT_TRUE(log.has(c.message)) << log.joined();
    }
}

TEST(GfxShading, MeshFunctionsColourTheVertices) {
    // One component, the parametric value t in 0..1, through a ramp from 1 to 0.
    const std::string entries =
        std::string("/ShadingType 4 ") + kMesh8 + " /Function << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>";
    ShadingPtr s = ParseStream(entries, Bytes({0, 0, 0, 0, 0, 10, 0, 255, 0, 0, 10, 51}));
    ASSERT_TRUE(s);
    auto *g = static_cast<GfxGouraudTriangleShading *>(s.get());
    ASSERT_EQ(g->getTriangleCount(), 1);
    double x, y;
    ColorValue c0, c1, c2;
    g->getTriangle(0, &x, &y, &c0, &x, &y, &c1, &x, &y, &c2);
    EXPECT_EQ(c0.c[0], kOne);
    EXPECT_EQ(c1.c[0], 0);
    EXPECT_NEAR(c2.c[0], 0.8 * kOne, 2);
}

TEST(GfxShading, CoonsPatchesBecomeTensorPatches) {
    // A square from (0, 0) to (90, 90) with straight edges: boundary points in
    // the stored order, then the four corner grays.
    const std::string entries =
        "/ShadingType 6 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
        "/Decode [0 255 0 255 0 1]";
    const int square[12][2] = {{0, 0},   {0, 30},  {0, 60},  {0, 90}, {30, 90}, {60, 90},
                               {90, 90}, {90, 60}, {90, 30}, {90, 0}, {60, 0},  {30, 0}};
    std::string data(1, '\0');
    for (const auto &p : square) data += Bytes({p[0], p[1]});
    data += Bytes({0, 85, 170, 255});
    // A second patch sharing the first one's edge p03 .. p33 (flag 1): eight
    // more points and two colours.
    data += Bytes({1});
    const int next[8][2] = {{120, 90}, {150, 90}, {180, 90}, {180, 60}, {180, 30}, {180, 0}, {150, 0}, {120, 0}};
    for (const auto &p : next) data += Bytes({p[0], p[1]});
    data += Bytes({10, 20});
    data += Bytes({3, 1, 2});  // cut third patch

    EngineMessages log;
    ShadingPtr s = ParseStream(entries, data);
    ASSERT_TRUE(s) << log.joined();
    auto *m = static_cast<GfxPatchMeshShading *>(s.get());
    ASSERT_EQ(m->getPatchCount(), 2);
    const ShadingPatch *p = m->getPatch(0);
    // Straight edges give the evenly spaced interior points.
    EXPECT_DOUBLE_EQ(p->x[1][1], 30);
    EXPECT_DOUBLE_EQ(p->y[1][1], 30);
    EXPECT_DOUBLE_EQ(p->x[2][2], 60);
    EXPECT_DOUBLE_EQ(p->y[1][2], 60);
    EXPECT_DOUBLE_EQ(p->x[2][1], 60);
    EXPECT_DOUBLE_EQ(p->y[2][1], 30);
    EXPECT_EQ(p->color[0][1].c[0], tavro::TruncToInt(85 / 255.0 * 65536));

    const ShadingPatch *q = m->getPatch(1);
    // The shared edge: q p00 .. p03 = p p03, p13, p23, p33; c00, c03 = c03, c33.
    EXPECT_EQ(q->x[0][0], 0);
    EXPECT_EQ(q->y[0][0], 90);
    EXPECT_EQ(q->x[0][3], 90);
    EXPECT_EQ(q->y[0][3], 90);
    EXPECT_EQ(q->color[0][0].c[0], p->color[0][1].c[0]);
    EXPECT_EQ(q->color[0][1].c[0], p->color[1][1].c[0]);
    EXPECT_EQ(q->x[3][0], 180);
    EXPECT_EQ(q->color[1][0].c[0], tavro::TruncToInt(20 / 255.0 * 65536));
}

TEST(GfxShading, AnEdgeFlagOnTheFirstPatchEndsTheMesh) {
    const std::string entries =
        "/ShadingType 7 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
        "/Decode [0 255 0 255 0 1]";
    ShadingPtr s = ParseStream(entries, std::string(1, '\x02') + std::string(40, '\x05'));
    ASSERT_TRUE(s);
    EXPECT_EQ(static_cast<GfxPatchMeshShading *>(s.get())->getPatchCount(), 0);
}

TEST(GfxShading, OversizedMeshesStopAtTheCap) {
    // One-bit fields: each lattice vertex is one byte, so a megabyte of data
    // asks for a million vertices.
    const std::string entries =
        "/ShadingType 5 /ColorSpace /DeviceGray /BitsPerCoordinate 1 /BitsPerComponent 1 /VerticesPerRow 2 "
        "/Decode [0 1 0 1 0 1]";
    const int64_t cap = tavro::kMaxShadingMeshBytes / int64_t(sizeof(ShadingVertex));
    EngineMessages log;
    ShadingPtr s = ParseStream(entries, std::string(size_t(cap + 1000), '\xff'));
    ASSERT_TRUE(s);
    auto *g = static_cast<GfxGouraudTriangleShading *>(s.get());
    EXPECT_EQ(g->getVertexCount(), cap);
    EXPECT_EQ(log.count("Shading mesh is too large - keeping the first " + std::to_string(cap) + " entries"), 1)
        << log.joined();
}

// ---------------------------------------------------------------------------
// Sharing

TEST(GfxShading, OneObjectPerIndirectShading) {
    PdfBuilder b = BuilderWithCatalog();
    b.addObject(std::string("<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] ") + kRamp + " >>");
    auto doc = std::make_unique<XRefTestDoc>(b);
    PDFValue ref = RefValue(2);
    ShadingPtr a(GfxShading::parse(&ref, doc->xref));
    ShadingPtr again(GfxShading::parse(&ref, doc->xref));
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), again.get());
    EXPECT_EQ(a->getCacheKey(), (ObjRef{2, 0}));
    EXPECT_EQ(GfxShading::cacheOf(doc->xref)->getCount(), 1);
    // A clone is its own object with its own count, sharing the colour space.
    ShadingPtr copy(a->clone());
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_EQ(copy->getCacheKey(), (ObjRef{-1, -1}));
    EXPECT_EQ(copy->getColorSpace(), a->getColorSpace());
    EXPECT_EQ(copy->getFunction(0), a->getFunction(0));

    // Closing the document leaves the shading usable for its holder.
    again.reset();
    doc.reset();
    ColorValue c;
    static_cast<GfxAxialShading *>(a.get())->getColor(0.5, &c);
    EXPECT_EQ(c.c[0], kOne / 2);
    EXPECT_EQ(a->getRefCount(), 1);
}
