#pragma once
// The frame's view over the minimal page view until the real one is in:
// the book it shows, focus and layout; it has no layers, tools or find jobs,
// so the ribbon codes it is sent go nowhere.
#include "shell/FramePanes.h"

namespace tavro {

class BookView;

class FrameBookView : public FrameView {
public:
    FrameBookView(BookView *view, CPDFBook *book) : view_(view), book_(book) {}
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
    BookView *view_;
    CPDFBook *book_;
};

}  // namespace tavro
