#include "gdiplus/GdiplsCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "content/Function.h"

namespace tavro {

namespace {

// A rectangle of no area covers what the raster device's anti-aliasing
// gives it: one pixel at an eighth of the colour (the other devices agree),
// whether it has no width or no height.
plat::ARGB ZeroAreaHairline(plat::ARGB colour) {
    constexpr uint32_t kCoverageShift = 3;
    const uint32_t alpha = (colour >> 24) >> kCoverageShift;
    return (alpha << 24) | (colour & 0x00FFFFFF);
}

}  // namespace

}  // namespace tavro

namespace {

constexpr int kMaxDashEntries = 20;
constexpr float kClipFlatness = 0.25f;
constexpr plat::ARGB kTransparentWhite = 0x00FFFFFF;
constexpr plat::ARGB kOpaqueBlack = 0xFF000000;
// A fill colour byte above this counts as white for skipped fills.
constexpr int kNearWhite = 253;
// The least width of a line in device pixels: a hairline shows at a fifth
// of a pixel's darkness, as the reference draws it.
constexpr double kFaintInk = 0.2;
enum : int { kBlendMultiply = 1, kBlendDarken = 4, kBlendLighten = 5 };
enum : int { kCapButt = 0, kCapRound = 1, kCapSquare = 2 };
enum : int { kJoinMiter = 0, kJoinRound = 1, kJoinBevel = 2 };
enum : int { statusEmptyPath = 2 };

plat::ColorPalette TwoEntryPalette() {
    plat::ColorPalette p;
    p.Flags = plat::PaletteFlagsHasAlpha;
    p.Entries = {kTransparentWhite, kOpaqueBlack};
    return p;
}

}  // namespace

std::unique_ptr<GdiplsCanvasState> GdiplsCanvasState::copy(const GdiplsCanvasState *o) {
    auto s = std::make_unique<GdiplsCanvasState>();
    memcpy(s->matrix, o->matrix, sizeof s->matrix);
    memcpy(s->strokeColor, o->strokeColor, 4);
    memcpy(s->fillColor, o->fillColor, 4);
    s->blendFunction = o->blendFunction;
    s->strokeOpacity = o->strokeOpacity;
    s->fillOpacity = o->fillOpacity;
    s->lineWidth = o->lineWidth;
    s->thickestWidth = o->thickestWidth;
    s->minLineWidth = o->minLineWidth;
    s->lineCap = o->lineCap;
    s->lineJoin = o->lineJoin;
    s->miterLimit = o->miterLimit;
    s->dashArray = o->dashArray;
    s->dashCount = o->dashCount;
    s->dashPhase = o->dashPhase;
    s->softMask = o->softMask;
    s->softMaskX = o->softMaskX;
    s->softMaskY = o->softMaskY;
    s->softMaskLayer = o->softMaskLayer;
    s->fillColorSpaceKind = o->fillColorSpaceKind;
    s->strokeColorSpaceKind = o->strokeColorSpaceKind;
    s->savedState = o->savedState;
    s->setTransfer(o->transfer);
    return s;
}

void GdiplsCanvasState::setTransfer(Function *const *functions) {
    const bool single = functions[0] && !functions[1] && !functions[2] && !functions[3];
    for (int i = 0; i < 4; ++i) {
        transfer[i] = single ? functions[0] : functions[i];
        Function *f = transfer[i];
        if (!f) {
            memset(transferTable[i], 0, 256);
            continue;
        }
        if (f->getType() == -1) {
            for (int j = 0; j < 256; ++j) transferTable[i][j] = uint8_t(j);
            continue;
        }
        for (int j = 0; j < 256; ++j) {
            double in = j / 255.0, out[Function::kMaxOutputs] = {};
            f->transform(&in, out);
            const double v = out[0] * 255;
            transferTable[i][j] = uint8_t(v >= 255 ? 255 : v > 0 ? int(v) : 0);
        }
    }
}

const uint8_t (*GdiplsCanvasState::imageTransfer() const)[256] {
    for (int i = 0; i < 3; ++i)
        if (!transfer[i]) return nullptr;
    bool identity = true;
    for (int i = 0; i < 3; ++i) identity = identity && transfer[i]->getType() == -1;
    return identity ? nullptr : transferTable;
}

