#include "view/creators/CreatorServices.h"

#include "annotations/edit/book/EditorAnnotService.h"
#include "annotations/load/LoadingAnnotManager.h"
#include "book/CPDFBook.h"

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

}  // namespace tavro
