#include "content/GfxXObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/GfxResourceScope.h"
#include "content/ImageColorLookup.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "document/OptContentConfig.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/ResourceTestDoc.h"
#include "support/engine/StreamTestSupport.h"

using namespace tavro::test;
using tavro::XObjectPtr;

namespace {

XObjectPtr Create(XRefTable *xref, int num) {
    PDFValue ref = RefValue(num);
    return XObjectPtr(GfxXObject::create(&ref, xref, nullptr));
}

GfxImageXObject *AsImage(const XObjectPtr &x) {
    return x && x->getKind() == xobjImage ? static_cast<GfxImageXObject *>(x.get()) : nullptr;
}

GfxFormXObject *AsForm(const XObjectPtr &x) {
    return x && x->getKind() == xobjForm ? static_cast<GfxFormXObject *>(x.get()) : nullptr;
}

const char *kForm = "/Subtype /Form /BBox [0 0 10 10]";

}  // namespace

// ---------------------------------------------------------------------------
// Images

TEST(GfxImageXObject, ParameterCombinations) {
    struct Case {
        std::string entries;
        int kind;  // 1 image
        int width, bits;
        bool mask, inverted, interpolate;
        int colorKeys;
        int format;
    };
    const char *rgb = "/Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8";
    const std::vector<Case> cases = {
        {rgb, 1, 2, 8, false, false, false, 0, imgFormatOther},
        {std::string(rgb) + " /Interpolate true /Filter /DCTDecode", 1, 2, 8, false, false, true, 0, imgFormatDCT},
        {"/Subtype /Image /Width 2.7 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 4 /Filter /CCITTFaxDecode", 1,
         2, 4, false, false, false, 0, imgFormatCCITT},
        {"/Subtype /Image /Width 8 /Height 1 /ImageMask true", 1, 8, 1, true, false, false, 0, imgFormatOther},
        {"/Subtype /Image /Width 8 /Height 1 /ImageMask true /Decode [1 0]", 1, 8, 1, true, true, false, 0,
         imgFormatOther},
        {"/Subtype /Image /Width 8 /Height 1 /ImageMask true /Decode [0 1]", 1, 8, 1, true, false, false, 0,
         imgFormatOther},
        {std::string(rgb) + " /Mask [0 10 20 30 40 50]", 1, 2, 8, false, false, false, 3, imgFormatOther},
        {std::string(rgb) + " /Mask [0 300 0 1 0 1]", 1, 2, 8, false, false, false, 0, imgFormatOther},
        {std::string(rgb) + " /Mask [5]", 1, 2, 8, false, false, false, 0, imgFormatOther},
        {std::string(rgb) + " /Mask [9 3]", 1, 2, 8, false, false, false, 0, imgFormatOther},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entries);
        PdfBuilder b = BuilderWithCatalog();
        b.addStream(c.entries, "data");
        XRefTestDoc doc(b);
        EngineMessages log;
        XObjectPtr x = Create(doc.xref, 2);
        ASSERT_TRUE(x);
        ASSERT_EQ(x->getKind(), c.kind) << log.joined();
        GfxImageXObject *img = AsImage(x);
        EXPECT_EQ(img->getWidth(), c.width);
        EXPECT_EQ(img->getHeight(), 1);
        EXPECT_EQ(img->getBits(), c.bits);
        EXPECT_EQ(img->isImageMask(), c.mask);
        EXPECT_EQ(img->isMaskDecodeInverted(), c.inverted);
        EXPECT_EQ(img->getInterpolate(), c.interpolate);
        EXPECT_EQ(img->hasColorKeyMask(), c.colorKeys > 0);
        EXPECT_EQ(img->getColorKeyCount(), c.colorKeys);
        EXPECT_EQ(img->getFormat(), c.format);
        EXPECT_EQ(img->getColorLookup() == nullptr, c.mask);
        EXPECT_FALSE(img->isInline());
        EXPECT_TRUE(log.all().empty()) << log.joined();
    }
    // Unusable: the placeholder.
    const std::vector<std::string> unusable = {
        "/Subtype /Image /Width 0 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
        "/Subtype /Image /Width 2 /Height (1) /ColorSpace /DeviceGray /BitsPerComponent 8",
        "/Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray",
        "/Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 17",
        "/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8",
        "/Subtype /Image /Width 2 /Height 1 /ColorSpace /Foo /BitsPerComponent 8",
        std::string(rgb) + " /Decode [0 1]",
        "/Subtype /Image /Width 8 /Height 1 /ImageMask true /BitsPerComponent 8",
        "/Subtype /Image /Width 8 /Height 1 /ImageMask /Yes",
        "/Subtype /Image /Width 8 /Height 1 /ImageMask true /Decode 5",
    };
    for (const std::string &entries : unusable) {
        SCOPED_TRACE(entries);
        PdfBuilder b = BuilderWithCatalog();
        b.addStream(entries, "data");
        XRefTestDoc doc(b);
        EngineMessages log;
        XObjectPtr x = Create(doc.xref, 2);
        ASSERT_TRUE(x);
        EXPECT_EQ(x->getKind(), xobjPlaceholder);
        EXPECT_TRUE(log.has("Bad image parameters")) << log.joined();
    }
}

