#include "annotations/richedit/CAnnotRichTextEdit.h"

#include <algorithm>
#include <cmath>

#include "annotations/edit/EditorLocks.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/model/AnnotDrawing.h"
#include "annotations/model/CTavroAnnotation.h"
#include "annotations/richedit/EditorCaret.h"
#include "annotations/richedit/EditorPageHold.h"
#include "annotations/richedit/EditorPixels.h"
#include "annotations/richedit/RichEditLayoutEditor.h"
#include "book/BookRenderer.h"
#include "book/CPDFBook.h"
#include "core/DynString.h"
#include "document/DocCatalog.h"
#include "document/PageAnnotation.h"
#include "ui/core/InputMethod.h"
#include "ui/core/Services.h"
#include "ui/core/Window.h"
#include "writer/RichTextDoc.h"
#include "writer/fonts/FontManager.h"

namespace {

constexpr int kBaseDpi = 96;
constexpr int kPlacementMargin = 10;
constexpr int kHandleSize = 6;
// The caret is this many pixels wide.
constexpr int kCaretPixels = 2;
constexpr double kPointsPerInch = 72;

int Scaled(int pixels) {
    const int dpi = CAnnotRichTextEdit::ScreenResolution();
    return dpi > kBaseDpi ? dpi * pixels / kBaseDpi : pixels;
}

}  // namespace

int CAnnotRichTextEdit::ScreenResolution() { return plat::screenMetrics().dpi; }
int CAnnotRichTextEdit::PlacementMarginX() { return Scaled(kPlacementMargin); }
int CAnnotRichTextEdit::PlacementMarginY() { return Scaled(kPlacementMargin); }
int CAnnotRichTextEdit::HandleSize() { return Scaled(kHandleSize); }

CAnnotRichTextEdit::CAnnotRichTextEdit(CPDFBook *book) : m_book(book) {}

CAnnotRichTextEdit::~CAnnotRichTextEdit() {
    StopBlink();
    if (IsOpen()) LoadFromAnnot(nullptr, nullptr, nullptr);
}

void CAnnotRichTextEdit::Create(plat::Window *view, const plat::ui::Rect &rect) {
    m_view = view;
    m_windowRect = rect;
}

void CAnnotRichTextEdit::Show(bool show) {
    if (m_visible == show) return;
    if (!show) InvalidateBox(2, 2, 0);
    m_visible = show;
    if (show) {
        StartBlink();
        InvalidateBox(2, 2, 0);
    } else {
        StopBlink();
    }
}

intptr_t CAnnotRichTextEdit::SendToParent(int code, intptr_t lParam) { return m_view ? m_view->send(code, lParam) : 0; }

void CAnnotRichTextEdit::PostToParent(int code, intptr_t lParam) {
    if (m_view) m_view->post(code, lParam);
}

// --- coordinate spaces

TFPoint CAnnotRichTextEdit::GetTextOrigin() const {
    const double *t = m_textBox;
    if (m_baselineBox && m_baselineAngle != 0) {
        const double *f = m_firstLineBox;
        // The box's left edge, not the first line's indented start.
        const double mx = m_textToAnnot[2] * f[1];
        const double my = m_textToAnnot[3] * f[1];
        return {m_baselineBox[0] - m_annotRect[0] - mx, m_baselineBox[1] - m_annotRect[1] - my};
    }
    switch (m_rotation) {
        case 90: return {t[0], t[1]};
        case 180: return {t[2], t[1]};
        case 270: return {t[2], t[3]};
        default: return {t[0], t[3]};
    }
}

TFPoint CAnnotRichTextEdit::DeviceToAnnot(tavro::BookPoint p) const {
    float x = 0, y = 0;
    if (!m_book || !m_book->DeviceToPagePointOn(m_page, &x, &y, p.x, p.y)) return {0, 0};
    return {x - m_annotRect[0], y - m_annotRect[1]};
}

TFPoint CAnnotRichTextEdit::DeviceToText(tavro::BookPoint p) const {
    const TFPoint a = DeviceToAnnot(p);
    const TFPoint o = GetTextOrigin();
    const double x = a.x - o.x, y = a.y - o.y;
    if (!m_rotated) return {x, y};
    return {m_annotToText[0] * x + m_annotToText[2] * y, m_annotToText[1] * x + m_annotToText[3] * y};
}

