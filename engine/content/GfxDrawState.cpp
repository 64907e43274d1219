#include "content/GfxDrawState.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "content/Function.h"
#include "content/GfxPathData.h"
#include "content/GfxPattern.h"
#include "core/Memory.h"
#include "geometry/BoxBounds.h"

namespace {

double ClampEntry(double x) {
    if (x != x) return 0;
    if (x > GfxDrawState::kMaxMatrixEntry) return GfxDrawState::kMaxMatrixEntry;
    if (x < -GfxDrawState::kMaxMatrixEntry) return -GfxDrawState::kMaxMatrixEntry;
    return x;
}

// Starts (first) or extends the box xMin, yMin, xMax, yMax with a point.
void ExtendBox(bool first, double x, double y, double *xMin, double *yMin, double *xMax, double *yMax) {
    if (first || x < *xMin) *xMin = x;
    if (first || x > *xMax) *xMax = x;
    if (first || y < *yMin) *yMin = y;
    if (first || y > *yMax) *yMax = y;
}

}  // namespace

GfxDrawState::GfxDrawState(const double *box, int rotateA, bool upsideDown, XRefTable *xref, double hDPIA, double vDPIA)
    : hDPI(hDPIA), vDPI(vDPIA), rotate(rotateA) {
    for (int i = 0; i < 4; ++i) pageBox[i] = box[i];
    const double kx = hDPI / 72, ky = vDPI / 72;
    const double x1 = box[0], y1 = box[1], x2 = box[2], y2 = box[3];
    if (rotate == 90) {
        ctm[0] = 0;
        ctm[1] = upsideDown ? ky : -ky;
        ctm[2] = kx;
        ctm[3] = 0;
        ctm[4] = -y1 * kx;
        ctm[5] = ky * (upsideDown ? -x1 : x2);
        pageWidth = (y2 - y1) * kx;
        pageHeight = (x2 - x1) * ky;
    } else if (rotate == 180) {
        ctm[0] = -kx;
        ctm[1] = 0;
        ctm[2] = 0;
        ctm[3] = upsideDown ? ky : -ky;
        ctm[4] = x2 * kx;
        ctm[5] = ky * (upsideDown ? -y1 : y2);
        pageWidth = (x2 - x1) * kx;
        pageHeight = (y2 - y1) * ky;
    } else if (rotate == 270) {
        ctm[0] = 0;
        ctm[1] = upsideDown ? -ky : ky;
        ctm[2] = -kx;
        ctm[3] = 0;
        ctm[4] = y2 * kx;
        ctm[5] = ky * (upsideDown ? x2 : -x1);
        pageWidth = (y2 - y1) * kx;
        pageHeight = (x2 - x1) * ky;
    } else {
        ctm[0] = kx;
        ctm[1] = 0;
        ctm[2] = 0;
        ctm[3] = upsideDown ? -ky : ky;
        ctm[4] = -x1 * kx;
        ctm[5] = ky * (upsideDown ? y2 : -y1);
        pageWidth = (x2 - x1) * kx;
        pageHeight = (y2 - y1) * ky;
    }
    for (double &m : ctm) m = ClampEntry(m);
    fillColorSpace = GfxColorSpace::getDeviceSpace(xref, csDeviceGray);
    strokeColorSpace = GfxColorSpace::getDeviceSpace(xref, csDeviceGray);
    path = tavro::MakeRef<GfxPathData>();
    clipXMax = pageWidth;
    clipYMax = pageHeight;
}

GfxDrawState::GfxDrawState(CopyKey) {}

GfxDrawState::~GfxDrawState() {
    if (fillColorSpace) fillColorSpace->release();
    if (strokeColorSpace) strokeColorSpace->release();
    if (fillPattern) fillPattern->release();
    if (strokePattern) strokePattern->release();
    for (Function *f : transfer) Function::Release(f);
    free(dashArray);
    // The stack below goes with the state; iteratively, so a deep stack
    // cannot exhaust the call stack: each state below is destroyed once
    // the one under it has been taken from it.
    std::unique_ptr<GfxDrawState> below = std::move(saved);
    while (below) below = std::move(below->saved);
}

