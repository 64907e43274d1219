#pragma once
// External objects, pre-parsed once per document into objects shared by
// reference count (Function::AddRef / Function::Release): images (and the
// inline images of content streams), forms and PostScript XObjects. An
// XObject that cannot be used is a bare GfxXObject of kind 0, so callers can
// tell it from a value that is no stream at all.
#include <cstdint>
#include <memory>

#include "content/Function.h"
#include "content/GfxColorSpace.h"

class GfxImageXObject;
class GfxResourceScope;
class GfxXObject;
class ImageColorLookup;
class OptContentMembership;
class StrHash;
class Stream;
class XRefTable;

namespace tavro {
using XObjectPtr = RefPtr<GfxXObject>;
}  // namespace tavro

enum XObjectKind : int { xobjPlaceholder = 0, xobjImage = 1, xobjForm = 2, xobjPostScript = 3 };

// Compressed formats an image's data is in, from its outermost filter.
enum ImageFormat : int {
    imgFormatOther = 0,
    imgFormatCCITT = 1,
    imgFormatDCT = 2,
    imgFormatJBIG2 = 3,
    imgFormatJPX = 4
};

class GfxXObject : public tavro::SharedResource {
public:
    // Bytes an XObject counts for in the XObject cache.
    static constexpr int64_t kCacheSize = 512;
    // About 490 images and forms: those of the pages around the view and
    // the shared ones (logos, backgrounds) a whole document repeats, which
    // stay the most recently used.
    static constexpr int32_t kCacheByteLimit = 256 * 1024;
    // The document's XObject cache (kCacheByteLimit); null without a table.
    // An edit of the object drops its entry.
    static RefKeyedCache<GfxXObject> *cacheOf(const XRefTable *xref);

    // The XObject that value (as stored, unresolved) describes; a kind-0
    // placeholder when it is a stream that cannot be used; null when it is
    // no stream. formSet holds the forms being parsed along the current
    // chain (null at the top).
    static tavro::XObjectPtr create(const PDFValue *value, XRefTable *xref, StrHash *formSet);

    GfxXObject(XRefTable *xref, const PDFValue *value);
    ~GfxXObject() override;
    GfxXObject &operator=(const GfxXObject &) = delete;

    // An equal object of its own, in no cache.
    virtual tavro::XObjectPtr clone() const { return tavro::MakeRef<GfxXObject>(*this); }
    virtual int getKind() const { return xobjPlaceholder; }

    XRefTable *getXRef() const { return xref; }
    // The value as given (normally the reference).
    const PDFValue *getValue() const { return &value; }

protected:
    template <class T, class... Args>
    friend tavro::RefPtr<T> tavro::MakeRef(Args &&...args);
    GfxXObject(const GfxXObject &other);

    XRefTable *xref;
    PDFValue value;
};

template <>
struct RefKeyedCacheTraits<GfxXObject> {
    static ObjRef getKey(const GfxXObject *x) { return x->getCacheKey(); }
    static int64_t getSize(const GfxXObject *) { return GfxXObject::kCacheSize; }
};

class GfxImageXObject : public GfxXObject {
public:
    static constexpr int kMaxColorKeyPairs = 32;

    // The image of an XObject stream: value is the unresolved value, obj
    // the resolved stream; null after "Bad image parameters".
    static tavro::RefPtr<GfxImageXObject> parse(const PDFValue *value, const PDFValue &obj, XRefTable *xref);
    // The inline image of a BI operator, whose dictionary is the stream's;
    // scope gives the colour spaces named by resource name (may be null).
    static tavro::RefPtr<GfxImageXObject> parseInline(Stream *stream, XRefTable *xref, GfxResourceScope *scope);

    ~GfxImageXObject() override;
    tavro::XObjectPtr clone() const override { return tavro::MakeRef<GfxImageXObject>(*this); }
    int getKind() const override { return xobjImage; }

