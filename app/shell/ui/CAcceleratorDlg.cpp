#include "shell/ui/CAcceleratorDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "shell/ui/ShellText.h"

namespace tavro {

namespace {
constexpr int kCaption = 13820, kFindLabel = 13821, kFindButton = 13822;
constexpr int kNameColumnString = 1087, kShortcutColumnString = 905;
constexpr int kNameColumnWidth = 140, kShortcutColumnWidth = 180;
// Template 598: 261 x 292 dialog units of an 8-point face.
constexpr int kDialogWidth = 392, kDialogHeight = 475;

bool IsEnter(const QKeyEvent &key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }
}  // namespace

CAcceleratorDlg::CAcceleratorDlg(QWidget *parent, const std::string &language) : QDialog(parent) {
    setObjectName(QStringLiteral("CAcceleratorDlg"));
    setWindowTitle(ShellText(kCaption, "Shortcut"));
    resize(kDialogWidth, kDialogHeight);
    rows_ = ShortcutRowsFor(language.empty() ? ShortcutLanguage() : language);

    auto *layout = new QVBoxLayout(this);
    auto *findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(ShellText(kFindLabel, "Find Shortcut"), this));
    find_ = new QLineEdit(this);
    find_->setProperty("tavroCommandId", 1218);
    find_->installEventFilter(this);
    findRow->addWidget(find_, 1);
    button_ = new QPushButton(ShellText(kFindButton, "Find"), this);
    button_->setProperty("tavroCommandId", 1260);
    // Enter is the find box's own; no button of the dialog takes it.
    button_->setAutoDefault(false);
    connect(button_, &QPushButton::clicked, this, &CAcceleratorDlg::OnFind);
    findRow->addWidget(button_);
    layout->addLayout(findRow);

    list_ = new QTableWidget(int(rows_.size()), 2, this);
    list_->setProperty("tavroCommandId", 1259);
    list_->setHorizontalHeaderLabels({ShellText(kNameColumnString), ShellText(kShortcutColumnString)});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->verticalHeader()->hide();
    list_->setColumnWidth(0, kNameColumnWidth);
    list_->setColumnWidth(1, kShortcutColumnWidth);
    for (size_t i = 0; i < rows_.size(); ++i) {
        list_->setItem(int(i), 0, new QTableWidgetItem(QString::fromStdString(rows_[i].name)));
        list_->setItem(int(i), 1, new QTableWidgetItem(QString::fromStdString(rows_[i].keys)));
    }
    layout->addWidget(list_, 1);
}

void CAcceleratorDlg::OnFind() {
    m_findText = find_->text();
    list_->clearSelection();
    list_->setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);
    const QString wanted = m_findText.toLower();
    // From the last row up, so the view ends at the topmost match.
    for (int row = list_->rowCount() - 1; row >= 0; --row) {
        const QTableWidgetItem *name = list_->item(row, 0);
        if (!name || !name->text().toLower().contains(wanted)) continue;
        list_->selectRow(row);
        list_->scrollToItem(name);
        list_->setFocus();
    }
    m_findText.clear();
    find_->setText(m_findText);
}

bool CAcceleratorDlg::eventFilter(QObject *watched, QEvent *event) {
    if (watched == find_ && event->type() == QEvent::KeyPress && IsEnter(*static_cast<QKeyEvent *>(event))) {
        OnFind();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CAcceleratorDlg::keyPressEvent(QKeyEvent *event) {
    // Enter neither closes the dialog nor presses a button.
    if (IsEnter(*event)) return event->accept();
    QDialog::keyPressEvent(event);
}

}  // namespace tavro
