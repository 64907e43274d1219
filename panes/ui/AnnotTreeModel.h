#pragma once
// The annotation list's tree as a Qt item model: a view over the plain
// tree, told of every change by it (a whole build as one reset), so a
// rebuild of thousands of items costs no insertion per item.
#include <QAbstractItemModel>
#include <QIcon>
#include <functional>
#include <vector>

#include "panes/AnnotTree.h"

namespace tavro {

class AnnotTreeModel : public QAbstractItemModel, public AnnotTreeListener {
public:
    AnnotTreeModel(AnnotTree &tree, QObject *parent);
    ~AnnotTreeModel() override;

    AnnotTreeItem *itemOf(const QModelIndex &index) const;
    QModelIndex indexOf(const AnnotTreeItem *item) const;
    // Called after a reset or an insertion with the item whose children
    // changed (the root after a reset).
    std::function<void(AnnotTreeItem *)> afterChange;

    QModelIndex index(int row, int column, const QModelIndex &parent) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent) const override;
    int columnCount(const QModelIndex &) const override { return 1; }
    QVariant data(const QModelIndex &index, int role) const override;

    // --- AnnotTreeListener
    void beginReset() override { beginResetModel(); }
    void endReset() override;
    void beginInsert(AnnotTreeItem *parent, int first, int last) override;
    void endInsert() override;
    void beginRemove(AnnotTreeItem *parent, int first, int last) override;
    void endRemove() override { endRemoveRows(); }
    void changed(AnnotTreeItem *item) override;

private:
    AnnotTree &tree_;
    AnnotTreeItem *inserting_ = nullptr;
    std::vector<QIcon> icons_;
};

// The tree's images by index (AnnotTreeImage), drawn here.
const std::vector<QIcon> &AnnotTreeIcons();

}  // namespace tavro
