#pragma once
// The abstract output device of the engine. The content interpreter and the
// page display never draw themselves: they report every change of the
// graphics state and every painting operation to one OutputDev, and the
// device decides what to do with it. The raster, GDI+, text and page-editor
// devices all implement this interface; the order of the operations below is
// the contract every device keeps.
//
// Calling order within a page: acceptPageSlice (page display), beginPage,
// setDefaultMatrix, allStateChanged, the crop clip through clipToPath, the
// operators of the page, flushDrawing where asked, the annotations,
// flushDrawing, and finishPage when the page's interpreter is destroyed.
// State notifications come after the interpreter updated its GfxDrawState,
// so a device reads the new values from the state passed in. Booleans are
// passed as 32-bit integers 0 or 1 where they travel as values; matrices are
// six doubles in PDF order; boxes are four doubles (x0, y0, x1, y1); colour
// components are 16.16 fixed point.
#include <cstdint>

#include "core/PDFValue.h"

class ContentInterpreter;
class DocPage;
class DynString;
class Function;
class GfxColorSpace;
class GfxDrawState;
class GfxResourceScope;
class GfxShading;
class GfxXObject;
class ImageColorLookup;

// Nonzero asks a drawing to stop.
typedef int (*AbortCheckFn)(void *data);

// Kinds of object asked about through OutputDev::isObjectVisible.
enum ObjectVisibilityKind : int {
    visibleArea = 0,         // shadings, filled pattern areas, tiling cells
    visibleStrokedArea = 1,  // the area of a stroked pattern
    visibleImage = 2,
    visibleForm = 4,  // forms and soft-mask groups
    visibleAnnotation = 5,
};

class OutputDev {
public:
    OutputDev() = default;
    virtual ~OutputDev();
    OutputDev(const OutputDev &) = delete;
    OutputDev &operator=(const OutputDev &) = delete;

    // --- what the device wants
    // True when device y grows downwards.
    virtual bool isTopDown() = 0;
    // True sends every glyph to showGlyph; false each string to showString.
    virtual bool wantsGlyphCalls() = 0;
    // True hands whole tiling patterns to fillTilingPattern.
    virtual bool handlesTilingPatterns() { return false; }
    // True offers shadings to the fill operations below first.
    virtual bool handlesShadings() { return false; }
    // True sends forms with an object number to paintFormReference.
    virtual bool handlesFormReferences() { return false; }
    // True sends pre-parsed image XObjects to paintImageXObject.
    virtual bool takesImageXObjects() { return false; }
    // True runs Type 3 glyph procedures between beginType3Glyph and
    // endType3Glyph.
    virtual bool interpretsType3Glyphs() = 0;
    // False skips pattern and shading fills, image XObjects and annotation
    // appearances.
    virtual bool needsNonText() { return true; }
    // True keeps processing content hidden by optional content.
    virtual bool needsHiddenCharCount() { return false; }
    // With needsHiddenCharCount: true also sends image XObjects that optional
    // content hides (a device that counts what is hidden).
    virtual bool needsHiddenImages() { return needsHiddenCharCount(); }

    // --- page
    // Stores m and its inverse (the interpreter passes a matrix of nonzero
    // scale).
    virtual void setDefaultMatrix(const double *m);
    // False: the page is not drawn at all.
    virtual bool acceptPageSlice(DocPage *page, double hDPI, double vDPI, int rotate, bool useMediaBox, bool crop,
                                 int sliceX, int sliceY, int sliceW, int sliceH, bool printing, AbortCheckFn abortCheck,
                                 void *abortData);
    virtual void beginPage(int pageNum, GfxDrawState *state);
    virtual void finishPage();
    virtual void flushDrawing();
    virtual void deviceToUser(double dx, double dy, double *ux, double *uy);
    // Rounds by adding 0.5 and truncating toward zero.
    virtual void userToDevice(double ux, double uy, int *dx, int *dy);

