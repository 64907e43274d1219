#include "device/OutputDev.h"

#include "content/GfxXObject.h"
#include "content/ImageColorLookup.h"
#include "core/Stream.h"

namespace {

// Reads and drops the bytes of inline image data that a device does not
// draw: it sits inside the content stream, so the operators after it are
// only found once it is consumed. Stops early at the end of the data.
void SkipInlineData(PDFValue *stream, int height, int64_t rowBytes) {
    Stream *str = stream->getStream();
    str->rewind();
    const int64_t total = static_cast<int64_t>(height) * rowBytes;
    for (int64_t i = 0; i < total; ++i) {
        if (str->readByte() < 0) break;
    }
    str->close();
}

}  // namespace

OutputDev::~OutputDev() = default;

void OutputDev::setDefaultMatrix(const double *m) {
    for (int i = 0; i < 6; ++i) defaultMatrix[i] = m[i];
    const double det = 1 / (m[0] * m[3] - m[1] * m[2]);
    defaultInverse[0] = m[3] * det;
    defaultInverse[1] = -m[1] * det;
    defaultInverse[2] = -m[2] * det;
    defaultInverse[3] = m[0] * det;
    defaultInverse[4] = (m[2] * m[5] - m[3] * m[4]) * det;
    defaultInverse[5] = (m[1] * m[4] - m[0] * m[5]) * det;
}

bool OutputDev::acceptPageSlice(DocPage *, double, double, int, bool, bool, int, int, int, int, bool, AbortCheckFn,
                                void *) {
    return true;
}

void OutputDev::deviceToUser(double dx, double dy, double *ux, double *uy) {
    const double *m = defaultInverse;
    *ux = m[0] * dx + m[2] * dy + m[4];
    *uy = m[1] * dx + m[3] * dy + m[5];
}

void OutputDev::userToDevice(double ux, double uy, int *dx, int *dy) {
    const double *m = defaultMatrix;
    *dx = static_cast<int>(m[0] * ux + m[2] * uy + m[4] + 0.5);
    *dy = static_cast<int>(m[1] * ux + m[3] * uy + m[5] + 0.5);
}

void OutputDev::allStateChanged(GfxDrawState *state) {
    lineDashChanged(state);
    flatnessChanged(state);
    lineJoinChanged(state);
    lineCapChanged(state);
    miterLimitChanged(state);
    lineWidthChanged(state);
    strokeAdjustChanged(state);
    fillColorSpaceChanged(state);
    fillColorChanged(state);
    strokeColorSpaceChanged(state);
    strokeColorChanged(state);
    blendModeChanged(state);
    fillOpacityChanged(state);
    strokeOpacityChanged(state);
    fillOverprintChanged(state);
    strokeOverprintChanged(state);
    overprintModeChanged(state);
    transferChanged(state);
    fontChanged(state);
}

void OutputDev::lineAndColorsChanged(GfxDrawState *state) {
    lineDashChanged(state);
    lineJoinChanged(state);
    lineCapChanged(state);
    lineWidthChanged(state);
    flatnessChanged(state);
    miterLimitChanged(state);
    strokeAdjustChanged(state);
    fillColorChanged(state);
    strokeColorChanged(state);
}

void OutputDev::paintImage(GfxDrawState *, PDFValue *stream, int width, int height, ImageColorLookup *colors,
                           const int32_t *, bool inlineImage) {
    if (!inlineImage) return;
    const int64_t bitsPerRow = static_cast<int64_t>(width) * colors->getComponentCount() * colors->getBits();
    SkipInlineData(stream, height, (bitsPerRow + 7) / 8);
}

void OutputDev::paintImageMask(GfxDrawState *, PDFValue *stream, int width, int height, bool, bool inlineImage) {
    if (!inlineImage) return;
    SkipInlineData(stream, height, (static_cast<int64_t>(width) + 7) / 8);
}

void OutputDev::maskFromImageMask(GfxDrawState *state, PDFValue *stream, int width, int height, bool invert,
                                  bool inlineImage) {
    paintImageMask(state, stream, width, height, invert, inlineImage);
}

void OutputDev::paintMaskedImage(GfxDrawState *state, PDFValue *stream, int width, int height, ImageColorLookup *colors,
                                 PDFValue *, int, int, bool) {
    paintImage(state, stream, width, height, colors, nullptr, false);
}

void OutputDev::paintSoftMaskedImage(GfxDrawState *state, PDFValue *stream, int width, int height,
                                     ImageColorLookup *colors, PDFValue *, int, int, ImageColorLookup *,
                                     const double *) {
    paintImage(state, stream, width, height, colors, nullptr, false);
}

bool OutputDev::acceptImage(GfxDrawState *, GfxXObject *) { return true; }

bool OutputDev::isObjectVisible(double, double, double, double, int, const double *, GfxDrawState *, const ObjRef *) {
    return true;
}

int OutputDev::traceOperator(GfxDrawState *, const char *, PDFValue *, int, bool) { return 0; }

