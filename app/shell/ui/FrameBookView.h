#pragma once
// The frame's view over the page view: the book it shows, focus and layout;
// find jobs and the ribbon codes it is sent go nowhere yet.
#include "shell/FramePanes.h"

class CTavroEditorView;

namespace tavro {

class FrameBookView : public FrameView {
public:
    FrameBookView(CTavroEditorView *view, CPDFBook *book) : view_(view), book_(book) {}
    CPDFBook *book() override { return book_; }
    intptr_t sendDocEvent(uint32_t, intptr_t) override { return 0; }
    void findNext(const std::string &) override {}
    void findPrevious(const std::string &) override {}
    bool findJobRunning() override { return false; }
    void cancelFindJobs() override {}
    void attachBook() override;
    void recalcLayout(int page) override;
    void focus() override;

private:
    CTavroEditorView *view_;
    CPDFBook *book_;
};

}  // namespace tavro
