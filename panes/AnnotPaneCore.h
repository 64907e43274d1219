#pragma once
// The annotation list pane without its window: the bound book, the
// grouping mode, the tree and how the document's annotation notices
// change it, the selection sent to the view, and the rules of the pane's
// commands. The window implements the host (selection, expansion, posted
// events, the reply editor).
#include <cstdint>

#include "panes/AnnotTree.h"
#include "ui/core/Geometry.h"
#include "view/creators/PopupNoteEdits.h"

class CPDFBook;

namespace tavro {

// Commands of the annotation pane and its menus.
constexpr int kCmdAnnotDeleteReply = 33006;
constexpr int kCmdAnnotOpenReply = 33008;
constexpr int kCmdAnnotCloseReply = 33009;
constexpr int kCmdAnnotAddReply = 33010;
constexpr int kCmdAnnotSortFirst = 33129;  // by page; 33130 date, 33131 author, 33132 type
constexpr int kCmdAnnotSortLast = 33132;
constexpr int kCmdAnnotOpenPopupNote = 33141;
constexpr int kCmdAnnotClosePopupNote = 33143;
constexpr int kCmdAnnotDeleteAnnot = 33146;
constexpr int kCmdAnnotProperties = 33148;
constexpr int kCmdAnnotFlattenSelected = 33025;
// What the view does on the selected annotation.
constexpr int kCmdViewDeleteSelection = 32938;
constexpr int kCmdViewAnnotProperties = 33026;

// Kinds of DOC_EVENT_ANNOTS_CHANGED the pane reads beyond the view's.
constexpr int kAnnotsAddReplyAsked = 0x03;
constexpr int kAnnotsModelLoading = 0xA0;
constexpr int kAnnotsSelectInPane = 0xFFFF;

// Where the reply editor goes over the tree (screen rectangles of the tree
// and the item): a tree wider than tall gives it half the width and the
// full height beside the item, a taller one the full width and half the
// height below it; moved back where it would stick out.
plat::ui::Rect PlaceReplyEditor(const plat::ui::Rect &tree, const plat::ui::Rect &item);

class AnnotPaneHost {
public:
    virtual ~AnnotPaneHost() = default;
    virtual AnnotTreeItem *selectedItem() const = 0;
    // Selects without the selection's own notice.
    virtual void selectItem(AnnotTreeItem *item) = 0;
    virtual void expandItem(AnnotTreeItem *item) = 0;
    virtual void postSelf(uint32_t code, intptr_t lParam) = 0;
    virtual void postCommand(int id) = 0;
    virtual void focusView() = 0;
    virtual bool paneVisible() const = 0;
    virtual void closeReplyEditor() = 0;
    virtual void repaint() = 0;
    virtual void waitCursor(bool on) = 0;
};

class AnnotPaneCore {
public:
    explicit AnnotPaneCore(AnnotPaneHost &host) : host_(host) {}

    CPDFBook *book() const { return book_; }
    int mode() const { return mode_; }
    bool ready() const { return ready_; }
    bool listComplete() const { return listComplete_; }
    AnnotTree &tree() { return tree_; }
    const AnnotTree &tree() const { return tree_; }

    // Binds the book (or none) and builds the tree again.
    void SetBook(CPDFBook *book);
    // A sort command: the mode, and the tree built again.
    void SetMode(int mode);
    // 0 without a book, annotation manager or talk client; else 1.
    intptr_t OnDocEvent(uint32_t code, intptr_t lParam);
    // The selected item's annotation to the view (kind 0x60).
    void SyncSelectionToView();
    // A click in the pane: the view drops its selection.
    void DropViewSelection();

    // A book with a document whose annotations may be edited, not locked.
    bool Editable() const;
    // The model of an item (through its root entry), or null.
    CTavroAnnotation *ModelOf(const AnnotTreeItem *item) const;
    // The pane's update rule for a command; false for a command not its.
    bool CommandState(int id, bool *enabled, bool *checked, bool replyEditorOpen) const;
    // Delete and Properties: the annotation selected in the view, then the
    // view's command.
    bool RunAnnotCommand(int id);

    // "Add Reply": the new reply's item selected and the editor asked for;
    // "Delete Reply" on a reply item. False when nothing changed.
    bool AddReply();
    bool DeleteReply();

    // Set while the pane changes the tree itself.
    void SetReady(bool ready) { ready_ = ready; }

private:
    void OnAnnotsChanged(int kind, int index);
    void CommonPath(int kind, int index, intptr_t lParam);
    void SendToView(uint32_t code, intptr_t lParam);

    AnnotPaneHost &host_;
    CPDFBook *book_ = nullptr;
    int mode_ = kAnnotGroupPage;
    bool ready_ = true;
    bool listComplete_ = false;
    // Adds or removes the pane ignored during an undo or redo step.
    bool missedDuringUndo_ = false;
    AnnotTree tree_;
};

}  // namespace tavro