TEST(GfxImageXObject, ExplicitAndSoftMasks) {
    PdfBuilder b = BuilderWithCatalog();
    const std::string rgb = "/Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8";
    const std::string gray = "/Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8";
    b.addStream("/Subtype /Image /Width 2 /Height 2 /ImageMask true", "m");  // 2
    b.addStream(gray, "g");                                                  // 3
    b.addStream(rgb, "c");                                                   // 4
    b.addStream(gray + " /Matte [0.5 0.25 /x]", "g");                        // 5
    b.addStream(gray + " /Matte [1]", "g");                                  // 6
    b.addStream(rgb + " /Mask 2 0 R", "i");                                  // 7: explicit mask
    b.addStream(rgb + " /Mask 3 0 R", "i");                                  // 8: not a stencil
    b.addStream(rgb + " /SMask 3 0 R /Mask 2 0 R", "i");                     // 9: soft mask wins
    b.addStream(rgb + " /SMask 4 0 R", "i");                                 // 10: RGB soft mask
    b.addStream(rgb + " /SMask 5 0 R", "i");                                 // 11: matte
    b.addStream(rgb + " /SMask 6 0 R", "i");                                 // 12: matte of wrong length
    XRefTestDoc doc(b);
    EngineMessages log;
    {
        XObjectPtr x = Create(doc.xref, 7);
        GfxImageXObject *img = AsImage(x);
        ASSERT_TRUE(img);
        EXPECT_TRUE(img->hasExplicitMask());
        ASSERT_NE(img->getMaskImage(), nullptr);
        EXPECT_TRUE(img->getMaskImage()->isImageMask());
    }
    {
        XObjectPtr x = Create(doc.xref, 8);
        EXPECT_FALSE(AsImage(x)->hasExplicitMask());
        EXPECT_EQ(AsImage(x)->getMaskImage(), nullptr);
    }
    {
        XObjectPtr x = Create(doc.xref, 9);
        GfxImageXObject *img = AsImage(x);
        EXPECT_TRUE(img->hasSoftMask());
        EXPECT_FALSE(img->hasExplicitMask());
        EXPECT_EQ(img->getMaskImage(), AsImage(Create(doc.xref, 3)));
    }
    {
        XObjectPtr x = Create(doc.xref, 10);
        EXPECT_FALSE(AsImage(x)->hasSoftMask());
        EXPECT_EQ(AsImage(x)->getMaskImage(), nullptr);
    }
    EXPECT_TRUE(log.all().empty()) << log.joined();
    {
        XObjectPtr x = Create(doc.xref, 11);
        GfxImageXObject *img = AsImage(x);
        ASSERT_TRUE(img->hasSoftMask());
        GfxImageXObject *sm = img->getMaskImage();
        ASSERT_TRUE(sm->hasMatte());
        EXPECT_EQ(sm->getMatteColor()[0], 0.5);
        EXPECT_EQ(sm->getMatteColor()[1], 0.25);
        EXPECT_EQ(sm->getMatteColor()[2], 0);
        EXPECT_EQ(log.count("Invalid Matte entry in soft mask"), 1);
        // The soft mask object itself, shared with other users, is unchanged.
        XObjectPtr shared = Create(doc.xref, 5);
        EXPECT_NE(AsImage(shared), sm);
        EXPECT_FALSE(AsImage(shared)->hasMatte());
    }
    log.clear();
    {
        XObjectPtr x = Create(doc.xref, 12);
        EXPECT_TRUE(AsImage(x)->hasSoftMask());
        EXPECT_FALSE(AsImage(x)->getMaskImage()->hasMatte());
        EXPECT_EQ(log.count("Invalid Matte entry in soft mask"), 1);
    }
}