plat::ARGB GdiplsCanvasState::makeColor(const uint8_t *c, double opacity, int) const {
    const double a = opacity * 255;
    const uint8_t alpha = uint8_t(a >= 255 ? 255 : a > 0 ? int(a) : 0);
    uint8_t r = c[0], g = c[1], b = c[2];
    if (transfer[0] && transfer[1] && transfer[2]) {
        r = transferTable[0][r];
        g = transferTable[1][g];
        b = transferTable[2][b];
    }
    return plat::MakeARGB(alpha, r, g, b);
}

GdiplsCanvas::GdiplsCanvas(int w, int h, int colorModeA, plat::Graphics *lent, bool printingA, GdiplsTargetMode modeA)
    : state(std::make_unique<GdiplsCanvasState>()), width(w), height(h), colorMode(colorModeA), printing(printingA),
      mode(modeA) {
    if (lent) {
        graphics = lent;
    } else {
        ownBitmap = std::make_unique<GdiplsBitmap>(w, h, colorMode);
        if (plat::Bitmap *image = ownBitmap->getImage()) {
            ownGraphics = plat::Graphics::FromImage(image);
            graphics = ownGraphics.get();
        }
    }
    configureGraphics();
    buildPalettes();
}

GdiplsCanvas::GdiplsCanvas(std::unique_ptr<GdiplsBitmap> bitmap, GdiplsTargetMode modeA)
    : ownBitmap(std::move(bitmap)), state(std::make_unique<GdiplsCanvasState>()),
      printing(modeA != GdiplsTargetMode::Screen), mode(modeA) {
    width = ownBitmap->width;
    height = ownBitmap->height;
    colorMode = ownBitmap->kind;
    if (plat::Bitmap *image = ownBitmap->getImage()) {
        ownGraphics = plat::Graphics::FromImage(image);
        graphics = ownGraphics.get();
    }
    configureGraphics();
    if (graphics) graphics->SetClip(plat::Rect{0, 0, width, height}, plat::CombineModeReplace);
    buildPalettes();
}

GdiplsCanvas::~GdiplsCanvas() {
    while (restoreState() == 0) {}
    finishMaskLayer(state.get());
}

void GdiplsCanvas::configureGraphics() {
    if (!graphics) return;
    graphics->SetPageUnit(plat::UnitWorld);
    graphics->SetSmoothingMode(plat::SmoothingModeHighQuality);
    graphics->SetInterpolationMode(plat::InterpolationMode(tavro::ReadGdiplsSettings().interpolationMode));
    graphics->SetPixelOffsetMode(plat::PixelOffsetModeHalf);
    graphics->SetTextRenderingHint(plat::TextRenderingHintAntiAlias);
    if (!tavro::AntialiasConfigured()) {
        graphics->SetSmoothingMode(plat::SmoothingModeNone);
        graphics->SetInterpolationMode(plat::InterpolationModeLowQuality);
        graphics->SetTextRenderingHint(plat::TextRenderingHintSingleBitPerPixel);
        graphics->SetPixelOffsetMode(plat::PixelOffsetModeHalf);
    }
    if (printing) {
        graphics->SetSmoothingMode(plat::SmoothingModeNone);
        graphics->SetInterpolationMode(plat::InterpolationModeLowQuality);
    }
}

void GdiplsCanvas::buildPalettes() {
    maskPalette = TwoEntryPalette();
    glyphPalette = TwoEntryPalette();
    alphaRampPalette.Flags = plat::PaletteFlagsHasAlpha;
    for (uint32_t i = 0; i < 256; ++i) alphaRampPalette.Entries.push_back(i << 24);
    const tavro::GdiplsSettings settings = tavro::ReadGdiplsSettings();
    for (int i = 0; i < tavro::kBoldGlyphPairs; ++i) {
        const int limit = settings.boldGlyph[i][0], gain = settings.boldGlyph[i][1];
        if (limit < 1 || gain < 1) continue;
        auto p = std::make_unique<plat::ColorPalette>();
        p->Flags = plat::PaletteFlagsHasAlpha;
        for (int j = 0; j < 256; ++j) p->Entries.push_back(uint32_t(std::min(j * gain / 100, 255)) << 24);
        boldGlyphPalettes[i] = std::move(p);
    }
}

