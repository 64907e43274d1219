#include "ui/core/Window.h"

#include "ui/core/UiThread.h"

#include <cassert>

namespace plat {

bool EventPoster::post(uint32_t code, intptr_t lParam) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!target_) return false;
    target_->queuePost(code, lParam);
    return true;
}

Window::Window() : poster_(std::make_shared<EventPoster>()) { poster_->target_ = this; }

Window::~Window() { closePosts(); }

void Window::closePosts() {
    std::lock_guard<std::mutex> lock(poster_->mutex_);
    poster_->target_ = nullptr;
}

intptr_t Window::send(uint32_t code, intptr_t lParam) {
    const bool onUiThread = IsUiThread();
    assert(onUiThread && "Window::send from a worker thread; post instead");
    if (!onUiThread) return kSendRefused;
    return deliver(code, lParam);
}

intptr_t Window::deliver(uint32_t code, intptr_t lParam) { return handler_ ? handler_(code, lParam) : 0; }

}  // namespace plat
