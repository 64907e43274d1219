#pragma once
// The locks a document shared between threads runs with, as the viewer
// installs them: the process's reference-count lock and the document's
// fetch lock, both removed again at scope end. Header only.
#include <mutex>

#include "core/PDFValue.h"
#include "core/XRefTable.h"

namespace tavro::test {

class SharedDocumentLocks {
public:
    explicit SharedDocumentLocks(XRefTable *x) : xref(x), counts(NewRefCountLock()) {
        SetRefCountLock(counts);
        xref->setFetchLock(&documentLock);
    }
    ~SharedDocumentLocks() {
        xref->setFetchLock(nullptr);
        SetRefCountLock(nullptr);
        DeleteRefCountLock(counts);
    }
    SharedDocumentLocks(const SharedDocumentLocks &) = delete;
    SharedDocumentLocks &operator=(const SharedDocumentLocks &) = delete;

private:
    XRefTable *xref;
    tavro::RefCountLock *counts;
    std::recursive_mutex documentLock;
};

}  // namespace tavro::test
