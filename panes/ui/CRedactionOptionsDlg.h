#pragma once
// The redaction options dialog: the hidden data the scan finds, as a tree
// of check boxes under three categories ("Document", "Page Contents",
// "Annotations") with a "Page %d" child per page found, "Find Hidden Data"
// and "Stop Find", and Apply, which burns the marks in and removes what is
// checked. Its logic is RedactionOptionsCore.
#include <QDialog>
#include <QIcon>
#include <array>

#include "panes/RedactionOptionsCore.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavro {

// The state images 545..548: empty box, checked box, greyed empty box,
// greyed checked box (OptionState 1..4), drawn here.
const QIcon &OptionStateIcon(int state);

class CRedactionOptionsDlg : public QDialog, public RedactionOptionsHost {
public:
    CRedactionOptionsDlg(CPDFBook *book, QWidget *parent);
    ~CRedactionOptionsDlg() override;

    RedactionOptionsCore &core() { return core_; }
    QTreeWidget *tree() const { return tree_; }
    QLabel *statusLabel() const { return status_; }
    QPushButton *applyButton() const { return apply_; }
    QPushButton *findButton() const { return find_; }
    QPushButton *stopButton() const { return stop_; }
    // The row item of a row, null before the tree is built.
    QTreeWidgetItem *rowItem(int row) const { return rowItems_[size_t(row)]; }
    // A row's box clicked (or Space on it).
    void ToggleItem(QTreeWidgetItem *item);

    // --- RedactionOptionsHost
    void setStatus(const std::u16string &text) override;
    void showScanning(bool scanning) override;
    void treeReset() override;
    void rowChanged(int row, size_t firstNewPage) override;
    void focusApply() override;
    void showPane() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OnApply();
    void ShowRow(int row);

    QTreeWidget *tree_;
    QLabel *status_;
    QPushButton *find_, *stop_, *apply_, *cancel_;
    std::array<QTreeWidgetItem *, kOptCatCount> categoryItems_{};
    std::array<QTreeWidgetItem *, kOptRowCount> rowItems_{};
    RedactionOptionsCore core_;
};

}  // namespace tavro