TEST(GfxImageXObject, MasksThatNameTheirImageAreParsedOnce) {
    PdfBuilder b = BuilderWithCatalog();
    const std::string gray = "/Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8";
    b.addStream(gray + " /SMask 3 0 R", "a");  // 2
    b.addStream(gray + " /SMask 2 0 R", "b");  // 3
    XRefTestDoc doc(b);
    EngineMessages log;
    XObjectPtr x = Create(doc.xref, 2);
    GfxImageXObject *img = AsImage(x);
    ASSERT_TRUE(img);
    EXPECT_EQ(log.count("Loop detected in resources: object 2 0 contains itself"), 1) << log.joined();
    ASSERT_NE(img->getMaskImage(), nullptr);
    // Image 3 kept no soft mask: its use of image 2 was the loop.
    EXPECT_EQ(img->getMaskImage()->getMaskImage(), nullptr);
}

TEST(GfxImageXObject, InlineImagesUseAbbreviationsAndTheScope) {
    PdfBuilder b = BuilderWithCatalog();
    b.addObject("<< /ColorSpace << /CS0 [/Indexed /DeviceRGB 1 <000000ffffff>] /DeviceRGB /DeviceGray >> >>");
    XRefTestDoc doc(b);
    tavro::ScopedValue res;
    doc.xref->fetch(2, 0, &res);
    tavro::ResourceScopePtr scope(new GfxResourceScope(doc.xref, res->getDict(), nullptr, nullptr));
    struct Case {
        const char *dict;
        bool ok;
        int comps;
        int kind;
    };
    const std::vector<Case> cases = {
        {"<< /W 4 /H 2 /BPC 1 /CS /CS0 /I true >>", true, 1, csIndexed},
        // A device name is the device space, whatever the resources say.
        {"<< /W 4 /H 2 /BPC 8 /CS /DeviceRGB >>", true, 3, csDeviceRGB},
        {"<< /W 4 /H 2 /BPC 8 /CS /G /D [1 0] >>", true, 1, csDeviceGray},
        {"<< /W 4 /H 2 /BPC 8 /CS [/I /RGB 1 <000000ffffff>] >>", true, 1, csIndexed},
        {"<< /Width 4 /Height 2 /IM true >>", true, 0, -1},
        {"<< /W 4 /H 2 /BPC 8 /CS /CS9 >>", false, 0, -1},
        {"<< /W 4 /BPC 8 /CS /G >>", false, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dict);
        EngineMessages log;
        std::unique_ptr<Stream> str = MakeMemStream("pixels", ParseObjectText(c.dict));
        tavro::RefPtr<GfxImageXObject> img = GfxImageXObject::parseInline(str.get(), doc.xref, scope.get());
        str.reset();
        ASSERT_EQ(bool(img), c.ok) << log.joined();
        if (!c.ok) {
            EXPECT_TRUE(log.has("Bad image parameters"));
            continue;
        }
        EXPECT_TRUE(img->isInline());
        EXPECT_EQ(img->getWidth(), 4);
        if (c.kind < 0) {
            EXPECT_TRUE(img->isImageMask());
            continue;
        }
        EXPECT_EQ(img->getColorLookup()->getComponentCount(), c.comps);
        EXPECT_EQ(img->getColorLookup()->getColorSpace()->getKind(), c.kind);
    }
}

