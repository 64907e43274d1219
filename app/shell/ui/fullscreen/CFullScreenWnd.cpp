#include "shell/ui/fullscreen/CFullScreenWnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <string>

#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/ViewerSettings.h"
#include "shell/fullscreen/FullScreenAccelerators.h"
#include "shell/fullscreen/FullScreenPage.h"
#include "shell/ui/CScrollerDlg.h"
#include "shell/ui/fullscreen/CFullScreenFrame.h"
#include "shell/ui/fullscreen/PopupPicture.h"
#include "ui/core/Tracker.h"
#include "ui/qt/QtWindow.h"
#include "ui/qt/TrackerDriver.h"
#include "view/ViewConstants.h"
#include "view/ui/ViewCursors.h"
#include "view/ui/ViewInputMap.h"
#include "view/ui/ViewMenu.h"

namespace tavro {

// The book's window: the seam's window over the page window, whose scroll
// position is the core's and whose repaints recompose the back buffer. It
// shows no scroll bars.
class FullScreenWindow : public plat::QtWindow, public CPDFBookScrollWnd {
public:
    explicit FullScreenWindow(CFullScreenWnd *wnd) : QtWindow(wnd), wnd_(wnd) {}

    plat::ui::Point scrollPosition() const override {
        const BookPoint p = wnd_->core().scrollPos();
        return {p.x, p.y};
    }
    void setScrollPosition(plat::ui::Point p) override { wnd_->core().ScrollToPosition(p.x, p.y); }
    void invalidate(const plat::ui::Rect &r) override {
        wnd_->invalidateBuffer(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    }
    void invalidateAll() override { wnd_->invalidateBuffer(wnd_->rect()); }
    void update() override { wnd_->repaint(); }

    bool HasVerticalScrollBar() const override { return false; }
    bool HasHorizontalScrollBar() const override { return false; }
    int VerticalScrollBarWidth() const override { return 0; }
    int HorizontalScrollBarHeight() const override { return 0; }

private:
    CFullScreenWnd *wnd_;
};

}  // namespace tavro

namespace {

using tavro::BookPoint;

BookPoint ToBook(const QPoint &p) { return {p.x(), p.y()}; }

// The hand pan: a rectangle tracker whose every change scrolls the page
// window by the mouse's movement.
class CFSHandTracker : public plat::RubberBand {
public:
    explicit CFSHandTracker(const tavro::FullScreenHost::PanMoved &moved) {
        onChangedRect = [this, moved](const plat::ui::Rect &before) {
            const int dx = rect().right - before.right, dy = rect().bottom - before.bottom;
            if (dx || dy) moved(dx, dy);
        };
    }
};

// Keypad digits come as the digit keys with the keypad modifier.
unsigned PageWindowKey(const QKeyEvent *event) {
    const int key = event->key();
    if ((event->modifiers() & Qt::KeypadModifier) && key >= Qt::Key_0 && key <= Qt::Key_9)
        return tavro::VK_NUMPAD0 + unsigned(key - Qt::Key_0);
    if ((event->modifiers() & Qt::KeypadModifier) && key == Qt::Key_Plus) return tavro::VK_ADD;
    if ((event->modifiers() & Qt::KeypadModifier) && key == Qt::Key_Minus) return tavro::VK_SUBTRACT;
    if (key == Qt::Key_Plus || key == Qt::Key_Equal) return tavro::VK_OEM_PLUS;
    if (key == Qt::Key_Minus) return tavro::VK_OEM_MINUS;
    return tavro::VirtualKeyOf(key);
}

unsigned ModifiersOf(const QKeyEvent *event) { return tavro::KeyModifiersOf(event->modifiers() & ~Qt::KeypadModifier); }

// The text a key press types into an open field editor: none with Ctrl or
// Alt, none for control characters.
std::u16string TypedText(const QKeyEvent *event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return {};
    const QString text = event->text();
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return {};
    return text.toStdU16String();
}

}  // namespace

CFullScreenWnd::CFullScreenWnd(CFullScreenFrame *frame) : QWidget(frame), frame_(frame) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    window_ = std::make_unique<tavro::FullScreenWindow>(this);
    tavro::FullScreenHost &host = *this;
    core_ = std::make_unique<tavro::FullScreenPage>(host, *window_);
    window_->setDocEventHandler([this](uint32_t code, intptr_t lParam) { return core_->OnDocEvent(code, lParam); });
}

CFullScreenWnd::~CFullScreenWnd() {
    core_->OnDestroy();
    clearPopups();
    core_.reset();
}

void CFullScreenWnd::clearPopups() {
    for (CScrollerDlg *popup : popups_) delete popup;
    popups_.clear();
}

