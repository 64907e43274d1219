#pragma once
// The undo records of the attachments pane: a document attachment added or
// removed. Both keep the attachment's name-tree entry (name, file name,
// description, dates, size and embedded file stream) and share two
// routines: removing the entry of that stream and adding it back. Each
// answers 0 when it removed or restored nothing, so that the undo stack's
// failure handling runs.
#include <cstdint>
#include <string>

#include "book/UndoStack.h"

class CEmbeddedFileItem;
class CEmbeddedFileTree;
class CPDFBook;

namespace tavro {

// The book's attachment name tree, editable; false without an open
// document or an editing service.
bool BookAttachmentTree(CPDFBook *book, CEmbeddedFileTree *tree);
// Removes the name-tree entry of the embedded file stream and its item;
// true when it was removed (then the view hears of it).
bool RemoveAttachmentEntry(CPDFBook *book, int32_t streamNum);

class AttachmentRecord : public CUndoInfo {
public:
    const std::u16string &name() const { return name_; }
    const std::u16string &modDate() const { return modDate_; }
    const std::u16string &creationDate() const { return creationDate_; }
    int32_t size() const { return size_; }
    int32_t streamNum() const { return streamNum_; }

protected:
    AttachmentRecord(CPDFBook *book, const CEmbeddedFileItem &item);
    int RemoveEntry();
    int RestoreEntry();

private:
    std::u16string name_, fileName_, description_, creationDate_, modDate_;
    int32_t size_ = 0;
    int32_t streamNum_ = 0;
};

class CUndoAttachmentCreate : public AttachmentRecord {
public:
    CUndoAttachmentCreate(CPDFBook *book, const CEmbeddedFileItem &item) : AttachmentRecord(book, item) {}
    int Undo() override { return RemoveEntry(); }
    int Redo() override { return RestoreEntry(); }
};

class CUndoAttachmentRemove : public AttachmentRecord {
public:
    CUndoAttachmentRemove(CPDFBook *book, const CEmbeddedFileItem &item) : AttachmentRecord(book, item) {}
    int Undo() override { return RestoreEntry(); }
    int Redo() override { return RemoveEntry(); }
};

}  // namespace tavro
