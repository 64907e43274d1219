#include "content/GfxPattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/GfxResourceScope.h"
#include "content/GfxShading.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/ResourceTestDoc.h"

using namespace tavro::test;
using tavro::PatternPtr;

namespace {

PatternPtr ParseRef(XRefTable *xref, int num) {
    PDFValue ref = RefValue(num);
    return PatternPtr(GfxPattern::parse(&ref, xref));
}

}  // namespace

TEST(GfxPattern, TilingPatternEntriesAndDefaults) {
    PdfBuilder b = BuilderWithCatalog();
    b.addStream("/PatternType 1 /PaintType 2 /TilingType 3 /BBox [0 0 10 20] /XStep 10 /YStep 20 "
                "/Resources << /ColorSpace << /CS0 [/CalGray << >>] >> >> /Matrix [2 0 0 2 5 6]",
                "0 0 10 20 re f");                        // 2
    b.addStream("/PatternType 1 /BBox [0 0 /x 4]", "f");  // 3
    XRefTestDoc doc(b);
    {
        EngineMessages log;
        PatternPtr p = ParseRef(doc.xref, 2);
        ASSERT_TRUE(p);
        ASSERT_EQ(p->getType(), 1);
        auto *t = static_cast<GfxTilingPattern *>(p.get());
        EXPECT_EQ(t->getPaintType(), 2);
        EXPECT_EQ(t->getTilingType(), 3);
        EXPECT_EQ(t->getBBox()[3], 20);
        EXPECT_EQ(t->getXStep(), 10);
        EXPECT_EQ(t->getMatrix()[4], 5);
        ASSERT_NE(t->getResourceScope(), nullptr);
        EXPECT_NE(t->getResourceScope()->findColorSpace("CS0"), nullptr);
        EXPECT_TRUE(t->getContentStream()->isStream());
        EXPECT_TRUE(log.all().empty()) << log.joined();
    }
    {
        EngineMessages log;
        PatternPtr p = ParseRef(doc.xref, 3);
        ASSERT_TRUE(p);
        auto *t = static_cast<GfxTilingPattern *>(p.get());
        EXPECT_EQ(t->getPaintType(), 1);
        EXPECT_EQ(t->getXStep(), 1);
        EXPECT_EQ(t->getYStep(), 1);
        // A BBox of 4 elements keeps its numbers; the others stay at (0, 0, 1, 1).
        EXPECT_EQ(t->getBBox()[2], 1);
        EXPECT_EQ(t->getBBox()[3], 4);
        EXPECT_NE(t->getResourceScope(), nullptr);
        struct Expected {
            const char *text;
            int category;
        };
        for (const Expected &e : {Expected{"Invalid or missing PaintType in pattern", errSyntaxWarning},
                                  Expected{"Invalid or missing TilingType in pattern", errSyntaxWarning},
                                  Expected{"Invalid or missing XStep in pattern", errSyntaxError},
                                  Expected{"Invalid or missing YStep in pattern", errSyntaxError},
                                  Expected{"Invalid or missing Resources in pattern", errSyntaxError}}) {
            SCOPED_TRACE(e.text);
            ASSERT_TRUE(log.has(e.text)) << log.joined();
            for (const auto &m : log.all()) {
                if (m.text == e.text) {
                    EXPECT_EQ(m.category, e.category);
                }
            }
        }
        EXPECT_FALSE(log.has("Invalid or missing BBox in pattern"));
    }
}

TEST(GfxPattern, KindMustMatchTheObject) {
    PdfBuilder b = BuilderWithCatalog();
    const std::string shading = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function /Identity >>";
    b.addStream("/PatternType 2 /Shading " + shading, "");  // 2: shading pattern as a stream
    b.addObject("<< /PatternType 1 /PaintType 1 >>");       // 3: tiling pattern as a dict
    b.addObject("<< /PatternType 3 >>");                    // 4
    b.addObject("<< /PatternType 2 /Shading " + shading + " /Matrix [1 0 0 1 7 8] >>");  // 5
    b.addObject("<< /PatternType 2 /Shading << /ShadingType 9 >> >>");                   // 6
    b.addObject("42");                                                                   // 7
    XRefTestDoc doc(b);
    EngineMessages log;
    for (int num : {2, 3, 4, 7}) EXPECT_FALSE(ParseRef(doc.xref, num)) << num;
    EXPECT_TRUE(log.all().empty()) << log.joined();
    PatternPtr p = ParseRef(doc.xref, 5);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->getType(), 2);
    auto *sp = static_cast<GfxShadingPattern *>(p.get());
    EXPECT_EQ(sp->getShading()->getType(), 2);
    EXPECT_EQ(sp->getMatrix()[5], 8);
    EXPECT_FALSE(ParseRef(doc.xref, 6));
    EXPECT_TRUE(log.has("Unknown shading type 9"));
}

TEST(GfxPattern, OneObjectPerIndirectPattern) {
    PdfBuilder b = BuilderWithCatalog();
    b.addStream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1 1] /XStep 1 /YStep 1 /Resources << >>", "");
    XRefTestDoc doc(b);
    PatternPtr a = ParseRef(doc.xref, 2);
    PatternPtr again = ParseRef(doc.xref, 2);
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), again.get());
    EXPECT_EQ(a->getCacheKey(), (ObjRef{2, 0}));
    PatternPtr copy(a->clone());
    EXPECT_NE(copy.get(), a.get());
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_EQ(static_cast<GfxTilingPattern *>(copy.get())->getResourceScope(),
              static_cast<GfxTilingPattern *>(a.get())->getResourceScope());
}

TEST(GfxPattern, PatternsInsideTheirOwnResourcesAreParsedOnce) {
    // The page's shared resources (object 2) name the pattern, whose
    // Resources are the same dictionary; 4 and 5 name each other.
    PdfBuilder b = BuilderWithCatalog();
    b.addObject("<< /Pattern << /P0 3 0 R /P1 4 0 R >> >>");  // 2
    b.addStream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1 1] /XStep 1 /YStep 1 /Resources 2 0 R",
                "/Pattern cs /P0 scn");  // 3
    b.addStream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1 1] /XStep 1 /YStep 1 "
                "/Resources << /Pattern << /Q 5 0 R >> >>",
                "");  // 4
    b.addStream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1 1] /XStep 1 /YStep 1 "
                "/Resources << /Pattern << /Q 4 0 R >> >>",
                "");  // 5
    XRefTestDoc doc(b);
    EngineMessages log;
    PatternPtr p = ParseRef(doc.xref, 3);
    ASSERT_TRUE(p);
    EXPECT_EQ(log.count("Loop detected in resources: object 3 0 contains itself"), 1) << log.joined();
    EXPECT_EQ(log.count("Loop detected in resources: object 4 0 contains itself"), 1) << log.joined();
    // The nested use is left out; the pattern found beside it is there.
    GfxResourceScope *scope = static_cast<GfxTilingPattern *>(p.get())->getResourceScope();
    EXPECT_EQ(scope->findPattern("P0"), nullptr);
    EXPECT_NE(scope->findPattern("P1"), nullptr);
    // Once parsed, the pattern comes from the cache with no further message.
    log.clear();
    EXPECT_EQ(ParseRef(doc.xref, 3).get(), p.get());
    EXPECT_TRUE(log.all().empty());
}
