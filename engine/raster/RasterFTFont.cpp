#include "raster/RasterFTFont.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include FT_GLYPH_H
#include FT_OUTLINE_H

#include "geometry/RasterVectorPath.h"
#include "raster/GlyphBitmap.h"
#include "raster/RasterFontFile.h"
#include "raster/RasterGlyphCache.h"

namespace {
// Boxes above this are stored in 16.16 units rather than font units.
constexpr int kFixedPointBoxThreshold = 20000;
// Height of a glyph box the face leaves empty, in ems.
constexpr double kEmptyBoxHeight = 1.2;
// A quarter pixel in 26.6 units.
constexpr FT_Pos kQuarterPixel26Dot6 = 16;

// Matrices come from the file: NaN gives 0 and values beyond 32 bits the
// nearest end, where a plain cast would be undefined.
int32_t ClampToInt32(double v) {
    if (!(v == v)) return 0;
    if (v <= double(INT32_MIN)) return INT32_MIN;
    if (v >= double(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(v);
}

FT_Fixed ToFixed64(double v) { return ClampToInt32(v * 64); }

// Outline decomposition into a path scaled from 26.6 units.
struct OutlineWalk {
    RasterVectorPath *path;
    double scale;
    bool open = false;
    bool hasPoint = false;
    double curX = 0, curY = 0;
};

int WalkMoveTo(const FT_Vector *p, void *user) {
    auto *w = static_cast<OutlineWalk *>(user);
    if (w->open) {
        w->path->close(0);
        w->open = false;
    }
    w->curX = p->x * w->scale;
    w->curY = p->y * w->scale;
    w->hasPoint = true;
    w->path->moveTo(w->curX, w->curY);
    return 0;
}

int WalkLineTo(const FT_Vector *p, void *user) {
    auto *w = static_cast<OutlineWalk *>(user);
    w->curX = p->x * w->scale;
    w->curY = p->y * w->scale;
    w->path->lineTo(w->curX, w->curY);
    w->open = true;
    return 0;
}

int WalkConicTo(const FT_Vector *c, const FT_Vector *p, void *user) {
    auto *w = static_cast<OutlineWalk *>(user);
    if (!w->hasPoint) return 0;
    const double cx = c->x * w->scale, cy = c->y * w->scale;
    const double px = p->x * w->scale, py = p->y * w->scale;
    w->path->curveTo((w->curX + 2 * cx) / 3, (w->curY + 2 * cy) / 3, (2 * cx + px) / 3, (2 * cy + py) / 3, px, py);
    w->curX = px;
    w->curY = py;
    w->open = true;
    return 0;
}

int WalkCubicTo(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *p, void *user) {
    auto *w = static_cast<OutlineWalk *>(user);
    w->curX = p->x * w->scale;
    w->curY = p->y * w->scale;
    w->path->curveTo(c1->x * w->scale, c1->y * w->scale, c2->x * w->scale, c2->y * w->scale, w->curX, w->curY);
    w->open = true;
    return 0;
}

// Loads a glyph with the first flags, falling back to unhinted outlines.
bool LoadGlyph(FT_Face face, int gid, FT_Int32 flags) {
    if (!FT_Load_Glyph(face, static_cast<FT_UInt>(gid), flags)) return true;
    return !FT_Load_Glyph(face, static_cast<FT_UInt>(gid), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
}
}  // namespace

RasterFTFont::RasterFTFont(RasterFTFontFile *ftFile, const double *mIn, const double *tIn) {
    ftFile->addRef();
    file = ftFile;
    memcpy(m, mIn, sizeof m);
    memcpy(t, tIn, sizeof t);
    antialias = ftFile->freeType->antialias;

    size = ClampToInt32(std::floor(std::sqrt(m[2] * m[2] + m[3] * m[3]) + 0.5));
    if (size < 1) size = 1;
    textScale = std::sqrt(t[2] * t[2] + t[3] * t[3]) / size;

    FT_Face face = ftFile->face;
    double d = face->units_per_EM ? face->units_per_EM : 1000;
    if (face->bbox.xMax > kFixedPointBoxThreshold) d *= 65536;
    const double bx[2] = {double(face->bbox.xMin), double(face->bbox.xMax)};
    const double by[2] = {double(face->bbox.yMin), double(face->bbox.yMax)};
    bool first = true;
    for (double cx : bx) {
        for (double cy : by) {
            const int x = ClampToInt32((cx * m[0] + cy * m[2]) / d);
            const int y = ClampToInt32((cx * m[1] + cy * m[3]) / d);
            if (first || x < xMin) xMin = x;
            if (first || x > xMax) xMax = x;
            if (first || y < yMin) yMin = y;
            if (first || y > yMax) yMax = y;
            first = false;
        }
    }
    if (xMin == xMax) {
        xMin = 0;
        xMax = size;
    }
    if (yMin == yMax) {
        yMin = 0;
        yMax = ClampToInt32(size * kEmptyBoxHeight);
    }
    matrix = {ToFixed64(m[0]), ToFixed64(m[2]), ToFixed64(m[1]), ToFixed64(m[3])};
    outlineMatrix = {ToFixed64(t[0] / textScale), ToFixed64(t[2] / textScale), ToFixed64(t[1] / textScale),
                     ToFixed64(t[3] / textScale)};
}

RasterFTFontFile *RasterFTFont::ftFile() const { return static_cast<RasterFTFontFile *>(file); }

void RasterFTFont::makeGlyphKey(int code, int xFraction, int yFraction, GlyphKey *key) {
    if (!antialias || glyphCellHeight > kMaxSubpixelCellHeight) xFraction = yFraction = 0;
    GlyphKeyWriter w(key);
    w.put32(file->key->objectNumber);
    w.put32(file->key->generation);
    w.put32(file->key->substituteIndex);
    w.put32(size);
    for (FT_Fixed v : {matrix.xx, matrix.yx, matrix.xy, matrix.yy}) w.put32(static_cast<int32_t>(v));
    for (FT_Fixed v : {outlineMatrix.xx, outlineMatrix.yx, outlineMatrix.xy, outlineMatrix.yy})
        w.put32(static_cast<int32_t>(v));
    w.put32(antialias ? 1 : 0);
    w.put32(code);
    w.put16(xFraction);
    w.put16(yFraction);
}

bool RasterFTFont::fetchGlyph(int code, int xFraction, int /*yFraction*/, GlyphBitmap *out, GlyphFront *front) {
    return RasterFont::fetchGlyph(code, xFraction, 0, out, front);
}

bool RasterFTFont::renderGlyph(int code, int xFraction, int /*yFraction*/, GlyphBitmap *out) {
    RasterFTFontFile *ff = ftFile();
    const int gid = ff->lockedGlyphIndexFor(code);
    if (gid < 0) return false;
    const RasterFTFontFile::FaceLease lease(ff);
    FT_Face face = lease.face();
    FT_Vector offset = {xFraction * kQuarterPixel26Dot6, 0};
    FT_Set_Transform(face, &matrix, &offset);
    FT_Int32 flags = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT;
    if (ff->eightBitHinting && (std::abs(face->descender) > face->ascender || ff->fromMemory))
        flags = FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT;
    if (!LoadGlyph(face, gid, flags)) return false;
    FT_GlyphSlot slot = face->glyph;
    if (FT_Render_Glyph(slot, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO)) return false;
    const FT_Bitmap &bm = slot->bitmap;
    if (bm.width == 0 || bm.rows == 0) return false;
    out->x = -slot->bitmap_left;
    out->y = slot->bitmap_top;
    out->w = static_cast<int>(bm.width);
    out->h = static_cast<int>(bm.rows);
    out->aa = antialias;
    out->freeData = true;
    const int rowBytes = antialias ? out->w : (out->w + 7) >> 3;
    out->data = static_cast<uint8_t *>(malloc(size_t(rowBytes) * size_t(out->h)));
    if (!out->data) return false;
    const unsigned char *src = bm.buffer;
    for (int y = 0; y < out->h; ++y, src += bm.pitch) memcpy(out->data + size_t(y) * rowBytes, src, size_t(rowBytes));
    return true;
}

std::unique_ptr<RasterVectorPath> RasterFTFont::glyphOutline(int code) {
    RasterFTFontFile *ff = ftFile();
    const int gid = ff->lockedGlyphIndexFor(code);
    if (gid < 0) return nullptr;
    const RasterFTFontFile::FaceLease lease(ff);
    FT_Face face = lease.face();
    FT_Set_Transform(face, &outlineMatrix, nullptr);
    if (!LoadGlyph(face, gid, FT_LOAD_NO_BITMAP)) return nullptr;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph)) return nullptr;
    if (glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        FT_Done_Glyph(glyph);
        return nullptr;
    }
    FT_Outline_Funcs funcs = {WalkMoveTo, WalkLineTo, WalkConicTo, WalkCubicTo, 0, 0};
    auto path = std::make_unique<RasterVectorPath>();
    OutlineWalk walk{path.get(), textScale / 64};
    const FT_Error err = FT_Outline_Decompose(&reinterpret_cast<FT_OutlineGlyph>(glyph)->outline, &funcs, &walk);
    FT_Done_Glyph(glyph);
    if (err) return nullptr;
    if (walk.open) path->close(0);
    return path;
}

bool RasterFTFont::glyphExists(int code) {
    // A map made before the file is shared is only read: no lock is needed
    // unless its entries are looked up on first use.
    return ftFile()->lockedGlyphIndexFor(code) >= 0;
}