TFPoint CAnnotRichTextEdit::TextToAnnot(TFPoint p) const {
    const TFPoint o = GetTextOrigin();
    if (!m_rotated) return {o.x + p.x, o.y + p.y};
    return {o.x + m_textToAnnot[0] * p.x + m_textToAnnot[2] * p.y,
            o.y + m_textToAnnot[1] * p.x + m_textToAnnot[3] * p.y};
}

TFPoint CAnnotRichTextEdit::TextToDevice(TFPoint p) const {
    const TFPoint a = TextToAnnot(p);
    const tavro::BookPoint d = m_book->PagePointToDeviceD(m_page, a.x + m_annotRect[0], a.y + m_annotRect[1]);
    return {double(d.x), double(d.y)};
}

TQuad CAnnotRichTextEdit::TextRectToAnnotQuad(const double *r) const {
    return TQuad(TextToAnnot({r[0], r[1]}), TextToAnnot({r[2], r[1]}), TextToAnnot({r[2], r[3]}),
                 TextToAnnot({r[0], r[3]}));
}

TQuad CAnnotRichTextEdit::AnnotQuadToDevice(const TQuad &q) const {
    TFPoint p[4];
    for (int i = 0; i < 4; ++i) {
        const tavro::BookPoint d =
            m_book->PagePointToDeviceD(m_page, q.p[i].x + m_annotRect[0], q.p[i].y + m_annotRect[1]);
        p[i] = {double(d.x), double(d.y)};
    }
    return TQuad(p[0], p[1], p[2], p[3]);
}

TQuad CAnnotRichTextEdit::TextRectToDevice(const double *r) const { return AnnotQuadToDevice(TextRectToAnnotQuad(r)); }

// --- layout

int CAnnotRichTextEdit::CellCount() const { return m_doc ? m_doc->getCount() : 0; }

CAnnotRichTextEdit::Box CAnnotRichTextEdit::CellBox(int i) const {
    if (i < 0 || i >= int(m_cellBoxes.size())) return {0, 0, 0, 0};
    const Box &b = m_cellBoxes[size_t(i)];
    return {std::min(b[0], b[2]), std::min(b[1], b[3]), std::max(b[0], b[2]), std::max(b[1], b[3])};
}

void CAnnotRichTextEdit::ResetLayoutLists() {
    m_cellBoxes.clear();
    m_lineRanges.clear();
    m_layoutBoxes.clear();
    m_lineBoxes.clear();
}

