#pragma once
// The bookmark tags pane: the document's coloured tags with their pages; a
// click goes to a tag; tags are added on the current page, renamed in the
// list, recoloured from the picker and removed, each one undo step.
#include "panes/BookmarkPaneCore.h"
#include "panes/ui/CPaneBase.h"

class QToolButton;

namespace tavro {

class CColoredBookmarkListCtrl;
class ColorPickerButton;

class CPaneBookmark : public CPaneBase {
public:
    explicit CPaneBookmark(QWidget *parent);
    // The colour choice goes back to the profile.
    ~CPaneBookmark() override;

    void setBook(CPDFBook *book) override { SetBook(book); }
    std::string dumpRows() const override;
    // Binds the book and refills the list.
    void SetBook(CPDFBook *book);

    CColoredBookmarkListCtrl *list() const { return list_; }
    ColorPickerButton *colorPicker() const { return picker_; }
    QToolButton *addButton() const { return add_; }
    QToolButton *removeButton() const { return remove_; }
    const BookmarkPaneCore &core() const { return core_; }
    // The selected rows, in order.
    std::vector<int> SelectedRows() const;

protected:
    intptr_t OnDocEvent(uint32_t code, intptr_t lParam) override;
    bool OnCommand(int id) override;
    bool CommandState(int id, bool *enabled, bool *checked) override;
    bool offersCommandsToView() const override { return true; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Refill();
    void UpdateButtons();
    // Selects the row alone, shows it and takes its colour.
    void SelectRow(int row);
    void TakeColor(uint32_t color);
    void OnAdd();
    void OnRemove();
    void OnEditTitle();
    void OnRowClicked();
    void OnColorChosen(uint32_t color);
    void TitleEditEnded(int row, const QString *text);
    bool ListKey(QKeyEvent *event);

    BookmarkPaneCore core_;
    CColoredBookmarkListCtrl *list_;
    QToolButton *add_;
    QToolButton *remove_;
    ColorPickerButton *picker_;
};

}  // namespace tavro
