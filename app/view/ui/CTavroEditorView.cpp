#include "view/ui/CTavroEditorView.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleHints>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include "base/StartupTiming.h"
#include "book/AppUtils.h"
#include "book/BookLayout.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/ViewerSettings.h"
#include "ui/core/InputMethod.h"
#include "ui/core/Tracker.h"
#include "ui/qt/QtWindow.h"
#include "ui/qt/Ribbon.h"
#include "ui/qt/TrackerDriver.h"
#include "view/PageView.h"
#include "view/ViewAccelerators.h"
#include "view/ViewConstants.h"
#include "view/ui/ViewCursors.h"
#include "view/ui/ViewInputMap.h"
#include "view/ui/ViewMenu.h"

namespace tavro {

// The book's window: the seam's window over the view, whose scroll
// position is the core's and whose repaints recompose the back buffer.
class ViewWindow : public plat::QtWindow, public CPDFBookScrollWnd {
public:
    explicit ViewWindow(CTavroEditorView *view) : QtWindow(view), view_(view) {}

    plat::ui::Point scrollPosition() const override {
        const BookPoint p = view_->core().scrollPos();
        return {p.x, p.y};
    }
    void setScrollPosition(plat::ui::Point p) override { view_->core().ScrollToPosition(p.x, p.y); }
    void invalidate(const plat::ui::Rect &r) override {
        view_->invalidateBuffer(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    }
    void invalidateAll() override { view_->invalidateBuffer(view_->viewport()->rect()); }
    void update() override { view_->viewport()->repaint(); }

    bool HasVerticalScrollBar() const override { return view_->verticalScrollBar()->isVisible(); }
    bool HasHorizontalScrollBar() const override { return view_->horizontalScrollBar()->isVisible(); }
    int VerticalScrollBarWidth() const override { return view_->verticalScrollBar()->sizeHint().width(); }
    int HorizontalScrollBarHeight() const override { return view_->horizontalScrollBar()->sizeHint().height(); }

    int feedback = 0;  // XOR feedback in progress

private:
    CTavroEditorView *view_;
};

}  // namespace tavro

using plat::ui::Rect;
using tavro::BookPoint;

namespace {

// Wheel units of one notch; a touchpad sends fractions of it.
constexpr int kNotch = tavro::WHEEL_DELTA;
constexpr int kMaxResizePasses = 3;

BookPoint ToBook(const QPoint &p) { return {p.x(), p.y()}; }

// The text a key types, when it types any (no control characters).
std::u16string TypedText(const QKeyEvent *event) {
    const QString text = event->text();
    if (text.isEmpty()) return {};
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return {};
    return text.toStdU16String();
}

// The ribbon's font, size and colour boxes and the colour dialog take the
// focus without ending an in-place edit.
bool KeepsEditing(const QWidget *w) {
    if (!w) return false;
    const bool box = w->inherits("QComboBox") || w->inherits("QAbstractSpinBox") || w->inherits("QLineEdit");
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (p->inherits("QColorDialog")) return true;
        if (box && dynamic_cast<const plat::RibbonGroup *>(p)) return true;
    }
    return false;
}

}  // namespace

CTavroEditorView::CTavroEditorView(QWidget *parent) : QAbstractScrollArea(parent) {
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    window_ = std::make_unique<tavro::ViewWindow>(this);
    tavro::PageViewHost &host = *this;
    core_ = std::make_unique<tavro::PageView>(host, *window_);
    window_->setDocEventHandler([this](uint32_t code, intptr_t lParam) { return onDocEvent(code, lParam); });
    core_->OnCreate(nullptr);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) { onFocusChanged(old, now); });
    // An editor leaving a composition asks the input method to commit it.
    plat::SetImeCompleter([](plat::Window *) {
        if (QInputMethod *im = QGuiApplication::inputMethod()) im->commit();
    });
}

CTavroEditorView::~CTavroEditorView() {
    core_->OnDestroy();
    core_.reset();
}

void CTavroEditorView::setBook(CPDFBook *book) {
    book_ = book;
    painted_ = false;
    core_->AttachBook(book);
}

void CTavroEditorView::documentOpened() {
    painted_ = false;
    core_->AttachBook(book_);
}

