#include "annotations/edit/book/EditorAnnotService.h"

#include <cstdint>

#include "annotations/edit/EditorLocks.h"
#include "book/CPDFBook.h"
#include "book/UpdateEditingService.h"

namespace tavro {
namespace {

// Whether each open SelectPage of this thread took the editor's lock,
// innermost last, with the service it was made on.
thread_local std::vector<std::pair<const EditorAnnotService *, bool>> openSelections;

}  // namespace

EditorAnnotService::~EditorAnnotService() { Detach(); }

void EditorAnnotService::Attach(EngineDocument *document, CDocUpdateEditor *editor) {
    Detach();
    if (document) m_editor.Attach(document, editor);
}

void EditorAnnotService::Detach() { m_editor.Detach(); }

void EditorAnnotService::SelectPage(int page) {
    bool selected = false;
    m_editor.SelectPage(page, &selected);
    openSelections.emplace_back(this, selected);
}

void EditorAnnotService::ReleasePage() {
    for (auto it = openSelections.rbegin(); it != openSelections.rend(); ++it) {
        if (it->first != this) continue;
        const bool selected = it->second;
        openSelections.erase(std::next(it).base());
        if (selected) m_editor.ReleasePage();
        return;
    }
}

int EditorAnnotService::GetFlags(int objNum) {
    const int index = m_editor.FindAnnotByObjNum(objNum);
    return index < 0 ? -1 : int(m_editor.GetFlags(index));
}

bool EditorAnnotService::SetFlags(int objNum, int flags) {
    const int index = m_editor.FindAnnotByObjNum(objNum);
    return index >= 0 && flags >= 0 && m_editor.SetFlags(index, uint32_t(flags)) > 0;
}

bool EditorAnnotService::LookupEntry(int objNum, const char *key, PDFValue *out) {
    const int index = m_editor.FindAnnotByObjNum(objNum);
    PageAnnotation *annot = index < 0 || !key ? nullptr : m_editor.GetAnnot(index);
    if (!annot) return false;
    DocumentLock docLock(*m_editor.document());
    ScopedValue dict;
    if (!FetchDict(m_editor.document(), annot, &dict)) return false;
    dict->getDict()->getResolved(key, out);
    return !out->isNull() && !out->isNone();
}

int EditorAnnotService::GetIntValue(int objNum, const char *key, int defaultValue) {
    ScopedValue v;
    if (!LookupEntry(objNum, key, &v) || !v->isNumber()) return defaultValue;
    // A real in range counts by its whole part.
    const double n = v->getNum();
    return n >= double(INT32_MIN) && n <= double(INT32_MAX) ? int(n) : defaultValue;
}

int EditorAnnotService::GetBoolValue(int objNum, const char *key) {
    ScopedValue v;
    if (!LookupEntry(objNum, key, &v) || !v->isBool()) return -1;
    return v->getBool() ? 1 : 0;
}

int EditorAnnotService::RemoveAnnot(int objNum) {
    const int index = m_editor.FindAnnotByObjNum(objNum);
    return index >= 0 && m_editor.RemoveAnnot(index) > 0 ? index : -1;
}

bool EditorAnnotService::ReinsertAnnot(int position, int objNum) {
    return objNum > 0 && m_editor.ReinsertAnnot(position, objNum) == objNum;
}

std::vector<AnnotChange> EditorAnnotService::GetChanges() {
    std::vector<AnnotChange> changes;
    for (const AnnotChangeRecord &r : m_editor.Changes()) {
        AnnotChange c;
        c.page = r.page;
        for (int i = 0; i < 4; ++i) c.rect[i] = r.rect[i];
        c.kind = r.kind;
        changes.push_back(c);
    }
    return changes;
}

void EditorAnnotService::ResetChanges() { m_editor.ResetChanges(); }

std::unique_ptr<AnnotEditingService> MakeAnnotEditingService(CPDFBook &book) {
    auto service = std::make_unique<EditorAnnotService>();
    // What the tools make carries the talker's name, as the models do.
    if (book.m_talkClient) service->editor().SetDefaultAuthorName(book.m_talkClient->AuthorName());
    return service;
}

PageAnnotEditor *AnnotEditorOf(CPDFBook &book) {
    auto *service = dynamic_cast<EditorAnnotService *>(book.m_annotEditing.get());
    return service ? &service->editor() : nullptr;
}

void AddEditingServices(BookServiceFactory &services) {
    services.editing = MakeUpdateEditingService;
    services.annotEditing = MakeAnnotEditingService;
}

}  // namespace tavro
