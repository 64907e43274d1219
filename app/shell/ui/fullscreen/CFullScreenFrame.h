#pragma once
// The full-screen frame: a frameless top-level window covering the screen
// of the view that opened it, holding the page window, the tool bar (docked
// or floating) and the pop-up buttons. It routes commands to the page window
// first, then its own, then the owner's; it ends the mode through the owner.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class CPDFBook;
class CFullScreenTool;
class CFullScreenWnd;
class QPropertyAnimation;

class CFullScreenFrame : public QWidget {
public:
    // What the frame asks of the view that opened it.
    struct Owner {
        std::function<void()> endMode;                     // 33083: the view ends the mode
        std::function<bool(int)> runCommand;               // commands the frame passes on
        std::function<void(uint32_t, intptr_t)> docEvent;  // events for the owner view
        std::function<void()> exit;                        // 57665: the main window closes if the document agrees
    };

    CFullScreenFrame();
    ~CFullScreenFrame() override;

    // Keeps the owner, reads the skin's "View" values, covers the owner's
    // screen and binds the book to the page window; 1.
    int CreateFullScreen(QWidget *ownerView, CPDFBook *book, const std::string &skinFile, Owner owner);
    // True when the bar shows afterwards.
    bool ShowToolBar(bool show);
    bool AutoShowToolBar(int y);

    // The frame's routing: the page window, the frame, the owner.
    bool RunCommand(int id);
    void CommandState(int id, bool *enabled, bool *checked);
    // Events the page window did not consume.
    intptr_t OnDocEvent(uint32_t code, intptr_t lParam);
    // The page the main frame keeps from the document's opening.
    void SetPendingStartPage(int page) { pendingStartPage_ = page; }

    CFullScreenWnd *pageWindow() const { return page_; }
    CFullScreenTool *toolBar() const { return toolBar_; }
    int dockPosition() const { return dockPosition_; }
    bool toolBarShown() const { return toolBarShown_; }
    bool closing() const { return closing_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RecalcLayout();
    void PlaceFloatingBar();
    void UpdatePageDisplay();
    void GoToPage();
    void OpenSkinHomePage();
    void Slide(bool in);

    CFullScreenWnd *page_ = nullptr;      // child
    CFullScreenTool *toolBar_ = nullptr;  // child or owned tool window
    QPointer<QWidget> ownerView_;
    Owner owner_;
    CPDFBook *book_ = nullptr;
    std::string skinFile_;
    bool toolBarShown_ = false;
    bool closing_ = false;
    int moveable_ = 1, sizable_ = 1, border_ = 1, titled_ = 0;
    int dockPosition_ = 0;
    int pendingStartPage_ = 0;
    QPointer<QPropertyAnimation> slide_;
};
