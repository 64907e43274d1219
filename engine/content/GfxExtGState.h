#pragma once
// Extended graphics state dictionaries, pre-parsed once per document and
// shared by reference count (Function::AddRef / Function::Release). The
// present-entries mask says which entries the "gs" operator applies.
#include <cstdint>
#include <memory>

#include "content/Function.h"
#include "content/GfxColorSpace.h"

class GfxExtGState;
class GfxFormXObject;
class XRefTable;

namespace tavro {
using ExtGStatePtr = RefPtr<GfxExtGState>;
}  // namespace tavro

enum ExtGStateEntry : uint32_t {
    egsLineWidth = 0x1,
    egsLineCap = 0x2,
    egsLineJoin = 0x4,
    egsMiterLimit = 0x8,
    egsDash = 0x10,
    egsFlatness = 0x20,
    egsFont = 0x40,
    egsBlendMode = 0x80,
    egsFillOpacity = 0x100,
    egsStrokeOpacity = 0x200,
    egsFillOverprint = 0x400,
    egsStrokeOverprint = 0x800,
    egsOverprintMode = 0x1000,
    egsStrokeAdjust = 0x2000,
    egsTransfer = 0x4000,
    egsSoftMask = 0x8000,
};

enum BlendMode : int {
    blendNormal = 0,
    blendMultiply = 1,
    blendScreen = 2,
    blendOverlay = 3,
    blendDarken = 4,
    blendLighten = 5,
    blendColorDodge = 6,
    blendColorBurn = 7,
    blendHardLight = 8,
    blendSoftLight = 9,
    blendDifference = 10,
    blendExclusion = 11,
    blendHue = 12,
    blendSaturation = 13,
    blendColor = 14,
    blendLuminosity = 15,
};

class GfxExtGState : public tavro::SharedResource {
public:
    static constexpr int64_t kCacheSize = 256;
    // About 490 graphics states: a page rarely names more than a few dozen.
    static constexpr int32_t kCacheByteLimit = 128 * 1024;
    // The document's graphics-state cache (kCacheByteLimit); null without a
    // table.
    static RefKeyedCache<GfxExtGState> *cacheOf(const XRefTable *xref);

    // The state that value (as stored, unresolved) describes; null when it
    // is no dictionary.
    static tavro::ExtGStatePtr parse(const PDFValue *value, XRefTable *xref);
    // The blend mode of an exact name, or -1.
    static int lookupBlendMode(const char *name);

    ~GfxExtGState() override;
    GfxExtGState(const GfxExtGState &) = delete;
    GfxExtGState &operator=(const GfxExtGState &) = delete;

    uint32_t getEntries() const { return entries; }
    bool has(ExtGStateEntry entry) const { return (entries & entry) != 0; }
    int getBlendMode() const { return blendMode; }
    double getFillOpacity() const { return fillOpacity; }
    double getStrokeOpacity() const { return strokeOpacity; }
    bool getFillOverprint() const { return fillOverprint; }
    bool getStrokeOverprint() const { return strokeOverprint; }
    int getOverprintMode() const { return overprintMode; }
    // Null entries are identities; all four null with the transfer entry
    // set means the identity transfer.
    Function *getTransfer(int i) const { return transfer[i].get(); }
    double getLineWidth() const { return lineWidth; }
    const double *getDashArray() const { return dashArray; }
    int getDashCount() const { return dashCount; }
    double getDashPhase() const { return dashPhase; }
    int getFlatness() const { return flatness; }
    int getLineJoin() const { return lineJoin; }
    int getLineCap() const { return lineCap; }
    double getMiterLimit() const { return miterLimit; }
    bool getStrokeAdjust() const { return strokeAdjust; }
    const PDFValue *getFontRef() const { return &fontRef; }
    double getFontSize() const { return fontSize; }
    bool isSoftMaskNone() const { return softMaskNone; }
    Function *getSoftMaskTransfer() const { return softMaskTransfer.get(); }
    const ColorValue *getSoftMaskBackdrop() const { return &softMaskBackdrop; }
    bool hasSoftMaskBackdrop() const { return softMaskHasBackdrop; }
    // Components BC gives (0 without BC).
    int getSoftMaskBackdropCount() const { return softMaskBackdropCount; }
    bool isSoftMaskAlpha() const { return softMaskAlpha; }
    GfxFormXObject *getSoftMaskGroup() const { return softMaskGroup.get(); }

private:
    template <class T, class... Args>
    friend tavro::RefPtr<T> tavro::MakeRef(Args &&...args);
    GfxExtGState();
    void readTransfer(PDFDict *dict, XRefTable *xref);
    void readSoftMask(PDFDict *dict, XRefTable *xref);

    uint32_t entries = 0;
    int blendMode = blendNormal;
    double fillOpacity = 1, strokeOpacity = 1;
    bool fillOverprint = false, strokeOverprint = false;
    int overprintMode = 0;
    tavro::FunctionPtr transfer[4];
    double lineWidth = 1;
    double *dashArray = nullptr;
    int dashCount = 0;
    double dashPhase = 0;
    int flatness = 1;
    int lineJoin = 0, lineCap = 0;
    double miterLimit = 10;
    bool strokeAdjust = false;
    PDFValue fontRef;
    double fontSize = 0;
    bool softMaskNone = false;
    tavro::FunctionPtr softMaskTransfer;
    ColorValue softMaskBackdrop = {};
    bool softMaskHasBackdrop = false;
    int softMaskBackdropCount = 0;
    bool softMaskAlpha = false;
    tavro::RefPtr<GfxFormXObject> softMaskGroup;
};

template <>
struct RefKeyedCacheTraits<GfxExtGState> {
    static ObjRef getKey(const GfxExtGState *s) { return s->getCacheKey(); }
    static int64_t getSize(const GfxExtGState *) { return GfxExtGState::kCacheSize; }
};
