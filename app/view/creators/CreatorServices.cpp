#include "view/creators/CreatorServices.h"

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/edit/book/EditorAnnotService.h"
#include "annotations/load/LoadingAnnotManager.h"
#include "book/CPDFBook.h"
#include "view/creators/CUndoAnnotCreate.h"
#include "writer/update/CDocUpdateEditor.h"

namespace tavro {

CTavroAnnotManager *BookAnnotManager(CPDFBook *book) {
    return book ? dynamic_cast<CTavroAnnotManager *>(book->m_annotManager.get()) : nullptr;
}

PageAnnotEditor *BookAnnotEditor(CPDFBook *book) {
    auto *service = book ? dynamic_cast<EditorAnnotService *>(book->m_annotEditing.get()) : nullptr;
    return service ? &service->editor() : nullptr;
}

CTalkClient *BookTalkClient(CPDFBook *book) {
    if (CTavroAnnotManager *manager = BookAnnotManager(book); manager && manager->m_talkClient)
        return manager->m_talkClient;
    auto *talks = book ? dynamic_cast<BookTalkService *>(book->m_talkClient.get()) : nullptr;
    return talks ? &talks->client() : nullptr;
}

CDocUpdateEditor *BookUpdateEditor(CPDFBook *book) {
    return book && book->m_editing ? book->m_editing->UpdateEditor() : nullptr;
}

void DropStreamHandle(CPDFBook *book, int32_t handle) {
    if (handle == 0) return;
    if (CDocUpdateEditor *editor = BookUpdateEditor(book)) editor->CloseStreamHandle(handle);
}

int RecordAnnotCreateUndoOf(CPDFBook *book, int page, int annotNumber) {
    PageAnnotEditor *editor = BookAnnotEditor(book);
    int pageIndex = -1;
    if (editor) {
        AnnotPageSelection selection(*editor, page);
        if (selection.locked()) pageIndex = editor->FindAnnotByObjNum(annotNumber);
    }
    return pageIndex >= 0 ? RecordAnnotCreateUndo(book, page, annotNumber, pageIndex) : 0;
}

}  // namespace tavro
