// Drawing the editor into the view's back buffer: the annotation's freshly
// built appearance, the frame, the selection and the caret.
#include <algorithm>
#include <cmath>

#include "annotations/model/AnnotDrawing.h"
#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "annotations/richedit/EditorCaret.h"
#include "annotations/richedit/EditorPixels.h"
#include "book/BookPaint.h"
#include "book/BookRenderer.h"
#include "book/CPDFBook.h"
#include "book/CPageImageCache.h"
#include "document/PageAnnotation.h"
#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpGraphics.h"
#include "ui/core/Window.h"
#include "writer/RichTextDoc.h"

namespace {

// The frame's colour and width.
constexpr uint32_t kFrameArgb = 0x640000FF;
constexpr double kFrameWidth = 2;
constexpr double kPointsPerInch = 72;

double SegmentDistance(double px, double py, TFPoint a, TFPoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
    const double t = len > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len, 0.0, 1.0) : 0;
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

uint32_t Blend(uint32_t dst, uint32_t argb) {
    const uint32_t a = argb >> 24;
    auto ch = [&](int shift) {
        const uint32_t s = (argb >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        return ((s * a + d * (255 - a)) / 255) << shift;
    };
    return (dst & 0xFF000000) | ch(16) | ch(8) | ch(0);
}

}  // namespace

void CAnnotRichTextEdit::Paint(tavro::ViewDC *dc) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!IsOpen() || !m_visible || !dc || !dc->pixels) return;
    DrawAnnotImage(dc);
    if (m_showFrame) DrawFrame(dc);
    DrawSelection(dc);
    DrawCaret(dc);
}

void CAnnotRichTextEdit::DrawAnnotImage(tavro::ViewDC *dc) {
    tavro::DrawEditedAnnotImage(dc, m_book, m_view, m_windowRect, m_page, m_annot, m_annotRect);
}

void CAnnotRichTextEdit::DrawFrame(tavro::ViewDC *dc) {
    double f[4] = {std::min(m_frameBox[0], m_frameBox[2]), std::min(m_frameBox[1], m_frameBox[3]),
                   std::max(m_frameBox[0], m_frameBox[2]), std::max(m_frameBox[1], m_frameBox[3])};
    if (m_typewriter) {
        f[0] = std::min(f[0], m_initialFrameBox[0]), f[1] = std::min(f[1], m_initialFrameBox[1]);
        f[2] = std::max(f[2], m_initialFrameBox[2]), f[3] = std::max(f[3], m_initialFrameBox[3]);
    }
    const TQuad q = TextRectToDevice(f);
    tavro::EachPixelIn(*dc, q, kFrameWidth, [&](int x, int y, uint32_t *p) {
        const double px = x + 0.5, py = y + 0.5;
        for (int i = 0; i < 4; ++i)
            if (SegmentDistance(px, py, q.p[i], q.p[(i + 1) % 4]) <= kFrameWidth / 2) {
                *p = Blend(*p, kFrameArgb);
                return;
            }
    });
    if (m_typewriter) return;
    // The widening handle: a triangle pointing right at the middle of the
    // right edge.
    const double resolution = tavro::RendererResolution(m_book);
    const double px = kPointsPerInch / (resolution > 0 ? resolution : kPointsPerInch), h = HandleSize() * px;
    const double ymid = (f[1] + f[3]) / 2;
    const TQuad t(TextToDevice({f[2] + px, ymid + h}), TextToDevice({f[2] + px, ymid - h}),
                  TextToDevice({f[2] + h, ymid}), TextToDevice({f[2] + h, ymid}));
    tavro::EachPixelIn(*dc, t, 0, [&](int x, int y, uint32_t *p) {
        if (t.ContainsPoint(x + 0.5, y + 0.5)) *p = Blend(*p, kFrameArgb);
    });
}

void CAnnotRichTextEdit::DrawSelection(tavro::ViewDC *dc) {
    const int n = CellCount();
    if (SelectionEmpty() || int(m_cellBoxes.size()) < n || m_lineRanges.empty() || ComposingHangul()) return;
    const int lo = std::min(m_anchor, m_caret), hi = std::min(std::max(m_anchor, m_caret), n) - 1;
    const int firstLine = LineOfPos(lo, false), lastLine = LineOfPos(hi, false);
    if (firstLine < 0 || lastLine < 0) return;
    for (int line = firstLine; line <= lastLine; ++line) {
        const int a = std::max(lo, int(m_lineRanges[size_t(line)][0]));
        const int b = std::min(hi, int(m_lineRanges[size_t(line)][1]));
        if (b < a) continue;
        Box band = CellBox(a);
        for (int i = a; i <= b; ++i) {
            Box c = CellBox(i);
            if (i == b && c[2] == c[0]) c[2] = c[0] + (c[3] - c[1]) / 5;
            band[0] = std::min(band[0], c[0]);
            band[2] = std::max(band[2], c[2]);
        }
        const TQuad q = TextRectToDevice(band.data());
        tavro::PaintSelectionBand(*dc, q, m_composing);
    }
}

void CAnnotRichTextEdit::DrawCaret(tavro::ViewDC *dc) {
    if (!m_caretShown || m_caretWidth < 1 || m_caretHeight < 1) return;
    TQuad q;
    if (!GetCaretQuad(&q)) return;
    tavro::PaintCaret(*dc, q, ComposingHangul());
}