void CTavroEditorView::documentClosed() {
    painted_ = false;
    core_->AttachBook(book_);
}

int CTavroEditorView::zoom() const { return core_->IsOpen() ? core_->GetZoomPercent() : 100; }

void CTavroEditorView::setZoom(int percent) { core_->ZoomTo(percent); }

void CTavroEditorView::fitWidth() {
    // The shell's command keeps the width fitted, as fit width does.
    if (core_->fitMode() != tavro::kFitWidth) core_->OnCmdMsg(tavro::kCmdFitWidth);
}

void CTavroEditorView::showPage(int page) { core_->OnDocEvent(DOC_EVENT_SHOW_PAGE, page); }

QRect CTavroEditorView::pageRect(int page) const {
    if (!core_->IsOpen() || page < 1 || page > book_->m_pageCount) return {};
    const plat::ui::Rect r = book_->GetPageLayoutRect(page);
    if (r.isEmpty()) return {};
    const BookPoint s = core_->scrollPos();
    return QRect(r.left - s.x, r.top - s.y, r.width(), r.height());
}

bool CTavroEditorView::settled() const {
    return core_->IsOpen() && painted_ && !back_.pending() && !suspended_ && book_->GetRenderJobCount() == 0 &&
           !core_->settleTimerPending();
}

bool CTavroEditorView::runCommand(int id) {
    if (core_->OnCmdMsg(id)) return true;
    if (!frameCommand_) return false;
    frameCommand_(id);
    return true;
}

// --- the host side of the core

void CTavroEditorView::SetScrollSizes(tavro::BookSize total, tavro::BookSize page, int line) {
    syncingBars_ = true;
    QScrollBar *h = horizontalScrollBar(), *v = verticalScrollBar();
    h->setRange(0, std::max(0, total.width - page.width));
    h->setPageStep(std::max(1, page.width));
    h->setSingleStep(line);
    v->setRange(0, std::max(0, total.height - page.height));
    v->setPageStep(std::max(1, page.height));
    v->setSingleStep(line);
    syncingBars_ = false;
    // Every zoom change lays the pages out again and comes by here.
    if (const int percent = zoom(); zoomListener_ && percent != toldZoom_) {
        toldZoom_ = percent;
        zoomListener_(percent);
    }
}

bool CTavroEditorView::HasVerticalScrollBar() const { return verticalScrollBar()->maximum() > 0; }

bool CTavroEditorView::HasHorizontalScrollBar() const { return horizontalScrollBar()->maximum() > 0; }

BookPoint CTavroEditorView::ScrollLimit() const {
    return {horizontalScrollBar()->maximum(), verticalScrollBar()->maximum()};
}

void CTavroEditorView::SetScrollBarPositions(BookPoint p) {
    syncingBars_ = true;
    horizontalScrollBar()->setValue(p.x);
    verticalScrollBar()->setValue(p.y);
    syncingBars_ = false;
}

void CTavroEditorView::ScrollWindow(int dx, int dy) {
    if (back_.dc().width() == 0) return;
    back_.scroll(dx, dy);
    viewport()->update();
}

void CTavroEditorView::UpdateWindow() { viewport()->repaint(); }

void CTavroEditorView::SuspendPainting(bool suspended) {
    suspended_ = suspended;
    if (!suspended) viewport()->update();
}

void CTavroEditorView::TakeFocus() { setFocus(Qt::OtherFocusReason); }

intptr_t CTavroEditorView::SendToFrame(uint32_t code, intptr_t lParam) {
    if (code == DOC_EVENT_CURRENT_PAGE && pageListener_) pageListener_();
    return frameHandler_ ? frameHandler_(code, lParam) : 0;
}

void CTavroEditorView::PostToFrame(uint32_t code, intptr_t lParam) {
    QTimer::singleShot(0, this, [this, code, lParam] {
        if (frameHandler_) frameHandler_(code, lParam);
    });
}

void CTavroEditorView::PostCommand(int id, bool toFrame) {
    QTimer::singleShot(0, this, [this, id, toFrame] {
        if (toFrame) {
            if (frameCommand_) frameCommand_(id);
        } else {
            runCommand(id);
        }
    });
}

