#include "shell/ui/fullscreen/CFullScreenFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "book/CPDFBook.h"
#include "book/ViewerSettings.h"
#include "shell/AppViewSettings.h"
#include "shell/SkinConfig.h"
#include "shell/fullscreen/FullScreenAccelerators.h"
#include "shell/fullscreen/FullScreenPage.h"
#include "shell/fullscreen/FullScreenToolText.h"
#include "shell/fullscreen/PopupButtons.h"
#include "shell/ui/CEditButton.h"
#include "shell/ui/fullscreen/CFullScreenTool.h"
#include "shell/ui/fullscreen/CFullScreenWnd.h"
#include "view/ViewConstants.h"
#include "view/ui/ViewInputMap.h"

namespace {

constexpr int kSlideMs = 200;
// Where the page window sits in the frame's client area.
constexpr int kPageWindowId = 0xE900;
// The address shown when the skin names no home page.
constexpr int kHomePageString = 361;
// While not covering its screen the frame keeps this size at least.
constexpr QSize kMinimumSize(400, 600);
constexpr uint32_t kEventExit = 768;
constexpr uint32_t kEventRefreshBook = 512;

// Commands the frame passes on to the program (the document's and the
// application's), as the main frame would run them.
bool PassedOn(int id) {
    return id == tavro::kCmdFileSaveAs || id == tavro::kCmdFilePrint || id == tavro::kCmdFileOpen ||
           id == tavro::kCmdAppAbout;
}

// Keys of the page box that stay the edit's: editing, the clipboard and undo.
bool EditKey(unsigned vk, unsigned mods) {
    using namespace tavro;
    if (mods == 0 &&
        (vk == VK_END || vk == VK_HOME || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_DELETE || vk == VK_BACK))
        return true;
    if (mods == kModShift && (vk == VK_INSERT || vk == VK_DELETE || vk == VK_LEFT || vk == VK_RIGHT)) return true;
    if (mods == kModCtrl &&
        (vk == VK_INSERT || vk == 'A' || vk == 'C' || vk == 'V' || vk == 'X' || vk == 'Z' || vk == 'Y'))
        return true;
    return mods == (kModCtrl | kModShift) && vk == 'Z';
}

}  // namespace

CFullScreenFrame::CFullScreenFrame() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("fullScreenFrame"));
    setWindowTitle(QString::fromUtf16(kProgramTitle));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAcceptDrops(true);
    page_ = new CFullScreenWnd(this);
    page_->setProperty("controlId", kPageWindowId);
}

CFullScreenFrame::~CFullScreenFrame() {
    // The bar goes before the page window it may still talk to; while it
    // goes, the frame no longer looks at its events.
    CFullScreenTool *bar = toolBar_;
    toolBar_ = nullptr;
    if (!bar) return;
    bar->pageBox()->removeEventFilter(this);
    bar->SetClosing();
    delete bar;
}

int CFullScreenFrame::CreateFullScreen(QWidget *ownerView, CPDFBook *book, const std::string &skinFile, Owner owner) {
    ownerView_ = ownerView;
    owner_ = std::move(owner);
    book_ = book;
    skinFile_ = skinFile;
    std::vector<tavro::PopupButtonSpec> buttons;
    dockPosition_ = 0;
    if (std::unique_ptr<CIniFile> skin = OpenSkinConfig(skinFile_)) {
        dockPosition_ = skin->GetInt("View", "Docked", 4);
        moveable_ = skin->GetInt("View", "Moveable", 1);
        sizable_ = skin->GetInt("View", "Sizable", 1);
        border_ = skin->GetInt("View", "Border", 1);
        titled_ = skin->GetInt("View", "Titled", 0);
        if (titled_) border_ = 1;
        buttons = tavro::ReadPopupButtons(*skin);
    }
    if (dockPosition_ < 0 || dockPosition_ > 5) dockPosition_ = 4;
    page_->Create(book, std::move(buttons));

    // Cover the owner view's screen.
    QScreen *screen = ownerView ? ownerView->screen() : QGuiApplication::primaryScreen();
    winId();
    if (screen && windowHandle()) windowHandle()->setScreen(screen);
    if (screen) setGeometry(screen->geometry());
    showFullScreen();
    raise();
    activateWindow();

    page_->AttachBook(book);
    if (tavro::AppViewSettings().FullScreenToolBar)
        ShowToolBar(true);
    else if (dockPosition_ == 5)
        toolBar_ = new CFullScreenTool(this, skinFile_, dockPosition_);
    if (toolBar_) toolBar_->pageBox()->installEventFilter(this);
    RecalcLayout();
    page_->UpdatePopupButtons();
    return 1;
}

