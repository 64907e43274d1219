#include "panes/ui/AnnotTreeModel.h"

#include <QPainter>
#include <QPixmap>

#include "annotations/model/CTavroAnnotation.h"

namespace tavro {

namespace {

constexpr int kIconSide = 16;

struct IconLook {
    const char *color;
    const char *letter;
};

// The look of a type's icon: its usual colour and a letter.
IconLook TypeLook(int type) {
    switch (type) {
        case kAnnotHighlight: return {"#f2d400", "H"};
        case kAnnotStickyNote: return {"#f5b400", "N"};
        case kAnnotLine: return {"#d03030", "/"};
        case kAnnotPolyline: return {"#d03030", "^"};
        case kAnnotUnderline: return {"#2f8f2f", "U"};
        case kAnnotRectangle: return {"#3060c0", "R"};
        case kAnnotEllipse: return {"#3060c0", "O"};
        case kAnnotInk: return {"#8040b0", "~"};
        case kAnnotStrikeOut: return {"#c04040", "S"};
        case kAnnotFreeText: return {"#404040", "T"};
        case kAnnotStamp: return {"#b03060", "P"};
        case kAnnotFileAttach: return {"#607080", "@"};
        case kAnnotRedact: return {"#000000", "X"};
        case kAnnotSound: return {"#208080", "s"};
        default: return {"#909090", "?"};
    }
}

QIcon LetterIcon(const QColor &color, const QString &letter, bool round) {
    QPixmap pixmap(kIconSide, kIconSide);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(color.darker(130));
    p.setBrush(color);
    if (round)
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    else
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    QFont font = p.font();
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(color.lightness() > 160 ? Qt::black : Qt::white);
    p.drawText(QRect(0, 0, kIconSide, kIconSide), Qt::AlignCenter, letter);
    return QIcon(pixmap);
}

}  // namespace

const std::vector<QIcon> &AnnotTreeIcons() {
    static const std::vector<QIcon> icons = [] {
        std::vector<QIcon> out;
        out.push_back(LetterIcon(QColor(90, 140, 200), QStringLiteral("r"), true));  // replies
        out.push_back(LetterIcon(QColor(120, 120, 120), QStringLiteral("P"), false));
        out.push_back(LetterIcon(QColor(120, 120, 120), QStringLiteral("D"), false));
        out.push_back(LetterIcon(QColor(120, 120, 120), QStringLiteral("A"), false));
        for (int type : AnnotImageTypes()) {
            const IconLook look = TypeLook(type);
            out.push_back(LetterIcon(QColor(QString::fromLatin1(look.color)), QString::fromLatin1(look.letter), false));
        }
        const IconLook other = TypeLook(0);
        out.push_back(LetterIcon(QColor(QString::fromLatin1(other.color)), QString::fromLatin1(other.letter), false));
        return out;
    }();
    return icons;
}

AnnotTreeModel::AnnotTreeModel(AnnotTree &tree, QObject *parent) : QAbstractItemModel(parent), tree_(tree) {
    tree_.setListener(this);
}

AnnotTreeModel::~AnnotTreeModel() { tree_.setListener(nullptr); }

AnnotTreeItem *AnnotTreeModel::itemOf(const QModelIndex &index) const {
    return index.isValid() ? static_cast<AnnotTreeItem *>(index.internalPointer()) : nullptr;
}

QModelIndex AnnotTreeModel::indexOf(const AnnotTreeItem *item) const {
    if (!item || !item->parent) return {};
    return createIndex(item->row, 0, const_cast<AnnotTreeItem *>(item));
}

QModelIndex AnnotTreeModel::index(int row, int column, const QModelIndex &parent) const {
    const AnnotTreeItem *owner = parent.isValid() ? itemOf(parent) : tree_.root();
    if (!owner || column != 0 || row < 0 || row >= int(owner->children.size())) return {};
    return createIndex(row, 0, owner->children[size_t(row)].get());
}

QModelIndex AnnotTreeModel::parent(const QModelIndex &child) const {
    const AnnotTreeItem *item = itemOf(child);
    return item && item->parent != tree_.root() ? indexOf(item->parent) : QModelIndex();
}

int AnnotTreeModel::rowCount(const QModelIndex &parent) const {
    const AnnotTreeItem *owner = parent.isValid() ? itemOf(parent) : tree_.root();
    return owner ? int(owner->children.size()) : 0;
}

QVariant AnnotTreeModel::data(const QModelIndex &index, int role) const {
    const AnnotTreeItem *item = itemOf(index);
    if (!item) return {};
    switch (role) {
        case Qt::DisplayRole: {
            // Plain text, never markup; CR LF shows as one break.
            QString text = QString::fromStdU16String(item->label);
            text.remove(QLatin1Char('\r'));
            return text;
        }
        case Qt::DecorationRole: {
            const std::vector<QIcon> &icons = AnnotTreeIcons();
            return item->image >= 0 && size_t(item->image) < icons.size() ? icons[size_t(item->image)] : QIcon();
        }
        default: return {};
    }
}

void AnnotTreeModel::endReset() {
    endResetModel();
    if (afterChange) afterChange(tree_.root());
}

void AnnotTreeModel::beginInsert(AnnotTreeItem *parent, int first, int last) {
    inserting_ = parent;
    beginInsertRows(parent == tree_.root() ? QModelIndex() : indexOf(parent), first, last);
}

void AnnotTreeModel::endInsert() {
    endInsertRows();
    AnnotTreeItem *parent = inserting_;
    inserting_ = nullptr;
    if (afterChange && parent) afterChange(parent);
}

void AnnotTreeModel::beginRemove(AnnotTreeItem *parent, int first, int last) {
    beginRemoveRows(parent == tree_.root() ? QModelIndex() : indexOf(parent), first, last);
}

void AnnotTreeModel::changed(AnnotTreeItem *item) {
    const QModelIndex at = indexOf(item);
    emit dataChanged(at, at);
}

}  // namespace tavro
