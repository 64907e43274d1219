#include "shell/ui/fullscreen/FullScreenSession.h"

#include <QPointer>
#include <memory>

#include "book/CPDFBook.h"
#include "shell/SkinConfig.h"
#include "shell/fullscreen/FullScreenPage.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/fullscreen/CFullScreenFrame.h"
#include "shell/ui/fullscreen/CFullScreenWnd.h"
#include "view/PageView.h"
#include "view/PageViewInfo.h"
#include "view/ViewConstants.h"
#include "view/ui/CTavroEditorView.h"

namespace tavro {

namespace {

// One main frame, so one mode at a time.
struct Session {
    QPointer<CFullScreenFrame> frame;
    // The page view as it was, put back when the mode ends.
    std::unique_ptr<CPageViewInfo> view;
};

Session &TheSession() {
    static Session session;
    return session;
}

}  // namespace

CFullScreenFrame *ActiveFullScreenFrame() { return TheSession().frame.data(); }

void InstallFullScreenCommands(CMainFrame &frame) {
    frame.setCommand(kCmdFullScreen, [&frame] { EnterFullScreen(frame); });
    frame.setCommand(kCmdRestoreNormalView, [&frame] { LeaveFullScreen(frame); });
}

namespace {

// Exit closes the main window when its document agrees; the full-screen
// frame steps aside first, so that the program ends with its last window.
void ExitFromFullScreen(CMainFrame &frame) {
    Session &session = TheSession();
    QPointer<CFullScreenFrame> fullScreen = session.frame;
    if (!fullScreen) return;
    fullScreen->hide();
    if (!frame.close()) {
        if (fullScreen) fullScreen->showFullScreen();  // the document stays open
        return;
    }
    if (!fullScreen) return;
    session.frame = nullptr;
    session.view.reset();
    fullScreen->pageWindow()->core().AttachBook(nullptr);
    fullScreen->deleteLater();
}

}  // namespace

bool EnterFullScreen(CMainFrame &frame) {
    Session &session = TheSession();
    CTavroEditorView *view = frame.view();
    CPDFBook *book = view ? view->core().book() : nullptr;
    if (session.frame || !book) return false;
    frame.OnDocEvent(DOC_EVENT_FULL_SCREEN_BEGIN, 0);
    const QSize size = view->viewport()->size();
    const BookPoint scroll = view->core().scrollPos();
    session.view = view->core().CaptureViewInfo(size.width(), size.height(), scroll.x, scroll.y);
    // A running slide show goes on in the new window.
    const bool slideShow = view->core().slideShowRunning();
    if (slideShow) view->core().OnCmdMsg(kCmdSlideShow);
    frame.SaveWindowPlacement();
    frame.SavePaneLayout();

    auto *fullScreen = new CFullScreenFrame;
    session.frame = fullScreen;
    CFullScreenFrame::Owner owner;
    owner.endMode = [&frame] { LeaveFullScreen(frame); };
    owner.runCommand = [&frame](int id) { return frame.dispatchCommand(id); };
    owner.docEvent = [&frame](uint32_t code, intptr_t lParam) { frame.OnDocEvent(code, lParam); };
    owner.exit = [&frame] { ExitFromFullScreen(frame); };
    fullScreen->CreateFullScreen(view, book, GetSkinFile(), std::move(owner));
    frame.hide();
    if (slideShow) fullScreen->RunCommand(kCmdSlideShow);
    frame.OnDocEvent(DOC_EVENT_FULL_SCREEN_ON, 0);
    return true;
}

void LeaveFullScreen(CMainFrame &frame) {
    Session &session = TheSession();
    CFullScreenFrame *fullScreen = session.frame;
    if (!fullScreen) return;
    session.frame = nullptr;
    // The book leaves the full-screen window before the view binds it again.
    fullScreen->pageWindow()->core().AttachBook(nullptr);
    fullScreen->hide();
    // The frame may be inside one of its own handlers.
    fullScreen->deleteLater();
    // The frame comes back first, so the view lays the book out at its own size.
    frame.OnDocEvent(DOC_EVENT_FULL_SCREEN_END, 0);
    CTavroEditorView *view = frame.view();
    view->documentOpened();
    if (session.view) view->core().RestoreView(*session.view, true);
    session.view.reset();
    view->setFocus();
}

}  // namespace tavro
