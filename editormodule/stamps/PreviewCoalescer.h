#pragma once
// One preview at a time: requests while a run is scheduled join it, and
// requests while one runs make exactly one more run after it, so that a
// burst of changes never queues one render each.
namespace tavro::stamps {

class PreviewCoalescer {
public:
    // True when the caller must schedule a run (none is scheduled or
    // running).
    bool Request() {
        if (running_) {
            pending_ = true;
            return false;
        }
        if (scheduled_) return false;
        scheduled_ = true;
        return true;
    }
    // The scheduled run; true when one more must be scheduled.
    template <typename Render>
    bool Run(Render render) {
        scheduled_ = false;
        running_ = true;
        pending_ = false;
        render();
        running_ = false;
        if (!pending_) return false;
        pending_ = false;
        scheduled_ = true;
        return true;
    }
    bool Idle() const { return !scheduled_ && !running_; }

private:
    bool scheduled_ = false;
    bool running_ = false;
    bool pending_ = false;
};

}  // namespace tavro::stamps