void GdiplsCanvas::saveState() {
    std::unique_ptr<GdiplsCanvasState> s = GdiplsCanvasState::copy(state.get());
    s->next = std::move(state);
    state = std::move(s);
    state->savedState = graphics ? graphics->Save() : 0;
}

int GdiplsCanvas::restoreState() {
    if (!state->next) {
        if (state->savedState && graphics) graphics->Restore(state->savedState);
        return 1;
    }
    finishMaskLayer(state.get());
    if (state->savedState && graphics) graphics->Restore(state->savedState);
    std::unique_ptr<GdiplsCanvasState> top = std::move(state);
    state = std::move(top->next);
    return 0;
}

void GdiplsCanvas::setLineDash(double phase, const double *entries, int count) {
    state->dashArray.clear();
    if (count > 0 && entries) state->dashArray.assign(entries, entries + count);
    state->dashCount = count > 0 ? count : 0;
    state->dashPhase = phase;
}

void GdiplsCanvas::clear(const uint8_t *c, int alpha) {
    plat::Bitmap *image = ownBitmap ? ownBitmap->getImage() : nullptr;
    if (alpha == 0 && image) {
        const plat::ARGB v = plat::MakeARGB(0, c[0], c[1], c[2]);
        // A new layer's transparent pixels are not filled in at all.
        if (image->ClearTransparent(v) == plat::Ok) return;
        plat::BitmapData data;
        if (image->LockBits(nullptr, plat::ImageLockModeWrite, plat::PixelFormat32bppARGB, &data) != plat::Ok) return;
        for (int y = 0; y < data.Height; ++y) {
            uint8_t *row = data.Scan0 + size_t(y) * data.Stride;
            for (int x = 0; x < data.Width; ++x) memcpy(row + 4 * x, &v, 4);
        }
        image->UnlockBits(&data);
        return;
    }
    if (!graphics) return;
    plat::SolidBrush brush(plat::MakeARGB(uint8_t(alpha), c[0], c[1], c[2]));
    graphics->FillRectangle(brush, plat::RectF{0, 0, float(width), float(height)});
}

plat::Pen GdiplsCanvas::makePen(bool forClip) const {
    const plat::ARGB colour =
        forClip ? kOpaqueBlack
                : state->makeColor(state->strokeColor, state->strokeOpacity, state->strokeColorSpaceKind);
    return plat::Pen(colour, float(penWidth(forClip)));
}

double GdiplsCanvas::penWidth(bool forClip) const {
    // A line thinner than a pixel is drawn as wide as it is, at least the
    // faint width of a hairline, as the reference draws it (the configured
    // minimum widens no line below a pixel); a hairline without a minimum,
    // and a clip to a stroke, take a whole pixel.
    const double w = state->lineWidth;
    if (w >= 1) return w;
    if (forClip || (state->thickestWidth <= 0 && state->minLineWidth <= 0)) return 1;
    return std::max(std::max(w, state->thickestWidth), kFaintInk);
}

void GdiplsCanvas::styleStrokePen(plat::Pen *pen) const {
    if (state->dashCount > 0 && !state->dashArray.empty()) {
        int n = std::min({state->dashCount, kMaxDashEntries, int(state->dashArray.size())});
        std::vector<float> lengths(state->dashArray.begin(), state->dashArray.begin() + n);
        if (state->dashCount & 1) lengths.push_back(lengths.back());
        n = int(lengths.size());
        // The layer takes dashes in pen widths.
        const double w = pen->GetWidth();
        for (float &l : lengths) l = float(l / w);
        if (w >= 1 && state->lineCap == kCapSquare) {
            for (int i = 1; i < n; i += 2) {
                if (lengths[size_t(i)] > 1) {
                    lengths[size_t(i)] -= 1;
                    lengths[size_t(i - 1)] += 1;
                }
            }
        }
        pen->SetDashStyle(plat::DashStyleCustom);
        pen->SetDashArray(lengths.data(), n);
        if (!printing) pen->SetDashOffset(float(state->dashPhase / w));
    }
    switch (state->lineJoin) {
        case kJoinRound: pen->SetLineJoin(plat::LineJoinRound); break;
        case kJoinBevel: pen->SetLineJoin(plat::LineJoinBevel); break;
        case kJoinMiter:
            if (state->miterLimit > 0) {
                pen->SetLineJoin(plat::LineJoinMiterClipped);
                pen->SetMiterLimit(float(state->miterLimit));
            } else {
                pen->SetLineJoin(plat::LineJoinMiter);
            }
            break;
        default: break;
    }
    switch (state->lineCap) {
        case kCapButt: pen->SetLineCap(plat::LineCapFlat, plat::LineCapFlat, plat::DashCapFlat); break;
        case kCapRound: pen->SetLineCap(plat::LineCapRound, plat::LineCapRound, plat::DashCapRound); break;
        case kCapSquare: pen->SetLineCap(plat::LineCapSquare, plat::LineCapSquare, plat::DashCapFlat); break;
        default: break;
    }
}

