#pragma once
// The keyboard shortcut list with its find box: Find selects every row
// whose name holds the text, ignoring case; Enter in the box finds.
#include <QDialog>
#include <QString>

#include "shell/ShortcutList.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tavro {

class CAcceleratorDlg : public QDialog {
public:
    // language: the list shown; empty reads the language setting.
    explicit CAcceleratorDlg(QWidget *parent = nullptr, const std::string &language = std::string());

    void OnFind();

    QLineEdit *findBox() const { return find_; }
    QPushButton *findButton() const { return button_; }
    QTableWidget *list() const { return list_; }
    QString m_findText;
    // The rows of the shortcut resource (or the fixed ones) in list order.
    const std::vector<ShortcutRow> &acceleratorList() const { return rows_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::vector<ShortcutRow> rows_;
    QLineEdit *find_;
    QPushButton *button_;
    QTableWidget *list_;
};

}  // namespace tavro
