// Glyphs on the GDI+ canvas: coverage bitmaps coloured through a palette
// (optionally a bold-glyph one), 1-bit glyphs, and glyph outlines.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "gdiplus/GdiplsCanvas.h"
#include "gdiplus/GpTextFaces.h"
#include "raster/GlyphBitmap.h"
#include "raster/RasterFont.h"
#include "raster/RasterFontFile.h"

namespace {

enum : int { statusNoOutline = 2, statusNoGlyph = 6 };
constexpr int kPlainGain = 100;
constexpr plat::ARGB kTransparentWhite = 0x00FFFFFF;
constexpr int kRenderFillStroke = 2;
// Outline glyphs at least this large on both sides are never emboldened.
constexpr int kLargeGlyphSide = 50;
// The stroke of an emboldened outline glyph on screen, 100/255.
constexpr double kEmboldenOpacity = 0.39215686274509803;

// The text faces know a program by its key in the document (comparing the
// bytes when two programs share one).
uint64_t ProgramKey(const FontFileKey &k) {
    return (uint64_t(uint32_t(k.objectNumber)) << 32 | uint32_t(k.generation) << 16) ^
           (uint64_t(uint32_t(k.serial)) * 0x9E3779B97F4A7C15ull) ^ uint64_t(uint32_t(k.substituteIndex + 1)) << 8;
}

}  // namespace

bool GdiplsCanvas::showGlyphText(int code, RasterFont *font, double xt, double yt, std::u32string_view text) {
    if (!graphics || !graphics->ShowsText() || state->blendFunction || state->softMask) return false;
    auto *file = dynamic_cast<RasterFTFontFile *>(font->file);
    if (!file || !file->face || !file->data) return false;
    int gid;
    if (file->glyphLookupNeedsLock()) {
        std::lock_guard<std::mutex> guard(*file->lock);
        gid = file->glyphIndexFor(code);
    } else {
        gid = file->glyphIndexFor(code);
    }
    if (gid < 0) return true;  // the glyph draws nothing
    plat::FontProgram program;
    if (file->fromMemory) {
        program.data = reinterpret_cast<const uint8_t *>(file->data->getCString());
        program.size = size_t(file->data->getLength());
    } else {
        program.path.assign(file->data->getCString(), size_t(file->data->getLength()));
    }
    program.faceIndex = int(file->face->face_index & 0xFFFF);
    program.key = file->key ? ProgramKey(*file->key) : 0;
    // The font's matrix takes an em (y up) to device pixels (y down).
    const double *m = font->m;
    const plat::Matrix em(m[0], -m[1], -m[2], m[3], 0, 0);
    const plat::GlyphPosition glyph{unsigned(gid), xt, yt};
    const plat::ARGB colour = state->makeColor(state->fillColor, state->fillOpacity, state->fillColorSpaceKind);
    if (graphics->ShowGlyphs(program, em, &glyph, 1, text, colour) != plat::Ok) return false;
    noteDrawn(plat::Rect{int(font->xMin + xt), int(yt - font->yMax), font->xMax - font->xMin, font->yMax - font->yMin});
    return true;
}

bool GdiplsCanvas::fillEqualsStroke() const {
    if (!tavro::AntialiasConfigured() || state->dashCount > 0) return false;
    return state->makeColor(state->fillColor, state->fillOpacity, state->fillColorSpaceKind) ==
           state->makeColor(state->strokeColor, state->strokeOpacity, state->strokeColorSpaceKind);
}

int GdiplsCanvas::drawGlyph(int code, RasterFont *font, double xt, double yt) {
    if (!graphics) return plat::InvalidParameter;
    const plat::Rect box{int(font->xMin + xt), int(yt - font->yMax), font->xMax - font->xMin, font->yMax - font->yMin};
    if (!graphics->IsVisible(box)) return plat::Ok;
    GlyphBitmap glyph;
    if (!font->fetchGlyph(code, 0, 0, &glyph)) return statusNoGlyph;
    const int status = drawGlyphBitmap(xt, yt, glyph);
    if (glyph.freeData) free(glyph.data);
    return status;
}