// ---------------------------------------------------------------------------
// Forms and PostScript XObjects

TEST(GfxFormXObject, EntriesGroupAndPlaceholders) {
    PdfBuilder b = BuilderWithCatalog();
    b.addStream(
        "/Subtype /Form /FormType 1 /BBox [0 0 50 40] /Matrix [2 0 0 2 10 20] "
        "/Group << /S /Transparency /CS /DeviceRGB /I true /K false >> /Resources << /XObject << /Im 3 0 R >> >>",
        "q Q");                                                                                          // 2
    b.addStream("/Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "x");  // 3
    b.addStream("/Subtype /Form /FormType 2 /BBox [1 2] /Matrix [3]", "");                               // 4
    b.addStream("/Subtype /Form", "");                                                                   // 5
    b.addStream("/Subtype /PS /Level1 7 0 R", "ps");                                                     // 6
    b.addStream("", "level1");                                                                           // 7
    b.addObject("<< /Subtype /Form /BBox [0 0 1 1] >>");                                                 // 8: no stream
    b.addStream("/Subtype /Foo", "");                                                                    // 9
    b.addStream("/Subtype 3", "");                                                                       // 10
    XRefTestDoc doc(b);
    EngineMessages log;
    {
        XObjectPtr x = Create(doc.xref, 2);
        GfxFormXObject *f = AsForm(x);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->getBBox()[2], 50);
        EXPECT_EQ(f->getMatrix()[0], 2);
        EXPECT_EQ(f->getMatrix()[5], 20);
        EXPECT_TRUE(f->isTransparencyGroup());
        EXPECT_TRUE(f->isIsolated());
        EXPECT_FALSE(f->isKnockout());
        ASSERT_NE(f->getGroupColorSpace(), nullptr);
        EXPECT_EQ(f->getGroupColorSpace()->getKind(), csDeviceRGB);
        ASSERT_NE(f->getResourceScope(), nullptr);
        EXPECT_TRUE(f->getResourceScope()->hasOwner());
        EXPECT_EQ(f->getResourceScope()->getOwner(), (ObjRef{2, 0}));
        EXPECT_EQ(f->getResourceScope()->findXObject("Im"), Create(doc.xref, 3).get());
        EXPECT_TRUE(log.all().empty()) << log.joined();
    }
    {
        XObjectPtr x = Create(doc.xref, 4);
        GfxFormXObject *f = AsForm(x);
        ASSERT_TRUE(f);
        EXPECT_TRUE(log.has("Unknown form type"));
        // Short arrays: missing box entries are 0, missing matrix entries
        // keep the identity's.
        EXPECT_EQ(f->getBBox()[1], 2);
        EXPECT_EQ(f->getBBox()[3], 0);
        EXPECT_EQ(f->getMatrix()[0], 3);
        EXPECT_EQ(f->getMatrix()[3], 1);
        EXPECT_FALSE(f->isTransparencyGroup());
    }
    {
        XObjectPtr x = Create(doc.xref, 5);
        ASSERT_TRUE(x);
        EXPECT_EQ(x->getKind(), xobjPlaceholder);
        EXPECT_TRUE(log.has("Bad form bounding box"));
    }
    {
        XObjectPtr x = Create(doc.xref, 6);
        ASSERT_TRUE(x);
        ASSERT_EQ(x->getKind(), xobjPostScript);
        EXPECT_TRUE(static_cast<GfxPSXObject *>(x.get())->getLevel1()->isRef());
    }
    EXPECT_FALSE(Create(doc.xref, 8));
    log.clear();
    EXPECT_EQ(Create(doc.xref, 9)->getKind(), xobjPlaceholder);
    EXPECT_TRUE(log.has("Unknown XObject subtype 'Foo'"));
    EXPECT_EQ(Create(doc.xref, 10)->getKind(), xobjPlaceholder);
    EXPECT_TRUE(log.has("XObject subtype is missing or wrong type"));
}

