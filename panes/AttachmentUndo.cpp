#include "panes/AttachmentUndo.h"

#include <mutex>

#include "base/Utf16.h"
#include "book/BookServices.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "panes/PaneBook.h"
#include "view/attach/CLayerEmbeddedFile.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/EmbeddedFileStore.h"
#include "writer/update/EmbeddedFileTree.h"

namespace tavro {

bool BookAttachmentTree(CPDFBook *book, CEmbeddedFileTree *tree) {
    if (!book || !book->IsOpen() || !book->m_renderer || !book->m_editing) return false;
    tree->document = book->m_renderer->m_doc.get();
    tree->editor = book->m_editing->UpdateEditor();
    tree->writer = tree->editor ? tree->editor->GetWriter() : nullptr;
    return tree->document && tree->editor && tree->writer;
}

bool RemoveAttachmentEntry(CPDFBook *book, int32_t streamNum) {
    CEmbeddedFileTree tree;
    if (!BookAttachmentTree(book, &tree) || streamNum <= 0) return false;
    bool removed = false;
    {
        std::lock_guard<std::recursive_mutex> doc(book->m_renderer->m_docLock);
        const int count = tree.GetCount();
        for (int i = 0; i < count && !removed; ++i)
            if (tree.GetFileStreamNumber(i) == streamNum) removed = tree.Remove(i) == 1;
        if (removed && book->m_embeddedFiles)
            if (const int index = book->m_embeddedFiles->FindDocumentFile(streamNum); index >= 0)
                book->m_embeddedFiles->RemoveItem(index);
    }
    if (removed) PostToBookView(book, DOC_EVENT_ATTACHMENTS_CHANGED, PackDocEventArg(kAttachListRemoved, -1));
    return removed;
}

AttachmentRecord::AttachmentRecord(CPDFBook *book, const CEmbeddedFileItem &item)
    : name_(item.name), fileName_(item.fileName), description_(item.description), creationDate_(item.creationDate),
      modDate_(item.modDate), size_(item.size), streamNum_(item.objNum) {
    m_book = book;
}

int AttachmentRecord::RemoveEntry() { return RemoveAttachmentEntry(m_book, streamNum_) ? 1 : 0; }

int AttachmentRecord::RestoreEntry() {
    CEmbeddedFileTree tree;
    if (!BookAttachmentTree(m_book, &tree)) return 0;
    int32_t added = 0;
    {
        std::lock_guard<std::recursive_mutex> doc(m_book->m_renderer->m_docLock);
        const std::string narrow = plat::Utf16ToUtf8(fileName_);
        added = tree.AddFile(name_.c_str(), narrow.c_str(), fileName_.c_str(), description_.c_str(), streamNum_);
        if (added > 0 && m_book->m_embeddedFiles) m_book->m_embeddedFiles->LoadDocumentFiles(tree);
    }
    if (added <= 0) return 0;
    PostToBookView(m_book, DOC_EVENT_ATTACHMENTS_CHANGED, PackDocEventArg(kAttachListAdded, -1));
    return 1;
}

}  // namespace tavro
