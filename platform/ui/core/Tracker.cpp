#include "ui/core/Tracker.h"

namespace plat {

void TrackerCore::begin(ui::Point p) {
    state_ = State::Tracking;
    onBegin(p);
}

void TrackerCore::moveTo(ui::Point p) {
    if (state_ == State::Tracking) onMove(p);
}

void TrackerCore::finish(ui::Point p) {
    if (state_ != State::Tracking) return;
    onMove(p);
    state_ = State::Finished;
}

void TrackerCore::cancel() {
    if (state_ != State::Tracking) return;
    state_ = State::Cancelled;
    onCancel();
}

void RubberBand::onBegin(ui::Point p) {
    start_ = p;
    rect_ = {p.x, p.y, p.x, p.y};
    moved_ = false;
}

void RubberBand::onMove(ui::Point p) {
    ui::Rect next{start_.x, start_.y, p.x, p.y};
    if (!allowInvert_) next = ui::RectFromCorners(start_, p);
    setRect(next);
}

void RubberBand::setRect(const ui::Rect &r) {
    if (r == rect_) return;
    const ui::Rect previous = rect_;
    rect_ = r;
    moved_ = true;
    if (onChangedRect) onChangedRect(previous);
}

void PointTrail::onBegin(ui::Point p) { points_.assign(1, p); }

void PointTrail::onMove(ui::Point p) {
    if (points_.empty() || points_.back() == p) return;
    const ui::Point from = points_.back();
    points_.push_back(p);
    if (onSegment) onSegment(from, p);
}

}  // namespace plat
