// A text block's box: where the frame lies under the pointer, widening and
// moving it by keys and by dragging its band, and the records that undo it.
#include <algorithm>
#include <cmath>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/model/AnnotDrawing.h"
#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "annotations/richedit/EditorPageHold.h"
#include "book/CPDFBook.h"
#include "core/PDFValue.h"
#include "document/AnnotValues.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "ui/core/Window.h"

namespace {

constexpr double kPointsPerInch = 72;
constexpr int kQuarterTurn = 90;
constexpr int kTurns = 4;

// The side a box widens on: Rotate / 90 remainder 4, times 90, an integer
// Rotate only; anything but 90, 180 and 270 counts as 0.
int WideningSide(const PDFDict *d) {
    tavro::ScopedValue v;
    d->getResolved("Rotate", &v);
    if (!v->isInt()) return 0;
    const int r = v->getInt() / kQuarterTurn % kTurns * kQuarterTurn;
    return r == 90 || r == 180 || r == 270 ? r : 0;
}

}  // namespace

void ARTE_UndoIncBoxWidth::Undo(CAnnotRichTextEdit *editor) { editor->ApplyBoxWidth(-width, -dx, -dy); }
void ARTE_UndoIncBoxWidth::Redo(CAnnotRichTextEdit *editor) { editor->ApplyBoxWidth(width, dx, dy); }
void ARTE_UndoMoveBox::Undo(CAnnotRichTextEdit *editor) { editor->ApplyBoxMove(-dx, -dy); }
void ARTE_UndoMoveBox::Redo(CAnnotRichTextEdit *editor) { editor->ApplyBoxMove(dx, dy); }

double CAnnotRichTextEdit::PixelInText() const {
    const double resolution = tavro::RendererResolution(m_book);
    return kPointsPerInch / (resolution > 0 ? resolution : kPointsPerInch);
}

CAnnotRichTextEdit::Box CAnnotRichTextEdit::FrameRect() const {
    const double *f = m_frameBox;
    Box r{std::min(f[0], f[2]), std::min(f[1], f[3]), std::max(f[0], f[2]), std::max(f[1], f[3])};
    if (m_typewriter) {
        const double *i = m_initialFrameBox;
        r = {std::min({r[0], i[0], i[2]}), std::min({r[1], i[1], i[3]}), std::max({r[2], i[0], i[2]}),
             std::max({r[3], i[1], i[3]})};
    }
    return r;
}

int CAnnotRichTextEdit::HitTestFrame(tavro::BookPoint point) const {
    if (!m_frameEditing || !IsOpen()) return kFrameText;
    const TFPoint p = DeviceToText(point);
    const Box f = FrameRect();
    if (p.x >= f[0] && p.x <= f[2] && p.y >= f[1] && p.y <= f[3]) return kFrameText;
    if (m_typewriter) return kFrameMove;
    const double handle = HandleSize() * PixelInText();
    return std::abs(p.y - (f[1] + f[3]) / 2) <= handle ? kFrameWiden : kFrameMove;
}

void CAnnotRichTextEdit::ApplyBoxWidth(double width, double dx, double dy) {
    if (!IsOpen() || !m_dict || !m_dict->isDict()) return;
    tavro::EditorPageHold hold(m_service, m_page);
    PDFDict *d = m_dict->getDict();
    if (m_baselineBox) m_baselineBox[2] += dx, m_baselineBox[3] += dy;
    if (m_baselineBox && m_baselineAngle != 0) {
        d->set("_BASELINE_", tavro::MakeRealArray(d->getXRef(), m_baselineBox.get(), 4));
        return;
    }
    double r[4];
    std::copy(m_annot->rect, m_annot->rect + 4, r);
    switch (WideningSide(d)) {
        case 90: r[3] += width; break;
        case 180: r[0] -= width; break;
        case 270: r[1] -= width; break;
        default: r[2] += width; break;
    }
    m_annot->setRect(d, r[0], r[1], r[2], r[3]);
}

void CAnnotRichTextEdit::ApplyBoxMove(double dx, double dy) {
    if (!IsOpen() || !m_dict || !m_dict->isDict()) return;
    tavro::EditorPageHold hold(m_service, m_page);
    PDFDict *d = m_dict->getDict();
    if (m_baselineBox) {
        m_baselineBox[0] += dx, m_baselineBox[1] += dy;
        m_baselineBox[2] += dx, m_baselineBox[3] += dy;
    }
    m_annot->translate(d, dx, dy);
    if (m_baselineBox && m_baselineAngle != 0)
        d->set("_BASELINE_", tavro::MakeRealArray(d->getXRef(), m_baselineBox.get(), 4));
}

