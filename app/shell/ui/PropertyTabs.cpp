#include "shell/ui/PropertyTabs.h"

#include <algorithm>

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "shell/ui/CTabCtrlEx.h"
#include "shell/ui/ShellText.h"
#include "ui/qt/PropertyGrid.h"

namespace tavro {

namespace {
constexpr int kOkString = 4293, kCancelString = 4294;
// The tab padding of 6 x 3 pixels at 96 dpi.
constexpr int kTabPaddingX = 6, kTabPaddingY = 3;
constexpr double kBaseDpi = 96.0;
// Room the values keep beside the widest caption, and the tab page's and
// grid's frames with the scroll bar.
constexpr int kValueColumnWidth = 260;
constexpr int kGridChrome = 70;
}  // namespace

PropertyTabs::PropertyTabs(QDialog *dialog) {
    auto *layout = new QVBoxLayout(dialog);
    tabs_ = new CTabCtrlEx(dialog);
    tabs_->setProperty("tavroCommandId", 1213);
    const double scale = dialog->logicalDpiX() / kBaseDpi;
    tabs_->setStyleSheet(QStringLiteral("QTabBar::tab { padding: %1px %2px; }")
                             .arg(int(kTabPaddingY * scale + 0.5))
                             .arg(int(kTabPaddingX * scale + 0.5)));
    layout->addWidget(tabs_, 1);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons_->button(QDialogButtonBox::Ok)->setText(ShellText(kOkString));
    buttons_->button(QDialogButtonBox::Cancel)->setText(ShellText(kCancelString));
    QObject::connect(buttons_, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons_, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    bottom_ = new QHBoxLayout;
    bottom_->addStretch(1);
    bottom_->addWidget(buttons_);
    layout->addLayout(bottom_);
}

void PropertyTabs::addBottomLeft(QWidget *widget) { bottom_->insertWidget(0, widget); }

void PropertyTabs::MakeGrids(int firstGridId, const QString &firstTab, int secondGridId, const QString &secondTab) {
    first_ = new plat::PropertyGrid(tabs_);
    first_->setProperty("tavroCommandId", firstGridId);
    second_ = new plat::PropertyGrid(tabs_);
    second_->setProperty("tavroCommandId", secondGridId);
    tabs_->addGridPage(first_, firstTab);
    tabs_->addGridPage(second_, secondTab);
    tabs_->setCurrentIndex(0);
}

void PropertyTabs::FitCaptions(QDialog &dialog) {
    int widest = 0;
    for (plat::PropertyGrid *g : {first_, second_}) {
        if (!g) continue;
        g->tree()->resizeColumnToContents(0);
        widest = std::max(widest, g->tree()->columnWidth(0));
    }
    dialog.resize(std::max(dialog.width(), widest + kValueColumnWidth + kGridChrome), dialog.height());
}

void PropertyTabs::ApplyGridTheme(const QDialog &dialog) {
    for (plat::PropertyGrid *g : {first_, second_})
        if (g) g->setPalette(dialog.palette());
}

plat::PropertyItem &AddGridItem(plat::PropertyGrid &grid, const QString &caption, const QString &description,
                                plat::PropertyKind kind, const QString &value, bool readOnly) {
    plat::PropertyItem &item = grid.addItem(caption, kind, value);
    grid.setDescription(item, description);
    if (readOnly) grid.setReadOnly(item, true);
    return item;
}

}  // namespace tavro
