#pragma once
// A window without a display: geometry set by the test, every call
// recorded, posts queued (from any thread) until the test drains them.
#include "ui/core/Window.h"

#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace plat::test {

class TestWindow : public Window {
public:
    explicit TestWindow(ui::Rect client = {0, 0, 800, 600}) : client_(client) {}
    ~TestWindow() override { closePosts(); }

    ui::Rect clientRect() const override { return client_; }
    ui::Point scrollPosition() const override { return scroll_; }
    void setScrollPosition(ui::Point position) override { scroll_ = position; }
    void invalidate(const ui::Rect &rect) override { invalidated_.push_back(rect); }
    void invalidateAll() override { invalidated_.push_back(client_), ++invalidateAllCount_; }
    void update() override { ++updateCount_; }
    void setCapture() override { captured_ = true; }
    void releaseCapture() override { captured_ = false; }
    bool hasCapture() const override { return captured_; }
    void setCursor(Cursor cursor) override { cursor_ = cursor; }
    ui::Point clientToScreen(ui::Point p) const override { return {p.x + origin_.x, p.y + origin_.y}; }
    ui::Point screenToClient(ui::Point p) const override { return {p.x - origin_.x, p.y - origin_.y}; }
    int dpi() const override { return dpi_; }
    void setFocus() override { ++focusCount_; }

    // Delivers the queued posts in order, including those the handlers post
    // meanwhile; returns how many ran.
    size_t drain();
    size_t pendingPosts() const;
    // Takes the queued posts away without running them.
    std::vector<std::pair<uint32_t, intptr_t>> takePosts();

    void setClientRect(ui::Rect r) { client_ = r; }
    void setScreenOrigin(ui::Point p) { origin_ = p; }
    void setDpi(int dpi) { dpi_ = dpi; }

    const std::vector<ui::Rect> &invalidated() const { return invalidated_; }
    void clearInvalidated() { invalidated_.clear(), invalidateAllCount_ = 0; }
    int invalidateAllCount() const { return invalidateAllCount_; }
    int updateCount() const { return updateCount_; }
    int focusCount() const { return focusCount_; }
    Cursor cursor() const { return cursor_; }

protected:
    void queuePost(uint32_t code, intptr_t lParam) override;

private:
    ui::Rect client_;
    ui::Point scroll_;
    ui::Point origin_;
    int dpi_ = 96;
    bool captured_ = false;
    Cursor cursor_ = Cursor::Arrow;
    std::vector<ui::Rect> invalidated_;
    int invalidateAllCount_ = 0;
    int updateCount_ = 0;
    int focusCount_ = 0;
    mutable std::mutex queueMutex_;
    std::deque<std::pair<uint32_t, intptr_t>> queue_;
};

}  // namespace plat::test