int CAnnotRichTextEdit::LayoutText(int finalize) {
    if (!m_annot || !m_doc || !m_fonts || !m_dict || !m_dict->isDict()) return 0;
    ResetLayoutLists();
    tavro::FontManager *fonts = m_fonts;
    using FM = tavro::FontManager;
    fonts->charBoxes = std::make_unique<std::vector<FM::Box>>();
    fonts->charBoxes->reserve(size_t(CellCount()) + 2);
    fonts->lineRanges = std::make_unique<std::vector<FM::LineRange>>();
    fonts->bounds = std::make_unique<std::vector<FM::Box>>();
    fonts->lineBoxes = std::make_unique<std::vector<FM::LineBox>>();
    const int savedMode = fonts->GetFontMode();
    if (finalize) {
        fonts->SetDeferFinishing(false);
        // The fonts chosen while typing may be temporary ones (substitutes
        // for characters a style's font lacks): the written text takes each
        // style's font by its name again; the document's own fonts stay.
        for (int i = 0; i < m_doc->getStyleCount(); ++i) {
            CRichTextStyle *style = m_doc->getStyle(i);
            if (style && style->fontState == 0 && style->fontName)
                style->fontIndex = fonts->SelectFontByResourceName(nullptr, style->fontName->getCString(), false);
        }
    }
    fonts->editedText = m_doc.get();
    EngineDocument *doc = m_service ? m_service->document() : nullptr;
    const PDFValue *acroForm = doc && doc->getCatalog() ? doc->getCatalog()->getAcroForm() : nullptr;
    tavro::RichEditLayoutEditor editor(fonts);
    m_annot->buildAppearance(m_dict->getDict(), acroForm && acroForm->isDict() ? acroForm->getDict() : nullptr, 1,
                             &editor, nullptr, nullptr);
    m_annot->dropAppearanceForm();
    fonts->editedText = nullptr;
    if (finalize) {
        fonts->FinishFonts();
        fonts->SetFontMode(savedMode);
    }
    for (const FM::Box &b : *fonts->charBoxes) m_cellBoxes.push_back({b.left, b.bottom, b.right, b.top});
    for (const FM::LineRange &r : *fonts->lineRanges) m_lineRanges.push_back({r.first, r.last});
    for (const FM::Box &b : *fonts->bounds) m_layoutBoxes.push_back({b.left, b.bottom, b.right, b.top});
    for (const FM::LineBox &l : *fonts->lineBoxes) m_lineBoxes.push_back({l.x, l.baseline, l.x, l.baseline + l.ascent});
    fonts->charBoxes.reset();
    fonts->lineRanges.reset();
    fonts->bounds.reset();
    fonts->lineBoxes.reset();

    const Box zero{0, 0, 0, 0};
    const Box text = m_layoutBoxes.empty() ? zero : m_layoutBoxes[0];
    std::copy(text.begin(), text.end(), m_textBox);
    const Box first = m_keepAsFreeText || m_lineBoxes.empty() ? zero : m_lineBoxes[0];
    std::copy(first.begin(), first.end(), m_firstLineBox);
    std::copy(m_annot->rect, m_annot->rect + 4, m_annotRect);
    // The first line stays on the baseline, whatever the size now is; the
    // baseline starts at the box's left edge, so a first line's indent or
    // alignment does not move the box.
    if (m_baselineBox && m_baselineAngle == 0 && !m_keepAsFreeText && !m_lineBoxes.empty()) {
        const TFPoint p = TextToAnnot({0, m_firstLineBox[1]});
        const double dx = m_baselineBox[0] - (p.x + m_annotRect[0]), dy = m_baselineBox[1] - (p.y + m_annotRect[1]);
        if (dx != 0 || dy != 0) {
            m_annot->translate(m_dict->getDict(), dx, dy);
            m_annotRect[0] += dx, m_annotRect[1] += dy, m_annotRect[2] += dx, m_annotRect[3] += dy;
        }
    }
    const Box frame = m_layoutBoxes.size() > 1 ? m_layoutBoxes[1] : zero;
    std::copy(frame.begin(), frame.end(), m_frameBox);
    return CellCount();
}

int CAnnotRichTextEdit::SetCells(const RichTextCell *cells, int count) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_doc) return 0;
    tavro::EditorPageHold hold(m_service, m_page);
    if (cells && count > 0) m_doc->SetCells(cells, count);
    return LayoutText(0);
}

void CAnnotRichTextEdit::Relayout() {
    SetCells(nullptr, 0);
    UpdatePlacement(0);
}

void CAnnotRichTextEdit::UpdatePlacement(int force) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (IsOpen()) {
        if (m_model) {
            std::copy(m_annotRect, m_annotRect + 4, m_model->rect);
            m_model->DropCachedImage(m_book);
        }
        if (m_book->m_bitmaps) m_book->m_bitmaps->InvalidateAnnotBitmaps(m_page, m_annot->ref.num);
    }
    if (!m_view || (!force && !m_visible) || !IsOpen()) return;
    plat::ui::Rect target = m_book->PageRectToDevice(m_page, m_annotRect).normalized();
    target = {target.left - PlacementMarginX(), target.top - PlacementMarginY(), target.right + PlacementMarginX(),
              target.bottom + PlacementMarginY()};
    if (!(target == m_windowRect)) {
        InvalidateBox(2, 2, 0);
        m_windowRect = target;
    }
    InvalidateBox(2, 2, force);
}

void CAnnotRichTextEdit::InvalidateBox(int dx, int dy, int update) {
    if (!m_view) return;
    const plat::ui::Rect r = m_windowRect;
    m_view->invalidate({r.left - dx, r.top - dy, r.right + dx, r.bottom + dy});
    if (update) m_view->update();
}

void CAnnotRichTextEdit::Repaint() {
    if (IsOpen() && m_visible) InvalidateBox(2, 2, 0);
}

// --- caret

bool CAnnotRichTextEdit::ComposingHangul() const {
    if (!m_composing || !m_doc) return false;
    const int a = std::min(m_anchor, m_caret), b = std::max(m_anchor, m_caret);
    if (b - a != 1 || a >= CellCount()) return false;
    const uint16_t c = m_doc->getCell(a).ch;
    return tavro::IsComposedHangul(c);
}

