#include "ui/qt/Ribbon.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>

namespace plat {
namespace {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kSmallRows = 3;
constexpr int kBodyHeight = 70;         // the controls of a group, without its caption
constexpr int kUpdateIntervalMs = 250;  // how often a shown ribbon asks the update hook
constexpr int kGalleryButtonWidth = 16;
const char kIdProperty[] = "tavroCommandId";

void SetId(QObject *o, int id) { o->setProperty(kIdProperty, id); }

// A large button's caption much wider than its icon goes on two lines,
// broken at the blank nearest its middle, before the button elides it.
QString TwoLineCaption(const QString &caption, const QFontMetrics &metrics, int iconWidth) {
    constexpr int kIconWidths = 2;
    if (caption.contains('\n') || metrics.horizontalAdvance(QString(caption).remove('&')) <= kIconWidths * iconWidth)
        return caption;
    const int middle = int(caption.size()) / 2;
    int best = -1;
    for (int i = 0; i < caption.size(); ++i)
        if (caption[i] == ' ' && (best < 0 || std::abs(i - middle) < std::abs(best - middle))) best = i;
    if (best < 0) return caption;
    QString wrapped = caption;
    wrapped[best] = '\n';
    return wrapped;
}

// Runs `done` on Return in the box. One Return can reach a box inside a
// combo twice (the line edit and the combo pass it on), so it counts once
// until control is back in the event loop.
void OnReturn(QLineEdit *edit, std::function<void()> done) {
    QObject::connect(edit, &QLineEdit::returnPressed, edit, [edit, done = std::move(done)] {
        if (edit->property("tavroReturnSeen").toBool()) return;
        edit->setProperty("tavroReturnSeen", true);
        QTimer::singleShot(0, edit, [edit] { edit->setProperty("tavroReturnSeen", false); });
        done();
    });
}

// Widths are given at 96 dots per inch and follow the screen's.
int Scaled(const QWidget *w, int px) {
    constexpr int kBaseDpi = 96;
    return px * w->logicalDpiX() / kBaseDpi;
}

// Sets a checkable control without it reporting a use.
template <class W>
void SetCheckedQuietly(W *w, bool checked) {
    if (!w->isCheckable() || w->isChecked() == checked) return;
    const bool blocked = w->blockSignals(true);
    w->setChecked(checked);
    w->blockSignals(blocked);
}

}  // namespace

int ControlCommandId(const QObject *control) {
    const QVariant id = control ? control->property(kIdProperty) : QVariant();
    return id.isValid() ? id.toInt() : 0;
}

// ---- RibbonGroup ----

RibbonGroup::RibbonGroup(Ribbon *ribbon, int id, const QString &caption, QWidget *parent)
    : QFrame(parent), ribbon_(ribbon), id_(id) {
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Plain);
    outer_ = new QVBoxLayout(this);
    QVBoxLayout *outer = outer_;
    outer->setContentsMargins(3, 2, 3, 1);
    outer->setSpacing(0);
    bodyWidget_ = new QWidget(this);
    bodyWidget_->setFixedHeight(kBodyHeight);
    body_ = new QHBoxLayout(bodyWidget_);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(2);
    outer->addWidget(bodyWidget_);
    collapsedButton_ = new QToolButton(this);
    collapsedButton_->setAutoRaise(true);
    collapsedButton_->setText(TwoLineCaption(QString(caption).remove('&') + QString::fromUtf8(" \u25BE"),
                                             collapsedButton_->fontMetrics(), kLargeIcon));
    collapsedButton_->setToolTip(QString(caption).remove('&'));
    collapsedButton_->setIconSize(QSize(kLargeIcon, kLargeIcon));
    collapsedButton_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    collapsedButton_->setFixedHeight(kBodyHeight);
    collapsedButton_->hide();
    QObject::connect(collapsedButton_, &QToolButton::clicked, this, [this] { showPopup(); });
    outer->addWidget(collapsedButton_);
    captionRow_ = new QHBoxLayout;
    captionRow_->setContentsMargins(0, 0, 0, 0);
    caption_ = new QLabel(QString(caption).remove('&'), this);
    caption_->setAlignment(Qt::AlignCenter);
    QPalette pal = caption_->palette();
    pal.setColor(QPalette::WindowText, pal.color(QPalette::PlaceholderText));
    caption_->setPalette(pal);
    captionRow_->addWidget(caption_, 1);
    outer->addLayout(captionRow_);
}

