// The main frame's side of document events: the panes behind the relay,
// the ribbon boxes the editors fill, the signed-document bar and secured
// badge, dropped files, the work after the first showing and the zoom shown
// in the status bar.
#include <QComboBox>
#include <QDockWidget>
#include <QEvent>
#include <QLineEdit>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "shell/FrameInputs.h"
#include "shell/ui/BookView.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/CSignedPDFBar.h"
#include "shell/ui/FrameDockPane.h"
#include "shell/ui/ServiceArt.h"
#include "shell/ui/ShellText.h"
#include "ui/qt/Ribbon.h"
#include "ui/qt/RibbonGallery.h"

namespace tavro {

namespace {

constexpr int kBatchExport = 1, kBatchDelete = 2;
// "The scripts of this document ran too long and were stopped ..."
constexpr int kScriptsStoppedText = 33325;

}  // namespace

FramePane *CMainFrame::pane(int index) {
    if (index < 0 || index >= kPaneCount) return nullptr;
    // Asked for: the frame's own pane is made now.
    MakePane(index);
    return madePane(index);
}

FramePane *CMainFrame::madePane(int index) {
    if (index < 0 || index >= kPaneCount) return nullptr;
    if (FramePane *given = paneOverrides_[size_t(index)]) return given;
    std::unique_ptr<FramePane> &own = dockPanes_[size_t(index)];
    if (!own) own = std::make_unique<FrameDockPane>(panes_[size_t(index)]);
    return own.get();
}

void CMainFrame::setPane(int index, FramePane *given) {
    if (index >= 0 && index < kPaneCount) paneOverrides_[size_t(index)] = given;
}

void CMainFrame::clearStatusMessage() { statusBar()->clearMessage(); }

void CMainFrame::showControlText(int control, const std::u16string &text) {
    const QString shown = QString::fromStdU16String(text);
    // A tab made later shows it too.
    controlTexts_[control] = shown;
    for (QWidget *w : ribbon_->findChildren<QWidget *>()) {
        if (w->property("tavroCommandId").toInt() != control) continue;
        if (auto *combo = qobject_cast<QComboBox *>(w))
            combo->setEditText(shown);
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setText(shown);
    }
}

void CMainFrame::markGalleryColor(int gallery, uint32_t color) {
    plat::RibbonGallery *g = ribbon_->gallery(gallery);
    if (!g) return;
    int checked = -1;
    for (size_t i = 0; i < g->items().size(); ++i)
        if (uint32_t(g->items()[i].value) == color) checked = int(i);
    g->setSelected(checked);
}

void CMainFrame::documentOpened(CPDFBook *book, intptr_t lParam) {
    if (openedHandler_) openedHandler_(book, lParam);
}

void CMainFrame::fullScreenClosed() {
    firstActivation_ = true;
    OnDocumentLoaded();
}

// --- the signed-document bar and the secured badge

QToolBar *CMainFrame::AddMessageBarRow(const char *name, plat::MessageBar *bar) {
    auto *row = new QToolBar(this);
    row->setObjectName(QString::fromUtf8(name));
    row->setMovable(false);
    row->setFloatable(false);
    row->toggleViewAction()->setVisible(false);
    row->setContentsMargins(0, 0, 0, 0);
    bar->setParent(row);
    bar->onClosed = [row] { row->hide(); };
    row->addWidget(bar);
    addToolBar(Qt::TopToolBarArea, row);
    return row;
}

void CMainFrame::OnShowNotice(bool show) {
    if (show && !signedBar_) {
        signedBar_ = new CSignedPDFBar;
        signedBar_->onButton = [this](int id) { dispatchCommand(id); };
        signedBarHolder_ = AddMessageBarRow("signedBarHolder", signedBar_);
    }
    if (!signedBar_) return;  // hiding a bar never shown does nothing
    signedBar_->setVisible(show);
    signedBarHolder_->setVisible(show);
}

void CMainFrame::showScriptsStopped(bool shown) {
    if (shown && !scriptsBar_) {
        scriptsBar_ = new plat::MessageBar;
        scriptsBar_->setObjectName(QStringLiteral("scriptsStoppedBar"));
        scriptsBar_->setMarkup(QStringLiteral("<TextBlock Padding='10, 0, 20, 0' VerticalAlignment='Center'>") +
                               ShellText(kScriptsStoppedText).toHtmlEscaped() + QStringLiteral("</TextBlock>"));
        scriptsBarHolder_ = AddMessageBarRow("scriptsBarHolder", scriptsBar_);
    }
    if (!scriptsBar_) return;
    scriptsBar_->setVisible(shown);
    scriptsBarHolder_->setVisible(shown);
}

void CMainFrame::ShowSecuredBadge(bool shown) {
    QToolButton *badge = nullptr;
    for (QToolButton *b : ribbon_->findChildren<QToolButton *>())
        if (b->property("tavroCommandId").toInt() == kCmdSecuredDocument) badge = b;
    if (!badge) return;
    if (!shown) {
        badge->setIcon(QIcon());
        badge->setEnabled(false);
        badge->setVisible(false);
        return;
    }
    const QPixmap icon = CreateSecuredDocumentIcon(badge->iconSize());
    if (icon.isNull()) return;
    badge->setIcon(QIcon(icon));
    badge->setProperty(kCustomIconProperty, true);
    badge->setEnabled(true);
    badge->setVisible(true);
}

// --- dropped files

void CMainFrame::OnDropFiles(const std::vector<std::string> &paths, QPoint at) {
    activateWindow();
    auto lands = [&](int index) {
        QDockWidget *dock = panes_[size_t(index)];
        return dock && dock->isVisible() && dock->geometry().contains(at);
    };
    if (lands(kPanePage)) return;
    if (lands(kPaneAttachment)) {
        if (FramePane *p = pane(kPaneAttachment)) p->addDroppedFiles(paths);
        return;
    }
    ShellMainWindow::OnDropFiles(paths, at);
}

// --- document events

intptr_t CMainFrame::OnDocEvent(uint32_t code, intptr_t lParam) {
    if (code == DOC_EVENT_FRAME_COMMAND) {
        if (!activeView_) return 0;
        dispatchCommand(int(lParam));
        return 1;
    }
    return RelayDocEvent(*this, code, lParam);
}

// --- after the first showing

void CMainFrame::OnDocumentLoaded() {
    ActivateFrame();
    if (startupDone_) return;  // the command line's work runs once
    startupDone_ = true;
    if (startup_.merge) postCommand(kCmdMergeFile);
    if (startup_.convert) postCommand(kCmdConvertPdf);
    if (startup_.batchMode == kBatchExport) {
        dispatchCommand(kCmdAnnotExport);
        postCommand(kCmdAppExit);
    } else if (startup_.batchMode == kBatchDelete) {
        dispatchCommand(kCmdAnnotDeleteAll);
        dispatchCommand(kCmdSaveToTarget);
        postCommand(kCmdAppExit);
    }
}

// --- the zoom in the status bar

void CMainFrame::ShowZoom(int percent) {
    if (percent == shownZoom_) return;
    shownZoom_ = percent;
    zoomText_->setText(QStringLiteral("%1%").arg(percent));
    // The ribbon's zoom boxes show the same.
    for (QLineEdit *box : ribbon_->findChildren<QLineEdit *>())
        if (box->property("tavroCommandId").toInt() == kCmdZoomBox && !box->hasFocus()) box->setText(zoomText_->text());
    const QSignalBlocker quiet(zoomSlider_);
    zoomSlider_->setValue(ZoomToSliderPosition(percent));
}

void CMainFrame::SyncZoomFromView() {
    if (view()) ShowZoom(view()->zoom());
}

}  // namespace tavro
