#include "panes/ui/CPaneBase.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "panes/CPaneColorSet.h"
#include "shell/ShellStrings.h"

namespace tavro {
namespace {

// The "Option" button's caption.
constexpr int kOptionText = 1091;
constexpr int kIconSide = 16;

QColor ColorOf(uint32_t ref) { return QColor(int(ref & 0xFF), int(ref >> 8 & 0xFF), int(ref >> 16 & 0xFF)); }

// The drop-down arrow of the "Option" button, drawn here.
QIcon OptionIcon() {
    QPixmap pixmap(kIconSide, kIconSide);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(80, 80, 80), 1.5));
    for (int y : {4, 8, 12}) p.drawLine(QPointF(3, y), QPointF(13, y));
    return QIcon(pixmap);
}

QString MenuText(int id) {
    const std::string text = ShellString(id);
    // A command string's first line is its menu text.
    return QString::fromStdString(text.substr(0, text.find('\n')));
}

}  // namespace

void UpdatePopupMenuCmdUI(QMenu *menu, const std::function<bool(int id, bool *enabled, bool *checked)> &state) {
    for (QAction *action : menu->actions()) {
        if (action->menu()) UpdatePopupMenuCmdUI(action->menu(), state);
        const int id = action->data().toInt();
        if (id == 0 || !state) continue;
        bool enabled = action->isEnabled(), checked = action->isChecked();
        if (!state(id, &enabled, &checked)) continue;
        action->setEnabled(enabled);
        action->setCheckable(checked || action->isCheckable());
        action->setChecked(checked);
    }
}

namespace {

void AddMenuItems(QMenu *menu, const PaneMenu &items) {
    for (const PaneMenuItem &item : items) {
        if (!item.submenu.empty())
            AddMenuItems(menu->addMenu(MenuText(item.text)), item.submenu);
        else if (item.command == 0)
            menu->addSeparator();
        else
            menu->addAction(MenuText(item.text))->setData(item.command);
    }
}

}  // namespace

int ShowPopupMenu(QWidget *owner, const PaneMenu &items, QPoint global,
                  const std::function<bool(int id, bool *enabled, bool *checked)> &state) {
    QMenu menu(owner);
    AddMenuItems(&menu, items);
    UpdatePopupMenuCmdUI(&menu, state);
    QAction *chosen = menu.exec(global);
    return chosen ? chosen->data().toInt() : 0;
}

void PumpPendingMessages() { QCoreApplication::sendPostedEvents(); }

void ApplyPaneColorSet(QWidget *body) {
    if (!body) return;
    CPaneColorSet &colors = CPaneColorSet::Shared();
    colors.LoadThemeColors(CPaneColorSet::kThemeKind);
    QPalette palette = body->palette();
    palette.setColor(QPalette::Window, ColorOf(colors.paneBackground));
    palette.setColor(QPalette::Base, ColorOf(colors.itemBackground));
    palette.setColor(QPalette::Text, ColorOf(colors.textColor));
    palette.setColor(QPalette::WindowText, ColorOf(colors.textColor));
    palette.setColor(QPalette::ButtonText, ColorOf(colors.textColor));
    palette.setColor(QPalette::Mid, ColorOf(colors.borderColor));
    // Controls made later inherit the palette from the body.
    body->setAutoFillBackground(true);
    body->setPalette(palette);
    for (QWidget *child : body->findChildren<QWidget *>()) child->setPalette(palette);
    body->update();
    for (QWidget *child : body->findChildren<QWidget *>()) child->update();
}

std::string DumpMarks(bool selected, bool checked, bool greyed) {
    std::string marks;
    if (selected) marks += " {selected}";
    if (checked) marks += " {checked}";
    if (greyed) marks += " {greyed}";
    return marks;
}

CPaneBase::CPaneBase(QWidget *parent) : QDockWidget(parent), body_(new QWidget(this)), column_(new QVBoxLayout) {
    column_->setContentsMargins(2, 2, 2, 2);
    column_->setSpacing(2);
    body_->setLayout(column_);
    body_->setAutoFillBackground(true);
    setWidget(body_);
}

CPaneBase::~CPaneBase() { book_ = nullptr; }

void CPaneBase::postEvent(uint32_t code, intptr_t lParam) {
    // Dropped with the pane when it goes first.
    QMetaObject::invokeMethod(
        this, [this, code, lParam] { OnDocEvent(code, lParam); }, Qt::QueuedConnection);
}

void CPaneBase::postCommand(int id) {
    QMetaObject::invokeMethod(
        this, [this, id] { RunCommand(id); }, Qt::QueuedConnection);
}

bool CPaneBase::RunCommand(int id) {
    if (offersCommandsToView() && link_.viewCommand && link_.viewCommand(id)) return true;
    bool enabled = true, checked = false;
    // A command whose rule disables it does not run.
    if (CommandState(id, &enabled, &checked) && !enabled) return false;
    return OnCommand(id);
}

bool CPaneBase::MenuState(int id, bool *enabled, bool *checked) {
    // The view's rule first, as the commands go to the view first.
    if (offersCommandsToView() && link_.viewCommandState && link_.viewCommandState(id, enabled, checked)) return true;
    return CommandState(id, enabled, checked);
}

void CPaneBase::ApplyColorScheme() { ApplyPaneColorSet(body_); }

QToolButton *CPaneBase::AddOptionButton(QLayout *row, PaneMenu menu) {
    auto *button = new QToolButton(body_);
    button->setObjectName(QStringLiteral("option"));
    button->setText(MenuText(kOptionText));
    button->setIcon(OptionIcon());
    button->setIconSize(QSize(kIconSide, kIconSide));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, [this, button, menu] {
        const int id = ShowPopupMenu(this, menu, button->mapToGlobal(button->rect().bottomLeft()),
                                     [this](int cmd, bool *e, bool *c) { return MenuState(cmd, e, c); });
        if (id) RunCommand(id);
    });
    row->addWidget(button);
    return button;
}

void CPaneBase::ShowContextMenu(const PaneMenu &menu, QPoint global) {
    const int id =
        ShowPopupMenu(this, menu, global, [this](int cmd, bool *e, bool *c) { return MenuState(cmd, e, c); });
    if (id) RunCommand(id);
}

void CPaneBase::keyPressEvent(QKeyEvent *event) {
    // Esc and Enter leave the pane as it is (and visible).
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDockWidget::keyPressEvent(event);
}

}  // namespace tavro
