#pragma once
// The attachments pane's logic: the rows of the book's attachment store
// (name, page, modified, size), adding files (from the dialog or a drop) as
// one undo step, deleting document attachments after asking, opening and
// saving through the view's attachment layer, and the attachment notices
// the frame relays.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CEmbeddedFileItem;
class CPDFBook;

namespace tavro {

// "%d Byte" below 1024, "%0.1f KB" below 1048576, else "%0.2f MB".
std::string FormatAttachmentSize(int32_t size);
// Open, not downloading, changes permitted, not locked and not encrypted.
bool AttachmentsChangeable(CPDFBook *book);

struct AttachmentRow {
    std::u16string name;
    std::string page, modified, size;
    CEmbeddedFileItem *item = nullptr;
};

// What the logic asks of the pane's window.
class AttachmentPaneHost {
public:
    virtual ~AttachmentPaneHost() = default;
    // The list again from the rows (selection cleared).
    virtual void showRows(const std::vector<AttachmentRow> &rows) = 0;
    // Only that row selected, focused and shown; -1: none selected.
    virtual void selectRow(int row) = 0;
};

class AttachmentPaneCore {
public:
    explicit AttachmentPaneCore(AttachmentPaneHost *host) : host_(host) {}

    void SetBook(CPDFBook *book);
    CPDFBook *book() const { return book_; }
    const std::vector<AttachmentRow> &rows() const { return rows_; }
    void Refill();

    // Adds the files as attachments: how many were added (0 refused).
    int AddFiles(const std::vector<std::string> &paths);
    // Asks, then deletes the rows' document attachments (annotation rows:
    // the view is asked to select their annotation); true when it ran.
    bool DeleteRows(std::vector<int> rows);
    // The view's attachment layer opens or saves the row's attachment.
    bool OpenRow(int row);
    bool SaveRow(int row);
    // A click on a row of a FileAttachment annotation selects it in the view.
    void RowClicked(int row);
    // DOC_EVENT_ATTACHMENTS_CHANGED: 0 without a book, else 1.
    intptr_t OnAttachmentsChanged(intptr_t lParam);

private:
    CEmbeddedFileItem *ItemOf(int row) const;
    int AnnotModelIndex(const CEmbeddedFileItem &item) const;

    AttachmentPaneHost *host_;
    CPDFBook *book_ = nullptr;
    std::vector<AttachmentRow> rows_;
};

}  // namespace tavro
