// Drawing the layer into the view's back buffer: the field tints, the
// focus frame, placeholders, combo buttons and the open editor.
#include <algorithm>
#include <cmath>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/fieldedit/CAnnotTextEdit.h"
#include "annotations/fieldedit/DrawRotatedFieldFrame.h"
#include "annotations/model/AnnotDrawing.h"
#include "book/BookRenderer.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "core/DynString.h"
#include "document/FieldFlags.h"
#include "document/PageAnnotation.h"
#include "forms/CFormModel.h"
#include "forms/FormText.h"
#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpPen.h"
#include "view/widget/CLayerWidget.h"
#include "view/widget/CTintBitmap.h"
#include "view/widget/WidgetPlaceholder.h"

namespace {

// The focus frame's pens: normal fields and required ones, 2 pixels wide.
constexpr uint32_t kFocusArgb = 0xC80078FF;
constexpr uint32_t kRequiredFocusArgb = 0xC8FF7800;
constexpr float kFocusWidth = 2;
// Widgets this far outside the part being painted are not drawn.
constexpr int kPaintMargin = 4;
// A placeholder's opacity, and the points of an inch.
constexpr uint8_t kPlaceholderAlpha = 200;
constexpr double kPointsPerInch = 72;

}  // namespace

void CLayerWidget::Draw(tavro::ViewDC *dc) {
    if (m_painting || !IsShown() || !dc || !m_book) return;
    if (!m_formModel || !m_editingService || m_book->m_pageTurnTool) {
        IsActive();
        if (!m_formModel || !m_editingService || m_book->m_pageTurnTool) return;
    }
    m_painting = true;
    int first = 0, last = -1;
    m_book->GetVisiblePageRange(&first, &last);
    for (int page = std::max(first, 1); page <= last; ++page)
        if (m_book->IsPageVisible(page)) PaintPage(dc, page);
    m_painting = false;
    if (m_activeEditor) m_activeEditor->Paint(dc);
    PaintChoiceEditors(dc);
    PaintFlash(dc);
}

