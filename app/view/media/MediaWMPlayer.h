#pragma once
// The player of audio and video: MediaControlHost keeps the installed media
// backend and turns its events into the window's document events (205 when
// the media is loaded and at each end before the last, 206 at the last end,
// 251 when it stops); MediaWMPlayer places it by window type and applies the
// play settings.
#include <memory>

#include "ui/core/MediaBackend.h"
#include "view/media/IMediaPlayer.h"
#include "view/media/MediaWindow.h"

struct MediaPlaySettings;

// The backend of one player and the events it sends.
class MediaControlHost {
public:
    // The open state of loaded media and the play states.
    static constexpr int kOpenStateLoaded = 13;
    static constexpr int kPlayStateStopped = 1;
    static constexpr int kPlayStatePlaying = 3;
    static constexpr int kPlayStateEnded = 8;
    // The control strip's height.
    static constexpr int kControlsHeight = 65;

    MediaControlHost() = default;
    ~MediaControlHost();
    MediaControlHost(const MediaControlHost &) = delete;
    MediaControlHost &operator=(const MediaControlHost &) = delete;

    // False when no backend can be made for parent.
    bool Create(plat::Window *parent, const plat::ui::Rect &rect, int mediaId);
    void ShowControls();
    bool SetURL(const std::string &url);
    std::string GetURL() const;
    bool GetDuration(double *seconds) const;

    // Set by Open: the number of plays (0 endless) and the play duration.
    void SetRepeatLimit(int plays) { repeatLimit_ = plays; }
    void SetDuration(double seconds) { duration_ = seconds; }
    void SetStartTime(double seconds) { startTime_ = seconds; }
    int GetPlayState() const;
    plat::MediaBackend *backend() const { return backend_.get(); }

private:
    void OnEvent(plat::MediaEvent event);

    std::unique_ptr<plat::MediaBackend> backend_;
    plat::Window *notify_ = nullptr;
    int mediaId_ = 0;
    bool error_ = false;
    bool ended_ = false;
    int endCount_ = 0;
    int repeatLimit_ = 0;
    double duration_ = 0;
    double startTime_ = 0;
};

class MediaWMPlayer : public IMediaPlayer {
public:
    explicit MediaWMPlayer(const tavro::BookMediaPlay &play);
    ~MediaWMPlayer() override;

    bool Create(plat::Window *parent, const plat::ui::Rect &rect) override;
    bool Open() override;
    bool IsReady() override { return true; }
    void Move(const plat::ui::Rect &rect) override;
    void Show(bool visible, bool keepMedia) override;
    void SetPosition(double seconds) override;
    double GetPosition() override;
    double GetDuration() override;
    int GetVolume() override;
    void SetVolume(int percent) override;
    bool IsPlaying() override;
    void Play() override;
    void Stop() override;
    void Pause() override;
    bool IsVisible() override;
    // The raw play state; -1 without a host.
    virtual int GetPlayState();

    MediaControlHost *host() const { return host_.get(); }
    IMediaWindow *window() const { return window_.get(); }

private:
    MediaPlaySettings *settings() const { return GetPlay().settings; }
    bool CreateInWindow(plat::Window *parent, MediaPlaySettings &s, int controls);
    // The window goes after the host whose picture lives in it.
    std::unique_ptr<IMediaWindow> window_;
    std::unique_ptr<MediaControlHost> host_;
};
