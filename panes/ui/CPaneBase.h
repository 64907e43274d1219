#pragma once
// What every side pane shares: a dock widget that is the frame's pane, the
// bound book, the "Option" button and context menus built from tables, the
// menus' enable and check rules, the colour scheme, and document events
// and commands that reach the pane a turn of the event loop later.
#include <QDockWidget>
#include <QPointer>
#include <functional>
#include <vector>

#include "shell/FramePanes.h"

class CPDFBook;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace tavro {

// A menu item: a command and the string of its text; command 0 a
// separator; with items a submenu of that text.
struct PaneMenuItem {
    int command;
    int text;
    std::vector<PaneMenuItem> submenu = {};
};
using PaneMenu = std::vector<PaneMenuItem>;

// What a pane asks of the frame around it.
struct PaneFrameLink {
    // Offers a command to the active view; true when it ran it.
    std::function<bool(int id)> viewCommand;
    // The view's update rule of a command; false when it has none.
    std::function<bool(int id, bool *enabled, bool *checked)> viewCommandState;
    // Moves the keyboard focus to the view.
    std::function<void()> focusView;
    // Hides the frame's floating pop-up window when it shows.
    std::function<void()> hideFloatingPopup;
};

// Runs a menu at a point in screen coordinates; the command chosen, 0 for none.
int ShowPopupMenu(QWidget *owner, const PaneMenu &items, QPoint global,
                  const std::function<bool(int id, bool *enabled, bool *checked)> &state);
// Each item takes its rule before the menu shows; items without one keep
// their state.
void UpdatePopupMenuCmdUI(QMenu *menu, const std::function<bool(int id, bool *enabled, bool *checked)> &state);
// Runs the posted events waiting in the queue (no user input among them).
void PumpPendingMessages();
// Re-reads the shared colour set (kind 19) and paints the body and every
// control in it with it; a pane's placeholder takes it the same way.
void ApplyPaneColorSet(QWidget *body);

class CPaneBase : public QDockWidget, public FramePane {
public:
    explicit CPaneBase(QWidget *parent);
    ~CPaneBase() override;

    void setFrameLink(PaneFrameLink link) { link_ = std::move(link); }
    CPDFBook *book() const { return book_; }

    // --- FramePane
    bool hasWindow() const override { return true; }
    bool windowVisible() const override { return isVisible(); }
    intptr_t sendEvent(uint32_t code, intptr_t lParam) override { return OnDocEvent(code, lParam); }
    void postEvent(uint32_t code, intptr_t lParam) override;
    void postCommand(int id) override;
    void applyColorScheme() override { ApplyColorScheme(); }
    bool commandState(int id, bool *enabled, bool *checked) override { return CommandState(id, enabled, checked); }

    // Re-reads the shared colour set (kind 19) and repaints the pane.
    void ApplyColorScheme();
    // A command of the pane's menus or buttons; false when not the pane's.
    bool RunCommand(int id);

protected:
    virtual intptr_t OnDocEvent(uint32_t /*code*/, intptr_t /*lParam*/) { return 0; }
    virtual bool OnCommand(int /*id*/) { return false; }
    // The update rule of a pane command; false for a command without one.
    virtual bool CommandState(int /*id*/, bool * /*enabled*/, bool * /*checked*/) { return false; }
    // A menu item's state: the view's rule when the pane offers its
    // commands to the view and the view has one, else the pane's.
    bool MenuState(int id, bool *enabled, bool *checked);
    // Whether the view sees the pane's commands first.
    virtual bool offersCommandsToView() const { return false; }

    // The pane's body: a column of the buttons' row and the main control.
    QVBoxLayout *column() const { return column_; }
    QWidget *body() const { return body_; }
    // The "Option" button dropping the menu at its lower left.
    QToolButton *AddOptionButton(QLayout *row, PaneMenu menu);
    // The context menu at a point in screen coordinates.
    void ShowContextMenu(const PaneMenu &menu, QPoint global);
    void keyPressEvent(QKeyEvent *event) override;

    CPDFBook *book_ = nullptr;
    PaneFrameLink link_;

private:
    QWidget *body_;
    QVBoxLayout *column_;
};

// Marks of a dumped row.
std::string DumpMarks(bool selected, bool checked, bool greyed);

}  // namespace tavro
