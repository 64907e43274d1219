#include "ui/qt/PropertyGrid.h"

#include "ui/core/Prompt.h"
#include "ui/core/Services.h"

#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/qt/QtColor.h"

namespace plat {
namespace {

constexpr int kItemRole = Qt::UserRole + 1;  // index of the item of a row
constexpr int kCaptionColumn = 0;
constexpr int kValueColumn = 1;
constexpr int kCaptionWidth = 140;

ColorRef ColorRefFromName(const QString &name) { return ToColorRef(QColor(name)); }

QString ColorName(ColorRef c) { return ToQColor(c).name(QColor::HexRgb); }

// The text box of a text editor, or of the colour editor that holds one.
QLineEdit *TextBoxOf(QWidget *editor) {
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) return edit;
    return editor->findChild<QLineEdit *>();
}

// Through the installed prompt, so that tests script the answer.
std::optional<ColorRef> ChooseColor(ColorRef initial) {
    if (Prompt *prompt = services().prompt) return prompt->chooseColor(initial);
    const QColor c = QColorDialog::getColor(QColor(ColorName(initial)));
    if (!c.isValid()) return std::nullopt;
    return ColorRefFromName(c.name());
}

}  // namespace

PropertyItem &PropertyItem::setOptions(QStringList options, bool editable) {
    options_ = std::move(options);
    editableOptions_ = editable;
    return *this;
}

PropertyItem &PropertyItem::setRange(int minimum, int maximum) {
    minimum_ = std::min(minimum, maximum);
    maximum_ = std::max(minimum, maximum);
    return *this;
}

bool PropertyItem::accepts(const QString &value) const {
    bool ok = true;
    switch (kind_) {
        case PropertyKind::Text: break;
        case PropertyKind::ReadOnly: break;  // only the program sets it
        case PropertyKind::Number: value.trimmed().toDouble(&ok); break;
        case PropertyKind::Spin: {
            const int v = value.trimmed().toInt(&ok);
            ok = ok && v >= minimum_ && v <= maximum_;
            break;
        }
        case PropertyKind::Color:
            ok = value.size() == 7 && value.startsWith('#') && QColor::isValidColorName(value);
            break;
        case PropertyKind::Check: ok = value == "0" || value == "1"; break;
        case PropertyKind::Combo: ok = editableOptions_ || options_.contains(value); break;
    }
    return ok && (!validator_ || validator_(value));
}

