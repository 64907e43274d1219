#pragma once
// The redaction marks pane: the query or a predefined pattern, Start (with
// its case and whole-word menu) and Stop, the status text, the result list
// and, in the same place, the tree of the document's redaction marks by
// page. Its logic is BlackmarkPaneCore and the mark tree; Apply opens the
// redaction options dialog.
#include "panes/AnnotTree.h"
#include "panes/BlackmarkPaneCore.h"
#include "panes/ui/CPaneBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QTreeView;

namespace tavro {

class AnnotTreeModel;
class CRedactSearchResultListCtrl;
class BlackmarkRowsModel;

class CPaneBlackmark : public CPaneBase, public BlackmarkPaneHost {
public:
    explicit CPaneBlackmark(QWidget *parent);
    ~CPaneBlackmark() override;

    void setBook(CPDFBook *book) override { SetBook(book); }
    std::string dumpRows() const override;
    void SetBook(CPDFBook *book);

    BlackmarkPaneCore &core() { return core_; }
    const AnnotTree &markTree() const { return tree_; }
    int viewMode() const { return viewMode_; }
    QLineEdit *query() const { return query_; }
    QCheckBox *patternBox() const { return pattern_; }
    QCheckBox *regexBox() const { return regex_; }
    QCheckBox *sortBox() const { return sort_; }
    QComboBox *patternList() const { return patterns_; }
    QLabel *description() const { return description_; }
    QLabel *statusLabel() const { return status_; }
    QToolButton *startButton() const { return start_; }
    QToolButton *stopButton() const { return stop_; }
    CRedactSearchResultListCtrl *list() const { return list_; }
    QTreeView *treeView() const { return treeView_; }

    // Command 33152 (0) or 33153 (1).
    void SetViewMode(int mode);
    void RebuildMarkTree();
    void OpenRedactionOptions();

    // --- BlackmarkPaneHost
    void setStatus(const std::u16string &text) override;
    void showSearching(bool searching) override;
    void rowsAppended(int first, int count) override;
    void rowsCleared() override;
    void focusQuery() override;
    void postRelayout() override;
    int textWidth(const std::u16string &text) override;
    void showResultsView() override { SetViewMode(0); }
    void deselectInView() override;
    void showPane() override;
    void optionsChanged() override;

protected:
    intptr_t OnDocEvent(uint32_t code, intptr_t lParam) override;
    bool OnCommand(int id) override;
    bool CommandState(int id, bool *enabled, bool *checked) override;
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool DocumentOpen() const;
    void ReadBoxes();
    void OnClear();
    void ShowPatternMode();
    void ShowDescription();
    void Relayout();
    void OnMarkClick(const QModelIndex &index);
    std::vector<int> SelectedRows() const;
    void ExpandAll();

    QLineEdit *query_;
    QCheckBox *pattern_, *regex_, *sort_;
    QComboBox *patterns_;
    QLabel *queryLabel_, *description_, *status_;
    QToolButton *start_, *stop_, *viewButton_;
    CRedactSearchResultListCtrl *list_;
    BlackmarkRowsModel *rowsModel_;
    QTreeView *treeView_;
    AnnotTree tree_;
    AnnotTreeModel *treeModel_;
    BlackmarkPaneCore core_;
    int viewMode_ = 0;
    int firstColumnMinimum_ = 0;
};

}  // namespace tavro