std::unique_ptr<GfxDrawState> GfxDrawState::copy(const GfxDrawState *other, bool copyPath) {
    auto s = std::make_unique<GfxDrawState>(CopyKey());
    s->hDPI = other->hDPI;
    s->vDPI = other->vDPI;
    memcpy(s->pageBox, other->pageBox, sizeof pageBox);
    s->pageWidth = other->pageWidth;
    s->pageHeight = other->pageHeight;
    s->rotate = other->rotate;
    s->fillColor = other->fillColor;
    s->strokeColor = other->strokeColor;
    s->blendMode = other->blendMode;
    s->fillOpacity = other->fillOpacity;
    s->strokeOpacity = other->strokeOpacity;
    s->fillOverprint = other->fillOverprint;
    s->strokeOverprint = other->strokeOverprint;
    s->overprintMode = other->overprintMode;
    s->lineWidth = other->lineWidth;
    s->flatness = other->flatness;
    s->lineJoin = other->lineJoin;
    s->lineCap = other->lineCap;
    s->miterLimit = other->miterLimit;
    s->strokeAdjust = other->strokeAdjust;
    s->font = other->font;
    s->fontSize = other->fontSize;
    memcpy(s->textMatrix, other->textMatrix, sizeof textMatrix);
    s->charSpace = other->charSpace;
    s->wordSpace = other->wordSpace;
    s->horizScaling = other->horizScaling;
    s->leading = other->leading;
    s->rise = other->rise;
    s->renderMode = other->renderMode;
    s->curX = other->curX;
    s->curY = other->curY;
    s->textX = other->textX;
    s->textY = other->textY;
    s->lineX = other->lineX;
    s->lineY = other->lineY;
    s->lineAdvanceX = other->lineAdvanceX;
    s->lineAdvanceY = other->lineAdvanceY;
    s->clipXMin = other->clipXMin;
    s->clipYMin = other->clipYMin;
    s->clipXMax = other->clipXMax;
    s->clipYMax = other->clipYMax;
    memcpy(s->ctm, other->ctm, sizeof ctm);

    s->fillColorSpace = other->fillColorSpace;
    s->strokeColorSpace = other->strokeColorSpace;
    if (s->fillColorSpace) s->fillColorSpace->addRef();
    if (s->strokeColorSpace) s->strokeColorSpace->addRef();
    s->fillPattern = other->fillPattern;
    s->strokePattern = other->strokePattern;
    if (s->fillPattern) s->fillPattern->addRef();
    if (s->strokePattern) s->strokePattern->addRef();
    for (int i = 0; i < 4; ++i) {
        s->transfer[i] = other->transfer[i];
        Function::AddRef(s->transfer[i]);
    }
    if (other->dashArray && other->dashCount > 0) {
        s->dashArray = static_cast<double *>(AllocArray(other->dashCount, sizeof(double)));
        memcpy(s->dashArray, other->dashArray, sizeof(double) * size_t(other->dashCount));
    }
    s->dashCount = other->dashCount;
    s->dashPhase = other->dashPhase;
    if (other->path) {
        if (copyPath)
            s->path = other->path->copy();
        else
            s->path = other->path;
    } else {
        s->path = tavro::MakeRef<GfxPathData>();
    }
    return s;
}

std::unique_ptr<GfxDrawState> GfxDrawState::save(std::unique_ptr<GfxDrawState> top) {
    std::unique_ptr<GfxDrawState> next = copy(top.get(), false);
    // Only the top state holds the current path.
    top->path.reset();
    next->saved = std::move(top);
    return next;
}

std::unique_ptr<GfxDrawState> GfxDrawState::restore(std::unique_ptr<GfxDrawState> top) {
    if (!top->saved) return top;
    std::unique_ptr<GfxDrawState> below = std::move(top->saved);
    below->path = std::move(top->path);
    below->curX = top->curX;
    below->curY = top->curY;
    below->textX = top->textX;
    below->textY = top->textY;
    below->lineX = top->lineX;
    below->lineY = top->lineY;
    below->lineAdvanceX = top->lineAdvanceX;
    below->lineAdvanceY = top->lineAdvanceY;
    return below;
}