void CLayerWidget::PaintPage(tavro::ViewDC *dc, int page) {
    const plat::ui::Rect clip =
        dc->clip.isEmpty() ? plat::ui::Rect{0, 0, dc->pixels.width, dc->pixels.height} : dc->clip;
    struct Shown {
        plat::ui::Rect device;
        int32_t flags;
        bool focused, pushButton;
        // A combo's button: the inner rectangle and its turn in degrees.
        bool combo = false;
        plat::ui::Rect inner{};
        int rotation = 0;
    };
    const int viewRotation = m_book->m_renderer ? m_book->m_renderer->m_rotation.load() : 0;
    std::vector<Shown> shown;
    std::vector<tavro::WidgetPlaceholder> placeholders;
    {
        tavro::AnnotPageSelection selection(*m_editingService, page);
        if (!selection.locked()) return;
        const int count = m_editingService->GetAnnotCount();
        for (int i = 0; i < count; ++i) {
            PageAnnotation *a = m_editingService->GetAnnot(i);
            const DynString *subtype = m_editingService->GetAnnotSubtype(i);
            if (!a || a->ref.num < 1 || !subtype || subtype->compareCStr("Widget") != 0 ||
                !m_editingService->IsVisible(i))
                continue;
            const plat::ui::Rect d = m_book->PageRectToDevice(page, a->rect).normalized();
            if (d.inflated(kPaintMargin).intersected(clip).isEmpty()) continue;
            const int field = m_formModel->FindFieldByWidget(a->ref.num);
            if (field < 0) continue;
            const int32_t flags = m_formModel->GetFieldFlags(field);
            if (flags & tavro::kFfReadOnly) continue;
            const DynString *type = m_formModel->GetFieldType(field);
            const bool push = type && type->compareCStr("Btn") == 0 && (flags & tavro::kFfPushButton);
            Shown s{d, flags, a->ref.num == m_focusedWidget, push};
            if (type && type->compareCStr("Ch") == 0 && (flags & tavro::kFfCombo) && !IsQuizLine(a->ref.num)) {
                double r = 0, g = 0, b = 0;
                const double e = m_editingService->GetColor(i, &r, &g, &b) ? m_editingService->GetBorderWidth(i) : 0;
                const double inner[4] = {std::min(a->rect[0], a->rect[2]) + e, std::min(a->rect[1], a->rect[3]) + e,
                                         std::max(a->rect[0], a->rect[2]) - e, std::max(a->rect[1], a->rect[3]) - e};
                s.combo = true;
                s.inner = m_book->PageRectToDevice(page, inner).normalized();
                s.rotation = ((m_editingService->GetRotation(i) + viewRotation) % 360 + 360) % 360;
            }
            if (type && type->compareCStr("Tx") == 0 && !(s.focused && m_activeEditor))
                ReadPlaceholder(i, field, d, viewRotation, &placeholders);
            shown.push_back(s);
        }
    }
    for (const Shown &s : shown) {
        const bool required = (s.flags & tavro::kFfRequired) != 0;
        if (s.focused) {
            if (m_showFocusFrame && dc->graphics) {
                const plat::Pen pen(required ? kRequiredFocusArgb : kFocusArgb, kFocusWidth);
                const plat::SmoothingMode smoothing = dc->graphics->GetSmoothingMode();
                dc->graphics->SetSmoothingMode(plat::SmoothingModeHighQuality);
                const plat::ui::Rect &r = s.device;
                const float x0 = float(r.left) + kFocusWidth / 2, y0 = float(r.top) + kFocusWidth / 2;
                const float x1 = float(r.right) - kFocusWidth / 2, y1 = float(r.bottom) - kFocusWidth / 2;
                dc->graphics->DrawLine(pen, x0, y0, x1, y0);
                dc->graphics->DrawLine(pen, x1, y0, x1, y1);
                dc->graphics->DrawLine(pen, x1, y1, x0, y1);
                dc->graphics->DrawLine(pen, x0, y1, x0, y0);
                dc->graphics->SetSmoothingMode(smoothing);
            }
        } else if (m_highlightFields && !s.pushButton) {
            (required ? m_requiredTint : m_normalTint)->Draw(dc, s.device);
        }
        // An open combo editor draws its own button.
        if (s.combo && !(s.focused && m_activeEditor) && dc->graphics)
            DrawRotatedFieldFrame(s.inner, false, dc->graphics, s.rotation);
    }
    for (const tavro::WidgetPlaceholder &p : placeholders) tavro::DrawWidgetPlaceholder(dc->graphics, p);
}

void CLayerWidget::ReadPlaceholder(int index, int field, const plat::ui::Rect &device, int viewRotation,
                                   std::vector<tavro::WidgetPlaceholder> *out) {
    if (!tavro::TextStringToU16(m_formModel->GetFieldValue(field).get()).empty()) return;
    const tavro::DynStringPtr contents = m_editingService->GetStringValue(index, "Contents");
    tavro::WidgetPlaceholder p;
    p.text = contents ? tavro::TextStringToU16(contents.get()) : std::u16string();
    if (p.text.empty()) return;
    const double pixels = tavro::RendererResolution(m_book) / kPointsPerInch;
    double r = 0, g = 0, b = 0;
    const double border =
        m_editingService->GetColor(index, &r, &g, &b) ? 2 * m_editingService->GetBorderWidth(index) : 1;
    p.device = device;
    p.quarterTurns = ((m_editingService->GetRotation(index) + viewRotation) % 360 + 360) % 360 / 90;
    p.fontPixels = m_editingService->GetFontSize(index) * pixels;
    p.insetPixels = std::max(1.0, border * pixels);
    p.quadding = m_editingService->GetAlignment(index);
    r = g = b = 0;
    m_editingService->GetTextColor(index, &r, &g, &b);
    auto channel = [](double c) { return uint8_t(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
    p.argb = plat::MakeARGB(kPlaceholderAlpha, channel(r), channel(g), channel(b));
    out->push_back(std::move(p));
}