// Editors of the value column, by kind.
class PropertyGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(PropertyGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override {
        PropertyItem *item = itemAt(index);
        if (!item) return nullptr;
        switch (item->kind()) {
            case PropertyKind::Combo: {
                auto *combo = new QComboBox(parent);
                combo->addItems(item->options());
                combo->setEditable(item->editableOptions_);
                return combo;
            }
            case PropertyKind::Spin: {
                auto *spin = new QSpinBox(parent);
                spin->setRange(item->minimum(), item->maximum());
                return spin;
            }
            case PropertyKind::Color: return colorEditor(parent, *item);
            case PropertyKind::Check:
            case PropertyKind::ReadOnly: return nullptr;
            default: return new QLineEdit(parent);
        }
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        PropertyItem *item = itemAt(index);
        if (!item) return;
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->setCurrentText(item->value());
        else if (auto *spin = qobject_cast<QSpinBox *>(editor))
            spin->setValue(item->value().toInt());
        else if (QLineEdit *edit = TextBoxOf(editor))
            edit->setText(item->value());
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override {
        PropertyItem *item = itemAt(index);
        if (!item) return;
        QString text;
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            text = combo->currentText();
        else if (auto *spin = qobject_cast<QSpinBox *>(editor))
            text = QString::number(spin->value());
        else if (QLineEdit *edit = TextBoxOf(editor))
            text = edit->text();
        grid_->commitFromEditor(*item, text);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        PropertyItem *item = itemAt(index);
        if (!item || item->kind() != PropertyKind::Color || index.column() != kValueColumn) return;
        const QRect swatch(option.rect.right() - option.rect.height() + 3, option.rect.top() + 3,
                           option.rect.height() - 6, option.rect.height() - 6);
        painter->fillRect(swatch, QColor(item->value()));
        painter->setPen(Qt::gray);
        painter->drawRect(swatch);
    }

private:
    // The "#rrggbb" text, with a button that asks the colour chooser.
    QWidget *colorEditor(QWidget *parent, PropertyItem &item) const {
        auto *box = new QWidget(parent);
        box->setAutoFillBackground(true);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *edit = new QLineEdit(box);
        row->addWidget(edit, 1);
        box->setFocusProxy(edit);
        auto *choose = new QToolButton(box);
        choose->setText(QString::fromUtf8("\u2026"));
        row->addWidget(choose);
        QObject::connect(choose, &QToolButton::clicked, box, [this, box, edit, &item] {
            const std::optional<ColorRef> picked = ChooseColor(ColorRefFromName(item.value()));
            if (!picked) return;
            edit->setText(ColorName(*picked));
            emit const_cast<Delegate *>(this)->commitData(box);
            emit const_cast<Delegate *>(this)->closeEditor(box);
        });
        return box;
    }

    PropertyItem *itemAt(const QModelIndex &index) const {
        const QVariant v = index.siblingAtColumn(kCaptionColumn).data(kItemRole);
        if (!v.isValid()) return nullptr;
        const size_t i = v.toULongLong();
        return i < grid_->items_.size() ? grid_->items_[i].get() : nullptr;
    }
    PropertyGrid *grid_;
};

PropertyGrid::PropertyGrid(QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tree_ = new QTreeWidget(this);
    tree_->setColumnCount(2);
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    tree_->setAlternatingRowColors(true);
    tree_->setUniformRowHeights(true);
    tree_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::EditKeyPressed);
    tree_->setItemDelegate(new Delegate(this));
    tree_->header()->resizeSection(kCaptionColumn, kCaptionWidth);
    tree_->header()->setStretchLastSection(true);
    layout->addWidget(tree_);
    // A check item changes with its box.
    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *row, int column) {
        const QVariant v = row->data(kCaptionColumn, kItemRole);
        if (column != kValueColumn || !v.isValid() || v.toULongLong() >= items_.size()) return;
        PropertyItem &item = *items_[v.toULongLong()];
        if (item.kind() != PropertyKind::Check) return;
        const QString now = row->checkState(kValueColumn) == Qt::Checked ? "1" : "0";
        if (now != item.value() && !commitFromEditor(item, now)) showValue(item);
    });
}

PropertyGrid::~PropertyGrid() {
    // An open editor commits into the items as the tree goes: the tree goes
    // first, while the items live, and tells no one.
    onChanged = nullptr;
    onRefused = nullptr;
    delete tree_;
    tree_ = nullptr;
}

namespace {
// A category row: bold, spanning both columns, open, not selectable.
void StyleCategory(QTreeWidgetItem *category) {
    category->setFirstColumnSpanned(true);
    QFont bold = category->font(kCaptionColumn);
    bold.setBold(true);
    category->setFont(kCaptionColumn, bold);
    category->setFlags(Qt::ItemIsEnabled);
    category->setExpanded(true);
}
}  // namespace

void PropertyGrid::addCategory(const QString &caption) {
    category_ = topCategory_ = new QTreeWidgetItem(tree_, QStringList{caption});
    StyleCategory(category_);
    categoryCaption_ = caption;
}

void PropertyGrid::addSubCategory(const QString &caption) {
    if (!topCategory_) addCategory(QString());
    category_ = new QTreeWidgetItem(topCategory_, QStringList{caption});
    StyleCategory(category_);
    categoryCaption_ = caption;
}

void PropertyGrid::setValueIcon(const PropertyItem &item, const QIcon &icon) {
    if (item.row_) item.row_->setIcon(kValueColumn, icon);
}

std::vector<PropertyItem *> PropertyGrid::items() const {
    // Rows are only ever appended, so the order they were added in is the grid's.
    std::vector<PropertyItem *> all;
    for (const auto &i : items_) all.push_back(i.get());
    return all;
}

