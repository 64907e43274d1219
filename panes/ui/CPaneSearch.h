#pragma once
// The search pane: the query box, Start (with its case and whole-word
// menu) and Stop in one place, the progress text and the result list, whose
// rows come from the pane's logic one batch a second while the page-scan
// threads search; choosing a row selects its hits in the view.
#include "panes/SearchPaneCore.h"
#include "panes/ui/CPaneBase.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace tavro {

class CSearchResultListCtrl;
class SearchRowsModel;

class CPaneSearch : public CPaneBase, public SearchPaneHost {
public:
    explicit CPaneSearch(QWidget *parent);
    ~CPaneSearch() override;

    void setBook(CPDFBook *book) override { SetBook(book); }
    std::string dumpRows() const override;
    void SetBook(CPDFBook *book);

    SearchPaneCore &core() { return core_; }
    QLineEdit *query() const { return query_; }
    CSearchResultListCtrl *list() const { return list_; }
    QLabel *progressLabel() const { return progress_; }
    QToolButton *startButton() const { return start_; }
    QToolButton *stopButton() const { return stop_; }

    // --- SearchPaneHost
    void setProgress(const std::u16string &text) override;
    void showSearching(bool searching) override;
    void rowsAppended(int first, int count) override;
    void rowsCleared() override;
    void focusQuery() override;
    void postRelayout() override;
    bool outlineTitle(int page, bool exact, std::u16string *title) override;
    void selectOutlineItem(int page, bool exact) override;
    int textWidth(const std::u16string &text) override;

protected:
    intptr_t OnDocEvent(uint32_t code, intptr_t lParam) override;
    bool OnCommand(int id) override;
    bool CommandState(int id, bool *enabled, bool *checked) override;
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Relayout();
    int MinimumFirstColumn() const;

    QLineEdit *query_;
    QToolButton *start_;
    QToolButton *stop_;
    QToolButton *clear_;
    QLabel *progress_;
    CSearchResultListCtrl *list_;
    SearchRowsModel *model_;
    SearchPaneCore core_;
};

}  // namespace tavro
