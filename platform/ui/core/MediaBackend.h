#pragma once
// A player of one audio or video file: open, play, pause, stop, position,
// duration and volume, with its events; video shows in a surface of the
// host window. The program installs the Qt Multimedia backend, tests their
// own.
#include <functional>
#include <memory>
#include <string>

#include "ui/core/Geometry.h"

namespace plat {

class Window;

enum class MediaEvent { Opened, Playing, Stopped, Ended, Error };

class MediaBackend {
public:
    using Listener = std::function<void(MediaEvent)>;

    virtual ~MediaBackend() = default;
    // Loads the file or address; "" unloads. Events follow asynchronously.
    virtual void setUrl(const std::string &url) = 0;
    virtual std::string url() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    virtual void setPosition(double seconds) = 0;
    virtual double position() const = 0;
    // Seconds; below 0 while unknown.
    virtual double duration() const = 0;
    // 0 to 100.
    virtual void setVolume(int percent) = 0;
    virtual int volume() const = 0;
    // The video surface, in the host window's client coordinates.
    virtual void setGeometry(const ui::Rect &rect) = 0;
    virtual ui::Rect geometry() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    // A strip of play, pause and stop controls below the picture.
    virtual void showControls() = 0;

    // Called on the user-interface thread.
    void setListener(Listener listener) { listener_ = std::move(listener); }

protected:
    void notify(MediaEvent event) {
        if (listener_) listener_(event);
    }

private:
    Listener listener_;
};

// Makes the backend of one player whose surface lives in host (null: none
// can be made here).
using MediaBackendFactory = std::function<std::unique_ptr<MediaBackend>(Window *host)>;
void InstallMediaBackendFactory(MediaBackendFactory factory);
std::unique_ptr<MediaBackend> CreateMediaBackend(Window *host);

}  // namespace plat