PropertyItem &PropertyGrid::addItem(const QString &caption, PropertyKind kind, const QString &value) {
    if (!category_) addCategory(QString());
    const bool blocked = tree_->blockSignals(true);  // the row is not an item yet
    auto item = std::make_unique<PropertyItem>();
    item->kind_ = kind;
    item->caption_ = caption;
    item->category_ = categoryCaption_;
    item->value_ = kind == PropertyKind::Check && value.isEmpty() ? "0" : value;
    item->row_ = new QTreeWidgetItem(category_, QStringList{caption});
    item->row_->setData(kCaptionColumn, kItemRole, qulonglong(items_.size()));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (kind == PropertyKind::Check)
        flags |= Qt::ItemIsUserCheckable;
    else if (kind != PropertyKind::ReadOnly)
        flags |= Qt::ItemIsEditable;
    item->row_->setFlags(flags);
    if (kind == PropertyKind::ReadOnly) item->row_->setForeground(kValueColumn, palette().placeholderText());
    items_.push_back(std::move(item));
    tree_->blockSignals(blocked);
    showValue(*items_.back());
    return *items_.back();
}

void PropertyGrid::showValue(PropertyItem &item) {
    const bool blocked = tree_->blockSignals(true);
    if (item.kind() == PropertyKind::Check) {
        item.row_->setCheckState(kValueColumn, item.value() == "1" ? Qt::Checked : Qt::Unchecked);
    } else {
        item.row_->setText(kValueColumn, item.value());
    }
    tree_->blockSignals(blocked);
}

PropertyItem *PropertyGrid::itemByTag(const QString &tag) const {
    for (const auto &i : items_)
        if (!tag.isEmpty() && i->tag() == tag) return i.get();
    return nullptr;
}

void PropertyGrid::setDescription(PropertyItem &item, const QString &description) {
    item.description_ = description;
    item.row_->setToolTip(kCaptionColumn, description);
    item.row_->setToolTip(kValueColumn, description);
}

void PropertyGrid::setReadOnly(PropertyItem &item, bool readOnly) {
    item.readOnly_ = readOnly;
    const bool blocked = tree_->blockSignals(true);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!readOnly && item.kind() == PropertyKind::Check)
        flags |= Qt::ItemIsUserCheckable;
    else if (!readOnly && item.kind() != PropertyKind::ReadOnly)
        flags |= Qt::ItemIsEditable;
    item.row_->setFlags(flags);
    item.row_->setForeground(kValueColumn, readOnly || item.kind() == PropertyKind::ReadOnly
                                               ? palette().placeholderText()
                                               : palette().text());
    tree_->blockSignals(blocked);
}

bool PropertyGrid::removeEmptyLastCategory() {
    if (!topCategory_ || topCategory_->childCount() > 0) return false;
    delete topCategory_;
    topCategory_ = category_ = nullptr;
    categoryCaption_.clear();
    return true;
}

PropertyItem *PropertyGrid::item(const QString &caption) const {
    for (const auto &i : items_)
        if (i->caption() == caption) return i.get();
    return nullptr;
}

std::optional<QString> PropertyGrid::value(const QString &caption) const {
    const PropertyItem *i = item(caption);
    return i ? std::optional<QString>(i->value()) : std::nullopt;
}

bool PropertyGrid::setValue(const QString &caption, const QString &value) {
    PropertyItem *i = item(caption);
    if (!i || !i->accepts(value)) return false;
    if (i->value_ == value) return true;
    i->value_ = value;
    showValue(*i);
    if (onChanged) onChanged(*i);
    return true;
}

bool PropertyGrid::commitFromEditor(PropertyItem &item, const QString &value) {
    if (item.kind() == PropertyKind::ReadOnly || item.readOnly() || !item.accepts(value)) {
        if (onRefused) onRefused(item, value);
        return false;
    }
    if (item.value_ == value) return true;
    item.value_ = value;
    showValue(item);
    if (onChanged) onChanged(item);
    return true;
}

bool PropertyGrid::startEditing(const QString &caption) {
    PropertyItem *i = item(caption);
    if (!i || !(i->row_->flags() & Qt::ItemIsEditable)) return false;
    tree_->setCurrentItem(i->row_, kValueColumn);
    tree_->editItem(i->row_, kValueColumn);
    return true;
}

}  // namespace plat
