#include "print/ui/CPrintPreviewCtrl.h"

#include <QPainter>
#include <cmath>
#include <cstdio>

#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpGraphics.h"

namespace {

// The preview leaves this many pixels around the paper (half each side).
constexpr int kMargin = 40;
constexpr plat::ARGB kWhite = 0xFFFFFFFF;
constexpr plat::ARGB kPageOutline = 0x64646464;
constexpr plat::ARGB kClipOutline = 0xC8C86464;
constexpr plat::ARGB kUnprintable = 0x649696DC;
constexpr plat::ARGB kOutside = 0x64646464;
constexpr plat::ARGB kPaperOutline = 0xC8505050;
constexpr plat::ARGB kPageOutlineOver = 0x50C8C8C8;

plat::RectF RectFOf(const tavro::PreviewRect &r) {
    return {float(r.left), float(r.top), float(r.width()), float(r.height())};
}

// Fills the part of outer that lies outside inner.
void FillOutside(plat::Graphics &g, const tavro::PreviewRect &outer, const tavro::PreviewRect &inner, plat::ARGB c) {
    const plat::SolidBrush brush(c);
    const tavro::PreviewRect in{std::max(outer.left, inner.left), std::max(outer.top, inner.top),
                                std::min(outer.right, inner.right), std::min(outer.bottom, inner.bottom)};
    if (in.empty()) {
        g.FillRectangle(brush, RectFOf(outer));
        return;
    }
    g.FillRectangle(brush, RectFOf({outer.left, outer.top, outer.right, in.top}));
    g.FillRectangle(brush, RectFOf({outer.left, in.bottom, outer.right, outer.bottom}));
    g.FillRectangle(brush, RectFOf({outer.left, in.top, in.left, in.bottom}));
    g.FillRectangle(brush, RectFOf({in.right, in.top, outer.right, in.bottom}));
}

void Outline(plat::Graphics &g, const tavro::PreviewRect &r, plat::ARGB c) {
    const plat::Pen pen(c, 1);
    plat::GraphicsPath path;
    path.AddRectangle(plat::RectF{float(r.left), float(r.top), float(r.width() - 1), float(r.height() - 1)});
    g.DrawPath(pen, path);
}

}  // namespace

CPrintPreviewCtrl::CPrintPreviewCtrl(QWidget *parent) : QWidget(parent) {
    m_imageCache.SetLimits(kCacheEntries, 0);
    m_imageCache.Clear();
}

CPrintPreviewCtrl::~CPrintPreviewCtrl() {
    m_pageImage = nullptr;
    m_lease = {};
    m_imageCache.Clear();
}

void CPrintPreviewCtrl::Render(const tavro::PreviewPaper &paper, bool autoFit, bool autoRotate, bool printMarkups) {
    m_paper = paper, m_fit = autoFit, m_rotate = autoRotate, m_markups = printMarkups;
    m_pageImage = nullptr;
    m_lease = {};
    m_layout = {};
    if (!m_book || !m_book->m_renderer || !m_book->IsOpen()) {
        Paint();
        return;
    }
    double box[4] = {0, 0, 0, 0};
    m_book->GetPageCropBox(m_page, box);
    const double unit = m_book->m_renderer->GetPageUserUnit(m_page);
    double w = unit * std::fabs(box[2] - box[0]), h = unit * std::fabs(box[3] - box[1]);
    if (m_book->m_renderer->GetPageRotate(m_page) % 180 != 0) std::swap(w, h);
    m_layout = tavro::LayoutPreview(width(), height(), paper, w, h, autoFit, autoRotate);
    if (m_layout.valid) {
        char key[32];
        snprintf(key, sizeof key, "%06d%s", m_page, printMarkups ? "+annot" : "");
        m_lease = m_imageCache.Lookup(key);
        if (m_lease) {
            m_pageImage = m_lease.get();
        } else {
            std::unique_ptr<plat::Bitmap> image;
            ++m_renders;
            if (m_book->RenderThumbnail(m_page, width() - kMargin, height() - kMargin, false, true, printMarkups,
                                        &image) &&
                image)
                m_lease = m_imageCache.Insert(key, std::move(image), true);
            m_pageImage = m_lease.get();
        }
    }
    Paint();
}

void CPrintPreviewCtrl::Paint() {
    if (m_painting) return;
    m_painting = true;
    const int w = std::max(1, width()), h = std::max(1, height());
    std::unique_ptr<plat::Bitmap> canvas = plat::Bitmap::Create(w, h, plat::PixelFormat32bppARGB);
    std::unique_ptr<plat::Graphics> g = canvas ? plat::Graphics::FromImage(canvas.get()) : nullptr;
    if (g) {
        g->SetPageUnit(plat::UnitPixel);
        g->Clear(kWhite);
        if (m_layout.valid && m_pageImage) {
            const plat::SolidBrush white(kWhite);
            g->FillRectangle(white, RectFOf(m_layout.paper));
            const plat::RectF src{0, 0, float(m_pageImage->GetWidth()), float(m_pageImage->GetHeight())};
            const tavro::PreviewRect &p = m_layout.page;
            if (m_rotate && m_layout.rotated) {
                // Turned a quarter clockwise: the image's top edge runs down the right side.
                const plat::PointF corners[3] = {
                    {float(p.right), float(p.top)}, {float(p.right), float(p.bottom)}, {float(p.left), float(p.top)}};
                g->DrawImage(m_pageImage, corners, 3, src);
            } else {
                g->DrawImage(m_pageImage, RectFOf(p), src);
            }
            Outline(*g, p, kPageOutline);
            if (!m_layout.clip.empty()) Outline(*g, m_layout.clip, kClipOutline);
            FillOutside(*g, m_layout.paper, m_layout.printable, kUnprintable);
            FillOutside(*g, {0, 0, w, h}, m_layout.paper, kOutside);
            Outline(*g, m_layout.paper, kPaperOutline);
            Outline(*g, p, kPageOutlineOver);
        }
        g.reset();
        plat::BitmapData bits;
        if (canvas->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat32bppARGB, &bits) == plat::Ok) {
            m_picture = QImage(bits.Scan0, w, h, bits.Stride, QImage::Format_ARGB32).copy();
            canvas->UnlockBits(&bits);
        }
    }
    m_painting = false;
    update();
}

void CPrintPreviewCtrl::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (!m_picture.isNull()) painter.drawImage(0, 0, m_picture);
}

void CPrintPreviewCtrl::resizeEvent(QResizeEvent *) {
    if (m_paper.widthPx > 0) Render(m_paper, m_fit, m_rotate, m_markups);
}