void OutputDev::beginPage(int, GfxDrawState *) {}
void OutputDev::finishPage() {}
void OutputDev::flushDrawing() {}
void OutputDev::pushState(GfxDrawState *) {}
void OutputDev::popState(GfxDrawState *) {}
void OutputDev::matrixChanged(GfxDrawState *, double, double, double, double, double, double) {}
void OutputDev::lineDashChanged(GfxDrawState *) {}
void OutputDev::flatnessChanged(GfxDrawState *) {}
void OutputDev::lineJoinChanged(GfxDrawState *) {}
void OutputDev::lineCapChanged(GfxDrawState *) {}
void OutputDev::miterLimitChanged(GfxDrawState *) {}
void OutputDev::lineWidthChanged(GfxDrawState *) {}
void OutputDev::strokeAdjustChanged(GfxDrawState *) {}
void OutputDev::fillColorSpaceChanged(GfxDrawState *) {}
void OutputDev::strokeColorSpaceChanged(GfxDrawState *) {}
void OutputDev::fillColorChanged(GfxDrawState *) {}
void OutputDev::strokeColorChanged(GfxDrawState *) {}
void OutputDev::blendModeChanged(GfxDrawState *) {}
void OutputDev::fillOpacityChanged(GfxDrawState *) {}
void OutputDev::strokeOpacityChanged(GfxDrawState *) {}
void OutputDev::fillOverprintChanged(GfxDrawState *) {}
void OutputDev::strokeOverprintChanged(GfxDrawState *) {}
void OutputDev::overprintModeChanged(GfxDrawState *) {}
void OutputDev::transferChanged(GfxDrawState *) {}
void OutputDev::fontChanged(GfxDrawState *) {}
void OutputDev::textMatrixChanged(GfxDrawState *) {}
void OutputDev::charSpacingChanged(GfxDrawState *) {}
void OutputDev::renderModeChanged(GfxDrawState *) {}
void OutputDev::riseChanged(GfxDrawState *) {}
void OutputDev::wordSpacingChanged(GfxDrawState *) {}
void OutputDev::horizScalingChanged(GfxDrawState *) {}
void OutputDev::textPositionChanged(GfxDrawState *) {}
void OutputDev::textShiftChanged(GfxDrawState *, double) {}
void OutputDev::pushTextPosition(GfxDrawState *) {}
void OutputDev::popTextPosition(GfxDrawState *) {}
void OutputDev::strokePath(GfxDrawState *) {}
void OutputDev::fillPath(GfxDrawState *) {}
void OutputDev::fillPathEvenOdd(GfxDrawState *) {}
void OutputDev::fillTilingPattern(GfxDrawState *, ContentInterpreter *, PDFValue *, int, GfxResourceScope *,
                                  const double *, const double *, int, int, int, int, double, double) {}
bool OutputDev::fillFunctionShading(GfxDrawState *, GfxShading *) { return false; }
bool OutputDev::fillAxialShading(GfxDrawState *, GfxShading *) { return false; }
bool OutputDev::fillRadialShading(GfxDrawState *, GfxShading *) { return false; }
bool OutputDev::fillGouraudShading(GfxDrawState *, GfxShading *) { return false; }
bool OutputDev::fillPatchMeshShading(GfxDrawState *, GfxShading *) { return false; }
void OutputDev::extraShadingHookA(GfxDrawState *, GfxShading *) {}
void OutputDev::extraShadingHookB(GfxDrawState *, GfxShading *) {}
void OutputDev::clipToPath(GfxDrawState *) {}
void OutputDev::clipToPathEvenOdd(GfxDrawState *) {}
void OutputDev::clipToStrokedPath(GfxDrawState *) {}
void OutputDev::beginShowOperator(GfxDrawState *) {}
void OutputDev::endShowOperator(GfxDrawState *) {}
void OutputDev::beginShowString(GfxDrawState *, DynString *) {}
void OutputDev::endShowString(GfxDrawState *) {}
void OutputDev::showGlyph(GfxDrawState *, double, double, double, double, double, double, uint32_t, int,
                          const uint32_t *, int) {}
void OutputDev::showString(GfxDrawState *, DynString *) {}
bool OutputDev::beginType3Glyph(GfxDrawState *, double, double, double, double, uint32_t, const uint32_t *, int) {
    return false;
}
void OutputDev::endType3Glyph(GfxDrawState *) {}
void OutputDev::textObjectEnded(GfxDrawState *) {}
void OutputDev::countHiddenChars(int) {}
void OutputDev::beginReplacementText(GfxDrawState *, const uint32_t *, int) {}
void OutputDev::endReplacementText(GfxDrawState *) {}
void OutputDev::paintImageXObject(GfxDrawState *, GfxXObject *) {}
void OutputDev::glyphWidthSet(GfxDrawState *, double, double) {}
void OutputDev::glyphBoxSet(GfxDrawState *, double, double, double, double, double, double) {}
void OutputDev::paintFormReference(int, int) {}
void OutputDev::beginFormXObject(GfxDrawState *, PDFValue *, const double *, const double *, bool) {}
void OutputDev::endFormXObject(GfxDrawState *, PDFValue *, bool) {}
void OutputDev::beginSoftMaskGroup(GfxDrawState *state, PDFValue *, const double *matrix, const double *box) {
    beginFormXObject(state, nullptr, matrix, box, true);
}
void OutputDev::endSoftMaskGroup(GfxDrawState *state, PDFValue *) { endFormXObject(state, nullptr, true); }
void OutputDev::paintPostScriptXObject(PDFValue *, PDFValue *) {}
void OutputDev::beginGroup(GfxDrawState *, const double *, GfxColorSpace *, bool, bool, bool) {}
void OutputDev::endGroup(GfxDrawState *) {}
void OutputDev::compositeGroup(GfxDrawState *, const double *) {}
void OutputDev::applySoftMask(GfxDrawState *, const double *, bool, Function *, const int32_t *) {}
void OutputDev::removeSoftMask(GfxDrawState *) {}
bool OutputDev::useEmptySoftMask(GfxDrawState *) { return false; }
void OutputDev::reservedHook(uint32_t) {}
void OutputDev::setPatternPainting(bool) {}
