#include "annotations/layer/CLayerAnnotation.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "annotations/layer/PopupNoteWindow.h"
#include "annotations/layer/XorAnnotCanvas.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"
#include "view/creators/CreatorServices.h"
#include "view/creators/PopupNoteEdits.h"

using plat::ui::Rect;
using tavro::BookPoint;

namespace {

// The cursor of each handle code 0..8.
constexpr int kHandleCursors[9] = {kCursorSizeNWSE, kCursorSizeNESW, kCursorSizeNWSE, kCursorSizeNESW, kCursorSizeNS,
                                   kCursorSizeWE,   kCursorSizeNS,   kCursorSizeWE,   kCursorSizeAll};

bool IsHandleCode(int code) { return code >= 0 && code < kHitBody; }
bool IsPointCode(int code) { return code > kHitPointBase; }

}  // namespace

CLayerAnnotation::CLayerAnnotation(CPDFBook *book, plat::Window *view) : CLayerBase(kAnnotationLayerName, book, view) {}

CLayerAnnotation::~CLayerAnnotation() = default;

void CLayerAnnotation::Attach(CPDFBook *book, plat::Window *view) {
    ClosePopupNote();
    EndNoteGroup();
    CLayerBase::Attach(book, view);
    ClearSelection();
    m_annotsLoaded = false;
    m_pendingChanges = 0;
    m_autoSaveFailed = false;
}

bool CLayerAnnotation::HasDocument() const { return m_book && m_book->IsOpen(); }

bool CLayerAnnotation::IsEditable() const { return HasDocument() && m_book->CanEditAnnots(); }

bool CLayerAnnotation::HandToolCurrent() const { return m_bookView && m_bookView->GetLastTool() == tavro::kToolHand; }

CTavroAnnotManager *CLayerAnnotation::Manager() const { return tavro::BookAnnotManager(m_book); }

bool CLayerAnnotation::CanDo(int kind) {
    if (!m_book) return false;
    switch (kind) {
        case tavro::kCanDelete: return m_book->CanEditAnnots() && !m_selection.empty();
        case tavro::kCanCopy:
        case tavro::kCanCut: return m_book->CanEditAnnots() && !m_selection.empty() && m_book->CanCopy();
        case tavro::kHasSelection: return !m_selection.empty();
        case tavro::kCanPaste: return IsEditable() && Manager() && ClipboardOffersAnnots();
        // Paste comes with the clipboard; select all is never the layer's.
        default: return false;
    }
}

void CLayerAnnotation::SetDisplayState(int state) {
    CLayerBase::SetDisplayState(state);
    if (CTavroAnnotManager *manager = Manager()) manager->m_display = state;
    ClosePopupNote();
}

int CLayerAnnotation::Show(bool show) {
    const int counter = CLayerBase::Show(show);
    if (!show) ClosePopupNote();
    if (show) tavro::RefreshPopupNotes(m_book, m_view);
    return counter;
}

bool CLayerAnnotation::OnScroll(int, int, bool) {
    ClosePopupNote();
    return false;
}

void CLayerAnnotation::Deselect() {
    CloseRichTextEditor();
    if (m_selection.empty()) return;
    Redraw([this] { ClearSelection(); });
}

// --- the selection

int CLayerAnnotation::SelectModel(CTavroAnnotation *model, bool ctrl) {
    CTavroAnnotManager *manager = Manager();
    if (!model || !manager || !m_book->IsPageVisible(model->page)) return 0;
    if (!m_selection.contains(model)) {
        if (!ctrl) ClearSelection();
        const int index = manager->IndexOf(model);
        m_selection.add(model, index);
        Post(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsSelected, index));
    } else if (ctrl) {
        m_selection.remove(model);
    }
    return 0;
}

bool CLayerAnnotation::UnselectModel(CTavroAnnotation *model) { return m_selection.remove(model); }

void CLayerAnnotation::DropHiddenFromSelection() {
    CTavroAnnotManager *manager = Manager();
    if (!manager) return;
    std::vector<CTavroAnnotation *> hidden;
    for (const auto &e : m_selection.entries())
        if (!m_book->IsPageVisible(e.model->page) || !manager->IsShown(e.model, e.model->page))
            hidden.push_back(e.model);
    for (CTavroAnnotation *model : hidden) {
        UnselectModel(model);
        if (m_noteWindow && m_noteWindow->Model() == model) ClosePopupNote();
    }
}