// ---------------------------------------------------------------------------
// Owned values

void GfxDrawState::setFillColorSpace(GfxColorSpace *cs) {
    if (fillColorSpace) fillColorSpace->release();
    fillColorSpace = cs;
}

void GfxDrawState::setStrokeColorSpace(GfxColorSpace *cs) {
    if (strokeColorSpace) strokeColorSpace->release();
    strokeColorSpace = cs;
}

void GfxDrawState::setFillPattern(GfxPattern *pattern) {
    if (fillPattern) fillPattern->release();
    fillPattern = pattern;
}

void GfxDrawState::setStrokePattern(GfxPattern *pattern) {
    if (strokePattern) strokePattern->release();
    strokePattern = pattern;
}

void GfxDrawState::setLineDash(double *dashes, int count, double phase) {
    free(dashArray);
    dashArray = dashes;
    dashCount = count;
    dashPhase = phase;
}

void GfxDrawState::setTransfer(Function **funcs) {
    for (int i = 0; i < 4; ++i) {
        Function::Release(transfer[i]);
        transfer[i] = funcs[i];
    }
}

// ---------------------------------------------------------------------------
// Matrices and positions

void GfxDrawState::setCTM(double a, double b, double c, double d, double e, double f) {
    const double m[6] = {a, b, c, d, e, f};
    for (int i = 0; i < 6; ++i) ctm[i] = ClampEntry(m[i]);
}

void GfxDrawState::concatCTM(double a, double b, double c, double d, double e, double f) {
    const double A = ctm[0], B = ctm[1], C = ctm[2], D = ctm[3], E = ctm[4], F = ctm[5];
    setCTM(a * A + b * C, a * B + b * D, c * A + d * C, c * B + d * D, e * A + f * C + E, e * B + f * D + F);
}

void GfxDrawState::shiftPosition(double dx, double dy) {
    ctm[4] += dx;
    ctm[5] += dy;
    clipXMin += dx;
    clipXMax += dx;
    clipYMin += dy;
    clipYMax += dy;
}

GfxCellScope::GfxCellScope(GfxDrawState *stateA, double xA, double yA, double w, double h)
    : state(stateA), x(xA), y(yA), clipBox{state->clipXMin, state->clipYMin, state->clipXMax, state->clipYMax} {
    state->shiftPosition(-x, -y);
    state->clipXMin = 0;
    state->clipYMin = 0;
    state->clipXMax = w;
    state->clipYMax = h;
}

GfxCellScope::~GfxCellScope() {
    state->shiftPosition(x, y);
    state->clipXMin = clipBox[0];
    state->clipYMin = clipBox[1];
    state->clipXMax = clipBox[2];
    state->clipYMax = clipBox[3];
}

void GfxDrawState::textMoveTo(double tx, double ty) {
    lineX = tx;
    lineY = ty;
    lineAdvanceX = lineAdvanceY = 0;
    const double *tm = textMatrix;
    textX = tm[0] * tx + tm[2] * ty + tm[4];
    textY = tm[1] * tx + tm[3] * ty + tm[5];
}

void GfxDrawState::textShift(double tx, double ty) {
    lineAdvanceX += tx;
    lineAdvanceY += ty;
    const double *tm = textMatrix;
    textX += tm[0] * tx + tm[2] * ty;
    textY += tm[1] * tx + tm[3] * ty;
}

void GfxDrawState::getFontTransform(double *m11, double *m12, double *m21, double *m22) const {
    const double *tm = textMatrix;
    *m11 = (tm[0] * ctm[0] + tm[1] * ctm[2]) * fontSize;
    *m12 = (tm[0] * ctm[1] + tm[1] * ctm[3]) * fontSize;
    *m21 = (tm[2] * ctm[0] + tm[3] * ctm[2]) * fontSize;
    *m22 = (tm[2] * ctm[1] + tm[3] * ctm[3]) * fontSize;
}

