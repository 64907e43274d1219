// Page space to layout, client and image pixels and back.
#include <cmath>

#include "book/CMyPDF.h"
#include "book/CPDFBook.h"

namespace {

constexpr double kPointsPerInch = 72;

tavro::CropBox CropOf(CMyPDF &renderer, int page) {
    double box[4] = {0, 0, 0, 0};
    renderer.GetPageCropBox(page, box);
    return {box[0], box[1], box[2], box[3]};
}

}  // namespace

tavro::PageFrame CPDFBook::PageFrameFor(int page, bool clientSpace) {
    tavro::PageFrame frame;
    if (!IsOpen() || m_pageCount < 1) return frame;
    const int p = ClampPage(page);
    frame.rect = GetPageLayoutRect(page);
    if (clientSpace) {
        const tavro::BookPoint scroll = ScrollPosition();
        frame.rect = frame.rect.offset(-scroll.x, -scroll.y);
    }
    frame.theta = tavro::TotalRotation(m_renderer->m_rotation, m_renderer->GetPageRotate(p));
    if (m_wholePageBitmaps) frame.rect = tavro::WholePageShift(frame.rect, frame.theta);
    frame.scale = m_renderer->m_resolution / kPointsPerInch * m_renderer->GetPageUserUnit(p);
    frame.crop = CropOf(*m_renderer, p);
    return frame;
}

tavro::BookPoint CPDFBook::PagePointToDeviceD(int page, double x, double y) {
    if (!IsOpen() || m_pageCount < 1) return {};
    return tavro::PageToPixelPoint(PageFrameFor(page, false), x, y);
}

plat::ui::Rect CPDFBook::PageAreaToDevice(int page, double x0, double y0, double x1, double y1) {
    if (!IsOpen() || m_pageCount < 1) return {};
    const tavro::PageFrame frame = PageFrameFor(page, false);
    double ax, ay, bx, by;
    if (!tavro::PageToPixel(frame, x0, y0, &ax, &ay) || !tavro::PageToPixel(frame, x1, y1, &bx, &by)) return {};
    return plat::ui::Rect{tavro::ClampedPixel(ax), tavro::ClampedPixel(ay), tavro::ClampedPixel(bx),
                          tavro::ClampedPixel(by)}
        .normalized();
}

tavro::BookPoint CPDFBook::PagePointToDevice(int page, float x, float y) {
    if (!IsOpen() || m_pageCount < 1) return {};
    return tavro::PageToPixelPoint(PageFrameFor(page, true), x, y);
}

void CPDFBook::PagePointsToDevice(int page, const double *points, tavro::BookPoint *out, int count) {
    const tavro::PageFrame frame = PageFrameFor(page, true);
    const bool open = IsOpen() && m_pageCount > 0;
    for (int i = 0; i < count; ++i)
        out[i] = open ? tavro::PageToPixelPoint(frame, points[2 * i], points[2 * i + 1]) : tavro::BookPoint{};
}

void CPDFBook::PagePointsToDeviceF(int page, const float *points, tavro::BookPoint *out, int count) {
    const tavro::PageFrame frame = PageFrameFor(page, true);
    const bool open = IsOpen() && m_pageCount > 0;
    for (int i = 0; i < count; ++i)
        out[i] = open ? tavro::PageToPixelPoint(frame, points[2 * i], points[2 * i + 1]) : tavro::BookPoint{};
}

plat::ui::Rect CPDFBook::PageRectToDevice(int page, const double *rect) {
    if (!IsOpen() || m_pageCount < 1) return {};
    const tavro::PageFrame f = PageFrameFor(page, true);
    // Distances from the crop origin are rounded to whole pixels first.
    const auto d = [&](double v, double origin) { return tavro::ClampedPixel((v - origin) * f.scale + 0.5); };
    const int32_t dx0 = d(rect[0], f.crop.x0), dy0 = d(rect[1], f.crop.y0);
    const int32_t dx1 = d(rect[2], f.crop.x0), dy1 = d(rect[3], f.crop.y0);
    const plat::ui::Rect &r = f.rect;
    plat::ui::Rect out;
    switch (f.theta) {
        case 0: out = {r.left + dx0, r.bottom - dy0, r.left + dx1, r.bottom - dy1}; break;
        case 90: out = {r.left + dy0, r.top + dx0, r.left + dy1, r.top + dx1}; break;
        case 180: out = {r.right - dx0, r.top + dy0, r.right - dx1, r.top + dy1}; break;
        case 270: out = {r.right - dy0, r.bottom - dx0, r.right - dy1, r.bottom - dx1}; break;
        default: return {};
    }
    return out.normalized();
}

bool CPDFBook::DevicePointToPage(int x, int y, PagePoint *point) {
    if (!IsOpen() || m_pageCount < 1 || !point) return false;
    const int page = PageFromPoint(&point->page, x, y);
    if (page < 1) return false;
    double px, py;
    tavro::PixelToPage(PageFrameFor(page, false), x, y, &px, &py);
    point->x = double(float(px));
    point->y = double(float(py));
    return true;
}