    bool isInline() const { return inlineImage; }
    OptContentMembership *getMembership() const { return membership.get(); }
    bool getInterpolate() const { return interpolate; }
    bool isImageMask() const { return imageMask; }
    // An image mask whose Decode starts with 1.
    bool isMaskDecodeInverted() const { return maskDecodeInverted; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getBits() const { return bits; }
    ImageColorLookup *getColorLookup() const { return colorLookup.get(); }
    int getFormat() const { return format; }
    bool hasColorKeyMask() const { return colorKeyMask; }
    // Pairs of (minimum, maximum) sample values, one pair per component.
    const int32_t *getColorKeyRanges() const { return colorKeyRanges; }
    int getColorKeyCount() const { return colorKeyCount; }
    bool hasExplicitMask() const { return explicitMask; }
    bool hasSoftMask() const { return softMask; }
    bool hasMatte() const { return matte; }
    const double *getMatteColor() const { return matteColor; }
    // The explicit stencil mask or the soft mask, or null.
    GfxImageXObject *getMaskImage() const { return maskImage.get(); }

private:
    template <class T, class... Args>
    friend tavro::RefPtr<T> tavro::MakeRef(Args &&...args);
    GfxImageXObject(XRefTable *xrefA, const PDFValue *valueA);
    GfxImageXObject(const GfxImageXObject &other);

    // Reads the entries shared with inline images; false when the image
    // fails. abbreviated: also look keys up by their short names.
    bool readCommon(PDFDict *dict, Stream *stream, bool abbreviated, GfxResourceScope *scope);
    void readMasks(PDFDict *dict);
    // SMaskInData on a JPEG 2000 image: its alpha channel as the soft mask.
    void readMaskInData(PDFDict *dict, Stream *stream);

    bool inlineImage = false;
    tavro::RefPtr<OptContentMembership> membership;
    bool interpolate = false;
    bool imageMask = false;
    bool maskDecodeInverted = false;
    int width = 0;
    int height = 0;
    int bits = 0;
    tavro::RefPtr<ImageColorLookup> colorLookup;
    int format = imgFormatOther;
    bool colorKeyMask = false;
    int32_t colorKeyRanges[2 * kMaxColorKeyPairs] = {};
    int colorKeyCount = 0;
    bool explicitMask = false;
    bool softMask = false;
    bool matte = false;
    double matteColor[kMaxColorComps] = {};
    tavro::RefPtr<GfxImageXObject> maskImage;
};

class GfxFormXObject : public GfxXObject {
public:
    // The form of an XObject stream (obj resolved, key its cache key); null
    // when the form is part of its own resources or has no usable BBox.
    static tavro::RefPtr<GfxFormXObject> parse(const PDFValue *value, const PDFValue &obj, XRefTable *xref, ObjRef key,
                                               StrHash *formSet);

    ~GfxFormXObject() override;
    tavro::XObjectPtr clone() const override { return tavro::MakeRef<GfxFormXObject>(*this); }
    int getKind() const override { return xobjForm; }

    OptContentMembership *getMembership() const { return membership.get(); }
    bool isTransparencyGroup() const { return transpGroup; }
    bool isIsolated() const { return isolated; }
    bool isKnockout() const { return knockout; }
    GfxColorSpace *getGroupColorSpace() const { return groupColorSpace.get(); }
    const double *getMatrix() const { return matrix; }
    const double *getBBox() const { return bbox; }
    GfxResourceScope *getResourceScope() const { return resources.get(); }

private:
    template <class T, class... Args>
    friend tavro::RefPtr<T> tavro::MakeRef(Args &&...args);
    GfxFormXObject(XRefTable *xrefA, const PDFValue *valueA);
    GfxFormXObject(const GfxFormXObject &other);

    tavro::RefPtr<OptContentMembership> membership;
    bool transpGroup = false;
    bool isolated = false;
    bool knockout = false;
    tavro::ColorSpacePtr groupColorSpace;
    double matrix[6] = {1, 0, 0, 1, 0, 0};
    double bbox[4] = {0, 0, 0, 0};
    tavro::RefPtr<GfxResourceScope> resources;
};

class GfxPSXObject : public GfxXObject {
public:
    static tavro::RefPtr<GfxPSXObject> parse(const PDFValue *value, const PDFValue &obj, XRefTable *xref);

    ~GfxPSXObject() override;
    tavro::XObjectPtr clone() const override { return tavro::MakeRef<GfxPSXObject>(*this); }
    int getKind() const override { return xobjPostScript; }

    // The Level1 stream (unresolved), or null.
    const PDFValue *getLevel1() const { return &level1; }

private:
    template <class T, class... Args>
    friend tavro::RefPtr<T> tavro::MakeRef(Args &&...args);
    GfxPSXObject(XRefTable *xrefA, const PDFValue *valueA) : GfxXObject(xrefA, valueA) {}
    GfxPSXObject(const GfxPSXObject &other);

    PDFValue level1;
};
