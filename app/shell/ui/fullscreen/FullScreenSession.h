#pragma once
// Full-screen mode from the main frame: F11 (142) hands the book to a new
// full-screen frame on the main window's screen and hides the main window;
// the restore command (33083) gives the book back to the page view as it
// was and shows the main window again with its placement and panes.

class CFullScreenFrame;

namespace tavro {

class CMainFrame;

// The frame's commands 142 and 33083 run these.
void InstallFullScreenCommands(CMainFrame &frame);
// False without a book or while the mode lasts.
bool EnterFullScreen(CMainFrame &frame);
void LeaveFullScreen(CMainFrame &frame);
// The frame of the mode while it lasts, else null.
CFullScreenFrame *ActiveFullScreenFrame();

}  // namespace tavro
