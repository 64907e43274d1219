#pragma once
// The graphics state of a running content stream: the CTM, colours and
// colour spaces, line and transparency parameters, the text state, the
// current path and point, and the clip's bounding box in device space. q and
// Q push and pop copies; the output devices read the fields when told that
// something changed.
#include <cstdint>
#include <memory>

#include "content/GfxColorSpace.h"

class Function;
class GfxFont;
class GfxPathData;
class GfxPattern;
class XRefTable;

class GfxDrawState {
public:
    // Largest magnitude of a CTM entry: later arithmetic stays finite.
    static constexpr double kMaxMatrixEntry = 1e10;

    // pageBox is x1, y1, x2, y2 in default user space; rotate 0, 90, 180 or
    // 270; upsideDown when device y grows downwards.
    GfxDrawState(const double *pageBox, int rotate, bool upsideDown, XRefTable *xref, double hDPI, double vDPI);
    // Only copy can make the key of the blank state it fills.
    class CopyKey {
        friend class GfxDrawState;
        CopyKey() = default;
    };
    explicit GfxDrawState(CopyKey);
    ~GfxDrawState();
    GfxDrawState(const GfxDrawState &) = delete;
    GfxDrawState &operator=(const GfxDrawState &) = delete;

    // A new state equal to other with no saved state: one more reference on
    // each colour space, pattern and transfer function, its own dash array,
    // and a deep copy of the path when copyPath is set (otherwise the path
    // is shared with one more reference).
    static std::unique_ptr<GfxDrawState> copy(const GfxDrawState *other, bool copyPath);
    // q: the new top state, a copy that owns top as the state below it; the
    // path moves up to the new state.
    static std::unique_ptr<GfxDrawState> save(std::unique_ptr<GfxDrawState> top);
    // Q: hands the path and the current and text-line positions to the state
    // below, destroys top and gives the one below; a state with nothing
    // below is given back unchanged.
    static std::unique_ptr<GfxDrawState> restore(std::unique_ptr<GfxDrawState> top);
    GfxDrawState *getSaved() const { return saved.get(); }
    bool hasSaved() const { return saved != nullptr; }

    // Take over the new value and release the old one.
    void setFillColorSpace(GfxColorSpace *cs);
    void setStrokeColorSpace(GfxColorSpace *cs);
    void setFillPattern(GfxPattern *pattern);
    void setStrokePattern(GfxPattern *pattern);
    // Takes over dashes (from AllocMem or null).
    void setLineDash(double *dashes, int count, double phase);
    // Takes over the four functions (null entries are identities).
    void setTransfer(Function **funcs);

    GfxColorSpace *getFillColorSpace() const { return fillColorSpace; }
    GfxColorSpace *getStrokeColorSpace() const { return strokeColorSpace; }
    GfxPattern *getFillPattern() const { return fillPattern; }
    GfxPattern *getStrokePattern() const { return strokePattern; }
    const double *getLineDash(int *count, double *phase) const {
        *count = dashCount;
        *phase = dashPhase;
        return dashArray;
    }
    Function *getTransfer(int i) const { return transfer[i]; }
    GfxPathData *getPath() const { return path.get(); }

    void setCTM(double a, double b, double c, double d, double e, double f);
    // CTM := M x CTM.
    void concatCTM(double a, double b, double c, double d, double e, double f);
    const double *getCTM() const { return ctm; }
    // Moves device space (for instance to render a slice of the page).
    void shiftPosition(double dx, double dy);

    void textMoveTo(double tx, double ty);
    void textShift(double tx, double ty);

    // The clip box mapped back into user space (a singular CTM gives the
    // largest box: nothing can be culled against it).
    void getUserClipBox(double *xMin, double *yMin, double *xMax, double *yMax) const;
    double getTransformedFontSize() const;
    void getFontTransform(double *m11, double *m12, double *m21, double *m22) const;

    void moveTo(double x, double y);
    void closePath();
    // Installs a new empty path.
    void clearPath();
    // For painting operations that hand a path back.
    void setPath(tavro::RefPtr<GfxPathData> p);

    void clipToPath();
    void clipToStrokePath();
    void clipToRect(double x0, double y0, double x1, double y1);

    // Plain values the interpreter's operators set directly.
    double hDPI, vDPI;
    double pageBox[4];
    double pageWidth = 0, pageHeight = 0;
    int rotate;
    ColorValue fillColor = {};
    ColorValue strokeColor = {};
    int blendMode = 0;
    double fillOpacity = 1, strokeOpacity = 1;
    bool fillOverprint = false, strokeOverprint = false;
    int overprintMode = 0;
    double lineWidth = 1;
    int flatness = 1;
    int lineJoin = 0, lineCap = 0;
    double miterLimit = 10;
    bool strokeAdjust = false;
    GfxFont *font = nullptr;  // the resource scope owns it
    double fontSize = 0;
    double textMatrix[6] = {1, 0, 0, 1, 0, 0};
    double charSpace = 0, wordSpace = 0;
    double horizScaling = 1;
    double leading = 0, rise = 0;
    int renderMode = 0;
    // The path's current point.
    double curX = 0, curY = 0;
    // The text point in user space: its own state, so that a path built
    // inside a text object does not move the next glyph.
    double textX = 0, textY = 0;
    double lineX = 0, lineY = 0;
    double lineAdvanceX = 0, lineAdvanceY = 0;
    double clipXMin = 0, clipYMin = 0, clipXMax = 0, clipYMax = 0;

private:
    // Maps (x, y) through the CTM.
    void transform(double x, double y, double *tx, double *ty) const;
    // Shrinks the clip box to its intersection with the box.
    void intersectClip(double xMin, double yMin, double xMax, double yMax);
    // The device-space box of the current path's points.
    bool devicePathBox(double *xMin, double *yMin, double *xMax, double *yMax) const;

    double ctm[6] = {1, 0, 0, 1, 0, 0};
    GfxColorSpace *fillColorSpace = nullptr;
    GfxColorSpace *strokeColorSpace = nullptr;
    GfxPattern *fillPattern = nullptr;
    GfxPattern *strokePattern = nullptr;
    Function *transfer[4] = {};
    double *dashArray = nullptr;
    int dashCount = 0;
    double dashPhase = 0;
    tavro::RefPtr<GfxPathData> path;
    std::unique_ptr<GfxDrawState> saved;
};

// While it lives, the state draws into a cell bitmap of w x h pixels whose
// top-left pixel is device (x, y): the position moved by (-x, -y) and the
// clip box the cell's, so that nothing of the cell is culled against the
// page's. Both come back when it goes; the device is told of neither.
class GfxCellScope {
public:
    GfxCellScope(GfxDrawState *state, double x, double y, double w, double h);
    ~GfxCellScope();
    GfxCellScope(const GfxCellScope &) = delete;
    GfxCellScope &operator=(const GfxCellScope &) = delete;

private:
    GfxDrawState *state;
    double x, y;
    double clipBox[4];
};
