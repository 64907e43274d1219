#pragma once
// The press-and-hold repeat of the full-screen page scroller: a repeating
// scroller sends its command at the press and again at every tick while
// held, each tick waiting the scroll delay in force when it is set; one
// that does not repeat sends once, at the release.
#include <functional>

#include "ui/core/Timers.h"

namespace tavro {

class ScrollerRepeat {
public:
    // delay() gives the current scroll delay in milliseconds.
    ScrollerRepeat(plat::Timers *timers, std::function<int()> delay, std::function<void()> send);
    ~ScrollerRepeat();
    ScrollerRepeat(const ScrollerRepeat &) = delete;
    ScrollerRepeat &operator=(const ScrollerRepeat &) = delete;

    void Press(bool repeat);
    // The release ends the hold wherever the mouse is.
    void Release(bool repeat);
    bool Running() const { return timer_ != 0; }

private:
    void Start();
    void Tick();
    void Stop();

    plat::Timers *timers_;
    std::function<int()> delay_;
    std::function<void()> send_;
    plat::TimerId timer_ = 0;
};

}  // namespace tavro