double CAnnotRichTextEdit::ResizeBox(double width, bool withUndo) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A narrowing past a pixel would turn the box inside out.
    const Box frame = FrameRect();
    width = std::max(width, std::min(0.0, PixelInText() - (frame[2] - frame[0])));
    if (!IsOpen() || width == 0) return 0;
    const TFPoint o = TextToAnnot({0, 0}), e = TextToAnnot({width, 0});
    const double dx = e.x - o.x, dy = e.y - o.y;
    if (withUndo) PushUndo(std::make_unique<ARTE_UndoIncBoxWidth>(m_anchor, m_caret, width, dx, dy));
    ApplyBoxWidth(width, dx, dy);
    Relayout();
    if (withUndo) CommitUndo();
    return width;
}

void CAnnotRichTextEdit::MoveBox(double dx, double dy, bool withUndo) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!IsOpen() || (dx == 0 && dy == 0)) return;
    if (withUndo) PushUndo(std::make_unique<ARTE_UndoMoveBox>(m_anchor, m_caret, dx, dy));
    ApplyBoxMove(dx, dy);
    Relayout();
    if (withUndo) CommitUndo();
}

bool CAnnotRichTextEdit::OnBoxKey(unsigned key, bool shift) {
    using namespace tavro;
    if (!m_frameEditing) return false;
    if (!shift) {
        if ((key == VK_LEFT || key == VK_RIGHT) && !m_typewriter)
            ResizeBox(key == VK_LEFT ? -PixelInText() : PixelInText(), true);
        return true;
    }
    // One pixel on screen in the arrow's direction, as a page offset.
    const int sx = key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : 0, sy = key == VK_UP ? -1 : key == VK_DOWN ? 1 : 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (m_book->DeviceToPagePointOn(m_page, &x0, &y0, 0, 0) && m_book->DeviceToPagePointOn(m_page, &x1, &y1, sx, sy))
        MoveBox(double(x1) - x0, double(y1) - y0, true);
    return true;
}

// --- dragging the band around the frame

void CAnnotRichTextEdit::ShowFrameCursor(int area) {
    if (!m_view) return;
    if (area == kFrameWiden)
        m_view->setCursor(m_verticalBaseline ? plat::Cursor::SizeNS : plat::Cursor::SizeWE);
    else if (area == kFrameMove)
        m_view->setCursor(plat::Cursor::SizeAll);
}

bool CAnnotRichTextEdit::StartBoxDrag(tavro::BookPoint point) {
    const int area = m_annotIndex < 0 ? HitTestFrame(point) : kFrameText;
    if (area == kFrameText) return false;
    const TFPoint p = DeviceToText(point);
    m_dragAnchor[0] = p.x, m_dragAnchor[1] = p.y;
    m_dragWidth = 0;
    m_dragShift[0] = m_dragShift[1] = 0;
    m_dragMode = area;
    ShowFrameCursor(area);
    return true;
}

void CAnnotRichTextEdit::BoxDragStep(tavro::BookPoint point) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_dragMode == kFrameMove) {
        // The anchor moves with the text: it stays as it is.
        const TFPoint pointer = DeviceToAnnot(point), anchor = TextToAnnot({m_dragAnchor[0], m_dragAnchor[1]});
        const double dx = pointer.x - anchor.x, dy = pointer.y - anchor.y;
        MoveBox(dx, dy, false);
        m_dragShift[0] += dx, m_dragShift[1] += dy;
    } else {
        m_dragWidth += ResizeBox(DeviceToText(point).x - m_dragAnchor[0], false);
        const TFPoint p = DeviceToText(point);
        m_dragAnchor[0] = p.x, m_dragAnchor[1] = p.y;
    }
    ShowFrameCursor(m_dragMode);
}

void CAnnotRichTextEdit::EndBoxDrag(tavro::BookPoint point) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    BoxDragStep(point);
    // One record for the whole drag; a drag that changed nothing leaves none.
    if (m_dragMode == kFrameMove && (m_dragShift[0] != 0 || m_dragShift[1] != 0)) {
        PushUndo(std::make_unique<ARTE_UndoMoveBox>(m_anchor, m_caret, m_dragShift[0], m_dragShift[1]));
        CommitUndo();
    } else if (m_dragMode == kFrameWiden && m_dragWidth != 0) {
        const TFPoint o = TextToAnnot({0, 0}), e = TextToAnnot({m_dragWidth, 0});
        PushUndo(std::make_unique<ARTE_UndoIncBoxWidth>(m_anchor, m_caret, m_dragWidth, e.x - o.x, e.y - o.y));
        CommitUndo();
    }
}
