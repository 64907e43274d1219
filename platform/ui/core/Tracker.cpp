#include "ui/core/Tracker.h"

namespace plat {

void TrackerCore::begin(Point p) {
    state_ = State::Tracking;
    onBegin(p);
}

void TrackerCore::moveTo(Point p) {
    if (state_ == State::Tracking) onMove(p);
}

void TrackerCore::finish(Point p) {
    if (state_ != State::Tracking) return;
    onMove(p);
    state_ = State::Finished;
}

void TrackerCore::cancel() {
    if (state_ != State::Tracking) return;
    state_ = State::Cancelled;
    onCancel();
}

void RubberBand::onBegin(Point p) {
    start_ = p;
    rect_ = {p.x, p.y, p.x, p.y};
    moved_ = false;
}

void RubberBand::onMove(Point p) {
    Rect next{start_.x, start_.y, p.x, p.y};
    if (!allowInvert_) next = RectFromCorners(start_, p);
    setRect(next);
}

void RubberBand::setRect(const Rect &r) {
    if (r == rect_) return;
    const Rect previous = rect_;
    rect_ = r;
    moved_ = true;
    if (onChangedRect) onChangedRect(previous);
}

void PointTrail::onBegin(Point p) { points_.assign(1, p); }

void PointTrail::onMove(Point p) {
    if (points_.empty() || points_.back() == p) return;
    const Point from = points_.back();
    points_.push_back(p);
    if (onSegment) onSegment(from, p);
}

}  // namespace plat
