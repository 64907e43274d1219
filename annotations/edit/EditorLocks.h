#pragma once
// What the editing service's files share: the document lock held for a
// scope, and an annotation's dictionary as the document reads it now.
#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"

namespace tavro {

// The document's own lock for as long as the holder lives.
class DocumentLock {
public:
    explicit DocumentLock(EngineDocument *doc, bool take = true) : doc(take ? doc : nullptr) {
        if (this->doc) this->doc->lock();
    }
    ~DocumentLock() {
        if (doc) doc->unlock();
    }
    DocumentLock(const DocumentLock &) = delete;
    DocumentLock &operator=(const DocumentLock &) = delete;

private:
    EngineDocument *doc;
};

// The annotation's dictionary as the document reads now (the writer's
// pending edits included); none for a direct dictionary.
inline bool FetchDict(EngineDocument *doc, const PageAnnotation *a, PDFValue *out) {
    if (!a || a->ref.num <= 0) return false;
    doc->getXRef()->fetch(a->ref.num, a->ref.gen, out);
    return out->isDict();
}

}  // namespace tavro
