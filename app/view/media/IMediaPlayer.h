#pragma once
// One player of a document's media (a clip of a rendition, movie or sound
// action) in one window. The players themselves come from the installed
// player factory; the registry owns them and the link layer drives them.
#include "book/BookGeometry.h"
#include "book/BookMediaPlay.h"

namespace plat {
class Graphics;
class Window;
}  // namespace plat

class IMediaPlayer {
public:
    // The window type of media played inside its annotation's rectangle.
    static constexpr int kInAnnotation = 3;
    // What GetVolume reports for a player without a volume of its own.
    static constexpr int kDefaultVolume = 50;

    virtual ~IMediaPlayer() = default;
    IMediaPlayer(const IMediaPlayer &) = delete;
    IMediaPlayer &operator=(const IMediaPlayer &) = delete;

    // rect: in the parent's client coordinates.
    virtual bool Create(plat::Window *parent, const plat::ui::Rect &rect) = 0;
    // Applies the play record and starts as it says.
    virtual bool Open() = 0;
    virtual bool IsReady() { return true; }
    virtual void Move(const plat::ui::Rect &rect) = 0;
    // The page view's rotation in degrees.
    virtual void SetFrameMode(int /*degrees*/) {}
    virtual bool PlaysInAnnotation() { return false; }
    virtual void Show(bool visible, bool keepMedia) = 0;
    virtual void SetPosition(double /*seconds*/) {}
    virtual double GetPosition() = 0;  // seconds
    virtual double GetDuration() { return 0.0; }
    virtual int GetVolume() { return kDefaultVolume; }
    virtual void SetVolume(int /*percent*/) {}
    virtual bool IsPlaying() = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual bool IsVisible() = 0;
    // True when the player took a right click at the screen point.
    virtual bool OnContextMenu(int /*screenX*/, int /*screenY*/) { return false; }
    // The current frame onto graphics whose origin is the player's corner.
    virtual void DrawFrame(plat::Graphics * /*graphics*/) {}
    virtual void NextFrame(int /*mediaId*/) {}

    // The play record it was made for, kept as it was announced (the book
    // replaces its own with the next play).
    const tavro::BookMediaPlay &GetPlay() const { return play_; }
    tavro::BookMediaPlay &GetPlay() { return play_; }
    // The screen annotation's object number: the media's id in events and
    // timers.
    int GetMediaId() const;

protected:
    explicit IMediaPlayer(const tavro::BookMediaPlay &play) : play_(play) {}

private:
    tavro::BookMediaPlay play_;
};