void CFullScreenWnd::Create(CPDFBook *book, std::vector<tavro::PopupButtonSpec> skinButtons) {
    book_ = book;
    core_->OnCreate(book, std::move(skinButtons));
    clearPopups();
    for (const tavro::PopupButtonSpec &spec : core_->popupButtons()) {
        auto *popup = new CScrollerDlg(this);
        popup->command = unsigned(spec.command);
        popup->imageId = spec.imageId;
        popup->anchor[0] = spec.horizontal;
        popup->anchor[1] = spec.vertical;
        popup->anchorOffsetX = spec.x;
        popup->anchorOffsetY = spec.y;
        // The transparent colour of every pop-up button.
        popup->colorKey = tavro::SkinRgb(0, 255, 0);
        popup->useColorKey = true;
        popup->repeat = spec.command >= tavro::kCmdArrowLeft && spec.command <= tavro::kCmdArrowDown;
        popup->OnInitDialog();
        if (!spec.image.empty() && !tavro::LoadPopupPicture(*popup, spec.image)) {
            // A picture that does not load skips the button.
            popups_.push_back(nullptr);
            delete popup;
            continue;
        }
        popup->SetCommandSink([this](unsigned command) { frame_->RunCommand(int(command)); });
        popups_.push_back(popup);
    }
}

void CFullScreenWnd::AttachBook(CPDFBook *book) {
    book_ = book;
    painted_ = false;
    core_->AttachBook(book);
}

bool CFullScreenWnd::settled() const {
    return core_->IsOpen() && painted_ && !back_.pending() && !suspended_ && book_->GetRenderJobCount() == 0 &&
           !core_->settleTimerPending();
}

void CFullScreenWnd::UpdatePopupButtons() { core_->UpdatePopupButtons(); }

// --- the host side of the core

void CFullScreenWnd::ScrollWindow(int dx, int dy) {
    if (back_.dc().width() == 0) return;
    back_.scroll(dx, dy);
    update();
}

void CFullScreenWnd::SuspendPainting(bool suspended) {
    suspended_ = suspended;
    if (!suspended) update();
}

void CFullScreenWnd::TakeFocus() { setFocus(Qt::OtherFocusReason); }

intptr_t CFullScreenWnd::SendToFrame(uint32_t code, intptr_t lParam) { return frame_->OnDocEvent(code, lParam); }

void CFullScreenWnd::PostToFrame(uint32_t code, intptr_t lParam) {
    QTimer::singleShot(0, this, [this, code, lParam] { frame_->OnDocEvent(code, lParam); });
}

void CFullScreenWnd::PostCommand(int id, bool toFrame) {
    QTimer::singleShot(0, this, [this, id, toFrame] {
        if (toFrame)
            frame_->RunCommand(id);
        else
            core_->OnCmdMsg(id);
    });
}

void CFullScreenWnd::PostCloseFrame() {
    QTimer::singleShot(0, frame_, [frame = frame_] { frame->close(); });
}

void CFullScreenWnd::MouseMovedTo(int y) { frame_->AutoShowToolBar(y); }

void CFullScreenWnd::ShowContextMenu(int menu, BookPoint screen) {
    if (menu != tavro::kFullScreenMenu) return;
    // The frame owns the menu: its commands take the frame's routing.
    QMenu popup(frame_);
    tavro::FillViewMenu(
        &popup, tavro::FullScreenContextMenu(),
        [this](int id, bool *enabled, bool *checked) { frame_->CommandState(id, enabled, checked); },
        [this](int id) { PostCommand(id, true); }, this);
    popup.exec(QPoint(screen.x, screen.y));
}

void CFullScreenWnd::SetCursorResource(int id) {
    if (id) setCursor(tavro::ViewCursor(id));
}

void CFullScreenWnd::TrackPan(BookPoint start, const PanMoved &moved) {
    CFSHandTracker tracker(moved);
    ++trackLoops_;
    plat::TrackMouse(this, tracker, {start.x, start.y});
    --trackLoops_;
}

unsigned CFullScreenWnd::KeyModifiers() const { return tavro::KeyModifiersOf(QApplication::keyboardModifiers()); }

int CFullScreenWnd::WheelScrollLines() const { return std::max(1, QApplication::wheelScrollLines()); }

tavro::BookSize CFullScreenWnd::PopupButtonSize(size_t index) const {
    if (index >= popups_.size() || !popups_[index]) return {};
    return {popups_[index]->width(), popups_[index]->height()};
}

void CFullScreenWnd::PlacePopupButton(size_t index, BookPoint at, bool shown) {
    if (index >= popups_.size() || !popups_[index]) return;
    CScrollerDlg *popup = popups_[index];
    popup->move(mapToGlobal(QPoint(at.x, at.y)));
    // Buttons wait for the window: none shows over a hidden frame.
    popup->setVisible(shown && isVisible());
}

// --- painting

void CFullScreenWnd::invalidateBuffer(const QRect &rect) {
    back_.invalidate(rect & this->rect());
    update(rect);
}

