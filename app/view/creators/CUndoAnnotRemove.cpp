#include "view/creators/CUndoAnnotRemove.h"

#include <algorithm>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/load/AnnotLoader.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "view/ViewConstants.h"
#include "view/creators/CUndoAnnotCreate.h"
#include "view/creators/CreatorServices.h"

CUndoAnnotRemove::CUndoAnnotRemove(CPDFBook *book, int page, int annotNumber, int index, bool selectAfterUndo)
    : m_page(page), m_annotNumber(annotNumber), m_index(index), m_selectAfterUndo(selectAfterUndo) {
    m_book = book;
    PageAnnotEditor *editor = tavro::BookAnnotEditor(book);
    if (!editor || editor->CurrentPage() != page) return;
    for (const int32_t number : editor->CollectRemovedWith(index)) {
        // Only entries of this page's list leave it (and come back).
        const int at = editor->FindAnnotByObjNum(number);
        if (at >= 0) m_dependents.push_back({number, at});
    }
}

int CUndoAnnotRemove::Undo() {
    CTavroAnnotManager *manager = tavro::BookAnnotManager(m_book);
    PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book);
    if (!manager || !editor) return 0;
    // Put back in the order they stood, each at its old place: the ones
    // before it are back already, the ones after it not yet.
    std::vector<Entry> all = m_dependents;
    all.push_back({m_annotNumber, m_index});
    std::stable_sort(all.begin(), all.end(), [](const Entry &a, const Entry &b) { return a.index < b.index; });
    int back = 0;
    {
        tavro::AnnotPageSelection selection(*editor, m_page);
        if (!selection.locked()) return 0;
        for (const Entry &e : all) back += editor->ReinsertAnnot(e.index, e.number) > 0 ? 1 : 0;
    }
    if (back == 0) return 0;
    // The models once every object is back: a reply's model reads its
    // parent's place.
    for (const Entry &e : all) {
        int at = -1;
        {
            tavro::AnnotPageSelection selection(*editor, m_page);
            at = selection.locked() ? editor->FindAnnotByObjNum(e.number) : -1;
        }
        if (at >= 0 && manager->FindByObjNum(e.number) < 0) ReloadAnnot(*manager, editor, m_page, at);
    }
    m_book->FlushAnnotChanges();
    CPDFBookView *window = m_book->m_bookView.get();
    if (!window || !window->IsBound()) return 1;
    const int index = manager->FindByObjNum(m_annotNumber);
    const CTavroAnnotation *model = manager->GetAnnotation(index);
    window->SendEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsAdded, -1));
    if (model && model->type == kAnnotFileAttach)
        window->SendEvent(DOC_EVENT_ATTACHMENTS_CHANGED, PackDocEventArg(kAnnotsAdded, -1));
    if (m_selectAfterUndo && m_book->IsPageVisible(m_page))
        window->SendEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsSelectAndShow, index));
    window->Invalidate();
    return 1;
}

int CUndoAnnotRemove::Redo() {
    std::vector<int32_t> numbers{m_annotNumber};
    for (const Entry &e : m_dependents) numbers.push_back(e.number);
    return tavro::RemoveAnnotAndModels(m_book, numbers, false);
}
