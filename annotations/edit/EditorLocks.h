#pragma once
// What the editing service's files share: the document lock held for a
// scope, and an annotation's dictionary as the document reads it now.
#include <mutex>

#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"

namespace tavro {

// The document's own lock for a scope (the document is BasicLockable).
using DocumentLock = std::lock_guard<EngineDocument>;

// The annotation's dictionary as the document reads now (the writer's
// pending edits included); none for a direct dictionary.
inline bool FetchDict(EngineDocument *doc, const PageAnnotation *a, PDFValue *out) {
    if (!a || a->ref.num <= 0) return false;
    doc->getXRef()->fetch(a->ref.num, a->ref.gen, out);
    return out->isDict();
}

}  // namespace tavro