bool CLayerAnnotation::IsSelectionMovable() {
    if (!IsEditable() || m_selection.empty()) return false;
    return std::all_of(m_selection.entries().begin(), m_selection.entries().end(),
                       [](const auto &e) { return e.model->IsEditable(); });
}

CTavroAnnotation *CLayerAnnotation::HitTestSelectionHandles(int *code, BookPoint point) {
    if (!IsEditable()) return nullptr;
    const std::vector<CTavroAnnotation *> models = m_selection.primaryFirst();
    for (CTavroAnnotation *m : models) {
        if (!m->CanResize() || !m->IsResizable()) continue;
        double shape[4];
        m->GetShapeRect(shape);
        const plat::ui::Rect r = m_book->PageRectToDevice(m->page, shape).normalized();
        const int hit = HitTestHandles(r.left, r.top, r.right, r.bottom, point.x, point.y);
        if (IsHandleCode(hit)) {
            *code = hit;
            return m;
        }
    }
    for (CTavroAnnotation *m : models) {
        if (!m->HasLinePoints() || !m->IsResizable()) continue;
        const int hit = m->HitTest(m_book, point.x, point.y);
        if (IsPointCode(hit)) {
            *code = hit;
            return m;
        }
    }
    return nullptr;
}

// --- drawing

void CLayerAnnotation::Draw(tavro::ViewDC *dc) {
    if (!HasDocument() || m_book->m_pageTurnTool || !dc) return;
    // The open notes of the pages in sight get their pictures first.
    tavro::RefreshPopupNotes(m_book, m_view);
    if (CTavroAnnotManager *manager = Manager(); manager && dc->graphics) {
        int first = 0, last = 0;
        m_book->GetVisiblePageRange(&first, &last);
        tavro::AnnotDC annotDc{dc->graphics, nullptr};
        for (int page = std::max(1, first); page <= last; ++page)
            if (m_book->IsPageVisible(page)) manager->DrawPage(m_book, page, &annotDc);
    }
    DrawSelectionXor(dc, 0, 0, nullptr);
    if (RichTextEditorOpen()) m_activeEditor->Paint(dc);
}

void CLayerAnnotation::OnPixels(tavro::ViewDC *dc, const std::function<void(tavro::XorAnnotCanvas &)> &draw) {
    if (!dc) {
        if (!m_feedback) return;
        tavro::XorAnnotCanvas canvas(m_feedback->FeedbackPixels());
        draw(canvas);
        if (!canvas.changed().isEmpty()) m_feedback->ShowFeedback(canvas.changed());
        return;
    }
    // Only the part being painted was drawn afresh; the rest shows the
    // figure already. Drawn twice over the whole buffer, the figure leaves
    // every pixel as it was: the part's pixels after the first pass stay.
    const tavro::PixelBuffer &whole = dc->pixels;
    const plat::ui::Rect part = dc->clip.intersected({0, 0, whole.width, whole.height});
    if (part.isEmpty() || !whole) return;
    tavro::XorAnnotCanvas first(whole);
    draw(first);
    const plat::ui::Rect touched = first.changed().intersected(part);
    std::vector<uint8_t> kept(size_t(std::max(0, touched.width())) * 4 * size_t(std::max(0, touched.height())));
    const auto row = [&](int y) { return whole.pixels + ptrdiff_t(y) * whole.stride + ptrdiff_t(touched.left) * 4; };
    const size_t rowBytes = size_t(touched.width()) * 4;
    for (int y = touched.top; y < touched.bottom; ++y)
        std::memcpy(kept.data() + size_t(y - touched.top) * rowBytes, row(y), rowBytes);
    tavro::XorAnnotCanvas second(whole);
    draw(second);
    for (int y = touched.top; y < touched.bottom; ++y)
        std::memcpy(row(y), kept.data() + size_t(y - touched.top) * rowBytes, rowBytes);
}

void CLayerAnnotation::DrawSelectionXor(tavro::ViewDC *dc, int dx, int dy, const plat::ui::Rect *replacement) {
    if (!HasDocument() || m_selection.empty()) return;
    OnPixels(dc, [&](tavro::XorAnnotCanvas &canvas) {
        canvas.SetOrigin({dx, dy});
        DrawSelectionOn(canvas, replacement);
    });
}