void CTavroEditorView::ShowContextMenu(int menu, BookPoint screen) {
    QMenu popup(this);
    tavro::FillViewMenu(
        &popup, tavro::ViewContextMenu(menu),
        [this](int id, bool *enabled, bool *checked) {
            tavro::CmdUI ui;
            core_->OnUpdateCmd(id, ui);
            *enabled = ui.enabled;
            *checked = ui.checked;
        },
        [this](int id) { PostCommand(id, false); }, this);
    popup.exec(QPoint(screen.x, screen.y));
}

void CTavroEditorView::SetCursorResource(int id) {
    if (id) viewport()->setCursor(tavro::ViewCursor(id));
}

bool CTavroEditorView::TrackRubberBand(BookPoint start, const BandChanged &changed) {
    plat::RubberBand band(true);
    band.onChangedRect = [&](const plat::ui::Rect &before) {
        const plat::ui::Rect &now = band.rect();
        changed({before.left, before.top, before.right, before.bottom}, {now.left, now.top, now.right, now.bottom});
    };
    ++trackLoops_;
    const bool ended = plat::TrackMouse(viewport(), band, {start.x, start.y});
    --trackLoops_;
    return ended;
}

unsigned CTavroEditorView::KeyModifiers() const { return tavro::KeyModifiersOf(QApplication::keyboardModifiers()); }

int CTavroEditorView::WheelScrollLines() const { return std::max(1, QApplication::wheelScrollLines()); }

// --- painting

void CTavroEditorView::invalidateBuffer(const QRect &rect) {
    if (window_->feedback > 0) {
        viewport()->update(rect);  // XOR feedback: shown as drawn
        return;
    }
    if (tracking_ > 0) {
        waiting_ += rect & viewport()->rect();
        return;
    }
    back_.invalidate(rect & viewport()->rect());
    viewport()->update(rect);
}

void CTavroEditorView::BeginXorFeedback() { ++window_->feedback; }

void CTavroEditorView::EndXorFeedback() { --window_->feedback; }

void CTavroEditorView::BeginTracking() { ++tracking_; }

void CTavroEditorView::EndTracking() {
    if (--tracking_ > 0 || waiting_.isEmpty()) return;
    back_.invalidate(waiting_);
    viewport()->update(waiting_.boundingRect());
    waiting_ = QRegion();
}

void CTavroEditorView::recompose() {
    const QSize size = viewport()->size();
    // The old pixels are gone after a resize: feedback never draws into them.
    if (!back_.fit(size, [this](const tavro::PixelBuffer &p) { core_->SetBackBuffer(p); })) return;
    plat::ui::Rect area;
    if (suspended_ || !back_.takePending(size, &area)) return;
    if (!core_->IsOpen()) {
        back_.dc().Fill(area, tavro::ViewSettings().BackdropColor());
        return;
    }
    core_->OnDraw(back_.dc().pixels(), area);
    painted_ = true;
}

void CTavroEditorView::paintEvent(QPaintEvent *event) {
    const double startMs = plat::StartupMs();
    const bool rendered = plat::StartupStepReported("first page render");
    recompose();
    back_.paint(viewport(), event->rect());
    // The first paint that shows a rendered page.
    if (painted_ && rendered) plat::ReportStartupStep("first paint", startMs, plat::StartupMs());
}

void CTavroEditorView::showEvent(QShowEvent *event) {
    QAbstractScrollArea::showEvent(event);
    window_->post(DOC_EVENT_WINDOW_MOVED, tavro::kViewShown);
}

void CTavroEditorView::hideEvent(QHideEvent *event) {
    QAbstractScrollArea::hideEvent(event);
    window_->post(DOC_EVENT_WINDOW_MOVED, tavro::kViewHidden);
}

void CTavroEditorView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    if (resizing_) return;
    // New scroll sizes may show or hide a bar, which resizes the viewport
    // again; a few passes settle it.
    resizing_ = true;
    for (int pass = 0; pass < kMaxResizePasses; ++pass) {
        const QSize before = viewport()->size();
        core_->OnSize();
        if (viewport()->size() == before) break;
    }
    resizing_ = false;
}

