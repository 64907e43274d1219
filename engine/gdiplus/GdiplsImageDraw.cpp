// Printer bands of bitmaps, the opacity colour matrix and the rows of
// stencil masks.
#include "gdiplus/GdiplsImageDraw.h"

#include <algorithm>
#include <cstring>

#include "core/ImageSampleReader.h"

namespace {

constexpr int kAlphaRow = 3;
constexpr int kBitsPerRowUnit = 32;
constexpr int kBytesPerRowUnit = 4;

}  // namespace

plat::Rect PointsBoundingRect(const plat::Point *points) {
    int minX = points[0].X, maxX = points[0].X, minY = points[0].Y, maxY = points[0].Y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, points[i].X);
        maxX = std::max(maxX, points[i].X);
        minY = std::min(minY, points[i].Y);
        maxY = std::max(maxY, points[i].Y);
    }
    return plat::Rect{minX, minY, maxX - minX, maxY - minY};
}

void tavro::GridCellCorners(const plat::Point *P, int j, int k, int columns, int rows, plat::Point *corners) {
    // 64-bit products: corners may lie far outside the page.
    const int64_t dx1 = int64_t(P[1].X) - P[0].X, dy1 = int64_t(P[1].Y) - P[0].Y;
    const int64_t dx2 = int64_t(P[2].X) - P[0].X, dy2 = int64_t(P[2].Y) - P[0].Y;
    auto corner = [&](int jj, int kk) {
        return plat::Point{int(P[0].X + kk * dx1 / columns + jj * dx2 / rows),
                           int(P[0].Y + kk * dy1 / columns + jj * dy2 / rows)};
    };
    corners[0] = corner(j, k);
    corners[1] = corner(j, k + 1);
    corners[2] = corner(j + 1, k);
    corners[3] = corner(j + 1, k + 1);
}

void tavro::ImageBandGrid(int bitsPerPixel, int width, int height, int *columns, int *rows) {
    const int64_t rowSize = (int64_t(bitsPerPixel) * width + kBitsPerRowUnit - 1) / kBitsPerRowUnit * kBytesPerRowUnit;
    // The smallest count n with size / n <= the limit (integer division).
    auto smallest = [](int64_t size) { return size / (kMaxImageBandBytes + 1) + 1; };
    int64_t c = rowSize > kMaxImageBandBytes ? smallest(rowSize) : 1;
    int64_t r = 1;
    if (rowSize * height / c > kMaxImageBandBytes) r = std::max<int64_t>(2, (smallest(rowSize * height) + c - 1) / c);
    // Bands no thinner than a pixel.
    *columns = int(std::clamp<int64_t>(c, 1, std::max(width, 1)));
    *rows = int(std::clamp<int64_t>(r, 1, std::max(height, 1)));
}

plat::Status DrawImageBanded(plat::Graphics *graphics, plat::Bitmap *bitmap, const plat::Point *P,
                             const plat::ImageAttributes *attributes) {
    const int width = bitmap->GetWidth(), height = bitmap->GetHeight();
    int columns, rows;
    tavro::ImageBandGrid(plat::GetPixelFormatSize(bitmap->GetPixelFormat()), width, height, &columns, &rows);
    auto pointsOf = [](const plat::Point &a, const plat::Point &b, const plat::Point &c, plat::PointF *out) {
        out[0] = {float(a.X), float(a.Y)};
        out[1] = {float(b.X), float(b.Y)};
        out[2] = {float(c.X), float(c.Y)};
    };
    plat::PointF points[3];
    if (columns == 1 && rows == 1) {
        pointsOf(P[0], P[1], P[2], points);
        return graphics->DrawImage(bitmap, points, 3, plat::RectF{0, 0, float(width), float(height)}, attributes);
    }
    plat::Status status = plat::Ok;
    for (int j = 0; j < rows; ++j) {
        const int y0 = int(int64_t(j) * height / rows), y1 = int(int64_t(j + 1) * height / rows);
        for (int k = 0; k < columns; ++k) {
            const int x0 = int(int64_t(k) * width / columns), x1 = int(int64_t(k + 1) * width / columns);
            plat::Point corners[4];
            tavro::GridCellCorners(P, j, k, columns, rows, corners);
            if (!graphics->IsVisible(PointsBoundingRect(corners))) continue;
            pointsOf(corners[0], corners[1], corners[2], points);
            status = graphics->DrawImage(bitmap, points, 3,
                                         plat::RectF{float(x0), float(y0), float(x1 - x0), float(y1 - y0)}, attributes);
        }
    }
    return status;
}

void SetAlphaColorMatrix(plat::ImageAttributes *attributes, float alpha) {
    plat::ColorMatrix cm;
    cm.m[kAlphaRow][kAlphaRow] = alpha;
    attributes->SetColorMatrix(cm);
}

MaskRowSource::MaskRowSource(Stream *stream, int widthA, int heightA, uint8_t valueA)
    : value(valueA), width(widthA), height(heightA) {
    if (stream) reader = std::make_unique<ImageSampleReader>(stream, width, 1, 1);
}

MaskRowSource::~MaskRowSource() = default;

bool MaskRowSource::readRow(uint8_t *out) {
    if (!reader || rowsRead >= height) return false;
    const unsigned char *line = reader->readLine();
    if (!line) {
        // A short stream stops here rather than claiming more rows.
        rowsRead = height;
        return false;
    }
    ++rowsRead;
    for (int x = 0; x < width; ++x) out[x] = uint8_t(line[x] ^ value);
    return true;
}

void MaskRowSource::skipRest() {
    while (reader && rowsRead < height && reader->readLine()) ++rowsRead;
    rowsRead = height;
}