    // --- graphics state
    virtual void pushState(GfxDrawState *state);
    virtual void popState(GfxDrawState *state);
    // Calls every operation from lineDashChanged to fontChanged, the fill
    // colour right after the fill colour space.
    virtual void allStateChanged(GfxDrawState *state);
    // m is the matrix that was concatenated; the state holds the product.
    virtual void matrixChanged(GfxDrawState *state, double m11, double m12, double m21, double m22, double m31,
                               double m32);
    virtual void lineDashChanged(GfxDrawState *state);
    virtual void flatnessChanged(GfxDrawState *state);
    virtual void lineJoinChanged(GfxDrawState *state);
    virtual void lineCapChanged(GfxDrawState *state);
    virtual void miterLimitChanged(GfxDrawState *state);
    virtual void lineWidthChanged(GfxDrawState *state);
    virtual void strokeAdjustChanged(GfxDrawState *state);
    virtual void fillColorSpaceChanged(GfxDrawState *state);
    virtual void strokeColorSpaceChanged(GfxDrawState *state);
    virtual void fillColorChanged(GfxDrawState *state);
    virtual void strokeColorChanged(GfxDrawState *state);
    virtual void blendModeChanged(GfxDrawState *state);
    virtual void fillOpacityChanged(GfxDrawState *state);
    virtual void strokeOpacityChanged(GfxDrawState *state);
    virtual void fillOverprintChanged(GfxDrawState *state);
    virtual void strokeOverprintChanged(GfxDrawState *state);
    virtual void overprintModeChanged(GfxDrawState *state);
    virtual void transferChanged(GfxDrawState *state);
    virtual void fontChanged(GfxDrawState *state);

    // --- text state
    virtual void textMatrixChanged(GfxDrawState *state);
    virtual void charSpacingChanged(GfxDrawState *state);
    virtual void renderModeChanged(GfxDrawState *state);
    virtual void riseChanged(GfxDrawState *state);
    virtual void wordSpacingChanged(GfxDrawState *state);
    virtual void horizScalingChanged(GfxDrawState *state);
    virtual void textPositionChanged(GfxDrawState *state);
    // shift is the TJ number as written; the state holds the moved position.
    virtual void textShiftChanged(GfxDrawState *state, double shift);
    virtual void pushTextPosition(GfxDrawState *state);
    virtual void popTextPosition(GfxDrawState *state);

    // --- paths (the current path is in the state)
    virtual void strokePath(GfxDrawState *state);
    virtual void fillPath(GfxDrawState *state);
    virtual void fillPathEvenOdd(GfxDrawState *state);
    virtual void fillTilingPattern(GfxDrawState *state, ContentInterpreter *interp, PDFValue *cellContent,
                                   int paintType, GfxResourceScope *cellResources, const double *matrix,
                                   const double *cellBox, int x0, int y0, int x1, int y1, double xStep, double yStep);
    // True: the device filled the shading; false lets the interpreter do it.
    virtual bool fillFunctionShading(GfxDrawState *state, GfxShading *shading);
    virtual bool fillAxialShading(GfxDrawState *state, GfxShading *shading);
    virtual bool fillRadialShading(GfxDrawState *state, GfxShading *shading);
    virtual bool fillGouraudShading(GfxDrawState *state, GfxShading *shading);
    virtual bool fillPatchMeshShading(GfxDrawState *state, GfxShading *shading);
    // No caller in the engine; devices may use them for mesh shadings.
    virtual void extraShadingHookA(GfxDrawState *state, GfxShading *shading);
    virtual void extraShadingHookB(GfxDrawState *state, GfxShading *shading);
    virtual void clipToPath(GfxDrawState *state);
    virtual void clipToPathEvenOdd(GfxDrawState *state);
    virtual void clipToStrokedPath(GfxDrawState *state);

    // --- text showing
    virtual void beginShowOperator(GfxDrawState *state);
    virtual void endShowOperator(GfxDrawState *state);
    virtual void beginShowString(GfxDrawState *state, DynString *s);
    virtual void endShowString(GfxDrawState *state);
    virtual void showGlyph(GfxDrawState *state, double x, double y, double dx, double dy, double originX,
                           double originY, uint32_t code, int codeBytes, const uint32_t *unicode, int unicodeCount);
    virtual void showString(GfxDrawState *state, DynString *s);
    // True: the device drew the glyph already and the procedure is skipped.
    virtual bool beginType3Glyph(GfxDrawState *state, double x, double y, double dx, double dy, uint32_t code,
                                 const uint32_t *unicode, int unicodeCount);
    virtual void endType3Glyph(GfxDrawState *state);
    virtual void textObjectEnded(GfxDrawState *state);
    virtual void countHiddenChars(int byteCount);
    virtual void beginReplacementText(GfxDrawState *state, const uint32_t *text, int count);
    virtual void endReplacementText(GfxDrawState *state);