QString RibbonGroup::caption() const { return caption_->text(); }

int RibbonGroup::frameExtra() const {
    const QMargins m = outer_->contentsMargins();
    return m.left() + m.right() + 2 * frameWidth();
}

int RibbonGroup::expandedWidth() const {
    return frameExtra() + std::max(body_->sizeHint().width(), captionRow_->sizeHint().width());
}

int RibbonGroup::collapsedWidth() const { return frameExtra() + collapsedButton_->sizeHint().width(); }

void RibbonGroup::setCollapsed(bool collapsed) {
    if (collapsed == collapsed_) return;
    collapsed_ = collapsed;
    if (!collapsed) closePopup();
    if (collapsed) {
        // The group's first icon stands for it.
        for (QToolButton *b : bodyWidget_->findChildren<QToolButton *>())
            if (!b->icon().isNull()) {
                collapsedButton_->setIcon(b->icon());
                break;
            }
    }
    if (!popup_ || !popup_->isVisible()) bodyWidget_->setVisible(!collapsed);
    for (int i = 0; i < captionRow_->count(); ++i)
        if (QWidget *w = captionRow_->itemAt(i)->widget()) w->setVisible(!collapsed);
    collapsedButton_->setVisible(collapsed);
}

void RibbonGroup::showPopup() {
    if (!popup_) {
        popup_ = new QFrame(this, Qt::Popup);
        popup_->setFrameShape(QFrame::StyledPanel);
        auto *layout = new QVBoxLayout(popup_);
        layout->setContentsMargins(3, 2, 3, 2);
        popup_->installEventFilter(this);
    }
    popup_->layout()->addWidget(bodyWidget_);
    bodyWidget_->show();
    popup_->adjustSize();
    popup_->move(collapsedButton_->mapToGlobal(QPoint(0, collapsedButton_->height())));
    popup_->show();
    ribbon_->updateCommands();
}

QWidget *RibbonGroup::openPopup() const { return popup_ && popup_->isVisible() ? popup_ : nullptr; }

void RibbonGroup::closePopup() {
    if (popup_ && popup_->isVisible()) popup_->hide();
}

void RibbonGroup::restoreBody() {
    if (bodyWidget_->parentWidget() == this) return;
    outer_->insertWidget(0, bodyWidget_);
    bodyWidget_->setVisible(!collapsed_);
}

bool RibbonGroup::eventFilter(QObject *watched, QEvent *event) {
    if (watched == popup_ && event->type() == QEvent::Hide) restoreBody();
    return QFrame::eventFilter(watched, event);
}

void RibbonGroup::addLarge(QWidget *w) {
    column_ = nullptr;
    body_->addWidget(w);
}

void RibbonGroup::addSmall(QWidget *w) {
    if (!column_ || columnFill_ == kSmallRows) {
        column_ = new QVBoxLayout;
        column_->setSpacing(1);
        column_->setContentsMargins(0, 0, 0, 0);
        body_->addLayout(column_);
        columnFill_ = 0;
    }
    column_->insertWidget(columnFill_, w);
    if (columnFill_ == 0) column_->addStretch();
    ++columnFill_;
}

void RibbonGroup::beginGroup() {
    if (body_->count() == 0) return;
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    addLarge(line);
}