bool CAnnotRichTextEdit::GetCaretQuad(TQuad *quad) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const int n = CellCount();
    if (!IsOpen() || n == 0 || int(m_cellBoxes.size()) < n) return false;
    if (ComposingHangul()) {
        const Box b = CellBox(std::min(m_anchor, m_caret));
        *quad = TextRectToDevice(b.data());
        return true;
    }
    const double resolution = tavro::RendererResolution(m_book);
    const double width = kCaretPixels * kPointsPerInch / (resolution > 0 ? resolution : kPointsPerInch);
    double x;
    Box b;
    if ((m_caretAtLineEnd && m_caret > 0) || m_caret >= n) {
        b = CellBox(std::min(m_caret, n) - 1);
        x = b[2] > b[0] ? b[2] : b[0] + (b[3] - b[1]) / 5;
    } else {
        b = CellBox(std::max(m_caret, 0));
        x = b[0];
    }
    const double r[4] = {x, b[1], x + width, b[3]};
    *quad = TextRectToDevice(r);
    return true;
}

int CAnnotRichTextEdit::SetCaret(int pos) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const int p = std::clamp(pos, 0, std::max(0, CellCount() - 1));
    SetSelection(p, p, false);
    Repaint();
    return p;
}

void CAnnotRichTextEdit::UpdateCaret(int scroll) {
    if (!m_visible || !IsOpen()) return;
    TQuad q;
    if (!GetCaretQuad(&q)) return;
    const int w = int(std::lround(q.xMax - q.xMin)), h = int(std::lround(q.yMax - q.yMin));
    if (w != m_caretWidth || h != m_caretHeight) m_caretWidth = w, m_caretHeight = h;
    // A fresh caret shows at once; the blink starts over.
    m_caretShown = true;
    StartBlink();
    Repaint();
    if (scroll) ScrollCaretIntoView();
    PostToParent(DOC_EVENT_EDITOR_DONE, 0);
}

void CAnnotRichTextEdit::StartBlink() {
    m_blink.Start(kCaretBlink, [this] {
        m_caretShown = !m_caretShown;
        TQuad q;
        if (m_view && GetCaretQuad(&q)) tavro::InvalidateCaretQuad(m_view, q);
    });
}

void CAnnotRichTextEdit::StopBlink() { m_blink.Stop(); }

void CAnnotRichTextEdit::ScrollCaretIntoView() {
    TQuad q;
    if (m_view && GetCaretQuad(&q)) tavro::ScrollCaretQuadIntoView(m_view, m_book, q);
}

// --- focus and hit test

void CAnnotRichTextEdit::OnSetFocus() {
    m_focused = true;
    m_dragMode = 0;
    UpdateCaret(0);
}

void CAnnotRichTextEdit::OnKillFocus(bool keepsEditing) {
    if (m_composing) {
        // When the input method drops its pre-edit instead of committing
        // it, the composed text stays as typed.
        CompleteImeComposition(m_view);
        if (m_composing) OnImeMessage(ImeMessage::EndComposition, plat::GCS_RESULTSTR);
    }
    m_focused = false;
    m_dragMode = 0;
    m_caretWidth = m_caretHeight = 0;
    Repaint();
    if (!keepsEditing && IsOpen()) SendToParent(DOC_EVENT_EDITOR_DONE, reinterpret_cast<intptr_t>(this));
}

int CAnnotRichTextEdit::OnNcHitTest(tavro::BookPoint point) {
    if (!IsOpen() || (m_annotIndex >= 0 && !m_passThrough))
        return m_windowRect.contains(point.x, point.y) ? HTCLIENT : HTTRANSPARENT;
    const TFPoint p = DeviceToText(point);
    const double resolution = tavro::RendererResolution(m_book);
    const double grow = HandleSize() * kPointsPerInch / (resolution > 0 ? resolution : kPointsPerInch);
    const double x0 = std::min({m_frameBox[0], m_frameBox[2], m_initialFrameBox[0], m_initialFrameBox[2]}) - grow;
    const double x1 = std::max({m_frameBox[0], m_frameBox[2], m_initialFrameBox[0], m_initialFrameBox[2]}) + grow;
    const double y0 = std::min({m_frameBox[1], m_frameBox[3], m_initialFrameBox[1], m_initialFrameBox[3]}) - grow;
    const double y1 = std::max({m_frameBox[1], m_frameBox[3], m_initialFrameBox[1], m_initialFrameBox[3]}) + grow;
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1 ? HTCLIENT : HTTRANSPARENT;
}
