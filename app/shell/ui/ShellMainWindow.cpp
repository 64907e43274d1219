#include "shell/ui/ShellMainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "view/PageView.h"
#include "view/ui/CTavroEditorView.h"

namespace tavro {

ShellMainWindow::ShellMainWindow(QWidget *parent) : QMainWindow(parent), view_(new CTavroEditorView(this)) {
    setCentralWidget(view_);
    // The view's own commands; what the view passes on comes back here.
    for (int id : PageView::CommandIds()) setCommand(id, [this, id] { view_->core().OnCmdMsg(id); });
    view_->setFrameCommand([this](int id) { runCommand(id); });
    setAcceptDrops(true);
    bindKey(kCmdFileOpen, QKeySequence(Qt::CTRL | Qt::Key_O));
    bindKey(kCmdFileSave, QKeySequence(Qt::CTRL | Qt::Key_S));
    bindKey(kCmdFileSaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    bindKey(kCmdAppExit, QKeySequence(Qt::ALT | Qt::Key_X));
}

ShellMainWindow::~ShellMainWindow() = default;

void ShellMainWindow::bindKey(int id, const QKeySequence &key) {
    auto *action = new QAction(this);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
    addAction(action);
}

void ShellMainWindow::setCommand(int id, CommandHandler handler) { commands_[id] = std::move(handler); }

bool ShellMainWindow::runCommand(int id) {
    auto it = commands_.find(id);
    if (it == commands_.end() || !it->second) return false;
    // A copy: the handler may replace itself.
    CommandHandler handler = it->second;
    handler();
    return true;
}

void ShellMainWindow::postCommand(int id) {
    QTimer::singleShot(0, this, [this, id] { runCommand(id); });
}

void ShellMainWindow::closeEvent(QCloseEvent *event) {
    if (closeQuery_ && !closeQuery_()) {
        event->ignore();
        return;
    }
    event->accept();
}

void ShellMainWindow::dragEnterEvent(QDragEnterEvent *event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void ShellMainWindow::dropEvent(QDropEvent *event) {
    for (const QUrl &url : event->mimeData()->urls()) {
        if (!url.isLocalFile()) continue;
        event->acceptProposedAction();
        // Opened once the drop has finished, as the desktop expects.
        const std::string path = url.toLocalFile().toStdString();
        QTimer::singleShot(0, this, [this, path] {
            if (dropHandler_) dropHandler_(path);
        });
        return;
    }
}

}  // namespace tavro
