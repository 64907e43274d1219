#include "shell/ui/CCustomQuickAccessPage.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "shell/ShellFolders.h"
#include "shell/ShellStrings.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ShellText.h"
#include "ui/core/Profile.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "ui/qt/Ribbon.h"

namespace tavro {

namespace {

// The dialog's own texts.
constexpr int kChooseString = 4581, kAddString = 4582, kRemoveString = 4583, kResetString = 4584;
constexpr int kCustomizeString = 4585, kQuickAccessString = 4586;

QString Caption(int id) {
    const QString text = RibbonCaption(id).remove('&');
    return text.isEmpty() ? QString::number(id) : text;
}

QPushButton *Button(int id, const QString &text, QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    b->setProperty("tavroCommandId", id);
    return b;
}

}  // namespace

CCustomQuickAccessPage::CCustomQuickAccessPage(plat::Ribbon *ribbon, std::vector<int> commands, QWidget *parent)
    : QWidget(parent), ribbon_(ribbon), offered_(std::move(commands)), ids_(ribbon->quickAccessShown()),
      commands_(new QListWidget(this)), quick_(new QListWidget(this)) {
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(ShellText(kChooseString, "&Choose commands from:"), this), 0, 0);
    grid->addWidget(commands_, 1, 0, 4, 1);
    QPushButton *add = Button(104, ShellText(kAddString, "&Add >>"), this);
    QPushButton *remove = Button(105, ShellText(kRemoveString, "&Remove"), this);
    grid->addWidget(add, 1, 1);
    grid->addWidget(remove, 2, 1);
    grid->addWidget(quick_, 1, 2, 4, 1);
    auto *row = new QHBoxLayout;
    QPushButton *reset = Button(106, ShellText(kResetString, "Re&set"), this);
    QPushButton *up = Button(1000, QStringLiteral("\u25B2"), this);
    QPushButton *down = Button(1001, QStringLiteral("\u25BC"), this);
    row->addWidget(reset);
    row->addStretch();
    row->addWidget(up);
    row->addWidget(down);
    grid->addLayout(row, 5, 2);
    for (int id : offered_) {
        auto *item = new QListWidgetItem(Caption(id), commands_);
        item->setData(Qt::UserRole, id);
    }
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(reset, &QPushButton::clicked, this, [this] { OnReset(); });
    connect(up, &QPushButton::clicked, this, [this] { OnMoveUp(); });
    connect(down, &QPushButton::clicked, this, [this] { OnMoveDown(); });
    RefreshQuickAccessList();
}

void CCustomQuickAccessPage::OnAdd() {
    QListWidgetItem *chosen = commands_->currentItem();
    if (!chosen) return;
    if (int(ids_.size()) >= kQuickAccessLimit) {
        char text[160];
        std::snprintf(text, sizeof text, ShellString(4268, "You can register quick access toolbar up to %d").c_str(),
                      kQuickAccessLimit);
        if (plat::Prompt *prompt = plat::services().prompt) prompt->messageBox(text, "", 0);
        return;
    }
    ids_.push_back(chosen->data(Qt::UserRole).toInt());
    apply();
    select(int(ids_.size()) - 1);
}

void CCustomQuickAccessPage::OnRemove() {
    const int row = quick_->currentRow();
    if (row < 0 || row >= int(ids_.size())) return;
    ids_.erase(ids_.begin() + row);
    apply();
}

void CCustomQuickAccessPage::OnReset() {
    plat::Prompt *prompt = plat::services().prompt;
    const std::string question =
        ShellString(9615, "Are you sure you want to restore the Quick Access Toolbar to its default contents?");
    // MB_YESNO | MB_ICONWARNING
    if (!prompt || prompt->messageBox(question, "", 0x04 | 0x30) != plat::Answer::Yes) return;
    ids_ = QuickAccessIds("");
    apply();
}

void CCustomQuickAccessPage::OnMoveUp() {
    const int i = quick_->currentRow();
    if (i < 1 || i >= int(ids_.size())) return;
    std::swap(ids_[size_t(i)], ids_[size_t(i - 1)]);
    apply();
    select(i - 1);
}

void CCustomQuickAccessPage::OnMoveDown() {
    const int i = quick_->currentRow();
    if (i < 0 || i + 1 >= int(ids_.size())) return;
    std::swap(ids_[size_t(i)], ids_[size_t(i + 1)]);
    apply();
    select(i + 1);
}

void CCustomQuickAccessPage::apply() {
    // The ribbon shows the listed commands at once, in the list's order.
    const std::vector<int> shown = ribbon_->quickAccessShown();
    for (int id : shown)
        if (std::find(ids_.begin(), ids_.end(), id) == ids_.end()) ribbon_->setQuickAccessShown(id, false);
    for (int id : ids_) {
        if (!ribbon_->quickAccessButton(id)) ribbon_->addQuickAccess(id, RibbonCaption(id), true);
        ribbon_->setQuickAccessShown(id, true);
    }
    ribbon_->setQuickAccessOrder(ids_);
    RefreshQuickAccessList();
}

void CCustomQuickAccessPage::select(int row) {
    if (row >= 0 && row < quick_->count()) quick_->setCurrentRow(row);
}

void CCustomQuickAccessPage::RefreshQuickAccessList() {
    quick_->setUpdatesEnabled(false);
    const int top = quick_->currentRow();
    quick_->clear();
    std::string text;
    for (int id : ids_) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x ", unsigned(id));
        text += hex;
        auto *item = new QListWidgetItem(Caption(id), quick_);
        item->setData(Qt::UserRole, id);
    }
    if (top >= 0 && top < quick_->count()) quick_->setCurrentRow(top);
    quick_->setUpdatesEnabled(true);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // An empty list is not stored: the value stays as it was.
    if (text.empty()) return;
    if (plat::Profile *profile = plat::services().profile)
        profile->write(plat::SettingsKeyPath(kProfileName), "QuickMenus", plat::ProfileValue::String(text));
}

CustomizeDialog::CustomizeDialog(plat::Ribbon *ribbon, std::vector<int> commands, QWidget *parent)
    : QDialog(parent), page_(new CCustomQuickAccessPage(ribbon, std::move(commands))) {
    setWindowTitle(ShellText(kCustomizeString, "Customize"));
    auto *column = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    tabs->addTab(page_, ShellText(kQuickAccessString, "&Quick Access").remove('&'));
    column->addWidget(tabs);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

}  // namespace tavro
