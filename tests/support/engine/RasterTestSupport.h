#pragma once
// Rasters over small pixmaps for the rasterizer's tests and benchmarks
// (header only: users link the engine).
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "geometry/RasterVectorPath.h"
#include "raster/RasterCore.h"
#include "raster/RasterPixmap.h"

namespace tavro {

struct TestRaster {
    std::unique_ptr<RasterPixmap> pixmap;
    std::unique_ptr<RasterCore> core;

    TestRaster(int w, int h, int mode, bool alpha, bool antialias = false)
        : pixmap(std::make_unique<RasterPixmap>(w, h, 1, mode, alpha, true)),
          core(std::make_unique<RasterCore>(pixmap.get(), antialias ? 1 : 0,
                                            static_cast<const RasterHalftoneParams *>(nullptr), nullptr, nullptr)) {}

    RasterCore &operator*() const { return *core; }
    RasterCore *operator->() const { return core.get(); }

    // Pixel (x, y) in red-green-blue order (one byte for mono modes).
    std::vector<uint8_t> pixel(int x, int y) const {
        uint8_t c[3] = {};
        pixmap->getPixel(x, y, c);
        return std::vector<uint8_t>(c, c + RasterComponents(pixmap->mode));
    }
    uint8_t alpha(int x, int y) const { return pixmap->alpha[static_cast<size_t>(y) * pixmap->width + x]; }
    std::vector<uint8_t> data() const {
        return std::vector<uint8_t>(pixmap->data, pixmap->data + static_cast<size_t>(pixmap->rowSize) * pixmap->height);
    }
    std::vector<uint8_t> alphaPlane() const {
        if (!pixmap->alpha) return {};
        return std::vector<uint8_t>(pixmap->alpha, pixmap->alpha + static_cast<size_t>(pixmap->width) * pixmap->height);
    }
    void fill(uint8_t value, uint8_t alphaValue) {
        memset(pixmap->data, value, static_cast<size_t>(pixmap->rowSize) * pixmap->height);
        if (pixmap->alpha) memset(pixmap->alpha, alphaValue, static_cast<size_t>(pixmap->width) * pixmap->height);
    }
    // Rows as strings: '#' first byte 0, '.' 255, '+' anything between.
    std::vector<std::string> picture() const {
        std::vector<std::string> rows;
        for (int y = 0; y < pixmap->height; ++y) {
            std::string s;
            for (int x = 0; x < pixmap->width; ++x) {
                const uint8_t v = pixel(x, y)[0];
                s += v == 0 ? '#' : v == 255 ? '.' : '+';
            }
            rows.push_back(s);
        }
        return rows;
    }
    // Painted pixels: those whose first byte differs from `background`.
    int countDifferent(uint8_t background) const {
        int n = 0;
        for (int y = 0; y < pixmap->height; ++y)
            for (int x = 0; x < pixmap->width; ++x) n += pixel(x, y)[0] != background;
        return n;
    }
};

// Closed subpaths: an axis-parallel rectangle, an ellipse of four cubics,
// a triangle.
inline void AppendRect(RasterVectorPath &p, double x0, double y0, double x1, double y1) {
    p.moveTo(x0, y0);
    p.lineTo(x1, y0);
    p.lineTo(x1, y1);
    p.lineTo(x0, y1);
    p.close(0);
}
inline void AppendEllipse(RasterVectorPath &p, double cx, double cy, double rx, double ry) {
    const double k = 0.55228475;  // control distance of a quarter circle
    p.moveTo(cx + rx, cy);
    p.curveTo(cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry);
    p.curveTo(cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy);
    p.curveTo(cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry);
    p.curveTo(cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy);
    p.close(0);
}
inline void AppendTriangle(RasterVectorPath &p, double x0, double y0, double x1, double y1, double x2, double y2) {
    p.moveTo(x0, y0);
    p.lineTo(x1, y1);
    p.lineTo(x2, y2);
    p.close(0);
}

inline void FillRandom(uint8_t *p, size_t n, std::mt19937 &rng) {
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(rng());
}

}  // namespace tavro
