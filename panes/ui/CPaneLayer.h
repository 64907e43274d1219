#pragma once
// The layers pane: the document's optional-content groups in its display
// order, each switched on or off by a click on its state icon or Space;
// groups under a switched-off parent show greyed and keep their states.
#include "panes/LayerStates.h"
#include "panes/ui/CPaneBase.h"

class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace tavro {

class CPaneLayer : public CPaneBase {
public:
    explicit CPaneLayer(QWidget *parent);

    void setBook(CPDFBook *book) override { SetBook(book); }
    std::string dumpRows() const override;
    void SetBook(CPDFBook *book);
    QTreeView *tree() const { return tree_; }
    const LayerTree &layers() const { return layers_; }
    // Switches the row's group (as a click on its state icon does).
    bool ToggleRow(int row);

protected:
    intptr_t OnDocEvent(uint32_t code, intptr_t lParam) override;
    bool OnCommand(int id) override;
    bool CommandState(int id, bool *enabled, bool *checked) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowStates();
    int RowOf(const QModelIndex &index) const;
    void ExpandAll(bool expand);

    QTreeView *tree_;
    QStandardItemModel *model_;
    LayerTree layers_;
    std::vector<QStandardItem *> items_;
};

}  // namespace tavro
