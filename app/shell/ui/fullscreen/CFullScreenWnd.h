#pragma once
// The full-screen page window: a widget that turns Qt's events into the
// calls of the page window's core (virtual keys, mouse flags, client
// points, wheel units), shows the core's back buffer through an image over
// its pixels, and keeps the pop-up buttons the core places.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "shell/fullscreen/FullScreenHost.h"
#include "view/CMyMemDC.h"
#include "view/ui/ViewBackBuffer.h"

class CPDFBook;
class CScrollerDlg;
class CFullScreenFrame;

namespace tavro {
class FullScreenPage;
class FullScreenWindow;
struct PopupButtonSpec;
}  // namespace tavro

class CFullScreenWnd : public QWidget, private tavro::FullScreenHost {
public:
    // The frame is the owner of every command and event the window passes on.
    explicit CFullScreenWnd(CFullScreenFrame *frame);
    ~CFullScreenWnd() override;

    tavro::FullScreenPage &core() const { return *core_; }
    // The hand tool, the layers and the pop-up buttons (the skin's and the
    // scrollers): the window's creation.
    void Create(CPDFBook *book, std::vector<tavro::PopupButtonSpec> skinButtons);
    void AttachBook(CPDFBook *book);
    CPDFBook *book() const { return book_; }
    // True once a paint left no render job, nothing invalid and no repaint pending.
    bool settled() const;
    const std::vector<CScrollerDlg *> &popupWindows() const { return popups_; }
    // Pop-up buttons follow the window on screen.
    void UpdatePopupButtons();
    const CMyMemDC &backBuffer() const { return back_.dc(); }

protected:
    bool event(QEvent *event) override;
    // A Tab the pre-translation took (the form fields' tab order) keeps
    // the focus here.
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    friend class tavro::FullScreenWindow;
    // FullScreenHost
    void ScrollWindow(int dx, int dy) override;
    void SuspendPainting(bool suspended) override;
    void TakeFocus() override;
    bool IsEnabled() const override { return isEnabled(); }
    intptr_t SendToFrame(uint32_t code, intptr_t lParam) override;
    void PostToFrame(uint32_t code, intptr_t lParam) override;
    void PostCommand(int id, bool toFrame) override;
    void PostCloseFrame() override;
    void MouseMovedTo(int y) override;
    void ShowContextMenu(int menu, tavro::BookPoint screen) override;
    void SetCursorResource(int id) override;
    void TrackPan(tavro::BookPoint start, const PanMoved &moved) override;
    unsigned KeyModifiers() const override;
    int WheelScrollLines() const override;
    tavro::BookSize PopupButtonSize(size_t index) const override;
    void PlacePopupButton(size_t index, tavro::BookPoint at, bool shown) override;

    void invalidateBuffer(const QRect &rect);
    void recompose();
    void clearPopups();

    CFullScreenFrame *frame_;
    std::unique_ptr<tavro::FullScreenWindow> window_;
    std::unique_ptr<tavro::FullScreenPage> core_;
    CPDFBook *book_ = nullptr;
    tavro::ViewBackBuffer back_;
    bool suspended_ = false;
    bool painted_ = false;
    unsigned swallowKey_ = 0;  // a key the pre-translation took
    int trackLoops_ = 0;
    std::vector<CScrollerDlg *> popups_;  // owned through Qt (children of this)
};
