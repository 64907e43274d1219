#pragma once
// The main window's base: the page view in a QMainWindow, the handlers the
// application gives for its commands, and dropped files.
#include <QMainWindow>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "commands/CommandIds.h"

class CTavroEditorView;

namespace tavro {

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
    bool hasCommand(int id) const { return commands_.count(id) != 0; }
    // The rule that enables a handler's command (without one it is enabled).
    void setCommandRule(int id, std::function<bool()> enabled) { rules_[id] = std::move(enabled); }
    // A handler takes the command and its rule enables it.
    bool commandEnabled(int id) const;
    // A command from a control, a key or a post: the main frame routes it
    // (view first, its own table, then the handlers) and gates it by its
    // update rule.
    virtual bool dispatchCommand(int id) { return runCommand(id); }
    // A command the view passed on (it did not take it): routed as
    // dispatchCommand routes it, without asking the view again.
    virtual bool commandFromView(int id) { return runCommand(id); }
    // Posts the command to be dispatched from the event loop.
    void postCommand(int id);
    // Opens the backstage on the page of that caption; false without one.
    virtual bool OpenBackstagePage(int captionId) { return false; }

    // Asked before the window closes; false keeps it open.
    void setCloseQuery(std::function<bool()> query) { closeQuery_ = std::move(query); }
    // A file dropped on the window.
    void setDropHandler(std::function<void(const std::string &)> handler) { dropHandler_ = std::move(handler); }
    const std::function<void(const std::string &)> &dropHandler() const { return dropHandler_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // The dropped local files, with the drop point in window coordinates.
    virtual void OnDropFiles(const std::vector<std::string> &paths, QPoint at);

private:
    void bindKey(int id, const QKeySequence &key);

    CTavroEditorView *view_;
    std::map<int, CommandHandler> commands_;
    std::map<int, std::function<bool()>> rules_;
    std::function<bool()> closeQuery_;
    std::function<void(const std::string &)> dropHandler_;
};

}  // namespace tavro
