#pragma once
// The page selection of the editing service for a scope, then the document
// lock: the lock order of the in-place editor is its own lock, the
// selection, the document.
#include "annotations/edit/PageAnnotEditor.h"
#include "document/EngineDocument.h"

namespace tavro {

class EditorPageHold {
public:
    EditorPageHold(PageAnnotEditor *service, int page) : service_(service) {
        if (service_) service_->SelectPage(page, &selected_);
        if (selected_ && service_->document()) service_->document()->lock();
    }
    ~EditorPageHold() {
        if (!selected_) return;
        if (service_->document()) service_->document()->unlock();
        service_->ReleasePage();
    }
    EditorPageHold(const EditorPageHold &) = delete;
    EditorPageHold &operator=(const EditorPageHold &) = delete;
    bool ok() const { return selected_; }

private:
    PageAnnotEditor *service_;
    bool selected_ = false;
};

}  // namespace tavro