    // --- images
    // False skips the image.
    virtual bool acceptImage(GfxDrawState *state, GfxXObject *image);
    // The base operations only consume inline data, which sits inside the
    // content stream.
    virtual void paintImage(GfxDrawState *state, PDFValue *stream, int width, int height, ImageColorLookup *colors,
                            const int32_t *maskColors, bool inlineImage);
    virtual void paintImageXObject(GfxDrawState *state, GfxXObject *image);
    virtual void paintImageMask(GfxDrawState *state, PDFValue *stream, int width, int height, bool invert,
                                bool inlineImage);
    // Turns the mask into the current soft mask (base: paints it).
    virtual void maskFromImageMask(GfxDrawState *state, PDFValue *stream, int width, int height, bool invert,
                                   bool inlineImage);
    // Base: the image drawn opaque, the mask dropped.
    virtual void paintMaskedImage(GfxDrawState *state, PDFValue *stream, int width, int height,
                                  ImageColorLookup *colors, PDFValue *maskStream, int maskWidth, int maskHeight,
                                  bool maskInvert);
    virtual void paintSoftMaskedImage(GfxDrawState *state, PDFValue *stream, int width, int height,
                                      ImageColorLookup *colors, PDFValue *maskStream, int maskWidth, int maskHeight,
                                      ImageColorLookup *maskColors, const double *matte);

    // --- Type 3 glyph metrics
    virtual void glyphWidthSet(GfxDrawState *state, double wx, double wy);
    virtual void glyphBoxSet(GfxDrawState *state, double wx, double wy, double llx, double lly, double urx, double ury);

    // --- forms and groups
    virtual void paintFormReference(int num, int gen);
    // outside: soft-mask groups and annotation appearances (not Do).
    virtual void beginFormXObject(GfxDrawState *state, PDFValue *form, const double *matrix, const double *box,
                                  bool outside);
    virtual void endFormXObject(GfxDrawState *state, PDFValue *form, bool outside);
    // A graphics state's soft-mask group (its value as stored, normally the
    // reference) drawn around its form; by default a form drawn outside.
    virtual void beginSoftMaskGroup(GfxDrawState *state, PDFValue *group, const double *matrix, const double *box);
    virtual void endSoftMaskGroup(GfxDrawState *state, PDFValue *group);
    virtual void paintPostScriptXObject(PDFValue *psStream, PDFValue *level1Stream);
    virtual void beginGroup(GfxDrawState *state, const double *box, GfxColorSpace *blendSpace, bool isolated,
                            bool knockout, bool forSoftMask);
    virtual void endGroup(GfxDrawState *state);
    virtual void compositeGroup(GfxDrawState *state, const double *box);
    virtual void applySoftMask(GfxDrawState *state, const double *box, bool alpha, Function *transfer,
                               const int32_t *backdrop);
    virtual void removeSoftMask(GfxDrawState *state);
    // True: the device installed a mask of its own and the group is skipped.
    virtual bool useEmptySoftMask(GfxDrawState *state);
    // Holds its place in the order; nothing calls it.
    virtual void reservedHook(uint32_t value);
    virtual void setPatternPainting(bool on);
    // False skips the object (matrix and ref may be null).
    virtual bool isObjectVisible(double x0, double y0, double x1, double y1, int kind, const double *matrix,
                                 GfxDrawState *state, const ObjRef *ref);

    // --- operator trace
    virtual bool wantsOperatorTrace() { return false; }
    // Called before each handler when the trace is wanted; the result is
    // ignored.
    virtual int traceOperator(GfxDrawState *state, const char *op, PDFValue *args, int argCount, bool visible);

protected:
    // The line parameters, stroke adjustment and both colours (not their
    // spaces), for devices whose allStateChanged keeps only those.
    void lineAndColorsChanged(GfxDrawState *state);

    double defaultMatrix[6] = {1, 0, 0, 1, 0, 0};
    double defaultInverse[6] = {1, 0, 0, 1, 0, 0};
};
