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

    void begin(ui::Point p);
    void moveTo(ui::Point p);
    void finish(ui::Point p);  // the left button came up here
    void cancel();
    State state() const { return state_; }

protected:
    virtual void onBegin(ui::Point p) = 0;
    virtual void onMove(ui::Point p) = 0;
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
    std::function<void(const ui::Rect &previous)> onChangedRect;

    const ui::Rect &rect() const { return rect_; }
    ui::Rect normalised() const { return ui::RectFromCorners({rect_.left, rect_.top}, {rect_.right, rect_.bottom}); }
    ui::Point start() const { return start_; }
    bool moved() const { return moved_; }

protected:
    void onBegin(ui::Point p) override;
    void onMove(ui::Point p) override;

private:
    void setRect(const ui::Rect &r);
    bool allowInvert_;
    ui::Point start_;
    ui::Rect rect_;
    bool moved_ = false;
};

// The path of a drag: the press point, then every point the mouse moved to.
class PointTrail : public TrackerCore {
public:
    const std::vector<ui::Point> &points() const { return points_; }
    std::function<void(ui::Point from, ui::Point to)> onSegment;

protected:
    void onBegin(ui::Point p) override;
    void onMove(ui::Point p) override;

private:
    std::vector<ui::Point> points_;
};

}  // namespace plat
