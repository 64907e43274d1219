#pragma once
// Recording stand-ins of the frame's view, panes and host.
#include <array>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "base/Utf16.h"
#include "shell/FrameEvents.h"

namespace tavro::test {

// Every call as a line of text, shared by the stand-ins of one test.
using CallLog = std::vector<std::string>;

inline std::string Call(const char *what, long long a = 0, long long b = 0) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %lld %lld", what, a, b);
    return text;
}

class RecordingPane : public FramePane {
public:
    RecordingPane(int index, CallLog &log) : index_(index), log_(log) {}
    bool window = true, visible = true, thumbnails = true;
    CPDFBook *book = reinterpret_cast<CPDFBook *>(1);  // not yet bound

    bool hasWindow() const override { return window; }
    bool windowVisible() const override { return visible; }
    intptr_t sendEvent(uint32_t code, intptr_t lParam) override { return log("send", code, lParam), 1; }
    void postEvent(uint32_t code, intptr_t lParam) override { log("post", code, lParam); }
    void postCommand(int id) override { log("command", id, 0); }
    void setBook(CPDFBook *b) override {
        book = b;
        log("book", b != nullptr, 0);
    }
    bool hasThumbnailList() const override { return thumbnails; }
    void refreshThumbnailLayout(int page) override { log("refresh", page, 0); }
    void syncThumbnailPage(int page) override { log("thumbnail", page, 0); }
    void syncCurrentPage(int page) override { log("current", page, 0); }
    void addDroppedFiles(const std::vector<std::string> &paths) override {
        for (const std::string &p : paths) log_.push_back("pane" + std::to_string(index_) + " drop " + p);
    }

private:
    void log(const char *what, long long a, long long b) {
        log_.push_back("pane" + std::to_string(index_) + " " + Call(what, a, b));
    }
    int index_;
    CallLog &log_;
};

class RecordingView : public FrameView {
public:
    explicit RecordingView(CallLog &log, CPDFBook *book = nullptr) : log_(log), book_(book) {}
    bool findRunning = false;
    // The commands it takes as the page view would, and those its rule
    // disables (none by default).
    std::set<int> commands, disabled;

    CPDFBook *book() override { return book_; }
    bool runCommand(int id) override {
        if (!commands.count(id)) return false;
        log_.push_back(Call("view command", id));
        return true;
    }
    bool commandState(int id, bool *enabled, bool *) override {
        if (!commands.count(id)) return false;
        *enabled = !disabled.count(id);
        return true;
    }
    void choosePage(int index) override { log_.push_back("view page " + std::to_string(index)); }
    void chooseZoom(const std::u16string &text) override { log_.push_back("view zoom " + plat::Utf16ToUtf8(text)); }
    void slideZoom(int position) override { log_.push_back("view slider " + std::to_string(position)); }
    intptr_t sendDocEvent(uint32_t code, intptr_t lParam) override {
        log_.push_back(Call("view event", code, lParam));
        return 1;
    }
    void findNext(const std::string &text) override { log_.push_back("view next " + text); }
    void findPrevious(const std::string &text) override { log_.push_back("view previous " + text); }
    bool findJobRunning() override { return findRunning; }
    void cancelFindJobs() override { log_.push_back("view cancel find"); }
    void attachBook() override { log_.push_back("view attach"); }
    void recalcLayout(int page) override { log_.push_back(Call("view layout", page)); }
    void focus() override { log_.push_back("view focus"); }
    void destroyMediaPlayers() override { log_.push_back("view players"); }

private:
    CallLog &log_;
    CPDFBook *book_;
};

class RecordingFrameHost : public FrameEventHost {
public:
    explicit RecordingFrameHost(CallLog &log) : log_(log) {
        for (int i = 0; i < kPaneIndexCount; ++i) panes_.emplace_back(i, log);
    }
    FrameView *view = nullptr;
    RecordingPane &recordingPane(int i) { return panes_[size_t(i)]; }

    FrameView *activeView() override { return view; }
    FramePane *pane(int index) override { return &panes_[size_t(index)]; }
    void syncPageCombo(CPDFBook *) override { log_.push_back("frame sync"); }
    void rebuildPageList(CPDFBook *) override { log_.push_back("frame rebuild"); }
    void clearStatusMessage() override { log_.push_back("frame status"); }
    void showSecuredBadge(bool shown) override { log_.push_back(Call("frame badge", shown)); }
    void showControlText(int control, const std::u16string &text) override {
        log_.push_back(Call("frame text", control, (long long)text.size()));
    }
    void markGalleryColor(int gallery, uint32_t color) override { log_.push_back(Call("frame mark", gallery, color)); }
    void rememberTextColor(uint32_t color) override { log_.push_back(Call("frame colour", color)); }
    void rememberColor(int which, uint32_t color) override { log_.push_back(Call("frame remember", which, color)); }
    void showRibbonTab(int id) override { log_.push_back(Call("frame tab", id)); }
    void documentOpened(CPDFBook *, intptr_t lParam) override { log_.push_back(Call("frame opened", lParam)); }
    void fullScreenClosed() override { log_.push_back("frame loaded"); }
    void showScriptsStopped(bool shown) override { log_.push_back(Call("frame scripts stopped", shown)); }
    void showFindResult(bool found) override { log_.push_back(Call("frame found", found)); }

private:
    CallLog &log_;
    std::vector<RecordingPane> panes_;
};

}  // namespace tavro::test