bool CFullScreenFrame::ShowToolBar(bool show) {
    if (show && !toolBar_) {
        toolBar_ = new CFullScreenTool(this, skinFile_, dockPosition_);
        toolBar_->pageBox()->installEventFilter(this);
    }
    if (!toolBar_) return false;
    toolBarShown_ = show;
    if (dockPosition_ != 5) {
        tavro::AppViewSettings().FullScreenToolBar = show;
        WriteSettingDword("FullScreenToolBar", show ? 1 : 0);
    }
    if (!toolBar_->floating()) {
        toolBar_->setVisible(show);
        RecalcLayout();
        return show;
    }
    if (!show) {
        if (dockPosition_ == 5)
            Slide(false);
        else
            toolBar_->hide();
        return false;
    }
    PlaceFloatingBar();
    toolBar_->show();
    toolBar_->raise();
    if (dockPosition_ == 5) Slide(true);
    page_->setFocus();
    UpdatePageDisplay();
    return true;
}

bool CFullScreenFrame::AutoShowToolBar(int y) {
    if (dockPosition_ != 5 || !toolBar_) return toolBarShown_;
    const bool wanted = y >= 0 && y <= toolBar_->height();
    if (wanted != toolBarShown_) ShowToolBar(wanted);
    return toolBarShown_;
}

void CFullScreenFrame::Slide(bool in) {
    if (slide_) slide_->stop();
    const QPoint top = mapToGlobal(QPoint((width() - toolBar_->width()) / 2, 0));
    const QPoint above(top.x(), top.y() - toolBar_->height());
    auto *animation = new QPropertyAnimation(toolBar_, "pos", toolBar_);
    animation->setDuration(kSlideMs);
    animation->setStartValue(in ? above : toolBar_->pos());
    animation->setEndValue(in ? top : above);
    if (!in) connect(animation, &QPropertyAnimation::finished, toolBar_, [bar = toolBar_] { bar->hide(); });
    slide_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CFullScreenFrame::PlaceFloatingBar() {
    if (!toolBar_ || !toolBar_->floating()) return;
    const QSize bar = toolBar_->size();
    QPoint at(width() - bar.width(), height() - bar.height());  // the bottom right corner
    if (dockPosition_ == 5) at = QPoint((width() - bar.width()) / 2, toolBarShown_ ? 0 : -bar.height());
    toolBar_->move(mapToGlobal(at));
}

void CFullScreenFrame::RecalcLayout() {
    QRect client = rect();
    if (toolBar_ && !toolBar_->floating() && toolBarShown_) {
        const QSize bar = toolBar_->size();
        switch (dockPosition_) {
            case 1:
                toolBar_->setGeometry(0, 0, bar.width(), client.height());
                client.setLeft(bar.width());
                break;
            case 2:
                toolBar_->setGeometry(0, 0, client.width(), bar.height());
                client.setTop(bar.height());
                break;
            case 3:
                toolBar_->setGeometry(client.width() - bar.width(), 0, bar.width(), client.height());
                client.setRight(client.width() - bar.width() - 1);
                break;
            default:
                toolBar_->setGeometry(0, client.height() - bar.height(), client.width(), bar.height());
                client.setBottom(client.height() - bar.height() - 1);
                break;
        }
    }
    page_->setGeometry(client);
    PlaceFloatingBar();
    page_->setFocus();
    QTimer::singleShot(0, this, [this] { RunCommand(tavro::kCmdPageBox); });
}

void CFullScreenFrame::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    RecalcLayout();
}

void CFullScreenFrame::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    PlaceFloatingBar();
    page_->UpdatePopupButtons();
}

void CFullScreenFrame::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    setMinimumSize(isFullScreen() ? QSize(0, 0) : kMinimumSize);
    if (toolBar_) toolBar_->UpdateTitleAndWindowButtons();
}

void CFullScreenFrame::closeEvent(QCloseEvent *event) {
    // The view destroys the frame: closing only asks it to end the mode.
    event->ignore();
    if (closing_) return;
    closing_ = true;
    QTimer::singleShot(0, this, [this] {
        if (owner_.endMode) owner_.endMode();
    });
}

// --- commands