int GdiplsCanvas::drawGlyphBitmap(double xt, double yt, const GlyphBitmap &g) {
    if (!graphics || g.w <= 0 || g.h <= 0 || !g.data) return plat::InvalidParameter;
    const plat::Rect target{int(std::floor(xt)) - g.x, int(std::floor(yt)) - g.y, g.w, g.h};
    if (!graphics->IsVisible(target)) return plat::Ok;
    noteDrawn(target);
    const plat::ARGB colour = state->makeColor(state->fillColor, state->fillOpacity, state->fillColorSpaceKind);
    const plat::ARGB rgb = colour & 0x00FFFFFF;

    plat::ColorPalette *palette = &alphaRampPalette;
    int gain = kPlainGain;
    const tavro::GdiplsSettings settings = tavro::ReadGdiplsSettings();
    for (int i = 0; i < tavro::kBoldGlyphPairs; ++i) {
        if (boldGlyphPalettes[i] && settings.boldGlyph[i][0] >= g.h) {
            palette = boldGlyphPalettes[i].get();
            gain = settings.boldGlyph[i][1];
            break;
        }
    }
    std::unique_ptr<plat::Bitmap> image;
    if (g.aa) {
        if (palette->Entries.size() != 256 || palette->Entries[255] != colour) {
            palette->Entries.resize(256);
            for (int j = 0; j < 256; ++j) {
                const int level = std::min(j * gain / kPlainGain, 255);
                palette->Entries[size_t(j)] = plat::ARGB(int(level * state->fillOpacity)) << 24 | rgb;
            }
        }
        const plat::PixelFormat format = printing ? plat::PixelFormat8bppIndexed : plat::PixelFormat32bppARGB;
        image = plat::Bitmap::Create(g.w, g.h, format);
        if (!image) return plat::OutOfMemory;
        plat::BitmapData locked;
        if (image->LockBits(nullptr, plat::ImageLockModeWrite, format, &locked) != plat::Ok) return plat::GenericError;
        for (int y = 0; y < g.h; ++y) {
            const uint8_t *src = g.data + size_t(y) * size_t(g.w);
            uint8_t *row = locked.Scan0 + size_t(y) * size_t(locked.Stride);
            if (printing) {
                memcpy(row, src, size_t(g.w));
            } else {
                auto *px = reinterpret_cast<plat::ARGB *>(row);
                for (int x = 0; x < g.w; ++x) px[x] = palette->Entries[src[x]];
            }
        }
        image->UnlockBits(&locked);
        if (printing) image->SetPalette(*palette);
    } else {
        glyphPalette.Entries = {kTransparentWhite, colour};
        image = plat::Bitmap::Create(g.w, g.h, plat::PixelFormat1bppIndexed);
        if (!image) return plat::OutOfMemory;
        plat::BitmapData locked;
        if (image->LockBits(nullptr, plat::ImageLockModeWrite, plat::PixelFormat1bppIndexed, &locked) != plat::Ok)
            return plat::GenericError;
        const size_t rowBytes = size_t((g.w + 7) >> 3);
        for (int y = 0; y < g.h; ++y)
            memcpy(locked.Scan0 + size_t(y) * size_t(locked.Stride), g.data + size_t(y) * rowBytes, rowBytes);
        image->UnlockBits(&locked);
        image->SetPalette(glyphPalette);
    }
    if (printing) {
        const plat::RectF dest{float(target.X), float(target.Y), float(g.w), float(g.h)};
        return graphics->DrawImage(image.get(), dest, plat::RectF{0, 0, float(g.w), float(g.h)});
    }
    auto draw = [&](plat::Graphics &to) { to.DrawImage(image.get(), float(target.X), float(target.Y)); };
    if (drawBlended(target, draw)) return plat::Ok;
    return graphics->DrawImage(image.get(), float(target.X), float(target.Y));
}