TEST(GfxFormXObject, FormsInsideTheirOwnResources) {
    // The page's shared resources (2) hold the form (3), whose Resources are
    // that same dictionary; form 4 reaches itself through a pattern.
    PdfBuilder b = BuilderWithCatalog();
    b.addObject("<< /XObject << /F 3 0 R >> >>");                                       // 2
    b.addStream(std::string(kForm) + " /Resources 2 0 R", "/F Do");                     // 3
    b.addStream(std::string(kForm) + " /Resources << /Pattern << /P 5 0 R >> >>", "");  // 4
    b.addStream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1 1] /XStep 1 /YStep 1 "
                "/Resources << /XObject << /G 4 0 R >> >>",
                "");  // 5
    XRefTestDoc doc(b);
    {
        EngineMessages log;
        XObjectPtr x = Create(doc.xref, 3);
        GfxFormXObject *f = AsForm(x);
        ASSERT_TRUE(f);
        // The nested use is the placeholder; the outer form is cached.
        GfxXObject *nested = f->getResourceScope()->findXObject("F");
        ASSERT_NE(nested, nullptr);
        EXPECT_EQ(nested->getKind(), xobjPlaceholder);
        EXPECT_EQ(Create(doc.xref, 3).get(), f);
        EXPECT_TRUE(log.all().empty()) << log.joined();
    }
    {
        EngineMessages log;
        XObjectPtr x = Create(doc.xref, 4);
        ASSERT_TRUE(AsForm(x));
        EXPECT_EQ(log.count("Loop detected in resources: object 4 0 contains itself"), 1) << log.joined();
    }
}

// ---------------------------------------------------------------------------
// Sharing and optional content

TEST(GfxXObject, CacheHoldsUsableXObjectsOnly) {
    PdfBuilder b = BuilderWithCatalog();
    b.addStream(kForm, "");                                                 // 2
    b.addStream("/Subtype /Image /Width 0 /Height 1 /ImageMask true", "");  // 3
    XRefTestDoc doc(b);
    XObjectPtr a = Create(doc.xref, 2);
    XObjectPtr again = Create(doc.xref, 2);
    EXPECT_EQ(a.get(), again.get());
    EXPECT_EQ(a->getCacheKey(), (ObjRef{2, 0}));
    EXPECT_EQ(GfxXObject::cacheOf(doc.xref)->getCount(), 1);
    XObjectPtr copy(a->clone());
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_EQ(AsForm(copy)->getResourceScope(), AsForm(a)->getResourceScope());

    // The placeholder is made again on every use.
    EngineMessages log;
    XObjectPtr p1 = Create(doc.xref, 3);
    XObjectPtr p2 = Create(doc.xref, 3);
    EXPECT_NE(p1.get(), p2.get());
    EXPECT_EQ(log.count("Bad image parameters"), 2);
    EXPECT_EQ(GfxXObject::cacheOf(doc.xref)->getCount(), 1);

    // An edited object is parsed anew.
    doc.xref->dropCachedObject(ObjRef{2, 0});
    EXPECT_EQ(GfxXObject::cacheOf(doc.xref)->getCount(), 0);
    EXPECT_NE(Create(doc.xref, 2).get(), a.get());
}

TEST(GfxXObject, OptionalContentMembership) {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [3 0 R] /D << /OFF [3 0 R] >> >> >>");
    b.addObject("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    b.addObject("<< /Type /OCG /Name (Layer) >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
    b.addStream(std::string(kForm) + " /OC 3 0 R", "");                                                           // 5
    b.addStream("/Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /OC 3 0 R", "");  // 6
    b.setTrailer("Root", "1 0 R");
    auto doc = OpenPdfBytes(b.build());
    ASSERT_TRUE(doc->isOk());
    XObjectPtr form = Create(doc->getXRef(), 5);
    XObjectPtr image = Create(doc->getXRef(), 6);
    ASSERT_NE(AsForm(form)->getMembership(), nullptr);
    EXPECT_FALSE(AsForm(form)->getMembership()->isVisible());
    ASSERT_NE(AsImage(image)->getMembership(), nullptr);
    EXPECT_EQ(AsImage(image)->getMembership(), AsForm(form)->getMembership());
}
