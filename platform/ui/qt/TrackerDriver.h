#pragma once
// Drives a tracker core with the real mouse: grabs it for the view, runs a
// nested event loop, feeds the core every move in view coordinates, ends on
// the release of the left button and cancels on Escape, on the right
// button, or when the view goes away.
#include "ui/core/Tracker.h"

class QWidget;

namespace plat {

// True when the drag ended with the left button (not cancelled).
bool TrackMouse(QWidget *view, TrackerCore &core, ui::Point start);

}  // namespace plat
