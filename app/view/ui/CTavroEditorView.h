#pragma once
// The page view widget: a scroll area that turns Qt's events into the
// calls of the view's core (virtual keys, mouse flags, client points, wheel
// units) and shows the core's back buffer through an image over its pixels.
#include <QAbstractScrollArea>
#include <QRegion>
#include <functional>
#include <memory>

#include "view/CMyMemDC.h"
#include "view/PageViewHost.h"
#include "view/ui/ViewBackBuffer.h"

class CPDFBook;

namespace tavro {
class PageView;
class ViewWindow;
}  // namespace tavro

class CTavroEditorView : public QAbstractScrollArea, private tavro::PageViewHost {
public:
    explicit CTavroEditorView(QWidget *parent = nullptr);
    ~CTavroEditorView() override;

    tavro::PageView &core() const { return *core_; }

    // --- what the shell asks of its view
    // The book shown; its events come to this view's window.
    void setBook(CPDFBook *book);
    // A document was opened in the book or closed: the book is bound again.
    void documentOpened();
    void documentClosed();
    int zoom() const;
    void setZoom(int percent);
    void fitWidth();
    void showPage(int page);
    // Where a page lies in the viewport; empty when it is not laid out.
    QRect pageRect(int page) const;
    // True once a paint left no render job, nothing invalid and no settle
    // pass pending.
    bool settled() const;
    // Told when the book's current page changes.
    void setPageListener(std::function<void()> listener) { pageListener_ = std::move(listener); }
    // Told the zoom percent each time the layout takes another zoom.
    void setZoomListener(std::function<void(int)> listener) { zoomListener_ = std::move(listener); }
    // The frame's side: where events the view does not consume go, and
    // commands the view posts to the frame.
    void setFrameHandler(std::function<intptr_t(uint32_t, intptr_t)> handler) { frameHandler_ = std::move(handler); }
    void setFrameCommand(std::function<void(int)> command) { frameCommand_ = std::move(command); }
    // Runs a command of the view's routing; false when the view does not take it.
    bool runCommand(int id);
    // Paints everything again (the backdrop or page options changed).
    void redrawAll() { invalidateBuffer(viewport()->rect()); }

    // The back buffer as shown (tests compare it with grabs).
    const CMyMemDC &backBuffer() const { return back_.dc(); }

protected:
    bool event(QEvent *event) override;
    // A Tab the pre-translation took (the form fields' tab order) keeps
    // the focus in the view.
    bool focusNextPrevChild(bool next) override;
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The layers' floating windows follow: DOC_EVENT_WINDOW_MOVED 3 or 2.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Composition (Korean) for an in-place editor: the pre-edit is the
    // composition string, the commit string the result.
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    friend class tavro::ViewWindow;
    // PageViewHost
    void SetScrollSizes(tavro::BookSize total, tavro::BookSize page, int line) override;
    bool HasVerticalScrollBar() const override;
    bool HasHorizontalScrollBar() const override;
    bool IsShownOnScreen() const override { return isVisible(); }
    tavro::BookPoint ScrollLimit() const override;
    void SetScrollBarPositions(tavro::BookPoint position) override;
    void ScrollWindow(int dx, int dy) override;
    void UpdateWindow() override;
    void SuspendPainting(bool suspended) override;
    void TakeFocus() override;
    intptr_t SendToFrame(uint32_t code, intptr_t lParam) override;
    void PostToFrame(uint32_t code, intptr_t lParam) override;
    void PostCommand(int id, bool toFrame) override;
    void ShowContextMenu(int menu, tavro::BookPoint screen) override;
    void SetCursorResource(int id) override;
    bool TrackRubberBand(tavro::BookPoint start, const BandChanged &changed) override;
    void BeginXorFeedback() override;
    void EndXorFeedback() override;
    void BeginTracking() override;
    void EndTracking() override;
    unsigned KeyModifiers() const override;
    int WheelScrollLines() const override;

    void invalidateBuffer(const QRect &rect);
    void recompose();
    bool claimKey(QKeyEvent *event);
    // An in-place editor is open and takes typed text and composition.
    bool editorActive() const;
    // The input method follows whether an editor is open.
    void refreshInputMethod();
    // The focus went from the view to now: an open editor ends unless now
    // is one of the controls that format its text.
    void onFocusChanged(QWidget *old, QWidget *now);
    intptr_t onDocEvent(uint32_t code, intptr_t lParam);

    std::unique_ptr<tavro::ViewWindow> window_;
    std::unique_ptr<tavro::PageView> core_;
    CPDFBook *book_ = nullptr;
    tavro::ViewBackBuffer back_;
    QRegion waiting_;  // repaints asked for while a tracker runs
    int tracking_ = 0;
    int trackLoops_ = 0;  // drags running their own loop: the keys are theirs
    bool suspended_ = false;
    bool painted_ = false;
    bool syncingBars_ = false;
    bool resizing_ = false;
    unsigned swallowKey_ = 0;   // a key the pre-translation took
    bool charClaimed_ = false;  // the key press that follows types into an editor
    int wheelRest_ = 0;         // touchpad fractions of a line
    int zoomWheelRest_ = 0;     // of a notch, for Ctrl+wheel
    std::function<void()> pageListener_;
    std::function<void(int)> zoomListener_;
    int toldZoom_ = 0;  // the zoom last told, 0 before the first
    std::function<intptr_t(uint32_t, intptr_t)> frameHandler_;
    std::function<void(int)> frameCommand_;
};