void CLayerAnnotation::DrawSelectionOn(tavro::XorAnnotCanvas &canvas, const plat::ui::Rect *replacement) {
    using Pen = tavro::XorAnnotCanvas::Pen;
    using Brush = tavro::XorAnnotCanvas::Brush;
    const bool hand = HandToolCurrent();
    const bool editable = IsEditable();
    const auto deviceShape = [this](CTavroAnnotation *m) {
        double shape[4];
        m->GetShapeRect(shape);
        return m_book->PageRectToDevice(m->page, shape).normalized();
    };
    std::vector<CTavroAnnotation *> shown;
    for (const auto &e : m_selection.entries())
        if (m_book->IsPageVisible(e.model->page)) shown.push_back(e.model);
    // Outlines with the hatched pen.
    canvas.SetPen(Pen::Hatched);
    canvas.SetBrush(Brush::None);
    for (CTavroAnnotation *m : shown) {
        if (hand)
            m->DrawOutline(m_book, &canvas, replacement);
        else if (m->CanResize())
            canvas.FocusRect(deviceShape(m));
        else if (!m->HasLinePoints())
            m->DrawOutline(m_book, &canvas, replacement);
    }
    // Handles.
    const Pen pen = editable && hand ? Pen::None : Pen::White;
    const Brush brush = !editable ? Brush::None : hand ? Brush::White : Brush::Black;
    CTavroAnnotation *primary = m_selection.primary();
    for (CTavroAnnotation *m : shown) {
        canvas.SetPen(pen);
        canvas.SetBrush(brush);
        if (m->CanResize() && !hand) {
            const plat::ui::Rect r = deviceShape(m);
            DrawHandle(&canvas, r.left, r.top);
            DrawHandle(&canvas, r.right, r.top);
            DrawHandle(&canvas, r.right, r.bottom);
            DrawHandle(&canvas, r.left, r.bottom);
        } else if (m->CanResize()) {
            if (editable && m == primary) canvas.SetBrush(Brush::Solid, tavro::kPrimaryHandleColor);
            const plat::ui::Rect r = replacement ? replacement->normalized() : deviceShape(m);
            DrawHandles(&canvas, r.left, r.top, r.right, r.bottom);
        } else if (m->HasLinePoints()) {
            m->DrawResizeHandles(m_book, &canvas);
        }
    }
}

void CLayerAnnotation::Redraw(const std::function<void()> &change) {
    DrawSelectionXor(nullptr, 0, 0, nullptr);
    change();
    DrawSelectionXor(nullptr, 0, 0, nullptr);
}

// --- cursor

bool CLayerAnnotation::OnMouseMove(unsigned, BookPoint point) {
    if (!IsEditable()) return false;
    int cursor = 0;
    int code = -1;
    if (m_book->HitTestAnnotPopup(point.x, point.y) >= 0) {
        cursor = kCursorArrow;
    } else if (HitTestSelectionHandles(&code, point)) {
        cursor = IsHandleCode(code) ? kHandleCursors[code] : kCursorOverAnnot;
    } else if (CTavroAnnotation *model = m_book->AnnotAt(point.x, point.y)) {
        if (model->brem && model->brem->disabled) return false;
        cursor = model->brem ? kCursorSystemHand : kCursorOverAnnot;
    }
    if (!cursor) return false;
    m_book->m_cursor = cursor;
    return true;
}

// --- helpers

void CLayerAnnotation::Invalidate() { tavro::InvalidateWindow(m_view, nullptr); }

void CLayerAnnotation::Post(int code, intptr_t arg) {
    if (m_bookView) m_bookView->PostEvent(code, arg);
}

intptr_t CLayerAnnotation::Send(int code, intptr_t arg) { return m_bookView ? m_bookView->SendEvent(code, arg) : 0; }

void CLayerAnnotation::MarkChanged() {
    if (CTavroAnnotManager *manager = Manager()) manager->m_changed = 1;
    m_book->m_modified = 1;
}

namespace tavro {

std::vector<std::unique_ptr<CLayerBase>> MakeProgramLayers(CPDFBook *book, plat::Window *window) {
    PageView::LayerList layers = PageView::DefaultLayers(book, window);
    for (auto &layer : layers)
        if (layer && layer->GetName() == std::u16string_view(kAnnotationLayerName))
            layer = std::make_unique<CLayerAnnotation>(book, window);
    return layers;
}

}  // namespace tavro