QToolButton *RibbonGroup::addButton(int id, const QString &caption, ButtonSize size, ButtonKind kind, bool iconOnly) {
    auto *b = new QToolButton(this);
    SetId(b, id);
    b->setAutoRaise(true);
    const bool large = size == ButtonSize::Large;
    b->setText(large && !iconOnly ? TwoLineCaption(caption, b->fontMetrics(), kLargeIcon) : caption);
    b->setToolTip(QString(caption).remove('&'));
    const int iconSize = large ? kLargeIcon : kSmallIcon;
    b->setIconSize(QSize(iconSize, iconSize));
    b->setToolButtonStyle(iconOnly ? Qt::ToolButtonIconOnly
                                   : (large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon));
    ribbon_->registerIcon(b, id, iconSize);
    switch (kind) {
        case ButtonKind::Push:
            QObject::connect(b, &QToolButton::clicked, b, [this, id] { ribbon_->fire({id, -1, 0, {}}); });
            break;
        case ButtonKind::Toggle:
            b->setCheckable(true);
            QObject::connect(b, &QToolButton::toggled, b, [this, id](bool on) {
                ribbon_->fire({id, -1, on ? 1 : 0, {}});
            });
            break;
        case ButtonKind::Popup:
        case ButtonKind::Split: {
            auto *menu = new QMenu(b);
            b->setMenu(menu);
            b->setPopupMode(kind == ButtonKind::Popup ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
            QObject::connect(menu, &QMenu::aboutToShow, b, [this] { ribbon_->updateCommands(); });
            if (kind == ButtonKind::Split)
                QObject::connect(b, &QToolButton::clicked, b, [this, id] { ribbon_->fire({id, -1, 0, {}}); });
            break;
        }
    }
    if (large) {
        // Never narrower than its caption: the tab collapses groups instead.
        b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
        addLarge(b);
    } else {
        addSmall(b);
    }
    ribbon_->registerControl(id, b, kind != ButtonKind::Popup);
    return b;
}

QAction *RibbonGroup::addMenuItem(QToolButton *button, int id, const QString &caption, bool checkable) {
    QMenu *menu = button ? button->menu() : nullptr;
    if (!menu) return nullptr;
    QAction *a = menu->addAction(ribbon_->icons().icon(id, kSmallIcon), caption);
    SetId(a, id);
    a->setCheckable(checkable);
    QObject::connect(a, &QAction::triggered, a, [this, id, a] { ribbon_->fire({id, -1, a->isChecked() ? 1 : 0, {}}); });
    ribbon_->registerAction(id, a);
    return a;
}

RibbonGallery *RibbonGroup::addMenuGallery(QToolButton *button, int id, QSize itemSize, int columns) {
    QMenu *menu = button ? button->menu() : nullptr;
    if (!menu) return nullptr;
    auto *gallery = new RibbonGallery(id, itemSize);
    gallery->setColumns(columns);
    auto *holder = new QWidgetAction(menu);
    holder->setDefaultWidget(gallery);
    menu->addAction(holder);
    gallery->onPicked = [this, id, gallery, menu](int index) {
        menu->close();
        ribbon_->fire({id, index, gallery->items()[size_t(index)].value, {}});
    };
    ribbon_->registerControl(id, gallery, false);
    return gallery;
}

QComboBox *RibbonGroup::addComboBox(int id, bool editable, int width) {
    auto *combo = new QComboBox(this);
    SetId(combo, id);
    combo->setEditable(editable);
    combo->setFixedWidth(Scaled(this, width));
    combo->setInsertPolicy(QComboBox::NoInsert);
    QObject::connect(combo, &QComboBox::activated, combo, [this, id, combo](int index) {
        ribbon_->fire({id, index, 0, combo->itemText(index)});
    });
    // Return with a text of the list comes as activated above; any other text comes here.
    if (editable)
        OnReturn(combo->lineEdit(), [this, id, combo] {
            if (combo->findText(combo->currentText()) < 0) ribbon_->fire({id, -1, 0, combo->currentText()});
        });
    addSmall(combo);
    ribbon_->registerControl(id, combo, true);
    return combo;
}

RibbonGalleryCombo *RibbonGroup::addGalleryCombo(int id, int width, int itemHeight, QSize popupSize) {
    auto *combo = new RibbonGalleryCombo(id, itemHeight, popupSize, this);
    SetId(combo, id);
    combo->setFixedWidth(Scaled(this, width));
    combo->onPicked = [this, id, combo](int index) {
        ribbon_->fire({id, index, combo->gallery()->items()[size_t(index)].value, combo->currentText()});
    };
    OnReturn(combo->lineEdit(), [this, id, combo] { ribbon_->fire({id, -1, 0, combo->currentText()}); });
    addSmall(combo);
    ribbon_->registerControl(id, combo, true);
    return combo;
}

QLineEdit *RibbonGroup::addEdit(int id, int width) {
    auto *edit = new QLineEdit(this);
    SetId(edit, id);
    edit->setFixedWidth(Scaled(this, width));
    OnReturn(edit, [this, id, edit] { ribbon_->fire({id, -1, 0, edit->text()}); });
    addSmall(edit);
    ribbon_->registerControl(id, edit, true);
    return edit;
}

QSpinBox *RibbonGroup::addSpinBox(int id, int minimum, int maximum, int width) {
    auto *spin = new QSpinBox(this);
    SetId(spin, id);
    spin->setRange(minimum, maximum);
    spin->setFixedWidth(Scaled(this, width));
    QObject::connect(spin, &QSpinBox::valueChanged, spin, [this, id](int v) { ribbon_->fire({id, -1, v, {}}); });
    addSmall(spin);
    ribbon_->registerControl(id, spin, true);
    return spin;
}

QSlider *RibbonGroup::addSlider(int id, int minimum, int maximum, int width) {
    auto *slider = new QSlider(Qt::Horizontal, this);
    SetId(slider, id);
    slider->setRange(minimum, maximum);
    slider->setFixedWidth(Scaled(this, width));
    QObject::connect(slider, &QSlider::valueChanged, slider, [this, id](int v) { ribbon_->fire({id, -1, v, {}}); });
    addSmall(slider);
    ribbon_->registerControl(id, slider, true);
    return slider;
}

QLabel *RibbonGroup::addLabel(int id, const QString &text, int width) {
    auto *label = new QLabel(text, this);
    SetId(label, id);
    if (width > 0) label->setFixedWidth(Scaled(this, width));
    addSmall(label);
    ribbon_->registerControl(id, label, false);
    return label;
}

QCheckBox *RibbonGroup::addCheckBox(int id, const QString &caption) {
    auto *check = new QCheckBox(caption, this);
    SetId(check, id);
    QObject::connect(check, &QCheckBox::toggled, check, [this, id](bool on) {
        ribbon_->fire({id, -1, on ? 1 : 0, {}});
    });
    addSmall(check);
    ribbon_->registerControl(id, check, true);
    return check;
}

RibbonGallery *RibbonGroup::addGallery(int id, QSize itemSize, int columns, int rows) {
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *inline_ = new RibbonGallery(id, itemSize, box);
    inline_->setColumns(columns);
    inline_->setHeadingsShown(false);
    const int shown = std::min(rows, kBodyHeight / std::max(1, itemSize.height() + 2));
    inline_->setFixedSize(inline_->sizeHint().width(), std::max(1, shown) * (itemSize.height() + 2) + 2);
    row->addWidget(inline_);
    auto *more = new QToolButton(box);
    more->setArrowType(Qt::DownArrow);
    more->setFixedWidth(kGalleryButtonWidth);
    more->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    more->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(more);
    more->setMenu(menu);
    row->addWidget(more);
    // The popup shows every item in a gallery of its own, kept in step.
    auto *full = new RibbonGallery(id, itemSize);
    full->setColumns(columns);
    auto *holder = new QWidgetAction(menu);
    holder->setDefaultWidget(full);
    menu->addAction(holder);
    QObject::connect(menu, &QMenu::aboutToShow, full, [inline_, full] {
        full->setItems(inline_->items());
        full->setSelected(inline_->selected());
    });
    inline_->onPicked = [this, id, inline_](int index) {
        ribbon_->fire({id, index, inline_->items()[size_t(index)].value, {}});
    };
    full->onPicked = [this, id, inline_, menu](int index) {
        menu->close();
        inline_->setSelected(index);
        ribbon_->fire({id, index, inline_->items()[size_t(index)].value, {}});
    };
    addLarge(box);
    ribbon_->registerControl(id, inline_, true);
    return inline_;
}

QToolButton *RibbonGroup::setLauncher(int id) {
    auto *b = new QToolButton(this);
    SetId(b, id);
    b->setAutoRaise(true);
    b->setText(QString::fromUtf8("\u2198"));
    b->setFixedSize(14, 14);
    QObject::connect(b, &QToolButton::clicked, b, [this, id] { ribbon_->fire({id, -1, 0, {}}); });
    captionRow_->addWidget(b);
    ribbon_->registerControl(id, b, true);
    return b;
}

// ---- RibbonTab ----

RibbonTab::RibbonTab(Ribbon *ribbon, int id, QWidget *parent) : QWidget(parent), ribbon_(ribbon), id_(id) {
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(2, 2, 2, 2);
    row_->setSpacing(2);
    row_->addStretch();
}

RibbonGroup *RibbonTab::addGroup(int id, const QString &caption) {
    auto *group = new RibbonGroup(ribbon_, id, caption, this);
    row_->insertWidget(row_->count() - 1, group);
    groups_.push_back(group);
    return group;
}

const std::vector<RibbonGroup *> &RibbonTab::groups() {
    build();
    return groups_;
}

void RibbonTab::build() {
    if (!builder_) return;
    // Taken first: the builder may look up controls, which builds every tab.
    Builder builder = std::move(builder_);
    builder_ = nullptr;
    builder(*this);
    // The new controls' states now, not at the next round.
    ribbon_->updateCommands();
}

QSize RibbonTab::minimumSizeHint() const { return {0, QWidget::minimumSizeHint().height()}; }

void RibbonTab::fitGroups() {
    const QMargins m = row_->contentsMargins();
    const int available = width() - m.left() - m.right();
    int need = 0;
    for (RibbonGroup *g : groups_) need += g->expandedWidth() + row_->spacing();
    size_t keep = groups_.size();
    while (need > available && keep > 0) {
        --keep;
        need -= groups_[keep]->expandedWidth() - groups_[keep]->collapsedWidth();
    }
    for (size_t i = 0; i < groups_.size(); ++i) groups_[i]->setCollapsed(i >= keep);
}

void RibbonTab::closePopups() {
    for (RibbonGroup *g : groups_) g->closePopup();
}

void RibbonTab::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    fitGroups();
}

