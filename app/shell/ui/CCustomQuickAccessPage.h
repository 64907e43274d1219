#pragma once
// The quick-access page of the customise dialog: the commands
// to choose from, the quick-access list with Add, Remove, Reset, move up
// and move down, the limit of 18 commands, and every change stored at once
// as "Settings"\"QuickMenus" (lower-case hexadecimal ids, single blanks).
#include <QDialog>
#include <QWidget>
#include <vector>

class QListWidget;
class QPushButton;

namespace plat {
class Ribbon;
}

namespace tavro {

constexpr int kQuickAccessLimit = 18;

class CCustomQuickAccessPage : public QWidget {
public:
    // commands: the ids offered in the list of commands (list 100).
    CCustomQuickAccessPage(plat::Ribbon *ribbon, std::vector<int> commands, QWidget *parent = nullptr);

    // The buttons' commands; each works on the lists' selections.
    void OnAdd();       // 104
    void OnRemove();    // 105
    void OnReset();     // 106
    void OnMoveUp();    // 1000
    void OnMoveDown();  // 1001
    void RefreshQuickAccessList();

    QListWidget *commandList() const { return commands_; }
    QListWidget *quickList() const { return quick_; }
    const std::vector<int> &quickIds() const { return ids_; }

private:
    void apply();
    void select(int row);

    plat::Ribbon *ribbon_;
    std::vector<int> offered_;
    std::vector<int> ids_;
    QListWidget *commands_;
    QListWidget *quick_;
};

// The customise dialog with its quick-access page (command 9607).
class CustomizeDialog : public QDialog {
public:
    CustomizeDialog(plat::Ribbon *ribbon, std::vector<int> commands, QWidget *parent = nullptr);
    CCustomQuickAccessPage *page() const { return page_; }

private:
    CCustomQuickAccessPage *page_;
};

}  // namespace tavro