void CFullScreenWnd::recompose() {
    const QSize size = this->size();
    if (!back_.fit(size, [this](const tavro::PixelBuffer &p) { core_->SetBackBuffer(p); })) return;
    plat::ui::Rect area;
    if (suspended_ || !back_.takePending(size, &area)) return;
    if (core_->ErasesBackground()) {
        back_.dc().Fill(area, core_->backgroundColor());
        return;
    }
    core_->OnDraw(back_.dc().pixels(), area);
    painted_ = true;
}

void CFullScreenWnd::paintEvent(QPaintEvent *event) {
    recompose();
    back_.paint(this, event->rect());
}

void CFullScreenWnd::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    core_->OnSize();
}

void CFullScreenWnd::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    core_->UpdatePopupButtons();
}

// --- input

bool CFullScreenWnd::event(QEvent *e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // A pan's loop takes the keys.
        if (trackLoops_ > 0) {
            e->accept();
            return true;
        }
        auto *key = static_cast<QKeyEvent *>(e);
        const unsigned vk = PageWindowKey(key);
        // Text typed into an open editor goes before every accelerator;
        // the key press that follows types it.
        if (!TypedText(key).empty() && core_->PreTranslateMessage(tavro::ViewMessage(tavro::WM_GETDLGCODE, 0, 0))) {
            swallowKey_ = 0;
            e->accept();
            return true;
        }
        if (vk && core_->PreTranslateMessage({tavro::WM_KEYDOWN, vk, ModifiersOf(key)})) {
            swallowKey_ = vk;  // the press that follows was handled here
            e->accept();
            return true;
        }
    }
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const intptr_t id = core_->OnToolHitTest(ToBook(help->pos()));
        if (id > 0)
            QToolTip::showText(help->globalPos(), QString::fromStdU16String(LoadResourceString(int(id))), this);
        else
            QToolTip::hideText();
        return true;
    }
    if (e->type() == QEvent::WindowActivate) unsetCursor();  // activation shows the mouse cursor
    return QWidget::event(e);
}

bool CFullScreenWnd::focusNextPrevChild(bool next) {
    if (swallowKey_ == tavro::VK_TAB) return false;
    return QWidget::focusNextPrevChild(next);
}

void CFullScreenWnd::keyPressEvent(QKeyEvent *event) {
    const unsigned vk = PageWindowKey(event);
    if (vk != swallowKey_ || !vk) {
        tavro::ViewMessage typed(tavro::WM_CHAR, vk, ModifiersOf(event));
        typed.text = TypedText(event);
        if (!typed.text.empty() && core_->PreTranslateMessage(typed)) {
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
        QWidget::keyPressEvent(event);
        return;
    }
    core_->OnKeyDown(vk, event->isAutoRepeat() ? 2 : 1, ModifiersOf(event));
    event->accept();
}

void CFullScreenWnd::keyReleaseEvent(QKeyEvent *event) {
    const unsigned vk = PageWindowKey(event);
    if (vk) core_->PreTranslateMessage({tavro::WM_KEYUP, vk, ModifiersOf(event)});
    event->accept();
}

void CFullScreenWnd::wheelEvent(QWheelEvent *event) {
    event->accept();
    core_->OnMouseWheel(tavro::MouseFlagsOf(event->buttons(), event->modifiers()), event->angleDelta().y(),
                        ToBook(event->globalPosition().toPoint()));
}

void CFullScreenWnd::mousePressEvent(QMouseEvent *event) {
    const unsigned flags = tavro::MouseFlagsOf(event->buttons(), event->modifiers());
    const BookPoint p = ToBook(event->position().toPoint());
    if (event->button() == Qt::LeftButton) core_->OnLButtonDown(flags, p);
    if (event->button() == Qt::RightButton) core_->OnRButtonDown(flags, p, ToBook(event->globalPosition().toPoint()));
    event->accept();
}

void CFullScreenWnd::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        core_->OnLButtonUp(tavro::MouseFlagsOf(event->buttons(), event->modifiers()),
                           ToBook(event->position().toPoint()));
    event->accept();
}

void CFullScreenWnd::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        core_->OnLButtonDblClk(tavro::MouseFlagsOf(event->buttons(), event->modifiers()),
                               ToBook(event->position().toPoint()));
    event->accept();
}

void CFullScreenWnd::mouseMoveEvent(QMouseEvent *event) {
    const QPoint p = event->position().toPoint();
    core_->OnMouseMove(tavro::MouseFlagsOf(event->buttons(), event->modifiers()), ToBook(p));
    setCursor(tavro::ViewCursor(core_->CursorResource()));
    event->accept();
}

void CFullScreenWnd::contextMenuEvent(QContextMenuEvent *event) {
    // The right button's press opened the menu already.
    event->accept();
}
