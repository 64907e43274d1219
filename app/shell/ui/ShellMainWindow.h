#pragma once
// The main window until the main frame is in: the page view in a plain
// QMainWindow, the document commands on their keys, and dropped files.
#include <QMainWindow>
#include <functional>
#include <map>

class CTavroEditorView;

namespace tavro {

// Command ids of the framework and the shell.
enum ShellCommand : int {
    kCmdFileOpen = 57601,
    kCmdFileClose = 57602,
    kCmdFileSave = 57603,
    kCmdFileSaveAs = 57604,
    kCmdAppAbout = 57664,
    kCmdAppExit = 57665,
    kCmdFitWidth = 152,
    kCmdSaveToTarget = 59395,
};

class ShellMainWindow : public QMainWindow {
public:
    explicit ShellMainWindow(QWidget *parent = nullptr);
    ~ShellMainWindow() override;

    CTavroEditorView *view() const { return view_; }

    using CommandHandler = std::function<void()>;
    // The handler of a command id; one per id.
    void setCommand(int id, CommandHandler handler);
    // Runs the command's handler; false when no handler takes it.
    bool runCommand(int id);
    // Posts the command to run from the event loop.
    void postCommand(int id);

    // Asked before the window closes; false keeps it open.
    void setCloseQuery(std::function<bool()> query) { closeQuery_ = std::move(query); }
    // A file dropped on the window.
    void setDropHandler(std::function<void(const std::string &)> handler) { dropHandler_ = std::move(handler); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void bindKey(int id, const QKeySequence &key);

    CTavroEditorView *view_;
    std::map<int, CommandHandler> commands_;
    std::function<bool()> closeQuery_;
    std::function<void(const std::string &)> dropHandler_;
};

}  // namespace tavro