namespace {

// The integer bounds raised to at least one pixel a side.
plat::Rect AtLeastOnePixel(plat::Rect r) {
    if (r.Width < 1) r.Width = 1;
    if (r.Height < 1) r.Height = 1;
    return r;
}

}  // namespace

int GdiplsCanvas::strokePath(const GdiplsPath &path) {
    if (path.getLength() == 0) return statusEmptyPath;
    if (!graphics) return plat::InvalidParameter;
    plat::GraphicsPath gp(plat::FillModeAlternate);
    path.addToGdiplusPath(&gp);
    plat::Pen pen = makePen(false);
    plat::Rect bounds;
    gp.GetBounds(&bounds, nullptr, &pen);
    if (!graphics->IsVisible(AtLeastOnePixel(bounds))) return plat::Ok;
    noteDrawn(bounds);
    styleStrokePen(&pen);
    if (drawBlended(bounds, [&](plat::Graphics &g) { g.DrawPath(pen, gp); })) return plat::Ok;
    return graphics->DrawPath(pen, gp);
}

int GdiplsCanvas::fillPath(const GdiplsPath &path, bool evenOdd, const uint8_t *c) {
    if (path.getLength() == 0) return statusEmptyPath;
    if (!graphics) return plat::InvalidParameter;
    // In a knockout group even such a fill replaces what lies under it.
    if (state->blendFunction && state->fillOpacity == 1.0 && !knockout) {
        const bool white = c[0] > kNearWhite && c[1] > kNearWhite && c[2] > kNearWhite;
        const bool black = c[0] == 0 && c[1] == 0 && c[2] == 0;
        const GdiplsBlendFunc f = state->blendFunction;
        if (((f == GdiplsBlendFunction(kBlendMultiply) || f == GdiplsBlendFunction(kBlendDarken)) && white) ||
            (f == GdiplsBlendFunction(kBlendLighten) && black))
            return plat::Ok;
    }
    plat::GraphicsPath gp(evenOdd ? plat::FillModeAlternate : plat::FillModeWinding);
    path.addToGdiplusPath(&gp);
    plat::Rect bounds;
    gp.GetBounds(&bounds);
    if (!graphics->IsVisible(AtLeastOnePixel(bounds))) return plat::Ok;
    noteDrawn(bounds);
    const plat::ARGB colour = state->makeColor(c, state->fillOpacity, state->fillColorSpaceKind);
    plat::RectF thin;
    if (IsThinRectPath(gp, &thin)) {
        // Hairline rectangles are drawn as lines so that they never vanish
        // under anti-aliasing.
        const plat::SmoothingMode smoothing = graphics->GetSmoothingMode();
        graphics->SetSmoothingMode(plat::SmoothingModeHighSpeed);
        const float smaller = std::min(thin.Width, thin.Height);
        plat::Pen pen(smaller == 0 ? tavro::ZeroAreaHairline(colour) : colour, float(std::max(1, int(smaller + 0.5f))));
        pen.SetLineCap(plat::LineCapFlat, plat::LineCapFlat, plat::DashCapFlat);
        int status;
        if (thin.Height > thin.Width) {
            const float x = thin.X + thin.Width / 2;
            status = graphics->DrawLine(pen, x, thin.Y, x, thin.Y + thin.Height);
        } else {
            const float y = thin.Y + thin.Height / 2;
            status = graphics->DrawLine(pen, thin.X, y, thin.X + thin.Width, y);
        }
        graphics->SetSmoothingMode(smoothing);
        return status;
    }
    plat::SolidBrush brush(colour);
    if (drawBlended(bounds, [&](plat::Graphics &g) { g.FillPath(brush, gp); })) return plat::Ok;
    return graphics->FillPath(brush, gp);
}

