#pragma once
// The property grid: categories of captioned items, each with an editor of
// its kind, read back and set by caption. A value is kept only when its
// kind accepts it (a number parses, a spin value is in range, a colour is
// "#rrggbb", a fixed combo holds it) and the item's validator agrees.
#include <QColor>
#include <QIcon>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace plat {

enum class PropertyKind { Text, Number, Combo, Color, Spin, Check, ReadOnly };

class PropertyItem {
public:
    using Validator = std::function<bool(const QString &value)>;

    PropertyKind kind() const { return kind_; }
    const QString &caption() const { return caption_; }
    const QString &category() const { return category_; }
    int id() const { return id_; }
    // Numbers, spins and colours as text ("12", "#ff0000"); checks "1" or "0".
    const QString &value() const { return value_; }
    // Shown as the row's tool tip.
    const QString &description() const { return description_; }
    // A read-only item keeps its kind but takes no value from the user.
    bool readOnly() const { return readOnly_; }
    // Found again by this text (a tag set by the program, never shown).
    const QString &tag() const { return tag_; }
    PropertyItem &setTag(QString tag) { return tag_ = std::move(tag), *this; }

    PropertyItem &setId(int id) { return id_ = id, *this; }
    PropertyItem &setOptions(QStringList options, bool editable = false);
    PropertyItem &setRange(int minimum, int maximum);
    PropertyItem &setValidator(Validator validator) { return validator_ = std::move(validator), *this; }
    const QStringList &options() const { return options_; }
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    // Whether the kind and the validator take this value.
    bool accepts(const QString &value) const;

private:
    friend class PropertyGrid;
    PropertyKind kind_ = PropertyKind::Text;
    QString caption_;
    QString category_;
    QString value_;
    int id_ = 0;
    QString description_;
    QString tag_;
    bool readOnly_ = false;
    QStringList options_;
    bool editableOptions_ = false;
    int minimum_ = 0;
    int maximum_ = 100;
    Validator validator_;
    QTreeWidgetItem *row_ = nullptr;
};

class PropertyGrid : public QWidget {
public:
    explicit PropertyGrid(QWidget *parent = nullptr);
    ~PropertyGrid() override;

    // Items are added to the last category added.
    void addCategory(const QString &caption);
    // A category inside the last top-level one; items go into it until the
    // next category.
    void addSubCategory(const QString &caption);
    // Every item in grid order (depth first).
    std::vector<PropertyItem *> items() const;
    PropertyItem &addItem(const QString &caption, PropertyKind kind, const QString &value = {});

    // The first item with this caption (in any category), or null.
    PropertyItem *item(const QString &caption) const;
    // The first item with this tag, or null.
    PropertyItem *itemByTag(const QString &tag) const;
    void setDescription(PropertyItem &item, const QString &description);
    void setReadOnly(PropertyItem &item, bool readOnly);
    // Removes the last top-level category when nothing was added to it;
    // true when it was removed.
    bool removeEmptyLastCategory();
    std::optional<QString> value(const QString &caption) const;
    // False, and the old value kept, when the item refuses it or is missing.
    bool setValue(const QString &caption, const QString &value);
    // Called after a value changed, by the user or by setValue.
    std::function<void(const PropertyItem &item)> onChanged;
    // Called when the user typed a value the item refused.
    std::function<void(const PropertyItem &item, const QString &refused)> onRefused;

    QTreeWidget *tree() const { return tree_; }
    // The picture beside an item's value.
    void setValueIcon(const PropertyItem &item, const QIcon &icon);
    // Opens the editor of the item, as a double-click does.
    bool startEditing(const QString &caption);
    // For the editor: the user entered this value.
    bool commitFromEditor(PropertyItem &item, const QString &value);

private:
    class Delegate;
    void showValue(PropertyItem &item);

    QTreeWidget *tree_;
    QTreeWidgetItem *category_ = nullptr;
    QTreeWidgetItem *topCategory_ = nullptr;
    QString categoryCaption_;
    std::vector<std::unique_ptr<PropertyItem>> items_;
};

}  // namespace plat