bool CFullScreenFrame::RunCommand(int id) {
    if (page_->core().OnCmdMsg(id)) {
        page_->setFocus();
        return true;
    }
    switch (id) {
        case tavro::kCmdToggleToolBar: ShowToolBar(!toolBarShown_); return true;
        case tavro::kCmdPageBox: UpdatePageDisplay(); return true;
        case tavro::kCmdRestoreNormalView:
            if (owner_.endMode) owner_.endMode();
            return true;
        case tavro::kCmdAppExit:
            if (owner_.exit) owner_.exit();
            return true;
        case tavro::kCmdSkinHome: OpenSkinHomePage(); return true;
        case tavro::kCmdGoToPage: GoToPage(); return true;
        case tavro::kCmdMinimizeWindow: showMinimized(); return true;
        case tavro::kCmdMaximizeWindow: showFullScreen(); return true;
        case tavro::kCmdRestoreWindow: showNormal(); return true;
        case tavro::kCmdZoomBox:
        case tavro::kCmdPageTurnOptions:
            if (toolBar_) toolBar_->update();
            return true;
        default: break;
    }
    if (tavro::IsFullScreenPaneCommand(id)) return false;
    if (PassedOn(id) && owner_.runCommand) return owner_.runCommand(id);
    return false;
}

void CFullScreenFrame::CommandState(int id, bool *enabled, bool *checked) {
    *enabled = true;
    *checked = false;
    tavro::CmdUI ui;
    if (page_->core().OnUpdateCmd(id, ui)) {
        *enabled = ui.enabled;
        *checked = ui.checked;
        return;
    }
    if (id == tavro::kCmdToggleToolBar) *checked = toolBarShown_;
    if (tavro::IsFullScreenPaneCommand(id)) *enabled = false;
}

intptr_t CFullScreenFrame::OnDocEvent(uint32_t code, intptr_t lParam) {
    switch (code) {
        case DOC_EVENT_SHOW_PAGE:
        case DOC_EVENT_CURRENT_PAGE: UpdatePageDisplay(); break;
        case DOC_EVENT_VIEW_UPDATED:
            for (int command : {int(tavro::kCmdZoomBox), int(tavro::kCmdPageBox), int(tavro::kCmdPageTurnOptions)})
                QTimer::singleShot(0, this, [this, command] { RunCommand(command); });
            break;
        case kEventRefreshBook:
            page_->AttachBook(book_);
            if (book_ && pendingStartPage_ > 0 && book_->IsOpen()) book_->GoToPage(pendingStartPage_);
            pendingStartPage_ = 0;
            UpdatePageDisplay();
            if (book_ && !book_->m_title.empty()) setWindowTitle(QString::fromStdU16String(book_->m_title));
            if (toolBar_) toolBar_->UpdateTitleAndWindowButtons();
            break;
        case DOC_EVENT_DOC_OPENED:
            if (owner_.docEvent) owner_.docEvent(code, lParam);
            // The owner's view took the book to bind it again: it stays here
            // while the mode lasts.
            page_->AttachBook(book_);
            break;
        case kEventExit:
            QTimer::singleShot(0, this, [this] {
                if (owner_.exit) owner_.exit();
            });
            break;
        default: break;
    }
    return 1;
}

void CFullScreenFrame::UpdatePageDisplay() {
    if (!toolBar_ || !book_ || !book_->IsOpen()) return;
    toolBar_->ShowPageDisplay(tavro::BookPageDisplay(*book_, toolBar_->hasTotalArea()));
}

void CFullScreenFrame::GoToPage() {
    if (!toolBar_ || !book_) return;
    const int page = tavro::PageFromBoxText(*book_, toolBar_->pageBox()->text().toStdU16String());
    toolBar_->pageBox()->setModified(false);
    // A text that names no page gets the page display back.
    if (page > 0 && page != book_->m_currentPage) book_->GoToPage(page);
    UpdatePageDisplay();
    page_->setFocus();
}

void CFullScreenFrame::OpenSkinHomePage() {
    std::string address = GetSkinHomePage();
    if (address.empty()) address = plat::Utf16ToUtf8(LoadResourceString(kHomePageString));
    // The opener checks the scheme and asks first.
    if (!address.empty()) OpenUrlInBrowser(address);
}

bool CFullScreenFrame::eventFilter(QObject *watched, QEvent *event) {
    // The page box keeps its editing keys; the frame's keys work in it too.
    if (toolBar_ && watched == toolBar_->pageBox() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const unsigned vk = tavro::VirtualKeyOf(key->key());
        const unsigned mods = tavro::KeyModifiersOf(key->modifiers());
        if (!vk || EditKey(vk, mods)) return false;
        if (const int command = tavro::FullScreenAcceleratorCommand(vk, mods)) {
            RunCommand(command);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
