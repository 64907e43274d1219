#pragma once
// One window as the application's controllers see it: geometry, painting,
// mouse capture and cursor, and the document event (send on the
// user-interface thread, post from any thread).
#include "ui/core/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace plat {

// The cursor shapes the program uses.
enum class Cursor { Arrow, IBeam, Wait, AppStarting, Cross, Hand, SizeAll, SizeNS, SizeWE, SizeNWSE, SizeNESW, No };

// What a refused send returns: nothing ran.
constexpr intptr_t kSendRefused = 0;

// Receives document events on the user-interface thread.
using DocEventHandler = std::function<intptr_t(uint32_t code, intptr_t lParam)>;

class Window;

// Posts to one window from any thread. Workers keep this instead of the
// window: once the window is gone its posts are dropped, never delivered.
class EventPoster {
public:
    // False when the window is gone and the event was dropped.
    bool post(uint32_t code, intptr_t lParam);

private:
    friend class Window;
    std::mutex mutex_;
    Window *target_ = nullptr;
};

class Window {
public:
    Window();
    virtual ~Window();
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    virtual ui::Rect clientRect() const = 0;                 // client area, origin (0, 0)
    virtual ui::Point scrollPosition() const = 0;            // top-left of the view in content coordinates
    virtual void setScrollPosition(ui::Point position) = 0;  // clamped by the window to its range
    virtual void invalidate(const ui::Rect &rect) = 0;       // repaint this part later
    virtual void invalidateAll() = 0;                        // repaint everything later
    virtual void update() = 0;                               // paint what is invalid now
    virtual void setCapture() = 0;                           // all mouse input comes here
    virtual void releaseCapture() = 0;
    virtual bool hasCapture() const = 0;
    virtual void setCursor(Cursor cursor) = 0;
    virtual ui::Point clientToScreen(ui::Point p) const = 0;
    virtual ui::Point screenToClient(ui::Point p) const = 0;
    virtual int dpi() const = 0;  // logical dots per inch (96 at 100 %)
    // The window system's id of the window, or of the native window it
    // lies in, for outside libraries that open windows over it; 0 for none.
    virtual uintptr_t nativeId() const { return 0; }
    // Hands the user's waiting input (a key pressed during an animation
    // the user-interface thread plays) to its windows now.
    virtual void deliverPendingInput() {}
    // Takes the keyboard focus, as after a dialog it opened.
    virtual void setFocus() {}

    // Who receives send and post; set on the user-interface thread.
    void setDocEventHandler(DocEventHandler handler) { handler_ = std::move(handler); }

    // Runs the handler now and returns its result. User-interface thread
    // only: elsewhere it asserts in debug builds and returns kSendRefused.
    intptr_t send(uint32_t code, intptr_t lParam);
    // Queues the event for the user-interface thread; safe from any thread.
    bool post(uint32_t code, intptr_t lParam) { return poster_->post(code, lParam); }
    // A handle for workers that may outlive the window.
    std::shared_ptr<EventPoster> poster() const { return poster_; }

protected:
    // Puts one event on the user-interface thread's queue. Called under the
    // poster's lock, from any thread.
    virtual void queuePost(uint32_t code, intptr_t lParam) = 0;
    // Runs a queued event; implementations call it on the user-interface thread.
    intptr_t deliver(uint32_t code, intptr_t lParam);
    // Stops posts reaching this window. Implementations call it first in
    // their destructor, before the parts queuePost uses are gone.
    void closePosts();

private:
    friend class EventPoster;
    std::shared_ptr<EventPoster> poster_;
    DocEventHandler handler_;
};

}  // namespace plat
