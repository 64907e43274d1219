#pragma once
// The window in which media of a floating or full-screen window type plays
// (CMediaDlg on Qt), reached through an installable factory; its players'
// events go on to its owner, and closing it asks the owner to stop the
// media (DOC_EVENT_MEDIA_STOP with the player's media id).
#include <functional>
#include <memory>
#include <string>

#include "ui/core/Geometry.h"

class IMediaPlayer;
namespace plat {
class Window;
}

struct MediaWindowOptions {
    plat::Window *owner = nullptr;
    int width = 0;  // client size; a full-screen window takes the owner's monitor
    int height = 0;
    bool resizable = false;
    bool titleBar = true;
    bool fullScreen = false;
    std::string caption;
};

class IMediaWindow {
public:
    virtual ~IMediaWindow() = default;
    // Where the player puts its picture; its events reach the window.
    virtual plat::Window *Host() = 0;
    // The player shown, not owned; null forgets it.
    virtual void SetPlayer(IMediaPlayer *player) = 0;
    // Places the window by code 0..8 against the anchor (screen pixels).
    virtual void PositionWindow(int code, const plat::ui::Rect &anchor) = 0;
    virtual void Show() = 0;
};

namespace MediaWindows {
using Factory = std::function<std::unique_ptr<IMediaWindow>(const MediaWindowOptions &options)>;
void SetFactory(Factory factory);
// Null without a factory: the player then plays inside its owner.
std::unique_ptr<IMediaWindow> Create(const MediaWindowOptions &options);
}  // namespace MediaWindows

// The top-left corner of a w x h window placed by code 0..8 against the
// anchor: columns left, centre, right; rows top, middle, bottom.
plat::ui::Point PositionWindowCorner(int code, const plat::ui::Rect &anchor, int w, int h);