double GfxDrawState::getTransformedFontSize() const {
    double m11, m12, m21, m22;
    getFontTransform(&m11, &m12, &m21, &m22);
    return std::sqrt(m21 * m21 + m22 * m22);
}

void GfxDrawState::getUserClipBox(double *xMin, double *yMin, double *xMax, double *yMax) const {
    const double det = ctm[0] * ctm[3] - ctm[1] * ctm[2];
    if (det == 0 || !std::isfinite(det)) {
        *xMin = *yMin = -kMaxMatrixEntry;
        *xMax = *yMax = kMaxMatrixEntry;
        return;
    }
    const double inv = 1 / det;
    const double inverse[6] = {ctm[3] * inv,
                               -ctm[1] * inv,
                               -ctm[2] * inv,
                               ctm[0] * inv,
                               (ctm[2] * ctm[5] - ctm[3] * ctm[4]) * inv,
                               (ctm[1] * ctm[4] - ctm[0] * ctm[5]) * inv};
    const double clip[4] = {clipXMin, clipYMin, clipXMax, clipYMax};
    tavro::MapBoxCorners(inverse, clip, xMin, yMin, xMax, yMax);
}

// ---------------------------------------------------------------------------
// Path and clip

void GfxDrawState::moveTo(double x, double y) {
    curX = x;
    curY = y;
    path->moveTo(x, y);
}

void GfxDrawState::closePath() {
    path->closePath();
    if (path->getLength() > 0) {
        curX = path->getX(path->getLength() - 1);
        curY = path->getY(path->getLength() - 1);
    }
}

void GfxDrawState::clearPath() {
    // A path no one else holds is emptied in place, keeping its arrays.
    if (path && path->getRefCount() == 1)
        path->clear();
    else
        setPath(tavro::MakeRef<GfxPathData>());
}

void GfxDrawState::setPath(tavro::RefPtr<GfxPathData> p) { path = std::move(p); }

void GfxDrawState::transform(double x, double y, double *tx, double *ty) const {
    *tx = ctm[0] * x + ctm[2] * y + ctm[4];
    *ty = ctm[1] * x + ctm[3] * y + ctm[5];
}

void GfxDrawState::intersectClip(double xMin, double yMin, double xMax, double yMax) {
    if (xMin > clipXMin) clipXMin = xMin;
    if (yMin > clipYMin) clipYMin = yMin;
    if (xMax < clipXMax) clipXMax = xMax;
    if (yMax < clipYMax) clipYMax = yMax;
}

bool GfxDrawState::devicePathBox(double *xMin, double *yMin, double *xMax, double *yMax) const {
    const int n = path->getLength();
    for (int i = 0; i < n; ++i) {
        double x, y;
        transform(path->getX(i), path->getY(i), &x, &y);
        ExtendBox(i == 0, x, y, xMin, yMin, xMax, yMax);
    }
    return n > 0;
}

void GfxDrawState::clipToPath() {
    double xMin, yMin, xMax, yMax;
    if (devicePathBox(&xMin, &yMin, &xMax, &yMax)) intersectClip(xMin, yMin, xMax, yMax);
}

void GfxDrawState::clipToStrokePath() {
    double xMin, yMin, xMax, yMax;
    if (!devicePathBox(&xMin, &yMin, &xMax, &yMax)) return;
    const double half = lineWidth / 2;
    const double wx = half * std::fmax(std::fabs(ctm[0]), std::fabs(ctm[2]));
    const double wy = half * std::fmax(std::fabs(ctm[1]), std::fabs(ctm[3]));
    intersectClip(xMin - wx, yMin - wy, xMax + wx, yMax + wy);
}

void GfxDrawState::clipToRect(double x0, double y0, double x1, double y1) {
    const double box[4] = {x0, y0, x1, y1};
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    tavro::MapBoxCorners(ctm, box, &xMin, &yMin, &xMax, &yMax);
    intersectClip(xMin, yMin, xMax, yMax);
}
