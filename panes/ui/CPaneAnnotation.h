#pragma once
// The annotation list pane: the document's annotations grouped by page,
// date, author or type, each with its replies; a click selects the
// annotation in the view and the view's selection selects its item; the
// reply commands add, edit and delete replies with undo. The logic is
// AnnotPaneCore's; this is its window.
#include <functional>
#include <memory>
#include <string>

#include "panes/AnnotPaneCore.h"
#include "panes/ui/CPaneBase.h"

class CTalk;
class CTavroAnnotation;
class QToolButton;
class QTreeView;

namespace tavro {

class AnnotTreeModel;
class ReplyEditorWindow;

class CPaneAnnotation : public CPaneBase, public AnnotPaneHost {
public:
    explicit CPaneAnnotation(QWidget *parent);
    ~CPaneAnnotation() override;

    void setBook(CPDFBook *book) override { SetBook(book); }
    std::string dumpRows() const override;
    void SetBook(CPDFBook *book);

    AnnotPaneCore &core() { return core_; }
    QTreeView *tree() const { return tree_; }
    AnnotTreeModel *model() const { return model_; }
    QToolButton *viewButton() const { return viewButton_; }
    // The reply editor over the tree, or null.
    ReplyEditorWindow *replyEditor() const { return replyEditor_.get(); }

    // --- AnnotPaneHost
    AnnotTreeItem *selectedItem() const override;
    void selectItem(AnnotTreeItem *item) override;
    void expandItem(AnnotTreeItem *item) override;
    void postSelf(uint32_t code, intptr_t lParam) override { postEvent(code, lParam); }
    void postCommand(int id) override { CPaneBase::postCommand(id); }
    void focusView() override;
    bool paneVisible() const override { return isVisible(); }
    void closeReplyEditor() override;
    void repaint() override;
    void waitCursor(bool on) override;

protected:
    intptr_t OnDocEvent(uint32_t code, intptr_t lParam) override;
    bool OnCommand(int id) override;
    bool CommandState(int id, bool *enabled, bool *checked) override;
    bool offersCommandsToView() const override { return true; }
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void ShowExpansion(AnnotTreeItem *from);
    void ShowModeIcon();
    void TreeContextMenu(QPoint at);
    void OpenReplyEditor();

    AnnotPaneCore core_;
    QTreeView *tree_;
    AnnotTreeModel *model_;
    QToolButton *viewButton_;
    std::unique_ptr<ReplyEditorWindow> replyEditor_;
};

// The reply editor the pane opens over its tree (the pop-up note window in
// its reply mode); made by the pop-up note window's code.
class ReplyEditorWindow {
public:
    virtual ~ReplyEditorWindow() = default;
    // The edited text written as the talk entry's and the annotation's,
    // with its undo record, when it changed; once, as it closes.
    virtual void Commit() = 0;
    virtual QWidget *widget() = 0;
};

// What an editor is made for: the pane that owns it, the annotation of
// the item, the item's talk entry, and the pane's "Close Reply".
struct ReplyEditorRequest {
    QWidget *owner = nullptr;
    CPDFBook *book = nullptr;
    CTavroAnnotation *model = nullptr;
    CTalk *entry = nullptr;
    std::function<void()> close;
};
// Installed at start-up; without it "Open Reply" opens nothing.
using ReplyEditorMaker = std::function<std::unique_ptr<ReplyEditorWindow>(const ReplyEditorRequest &request)>;
void SetReplyEditorMaker(ReplyEditorMaker maker);

}  // namespace tavro
