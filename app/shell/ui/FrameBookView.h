#pragma once
// The frame's view over the page view: the book it shows, its document
// events and commands through the view's core, and the book's text search.
#include "shell/FramePanes.h"

class CTavroEditorView;

namespace tavro {

class FrameBookView : public FrameView {
public:
    FrameBookView(CTavroEditorView *view, CPDFBook *book) : view_(view), book_(book) {}
    CPDFBook *book() override { return book_; }
    intptr_t sendDocEvent(uint32_t code, intptr_t lParam) override;
    bool runCommand(int id) override;
    bool commandState(int id, bool *enabled, bool *checked) override;
    void choosePage(int index) override;
    void chooseZoom(const std::u16string &text) override;
    void slideZoom(int position) override;
    void findNext(const std::string &text) override;
    void findPrevious(const std::string &text) override;
    bool findJobRunning() override;
    void cancelFindJobs() override;
    void attachBook() override;
    void recalcLayout(int page) override;
    void focus() override;

private:
    CTavroEditorView *view_;
    CPDFBook *book_;
};

}  // namespace tavro