bool CPDFBook::DeviceToPagePoint(float *x, float *y, int *page, int cx, int cy) {
    *x = *y = 0;
    if (!IsOpen() || m_pageCount < 1) return false;
    const tavro::BookPoint scroll = ScrollPosition();
    int found = -1;
    PageFromPoint(&found, cx + scroll.x, cy + scroll.y);
    if (page) *page = found;
    double px, py;
    tavro::PixelToPage(PageFrameFor(found, true), cx, cy, &px, &py);
    *x = float(px);
    *y = float(py);
    return true;
}

bool CPDFBook::DeviceToPagePointOn(int page, float *x, float *y, int cx, int cy) {
    *x = *y = 0;
    if (!IsOpen() || page < 1 || page > m_pageCount) return false;
    double px, py;
    if (!tavro::PixelToPage(PageFrameFor(page, true), cx, cy, &px, &py)) return false;
    *x = float(px);
    *y = float(py);
    return true;
}

int CPDFBook::ShownPageRotation(int page) {
    if (!IsOpen() || page < 1 || page > m_pageCount) return 0;
    return tavro::TotalRotation(m_renderer->m_rotation, m_renderer->GetPageRotate(page));
}

void CPDFBook::DeviceRectToPage(const plat::ui::Rect &rect, double *out, int *page) {
    out[0] = out[1] = out[2] = out[3] = 0;
    if (!IsOpen() || m_pageCount < 1) return;
    const tavro::BookPoint scroll = ScrollPosition();
    int found = -1;
    PageFromPoint(&found, (rect.left + rect.right) / 2 + scroll.x, (rect.top + rect.bottom) / 2 + scroll.y);
    if (page) *page = found;
    const tavro::PageFrame frame = PageFrameFor(found, true);
    tavro::PixelToPage(frame, rect.left, rect.top, &out[0], &out[1]);
    tavro::PixelToPage(frame, rect.right, rect.bottom, &out[2], &out[3]);
    if (out[0] > out[2]) std::swap(out[0], out[2]);
    if (out[1] > out[3]) std::swap(out[1], out[3]);
}

plat::ui::Rect CPDFBook::PageRectToImage(int page, const double *rect, double resolution) {
    if (!IsOpen() || m_pageCount < 1) return {};
    const int p = ClampPage(page);
    const tavro::CropBox crop = CropOf(*m_renderer, p);
    const int rotate = m_renderer->GetPageRotate(p);
    resolution *= m_renderer->GetPageUserUnit(p);
    double ax, ay, bx, by;
    tavro::PageToImage(rotate, crop, resolution, rect[0], rect[1], &ax, &ay);
    tavro::PageToImage(rotate, crop, resolution, rect[2], rect[3], &bx, &by);
    return plat::ui::Rect{tavro::ClampedPixel(std::floor(ax)), tavro::ClampedPixel(std::floor(ay)),
                          tavro::ClampedPixel(std::floor(bx)), tavro::ClampedPixel(std::floor(by))}
        .normalized();
}

tavro::BookPoint CPDFBook::PagePointToImage(int page, float x, float y, double resolution) {
    if (!IsOpen() || m_pageCount < 1) return {};
    const int p = ClampPage(page);
    double ix, iy;
    tavro::PageToImage(m_renderer->GetPageRotate(p), CropOf(*m_renderer, p),
                       resolution * m_renderer->GetPageUserUnit(p), x, y, &ix, &iy);
    return {tavro::ClampedPixel(ix + 0.5), tavro::ClampedPixel(iy + 0.5)};
}

void CPDFBook::ImageRectToPage(int page, const plat::ui::Rect &rect, double *out, double resolution) {
    out[0] = out[1] = out[2] = out[3] = 0;
    if (!IsOpen() || m_pageCount < 1) return;
    const int p = ClampPage(page);
    const tavro::CropBox crop = CropOf(*m_renderer, p);
    const int rotate = m_renderer->GetPageRotate(p);
    resolution *= m_renderer->GetPageUserUnit(p);
    tavro::ImageToPage(rotate, crop, resolution, rect.left, rect.top, &out[0], &out[1]);
    tavro::ImageToPage(rotate, crop, resolution, rect.right, rect.bottom, &out[2], &out[3]);
}

tavro::BookPoint CPDFBook::PagePointToBox(int page, int rotation, float x, float y, float l, float t, float r,
                                          float b) {
    double ox, oy;
    PagePointToBoxD(&ox, &oy, page, rotation, x, y, l, t, r, b);
    return {tavro::ClampedPixel(ox), tavro::ClampedPixel(oy)};
}

void CPDFBook::PagePointToBoxD(double *outX, double *outY, int page, int rotation, double x, double y, double l,
                               double t, double r, double b) {
    *outX = *outY = 0;
    if (!IsOpen() || m_pageCount < 1) return;
    tavro::PageToBox(CropOf(*m_renderer, ClampPage(page)), rotation, x, y, l, t, r, b, outX, outY);
}

double CPDFBook::ComputeFitScale(double zoom, int page, int rotation, double l, double t, double r, double b) {
    if (!IsOpen() || m_pageCount < 1) return 0;
    return tavro::FitScale(zoom, CropOf(*m_renderer, ClampPage(page)), rotation, l, t, r, b);
}