void RibbonTab::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    fitGroups();
}

// ---- Ribbon ----

Ribbon::Ribbon(QWidget *parent) : QWidget(parent) {
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    quickRow_ = new QHBoxLayout;
    quickRow_->setContentsMargins(4, 1, 4, 1);
    quickRow_->setSpacing(1);
    customise_ = new QToolButton(this);
    customise_->setAutoRaise(true);
    customise_->setArrowType(Qt::DownArrow);
    customise_->setToolTip(tr("Customize Quick Access Toolbar"));
    customise_->setPopupMode(QToolButton::InstantPopup);
    customiseMenu_ = new QMenu(customise_);
    customiseSection_ = customiseMenu_->addSection(tr("Customize Quick Access Toolbar"));
    customiseMenu_->addSeparator();
    minimiseAction_ = customiseMenu_->addAction(tr("Minimize the Ribbon"));
    minimiseAction_->setCheckable(true);
    connect(minimiseAction_, &QAction::toggled, this, [this](bool on) { setMinimised(on); });
    customise_->setMenu(customiseMenu_);
    quickRow_->addWidget(customise_);
    quickRow_->addStretch();
    outer->addLayout(quickRow_);

    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(0, 0, 4, 0);
    tabRow->setSpacing(2);
    fileButton_ = new QToolButton(this);
    fileButton_->setText(tr("File"));
    fileButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    fileButton_->setAutoRaise(false);
    fileButton_->setStyleSheet("QToolButton { background: #2b579a; color: white; border: none; padding: 3px 14px; }");
    connect(fileButton_, &QToolButton::clicked, this, [this] {
        if (fileMenu_)
            fileMenu_->popup(fileButton_->mapToGlobal(QPoint(0, fileButton_->height())));
        else
            backstage()->open();
    });
    tabRow->addWidget(fileButton_);
    tabs_ = new QTabBar(this);
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    tabRow->addWidget(tabs_);
    tabRow->addStretch();
    tabRowRight_ = new QHBoxLayout;
    tabRowRight_->setSpacing(1);
    tabRow->addLayout(tabRowRight_);
    minimiseButton_ = new QToolButton(this);
    minimiseButton_->setAutoRaise(true);
    minimiseButton_->setArrowType(Qt::UpArrow);
    minimiseButton_->setToolTip(tr("Minimize the Ribbon"));
    connect(minimiseButton_, &QToolButton::clicked, this, [this] { setMinimised(!minimised_); });
    tabRow->addWidget(minimiseButton_);
    outer->addLayout(tabRow);

    pages_ = new QStackedWidget(this);
    pages_->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(pages_);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        // Built before it shows, so that its controls show with it.
        if (index >= 0) tab(index)->build();
        if (index >= 0) pages_->setCurrentIndex(index);
        updateCommands();
    });
    connect(tabs_, &QTabBar::tabBarDoubleClicked, this, [this](int) { setMinimised(!minimised_); });

    updateTimer_ = new QTimer(this);
    updateTimer_->setInterval(kUpdateIntervalMs);
    connect(updateTimer_, &QTimer::timeout, this, [this] { updateCommands(); });
}