int GdiplsCanvas::strokeGlyphOutline(int code, RasterFont *font, int alpha, double xt, double yt) {
    if (!graphics) return plat::InvalidParameter;
    const int l = int(state->lineWidth);
    const double fx = std::floor(xt), fy = std::floor(yt);
    const plat::Rect grown{int(fx) + font->xMin - l, int(fy) - font->yMax - l, font->xMax - font->xMin + 2 * l,
                           font->yMax - font->yMin + 2 * l};
    if (!graphics->IsVisible(grown)) return plat::Ok;
    std::unique_ptr<GdiplsPath> outline = GdiplsGlyphOutline(font, code, fx, fy);
    if (!outline) return statusNoOutline;
    plat::GraphicsPath gp(plat::FillModeWinding);
    outline->addToGdiplusPath(&gp);
    plat::Pen pen(state->makeColor(state->strokeColor, alpha / 255.0, state->strokeColorSpaceKind),
                  float(state->lineWidth));
    plat::Rect bounds;
    gp.GetBounds(&bounds, nullptr, &pen);
    if (!graphics->IsVisible(bounds)) return plat::Ok;
    noteDrawn(bounds);
    if (drawBlended(bounds, [&](plat::Graphics &g) { g.DrawPath(pen, gp); })) return plat::Ok;
    return graphics->DrawPath(pen, gp);
}

int GdiplsCanvas::drawGlyphOutline(int code, RasterFont *font, int renderMode, double xt, double yt) {
    if (!graphics) return plat::InvalidParameter;
    const double fx = std::floor(xt), fy = std::floor(yt);
    const int w = font->xMax - font->xMin, h = font->yMax - font->yMin;
    const plat::Rect box{int(fx) + font->xMin, int(fy) - font->yMax, w, h};
    if (!graphics->IsVisible(box)) return plat::Ok;
    std::unique_ptr<GdiplsPath> outline = GdiplsGlyphOutline(font, code, fx, fy);
    if (!outline) return statusNoOutline;
    plat::GraphicsPath gp(plat::FillModeWinding);
    outline->addToGdiplusPath(&gp);
    const plat::ARGB f = state->makeColor(state->fillColor, state->fillOpacity, state->fillColorSpaceKind);
    const plat::ARGB s = state->makeColor(state->strokeColor, state->strokeOpacity, state->strokeColorSpaceKind);
    const int paint = renderMode & 3;
    const bool plain = printing || paint != kRenderFillStroke || !tavro::AntialiasConfigured() ||
                       state->dashCount > 0 || f != s || (w >= kLargeGlyphSide && h >= kLargeGlyphSide);
    if (plain) {
        int status = plat::Ok;
        if (paint == 0 || paint == kRenderFillStroke) {
            const plat::SolidBrush brush(f);
            plat::Rect bounds;
            gp.GetBounds(&bounds);
            noteDrawn(bounds);
            if (!drawBlended(bounds, [&](plat::Graphics &g) { g.FillPath(brush, gp); }))
                status = graphics->FillPath(brush, gp);
        }
        if (paint == 1 || paint == kRenderFillStroke) status = strokePath(*outline);
        return status;
    }
    const plat::Pen pen(
        state->makeColor(state->strokeColor, state->strokeOpacity * kEmboldenOpacity, state->strokeColorSpaceKind),
        float(state->lineWidth));
    const plat::SolidBrush brush(f);
    plat::Rect bounds;
    gp.GetBounds(&bounds, nullptr, &pen);
    noteDrawn(bounds);
    // The light outline and the fill are one glyph under a blend mode.
    auto draw = [&](plat::Graphics &g) {
        g.DrawPath(pen, gp);
        g.FillPath(brush, gp);
    };
    if (drawBlended(bounds, draw)) return plat::Ok;
    draw(*graphics);
    return graphics->GetLastStatus();
}
