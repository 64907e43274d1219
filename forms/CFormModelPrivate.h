#pragma once
// What the form model's source files share.
#include <mutex>
#include <string>
#include <vector>

#include "document/EngineDocument.h"
#include "document/FieldFlags.h"
#include "forms/CFormModel.h"

struct CFormModel::Field {
    FormFieldNode *node;
    // Ff as last set (the tree's record keeps what it read).
    int32_t flags = 0;
    std::vector<PageAnnotation *> widgets;
    // Held appearances made at load that the file does not hold yet.
    std::vector<bool> generated;
    // A password field's value lives here for the session only.
    std::u16string secret;
    bool haveSecret = false;
};

// The document lock around reads and writes of engine objects.
class CFormModel::DocLock {
public:
    explicit DocLock(EngineDocument *docA) : doc(docA) {
        if (doc) doc->lock();
    }
    ~DocLock() {
        if (doc) doc->unlock();
    }
    DocLock(const DocLock &) = delete;
    DocLock &operator=(const DocLock &) = delete;

private:
    EngineDocument *doc;
};

namespace tavro {
// A change of any of these Ff bits rebuilds the appearances.
constexpr int32_t kAppearanceFlags = kFfMultiline | kFfPassword | kFfSort | kFfRichText;
constexpr uint32_t kAnnotHidden = 0x2;
constexpr uint32_t kAnnotHiddenOrNoView = 0x22;
constexpr uint32_t kAnnotChangedMark = 0x1000;
constexpr uint32_t kAnnotSkipFlatten = 0x4000;
constexpr uint32_t kAnnotNoChangeRecord = 0x1C000;
}  // namespace tavro