void CTavroEditorView::scrollContentsBy(int, int) {
    if (syncingBars_) return;
    core_->ScrollToPosition(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// --- input

bool CTavroEditorView::claimKey(QKeyEvent *event) {
    const unsigned vk = tavro::VirtualKeyOf(event->key());
    const unsigned mods = tavro::KeyModifiersOf(event->modifiers());
    // Text typed into an open editor goes before every accelerator; the
    // key press that follows types it.
    charClaimed_ = false;
    if (!(mods & (tavro::kModCtrl | tavro::kModAlt)) && !TypedText(event).empty() && editorActive()) {
        charClaimed_ = true;
        return true;
    }
    if (!vk) return false;
    if (core_->PreTranslateMessage({tavro::WM_KEYDOWN, vk, mods})) return true;
    // Arrows are left to the frame and the keys (the view's table skips them).
    if (vk == tavro::VK_LEFT || vk == tavro::VK_RIGHT || vk == tavro::VK_UP || vk == tavro::VK_DOWN) return false;
    const int command = tavro::ViewAcceleratorCommand(vk, mods);
    return command && runCommand(command);
}

bool CTavroEditorView::event(QEvent *e) {
    // A drag's loop takes the keys (Escape cancels it): no shortcut and no
    // command runs while it does.
    if (e->type() == QEvent::ShortcutOverride && trackLoops_ > 0) {
        e->accept();
        return true;
    }
    if (e->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(e);
        if (claimKey(key)) {
            // The key press that follows was handled here already, or
            // types into the editor.
            swallowKey_ = charClaimed_ ? 0 : tavro::VirtualKeyOf(key->key());
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

bool CTavroEditorView::focusNextPrevChild(bool next) {
    if (swallowKey_ == tavro::VK_TAB) return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

bool CTavroEditorView::viewportEvent(QEvent *e) {
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const std::u16string text = core_->ToolTipAt(ToBook(help->pos()));
        if (!text.empty())
            QToolTip::showText(help->globalPos(), QString::fromStdU16String(text), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

void CTavroEditorView::keyPressEvent(QKeyEvent *event) {
    const unsigned vk = tavro::VirtualKeyOf(event->key());
    const unsigned mods = tavro::KeyModifiersOf(event->modifiers());
    if (!(mods & (tavro::kModCtrl | tavro::kModAlt)) && (!vk || vk != swallowKey_)) {
        tavro::ViewMessage typed(tavro::WM_CHAR, vk, mods);
        typed.text = TypedText(event);
        if (!typed.text.empty() && core_->PreTranslateMessage(typed)) {
            charClaimed_ = false;
            event->accept();
            return;
        }
    }
    if (vk && vk == swallowKey_) {
        swallowKey_ = 0;
        event->accept();
        return;
    }
    if (!vk) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    core_->OnKeyDown(vk, event->isAutoRepeat() ? 2 : 1, tavro::KeyModifiersOf(event->modifiers()));
    event->accept();
}

void CTavroEditorView::keyReleaseEvent(QKeyEvent *event) {
    const unsigned vk = tavro::VirtualKeyOf(event->key());
    if (!vk) return;
    const unsigned mods = tavro::KeyModifiersOf(event->modifiers());
    if (core_->PreTranslateMessage({tavro::WM_KEYUP, vk, mods})) return;
    core_->OnKeyUp(vk, 1, mods);
}

void CTavroEditorView::wheelEvent(QWheelEvent *event) {
    event->accept();
    const unsigned flags = tavro::MouseFlagsOf(event->buttons(), event->modifiers());
    const BookPoint screen = ToBook(event->globalPosition().toPoint());
    const int delta = event->angleDelta().y();
    if (flags & tavro::MK_CONTROL) {
        // Zoom steps go by whole notches.
        zoomWheelRest_ += delta;
        const int notches = zoomWheelRest_ / kNotch;
        if (notches == 0) return;
        zoomWheelRest_ -= notches * kNotch;
        core_->OnMouseWheel(flags, notches * kNotch, screen);
        return;
    }
    // Fractions from a touchpad are summed until they make whole lines.
    const int perLine = std::max(1, kNotch / WheelScrollLines());
    wheelRest_ += delta;
    const int whole = wheelRest_ / perLine * perLine;
    if (whole == 0) return;
    wheelRest_ -= whole;
    core_->OnMouseWheel(flags, whole, screen);
}

void CTavroEditorView::mousePressEvent(QMouseEvent *event) {
    const unsigned flags = tavro::MouseFlagsOf(event->buttons(), event->modifiers());
    const BookPoint p = ToBook(event->position().toPoint());
    if (event->button() == Qt::LeftButton) core_->OnLButtonDown(flags, p);
    if (event->button() == Qt::RightButton) core_->OnRButtonDown(flags, p);
    refreshInputMethod();
    event->accept();
}

void CTavroEditorView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        core_->OnLButtonUp(tavro::MouseFlagsOf(event->buttons(), event->modifiers()),
                           ToBook(event->position().toPoint()));
    event->accept();
}

void CTavroEditorView::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        core_->OnLButtonDblClk(tavro::MouseFlagsOf(event->buttons(), event->modifiers()),
                               ToBook(event->position().toPoint()));
    refreshInputMethod();
    event->accept();
}

void CTavroEditorView::mouseMoveEvent(QMouseEvent *event) {
    core_->OnMouseMove(tavro::MouseFlagsOf(event->buttons(), event->modifiers()), ToBook(event->position().toPoint()));
    viewport()->setCursor(tavro::ViewCursor(core_->CursorResource()));
    event->accept();
}

bool CTavroEditorView::editorActive() const {
    return core_->IsOpen() && core_->PreTranslateMessage(tavro::ViewMessage(tavro::WM_GETDLGCODE, 0, 0));
}

void CTavroEditorView::refreshInputMethod() {
    const bool active = editorActive();
    if (testAttribute(Qt::WA_InputMethodEnabled) == active) return;
    setAttribute(Qt::WA_InputMethodEnabled, active);
    if (QInputMethod *im = QGuiApplication::inputMethod()) im->update(Qt::ImEnabled);
}

void CTavroEditorView::onFocusChanged(QWidget *old, QWidget *now) {
    if (old != this || !editorActive()) return;
    tavro::ViewMessage lost(tavro::WM_KILLFOCUS, KeepsEditing(now) ? 1 : 0, 0);
    core_->PreTranslateMessage(lost);
    refreshInputMethod();
}

void CTavroEditorView::inputMethodEvent(QInputMethodEvent *event) {
    event->accept();
    if (!editorActive()) return;
    plat::ImeStrings strings;
    strings.composition = event->preeditString().toStdU16String();
    strings.result = event->commitString().toStdU16String();
    strings.hasComposition = !strings.composition.empty();
    strings.hasResult = !strings.result.empty();
    plat::SetImeStrings(window_.get(), strings);
    if (!strings.hasComposition && !strings.hasResult) {
        core_->PreTranslateMessage(tavro::ViewMessage(tavro::WM_IME_ENDCOMPOSITION, 0, 0));
    } else {
        const unsigned kinds =
            (strings.hasResult ? plat::GCS_RESULTSTR : 0) | (strings.hasComposition ? plat::GCS_COMPSTR : 0);
        core_->PreTranslateMessage(tavro::ViewMessage(tavro::WM_IME_COMPOSITION, kinds, 0));
    }
    plat::ClearImeStrings(window_.get());
}

QVariant CTavroEditorView::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled: return editorActive();
        case Qt::ImCursorRectangle: {
            plat::ui::Rect caret;
            tavro::ViewMessage ask(tavro::WM_IME_REQUEST, 0, 0);
            ask.caret = &caret;
            if (!core_->PreTranslateMessage(ask)) return QRect();
            return QRect(caret.left, caret.top, caret.width(), caret.height()).translated(viewport()->pos());
        }
        case Qt::ImFont: return font();
        default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void CTavroEditorView::contextMenuEvent(QContextMenuEvent *event) {
    // The right button's press opened the menu already.
    event->accept();
}

intptr_t CTavroEditorView::onDocEvent(uint32_t code, intptr_t lParam) {
    const intptr_t answer = core_->OnDocEvent(code, lParam);
    // An editor opens or closes on document events (a new typewriter).
    if (code == DOC_EVENT_ANNOTS_CHANGED || code == DOC_EVENT_EDITOR_CHANGED) refreshInputMethod();
    return answer;
}
