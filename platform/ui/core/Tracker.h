#pragma once
// The pure cores of mouse tracking. A driver (the Qt one grabs the mouse
// and runs a nested event loop) feeds them the press point, every move and
// the release, or cancels them on Escape or the right button; tests feed
// them point sequences.
#include "ui/core/Geometry.h"

#include <functional>
#include <vector>

namespace plat {

class TrackerCore {
public:
    enum class State { Idle, Tracking, Finished, Cancelled };
    virtual ~TrackerCore() = default;

    void begin(Point p);
    void moveTo(Point p);
    void finish(Point p);  // the left button came up here
    void cancel();
    State state() const { return state_; }

protected:
    virtual void onBegin(Point p) = 0;
    virtual void onMove(Point p) = 0;
    virtual void onCancel() {}

private:
    State state_ = State::Idle;
};

// The rubber band of a rectangle tracker: it starts empty at the press
// point and its right-bottom corner follows the mouse, so it inverts when
// the mouse goes above or left of the press unless inverting is off (then
// it is kept normalised).
class RubberBand : public TrackerCore {
public:
    explicit RubberBand(bool allowInvert = true) : allowInvert_(allowInvert) {}

    // Called after every change of the rectangle with the one before it.
    std::function<void(const Rect &previous)> onChangedRect;

    const Rect &rect() const { return rect_; }
    Rect normalised() const { return RectFromCorners({rect_.left, rect_.top}, {rect_.right, rect_.bottom}); }
    Point start() const { return start_; }
    bool moved() const { return moved_; }

protected:
    void onBegin(Point p) override;
    void onMove(Point p) override;

private:
    void setRect(const Rect &r);
    bool allowInvert_;
    Point start_;
    Rect rect_;
    bool moved_ = false;
};

// The path of a drag: the press point, then every point the mouse moved to.
class PointTrail : public TrackerCore {
public:
    const std::vector<Point> &points() const { return points_; }
    std::function<void(Point from, Point to)> onSegment;

protected:
    void onBegin(Point p) override;
    void onMove(Point p) override;

private:
    std::vector<Point> points_;
};

}  // namespace plat