int GdiplsCanvas::fillWithBrush(const plat::Brush &brush, const plat::GraphicsPath &area) {
    if (!graphics) return plat::InvalidParameter;
    plat::Rect bounds;
    area.GetBounds(&bounds);
    if (!graphics->IsVisible(AtLeastOnePixel(bounds))) return plat::Ok;
    noteDrawn(bounds);
    if (drawBlended(bounds, [&](plat::Graphics &g) { g.FillPath(brush, area); })) return plat::Ok;
    return graphics->FillPath(brush, area);
}

int GdiplsCanvas::clipToPath(const GdiplsPath &path, bool evenOdd) {
    if (!graphics) return plat::InvalidParameter;
    plat::GraphicsPath gp(evenOdd ? plat::FillModeAlternate : plat::FillModeWinding);
    path.addToGdiplusPath(&gp);
    return graphics->SetClip(gp, plat::CombineModeIntersect);
}

int GdiplsCanvas::clipToStrokedPath(const GdiplsPath &path) {
    if (path.getLength() == 0) return statusEmptyPath;
    if (!graphics) return plat::InvalidParameter;
    plat::GraphicsPath gp(plat::FillModeAlternate);
    path.addToGdiplusPath(&gp);
    plat::Pen pen = makePen(true);
    plat::Rect bounds;
    gp.GetBounds(&bounds, nullptr, &pen);
    bounds = AtLeastOnePixel(bounds);
    if (!graphics->IsVisible(bounds)) return graphics->SetClip(bounds, plat::CombineModeIntersect);
    styleStrokePen(&pen);
    gp.Widen(pen, nullptr, kClipFlatness);
    gp.Outline(nullptr, kClipFlatness);
    return graphics->SetClip(gp, plat::CombineModeIntersect);
}

std::unique_ptr<GdiplsBitmap> GdiplsCanvas::takeBitmap() {
    ownGraphics.reset();
    graphics = nullptr;
    return std::move(ownBitmap);
}

bool IsThinRectPath(const plat::GraphicsPath &path, plat::RectF *rect) {
    const auto &pts = path.GetPoints();
    const auto &types = path.GetTypes();
    const size_t n = pts.size();
    if (n != 4 && n != 5) return false;
    for (size_t i = 1; i < n; ++i)
        if ((types[i] & plat::PathPointTypePathTypeMask) == plat::PathPointTypeStart) return false;
    if (n == 5 && (pts[4].X != pts[0].X || pts[4].Y != pts[0].Y)) return false;
    plat::PointF p[5] = {pts[0], pts[1], pts[2], pts[3], pts[0]};
    float ex[4], ey[4];
    for (int i = 0; i < 4; ++i) {
        ex[i] = p[i + 1].X - p[i].X;
        ey[i] = p[i + 1].Y - p[i].Y;
    }
    // The edges alternate between horizontal and vertical, the first
    // horizontal; a rectangle of no width or no height may start either way
    // (its first edge may have no length at all).
    auto alternates = [&](bool evenHorizontal) {
        for (int i = 0; i < 4; ++i) {
            const bool horizontal = (i % 2 == 0) == evenHorizontal;
            if (horizontal ? ey[i] != 0 : ex[i] != 0) return false;
        }
        return true;
    };
    const bool zeroArea = (ex[0] == 0 && ey[0] == 0) || (ex[1] == 0 && ey[1] == 0);
    if (ex[0] != 0 ? !alternates(true) : !(zeroArea && (alternates(true) || alternates(false)))) return false;
    if (ex[0] != -ex[2] || ey[0] != -ey[2] || ex[1] != -ex[3] || ey[1] != -ey[3]) return false;
    *rect = plat::RectF{std::min(p[0].X, p[2].X), std::min(p[0].Y, p[2].Y), std::fabs(p[2].X - p[0].X),
                        std::fabs(p[2].Y - p[0].Y)};
    return rect->Width < 2 || rect->Height < 2;
}
