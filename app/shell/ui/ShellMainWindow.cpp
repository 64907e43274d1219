#include "shell/ui/ShellMainWindow.h"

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
    view_->setFrameCommand([this](int id) { commandFromView(id); });
    setAcceptDrops(true);
}

ShellMainWindow::~ShellMainWindow() = default;

void ShellMainWindow::setCommand(int id, CommandHandler handler) { commands_[id] = std::move(handler); }

bool ShellMainWindow::commandEnabled(int id) const {
    if (!hasCommand(id)) return false;
    auto rule = rules_.find(id);
    return rule == rules_.end() || !rule->second || rule->second();
}

bool ShellMainWindow::runCommand(int id) {
    auto it = commands_.find(id);
    if (it == commands_.end() || !it->second) return false;
    // A copy: the handler may replace itself.
    CommandHandler handler = it->second;
    handler();
    return true;
}

void ShellMainWindow::postCommand(int id) {
    QTimer::singleShot(0, this, [this, id] { dispatchCommand(id); });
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
    // Any length of path: the desktop hands whole paths.
    std::vector<std::string> paths;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    if (paths.empty()) return;
    event->acceptProposedAction();
    // Handled once the drop has finished, as the desktop expects.
    const QPoint at = event->position().toPoint();
    QTimer::singleShot(0, this, [this, paths, at] { OnDropFiles(paths, at); });
}

void ShellMainWindow::OnDropFiles(const std::vector<std::string> &paths, QPoint) {
    for (const std::string &path : paths)
        if (dropHandler_) dropHandler_(path);
}

}  // namespace tavro
