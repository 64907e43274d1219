#pragma once
// The attachments pane: the document's attachments and the files of its
// FileAttachment annotations in four columns with their file-type icons;
// Open, Save, Add (dialog or a drop onto the pane) and Delete from its
// menu, buttons and keys, adding and deleting undone with Ctrl+Z.
#include "panes/AttachmentPaneCore.h"
#include "panes/ui/CPaneBase.h"

class QTreeWidget;
class QToolButton;

namespace tavro {

class CPaneAttachment : public CPaneBase, public AttachmentPaneHost {
public:
    explicit CPaneAttachment(QWidget *parent);

    void setBook(CPDFBook *book) override { SetBook(book); }
    void addDroppedFiles(const std::vector<std::string> &paths) override { AddDroppedFiles(paths); }
    std::string dumpRows() const override;
    void SetBook(CPDFBook *book);
    void AddDroppedFiles(const std::vector<std::string> &paths);

    AttachmentPaneCore &core() { return core_; }
    QTreeWidget *list() const { return list_; }
    QToolButton *openButton() const { return open_; }
    QToolButton *saveButton() const { return save_; }

    // --- AttachmentPaneHost
    void showRows(const std::vector<AttachmentRow> &rows) override;
    void selectRow(int row) override;

protected:
    intptr_t OnDocEvent(uint32_t code, intptr_t lParam) override;
    bool OnCommand(int id) override;
    bool CommandState(int id, bool *enabled, bool *checked) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::vector<int> SelectedRows() const;
    int FirstSelectedRow() const;
    void AddFromDialog();

    QTreeWidget *list_;
    QToolButton *open_;
    QToolButton *save_;
    AttachmentPaneCore core_;
};

}  // namespace tavro
