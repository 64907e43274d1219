#pragma once
// The outline pane: the document's bookmarks as a tree whose closed
// branches load when opened; a click goes to an item's destination; items
// are added, renamed, deleted and dragged to a new place through the
// book's outline editor, each undoable; the whole outline is edited as
// text in the editor module's dialog.
#include <memory>
#include <string>

#include "panes/OutlineUndo.h"
#include "panes/ui/CPaneBase.h"

class OutlineEntry;
class QStandardItem;

namespace plat {
class Module;
}

namespace tavro {

class OutlineTreeView;

// The editor module's outline text dialog: 2 when the user applied an
// edited text (in out).
using ShowInputBMExInputString = int (*)(const char16_t *pdfPath, std::u16string *out, CPDFBook *book,
                                         const std::u16string *initial);
constexpr const char *kShowInputBMExport = "TAVRO_ShowInputBM_Ex_InputString";

class CPaneContents : public CPaneBase, public OutlinePaneLink {
public:
    explicit CPaneContents(QWidget *parent);
    ~CPaneContents() override;
    // The pane the search pane names outline items through; null when none.
    static CPaneContents *Current();

    void setBook(CPDFBook *book) override { SetBook(book); }
    std::string dumpRows() const override;

    void SetBook(CPDFBook *book);
    QStandardItem *FindItemForPage(int page, bool exact);
    void SelectItemForPage(int page, bool exact);
    QStandardItem *FindItemOfEntry(OutlineEntry *entry) const;
    void ExpandItemEntries(QStandardItem *item);
    bool RebuildOutlineFromText(const std::u16string &text);
    void DeleteAllEntries();
    void OnEditToc();
    void OnAdd();
    void OnDelete();
    void EndLabelEdit(QStandardItem *item, const QString *text);

    OutlineTreeView *tree() const { return tree_; }
    static OutlineEntry *EntryOf(const QStandardItem *item);

    // --- OutlinePaneLink
    void rebuild(CPDFBook *book) override { SetBook(book); }
    void selectEntry(OutlineEntry *entry) override;
    void removeItemOf(OutlineEntry *entry) override;
    void showEntryText(OutlineEntry *entry, const std::u16string &text) override;

protected:
    intptr_t OnDocEvent(uint32_t code, intptr_t lParam) override;
    bool OnCommand(int id) override;
    bool CommandState(int id, bool *enabled, bool *checked) override;

private:
    int AddEntryItems(QStandardItem *parent, OutlineEntry *entry, int row);
    void ExpandQuietly(QStandardItem *item);
    void Select(QStandardItem *item);
    void RemoveItem(QStandardItem *item);
    void ItemClicked(const QModelIndex &index);
    void ItemExpanded(const QModelIndex &index, bool expanded);
    bool TreeKey(QKeyEvent *event);
    void BeginDrag(QStandardItem *item);
    void DragMove(QPoint at);
    void DragEnd(QPoint at);
    QStandardItem *DropTarget(QPoint at, bool *onIcon) const;
    ShowInputBMExInputString EditTocDialog();

    OutlineTreeView *tree_;
    bool navigating_ = false;
    // Expansions the pane makes itself do not open entries again.
    bool quiet_ = false;
    // An Add's undo group stays open until its label edit ends.
    bool pendingAdd_ = false;
    QStandardItem *dragged_ = nullptr;
    QStandardItem *target_ = nullptr;
    bool targetOnIcon_ = false;
    std::unique_ptr<plat::Module> editorModule_;
    bool moduleLooked_ = false;
};

}  // namespace tavro
