#include "panes/ui/CRedactionOptionsDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/ShellStrings.h"
#include "ui/qt/RibbonIcons.h"

namespace tavro {
namespace {

constexpr int kTextTitle = 4730, kTextApply = 4731, kTextCancel = 4732, kTextFind = 4733, kTextStop = 4734;
constexpr int kTextNote = 4735, kTextPage = 4728;
constexpr int kIconSide = 16;
constexpr int kStopIcon = 549, kFindIcon = 550;
// Item data: the row number, or for a page child the page.
constexpr int kRoleRow = Qt::UserRole + 1;
constexpr int kRolePage = Qt::UserRole + 2;
// The template's 255 by 261 dialog units at the dialog's font.
constexpr int kDialogWidth = 420, kDialogHeight = 460;

QString Text(int id) { return QString::fromStdString(ShellString(id)); }

QIcon DrawStateIcon(int state) {
    QPixmap pixmap(kIconSide, kIconSide);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const bool greyed = state >= kOptGreyed;
    const bool checked = state == kOptRemove || state == kOptGreyedChecked;
    const QRectF box(2.5, 2.5, 11, 11);
    p.setPen(QPen(greyed ? QColor(170, 170, 170) : QColor(60, 60, 60), 1));
    p.setBrush(greyed ? QColor(235, 235, 235) : QColor(255, 255, 255));
    p.drawRect(box);
    if (checked) {
        p.setPen(
            QPen(greyed ? QColor(150, 150, 150) : QColor(20, 90, 170), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF tick[] = {{4.5, 8.5}, {7, 11}, {11.5, 5}};
        p.drawPolyline(tick, 3);
    }
    return QIcon(pixmap);
}

}  // namespace

const QIcon &OptionStateIcon(int state) {
    static const std::array<QIcon, 4> icons = {DrawStateIcon(kOptKeep), DrawStateIcon(kOptRemove),
                                               DrawStateIcon(kOptGreyed), DrawStateIcon(kOptGreyedChecked)};
    return icons[size_t(std::clamp(state, int(kOptKeep), int(kOptGreyedChecked)) - 1)];
}

CRedactionOptionsDlg::CRedactionOptionsDlg(CPDFBook *book, QWidget *parent)
    : QDialog(parent), tree_(new QTreeWidget(this)), status_(new QLabel(this)),
      find_(new QPushButton(Text(kTextFind), this)), stop_(new QPushButton(Text(kTextStop), this)),
      apply_(new QPushButton(Text(kTextApply), this)), cancel_(new QPushButton(Text(kTextCancel), this)),
      core_(this, book) {
    setObjectName(QStringLiteral("redactionOptions"));
    setWindowTitle(Text(kTextTitle));
    resize(kDialogWidth, kDialogHeight);
    auto *column = new QVBoxLayout(this);
    tree_->setObjectName(QStringLiteral("hiddenData"));
    tree_->setHeaderHidden(true);
    tree_->setIconSize(QSize(kIconSide, kIconSide));
    tree_->viewport()->installEventFilter(this);
    tree_->installEventFilter(this);
    column->addWidget(tree_, 1);
    auto *note = new QLabel(Text(kTextNote), this);
    note->setWordWrap(true);
    column->addWidget(note);
    status_->setObjectName(QStringLiteral("status"));
    status_->setText(QString::fromStdU16String(core_.status()));
    column->addWidget(status_);
    auto *buttons = new QHBoxLayout;
    find_->setObjectName(QStringLiteral("find"));
    stop_->setObjectName(QStringLiteral("stop"));
    // Icons 550 and 549, drawn with the ribbon's artwork.
    find_->setIcon(plat::ProgramIcon(kFindIcon, kIconSide));
    stop_->setIcon(plat::ProgramIcon(kStopIcon, kIconSide));
    apply_->setObjectName(QStringLiteral("apply"));
    cancel_->setObjectName(QStringLiteral("cancel"));
    buttons->addWidget(find_);
    buttons->addWidget(stop_);
    buttons->addStretch(1);
    buttons->addWidget(apply_);
    buttons->addWidget(cancel_);
    column->addLayout(buttons);
    apply_->setDefault(true);
    stop_->hide();
    connect(find_, &QPushButton::clicked, this, [this] { core_.FindHiddenData(); });
    connect(stop_, &QPushButton::clicked, this, [this] { core_.StopFind(); });
    connect(apply_, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        const QVariant page = item->data(0, kRolePage);
        if (page.isValid()) core_.ShowPage(page.toInt());
    });
    // The scan starts as the dialog opens.
    core_.FindHiddenData();
}

CRedactionOptionsDlg::~CRedactionOptionsDlg() = default;

void CRedactionOptionsDlg::setStatus(const std::u16string &text) { status_->setText(QString::fromStdU16String(text)); }

void CRedactionOptionsDlg::showScanning(bool scanning) {
    find_->setVisible(!scanning);
    find_->setEnabled(!scanning);
    apply_->setEnabled(!scanning);
    stop_->setVisible(scanning);
    stop_->setEnabled(scanning);
}

void CRedactionOptionsDlg::treeReset() {
    tree_->clear();
    categoryItems_.fill(nullptr);
    rowItems_.fill(nullptr);
    if (!core_.hasTree()) return;
    for (int c = 0; c < kOptCatCount; ++c) {
        auto *category = new QTreeWidgetItem(tree_, {QString::fromStdU16String(core_.CategoryText(OptionCategory(c)))});
        category->setIcon(0, OptionStateIcon(kOptGreyed));
        categoryItems_[size_t(c)] = category;
    }
    for (int r = 0; r < kOptRowCount; ++r) {
        auto *item = new QTreeWidgetItem(categoryItems_[size_t(core_.row(r).category)]);
        item->setData(0, kRoleRow, r);
        rowItems_[size_t(r)] = item;
        ShowRow(r);
        for (int page : core_.row(r).pages) {
            auto *child =
                new QTreeWidgetItem(item, {Text(kTextPage).replace(QStringLiteral("%d"), QString::number(page))});
            child->setData(0, kRolePage, page);
        }
    }
    for (QTreeWidgetItem *category : categoryItems_) category->setExpanded(true);
}

void CRedactionOptionsDlg::ShowRow(int r) {
    QTreeWidgetItem *item = rowItems_[size_t(r)];
    if (!item) return;
    item->setText(0, QString::fromStdU16String(core_.row(r).text));
    item->setIcon(0, OptionStateIcon(core_.row(r).state));
}

void CRedactionOptionsDlg::rowChanged(int r, size_t firstNewPage) {
    QTreeWidgetItem *item = rowItems_[size_t(r)];
    if (!item) return;
    ShowRow(r);
    const std::vector<int> &pages = core_.row(r).pages;
    for (size_t i = firstNewPage; i < pages.size(); ++i) {
        auto *child =
            new QTreeWidgetItem(item, {Text(kTextPage).replace(QStringLiteral("%d"), QString::number(pages[i]))});
        child->setData(0, kRolePage, pages[i]);
    }
    // The page categories stay open as they fill.
    if (categoryItems_[kOptCatPageContents]) categoryItems_[kOptCatPageContents]->setExpanded(true);
    if (categoryItems_[kOptCatAnnotations]) categoryItems_[kOptCatAnnotations]->setExpanded(true);
}

void CRedactionOptionsDlg::focusApply() { apply_->setFocus(); }

void CRedactionOptionsDlg::showPane() {
    if (QWidget *pane = parentWidget()) {
        pane->show();
        pane->raise();
    }
}

void CRedactionOptionsDlg::ToggleItem(QTreeWidgetItem *item) {
    if (!item) return;
    const QVariant row = item->data(0, kRoleRow);
    if (row.isValid()) core_.Toggle(row.toInt());
}

void CRedactionOptionsDlg::OnApply() {
    if (core_.Apply()) accept();
}

bool CRedactionOptionsDlg::eventFilter(QObject *watched, QEvent *event) {
    if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        QTreeWidgetItem *item = tree_->itemAt(at);
        const QRect rect = item ? tree_->visualItemRect(item) : QRect();
        // Only the box toggles: the icon at the start of the item.
        if (item && at.x() < rect.left() + kIconSide + 4) ToggleItem(item);
    } else if (watched == tree_ && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        ToggleItem(tree_->currentItem());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tavro