Ribbon::~Ribbon() = default;

RibbonTab *Ribbon::addTab(int id, const QString &caption) { return addTab(id, caption, nullptr); }

RibbonTab *Ribbon::addTab(int id, const QString &caption, RibbonTab::Builder builder) {
    auto *tab = new RibbonTab(this, id, pages_);
    tab->builder_ = std::move(builder);
    pages_->addWidget(tab);
    // The first tab becomes current here, and is built.
    tabs_->addTab(QString(caption));
    return tab;
}

void Ribbon::buildTabs() const {
    for (int i = 0; i < tabCount(); ++i) tab(i)->build();
}

int Ribbon::tabCount() const { return pages_->count(); }
RibbonTab *Ribbon::tab(int index) const { return static_cast<RibbonTab *>(pages_->widget(index)); }
void Ribbon::setCurrentTab(int index) { tabs_->setCurrentIndex(index); }
int Ribbon::currentTab() const { return tabs_->currentIndex(); }

void Ribbon::setTabVisible(int id, bool visible) {
    for (int i = 0; i < tabCount(); ++i)
        if (tab(i)->id() == id) tabs_->setTabVisible(i, visible);
}

QToolButton *Ribbon::addTabRowButton(int id, const QString &caption, bool iconOnly) {
    auto *b = new QToolButton(this);
    SetId(b, id);
    b->setAutoRaise(true);
    b->setText(caption);
    b->setToolTip(QString(caption).remove('&'));
    b->setIconSize(QSize(kSmallIcon, kSmallIcon));
    b->setToolButtonStyle(iconOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    connect(b, &QToolButton::clicked, this, [this, id] { fire({id, -1, 0, {}}); });
    registerIcon(b, id, kSmallIcon);
    registerControl(id, b, true);
    tabRowRight_->addWidget(b);
    return b;
}

void Ribbon::setFileButton(const QString &caption, const QString &tooltip) {
    fileButton_->setText(caption);
    fileButton_->setToolTip(tooltip);
}

void Ribbon::setOwnTexts(const QString &customise, const QString &minimise, const QString &back) {
    customise_->setToolTip(customise);
    customiseSection_->setText(customise);
    minimiseAction_->setText(minimise);
    minimiseButton_->setToolTip(minimise);
    backText_ = back;
    if (backstage_) backstage_->setBackText(back);
}

RibbonBackstage *Ribbon::backstage() {
    if (!backstage_) {
        backstage_ = new RibbonBackstage(window());
        if (!backText_.isEmpty()) backstage_->setBackText(backText_);
        backstage_->onCommand = [this](int id) { fire({id, -1, 0, {}}); };
        if (auto builder = std::move(backstageBuilder_)) {
            backstageBuilder_ = nullptr;
            builder(*backstage_);
        }
    }
    return backstage_;
}

void Ribbon::addQuickAccess(int id, const QString &caption, bool shown) {
    auto *b = new QToolButton(this);
    SetId(b, id);
    b->setAutoRaise(true);
    b->setToolTip(QString(caption).remove('&'));
    b->setIconSize(QSize(kSmallIcon, kSmallIcon));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(b, &QToolButton::clicked, this, [this, id] { fire({id, -1, 0, {}}); });
    registerIcon(b, id, kSmallIcon);
    registerControl(id, b, true);
    quickRow_->insertWidget(int(quickButtons_.size()), b);
    quickButtons_[id] = b;
    quickOrder_.push_back(id);
    QAction *entry = new QAction(QString(caption).remove('&'), customiseMenu_);
    entry->setCheckable(true);
    // Entries stay in the order they were offered, above the separator.
    QList<QAction *> existing = customiseMenu_->actions();
    customiseMenu_->insertAction(existing.at(existing.size() - 2), entry);
    connect(entry, &QAction::toggled, this, [this, id](bool on) { setQuickAccessShown(id, on); });
    quickEntries_.emplace_back(id, entry);
    entry->setChecked(shown);
    b->setVisible(shown);
}

void Ribbon::setQuickAccessShown(int id, bool shown) {
    auto it = quickButtons_.find(id);
    if (it == quickButtons_.end()) return;
    it->second->setVisible(shown);
    for (auto &[entryId, entry] : quickEntries_)
        if (entryId == id) SetCheckedQuietly(entry, shown);
}

void Ribbon::setQuickAccessOrder(const std::vector<int> &ids) {
    std::vector<int> order;
    for (int id : ids)
        if (quickButtons_.count(id) && std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
    for (int id : quickOrder_)
        if (std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
    quickOrder_ = std::move(order);
    // The buttons sit at the start of the row, before its menu button.
    for (size_t i = 0; i < quickOrder_.size(); ++i) {
        QToolButton *b = quickButtons_[quickOrder_[i]];
        quickRow_->removeWidget(b);
        quickRow_->insertWidget(int(i), b);
    }
}

std::vector<int> Ribbon::quickAccessShown() const {
    std::vector<int> ids;
    for (int id : quickOrder_)
        for (const auto &[entryId, entry] : quickEntries_)
            if (entryId == id && entry->isChecked()) ids.push_back(id);
    return ids;
}

QToolButton *Ribbon::quickAccessButton(int id) const {
    auto it = quickButtons_.find(id);
    return it == quickButtons_.end() ? nullptr : it->second;
}

void Ribbon::setMinimised(bool minimised) {
    minimised_ = minimised;
    pages_->setVisible(!minimised);
    minimiseButton_->setArrowType(minimised ? Qt::DownArrow : Qt::UpArrow);
    SetCheckedQuietly(minimiseAction_, minimised);
}

void Ribbon::fire(const CommandEvent &event) {
    // A command from a collapsed group's pop-up closes it, after the click
    // that fired it has ended.
    QTimer::singleShot(0, this, [this] {
        for (int i = 0; i < tabCount(); ++i) tab(i)->closePopups();
    });
    if (handler_) handler_(event);
}

void Ribbon::registerControl(int id, QWidget *widget, bool updated) { controls_.emplace(id, Control{widget, updated}); }

void Ribbon::registerAction(int id, QAction *action) { actions_.emplace(id, action); }

void Ribbon::registerIcon(QToolButton *button, int id, int size) {
    button->setIcon(icons_.icon(id, size));
    iconed_.emplace_back(button, id, size);
}

void Ribbon::refreshIcons() {
    for (auto &[button, id, size] : iconed_)
        if (button) button->setIcon(icons_.icon(id, size));
    for (auto &[id, action] : actions_)
        if (action) action->setIcon(icons_.icon(id, kSmallIcon));
}

void Ribbon::updateCommands() {
    if (!updateHook_) return;
    for (auto &[id, c] : controls_) {
        if (!c.widget) continue;
        if (!c.updated) {
            // A gallery keeps its own state, but its handler still runs: it
            // may mark the item that is current.
            if (dynamic_cast<RibbonGallery *>(c.widget.data())) {
                CommandState ignored;
                updateHook_(id, ignored);
            }
            continue;
        }
        // The hook decides from the command table alone: a widget's own state
        // is off while a modal box disables the window.
        CommandState state;
        if (auto *b = qobject_cast<QAbstractButton *>(c.widget.data())) state.checked = b->isChecked();
        updateHook_(id, state);
        c.widget->setEnabled(state.enabled);
        if (auto *b = qobject_cast<QAbstractButton *>(c.widget.data())) SetCheckedQuietly(b, state.checked);
    }
    for (auto &[id, action] : actions_) {
        if (!action) continue;
        CommandState state{true, action->isChecked()};
        updateHook_(id, state);
        action->setEnabled(state.enabled);
        SetCheckedQuietly(action.data(), state.checked);
    }
}

QWidget *Ribbon::control(int id) const {
    buildTabs();
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second.widget.data();
}

QAction *Ribbon::menuItem(int id) const {
    buildTabs();
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second.data();
}

RibbonGallery *Ribbon::gallery(int id) const {
    buildTabs();
    for (auto [it, end] = controls_.equal_range(id); it != end; ++it)
        if (auto *g = dynamic_cast<RibbonGallery *>(it->second.widget.data())) return g;
    return nullptr;
}

void Ribbon::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    updateTimer_->start();
    updateCommands();
}

void Ribbon::hideEvent(QHideEvent *e) {
    updateTimer_->stop();
    QWidget::hideEvent(e);
}

}  // namespace plat
