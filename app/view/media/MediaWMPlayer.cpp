#include "view/media/MediaWMPlayer.h"

#include <climits>

#include "book/DocEvents.h"
#include "document/MediaAction.h"
#include "ui/core/Window.h"

namespace {

constexpr int kWindowFloating = 0;
constexpr int kWindowFullScreen = 1;
constexpr int kWindowHidden = 2;
constexpr int kFullVolume = 100;
// The backend's volume is half the document's (the player's own scale).
constexpr int kVolumeScale = 50;
// Extra height the settings' window takes below the controls.
constexpr int kControlsMargin = 100;

plat::ui::Rect ToRect(const plat::ui::Rect &r) { return {r.left, r.top, r.right, r.bottom}; }

// Where a floating window of this size sits in the client area: position
// 0..8 reads as a 3 x 3 grid, left to right, top to bottom.
plat::ui::Rect PlaceFloating(const plat::ui::Rect &client, int width, int height, int position) {
    constexpr int kGrid = 3;
    if (position < 0 || position >= kGrid * kGrid) position = 4;
    const int column = position % kGrid, row = position / kGrid;
    const int left = client.left + (client.width() - width) * column / (kGrid - 1);
    const int top = client.top + (client.height() - height) * row / (kGrid - 1);
    return {left, top, left + width, top + height};
}

}  // namespace

MediaControlHost::~MediaControlHost() {
    if (backend_) backend_->setListener(nullptr);
}

bool MediaControlHost::Create(plat::Window *parent, const plat::ui::Rect &rect, int mediaId) {
    backend_ = plat::CreateMediaBackend(parent);
    if (!backend_) return false;
    notify_ = parent;
    mediaId_ = mediaId;
    backend_->setGeometry(rect);
    backend_->setListener([this](plat::MediaEvent event) { OnEvent(event); });
    return true;
}

void MediaControlHost::ShowControls() {
    if (backend_) backend_->showControls();
}

bool MediaControlHost::SetURL(const std::string &url) {
    if (!backend_) return false;
    ended_ = false;
    backend_->setUrl(url);
    return true;
}

std::string MediaControlHost::GetURL() const { return backend_ ? backend_->url() : std::string(); }

bool MediaControlHost::GetDuration(double *seconds) const {
    if (!backend_) return false;
    const double d = backend_->duration();
    if (d < 0) return false;
    *seconds = d;
    return true;
}

int MediaControlHost::GetPlayState() const {
    if (!backend_) return -1;
    if (backend_->isPlaying()) return kPlayStatePlaying;
    return ended_ ? kPlayStateEnded : kPlayStateStopped;
}

void MediaControlHost::OnEvent(plat::MediaEvent event) {
    if (!notify_) return;
    switch (event) {
        case plat::MediaEvent::Opened:
            if (startTime_ > 0) backend_->setPosition(startTime_);
            notify_->send(DOC_EVENT_MEDIA_STATE, mediaId_);
            break;
        case plat::MediaEvent::Playing: ended_ = false; break;
        case plat::MediaEvent::Stopped: notify_->post(DOC_EVENT_MEDIA_STOP, mediaId_); break;
        case plat::MediaEvent::Ended:
            ended_ = true;
            if (!error_ && duration_ >= 0) ++endCount_;
            if (repeatLimit_ > 0 && endCount_ >= repeatLimit_) {
                notify_->send(DOC_EVENT_ANIMATION_STATE, mediaId_);
                break;
            }
            // Each end before the last starts the media again.
            notify_->send(DOC_EVENT_MEDIA_STATE, mediaId_);
            backend_->setPosition(startTime_);
            backend_->play();
            break;
        case plat::MediaEvent::Error: error_ = true; break;
    }
}

MediaWMPlayer::MediaWMPlayer(const tavro::BookMediaPlay &play) : IMediaPlayer(play) {}

MediaWMPlayer::~MediaWMPlayer() {
    host_.reset();
    if (window_) window_->SetPlayer(nullptr);
}

bool MediaWMPlayer::CreateInWindow(plat::Window *parent, MediaPlaySettings &s, int controls) {
    MediaWindowOptions options;
    options.owner = parent;
    options.fullScreen = s.windowType == kWindowFullScreen;
    options.width = s.windowRect[2] - s.windowRect[0];
    options.height = s.windowRect[3] - s.windowRect[1] + controls;
    options.resizable = s.resizable != 0;
    options.titleBar = s.titleBar && !options.fullScreen;
    options.caption = s.titleText;
    std::unique_ptr<IMediaWindow> window = MediaWindows::Create(options);
    if (!window) return false;
    plat::Window *host = window->Host();
    auto made = std::make_unique<MediaControlHost>();
    if (!made->Create(host, host->clientRect(), GetMediaId())) return false;
    window->SetPlayer(this);
    if (s.showControls) made->ShowControls();
    constexpr int kLastPosition = 8;
    if (!options.fullScreen && s.windowPosition >= 0 && s.windowPosition <= kLastPosition) {
        const plat::ui::Rect client = parent->clientRect();
        const plat::ui::Point topLeft = parent->clientToScreen({client.left, client.top});
        const plat::ui::Point bottomRight = parent->clientToScreen({client.right, client.bottom});
        window->PositionWindow(s.windowPosition, {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
    }
    window->Show();
    window_ = std::move(window);
    host_ = std::move(made);
    return true;
}

bool MediaWMPlayer::Create(plat::Window *parent, const plat::ui::Rect &bookRect) {
    if (host_) return true;
    MediaPlaySettings *s = settings();
    if (!s || !parent) return false;
    plat::ui::Rect rect = ToRect(bookRect);
    const int controls = s->showControls ? MediaControlHost::kControlsHeight : 0;
    if ((s->windowType == kWindowFloating || s->windowType == kWindowFullScreen) &&
        CreateInWindow(parent, *s, controls))
        return true;
    if (s->windowType == kWindowFloating) {
        // Without a media window of its own the floating player sits over
        // the host's client area where the window would.
        rect = PlaceFloating(parent->clientRect(), s->windowRect[2], s->windowRect[3] + controls, s->windowPosition);
    } else if (s->windowType == kWindowFullScreen) {
        rect = parent->clientRect();
    } else {
        if (s->windowType == kWindowHidden) rect = {};
        if (s->showControls) {
            rect.bottom += controls;
            s->windowRect[3] += controls;
        }
    }
    auto host = std::make_unique<MediaControlHost>();
    if (!host->Create(parent, rect, GetMediaId())) return false;
    if (s->showControls) {
        host->ShowControls();
        s->windowRect[3] += kControlsMargin;
    }
    host_ = std::move(host);
    return true;
}

bool MediaWMPlayer::Open() {
    if (!host_) return true;
    MediaPlaySettings *s = settings();
    if (IsPlaying()) return true;
    const bool endless = s->repeatCount < 1;
    host_->SetRepeatLimit(endless ? 0 : int(std::min(s->repeatCount, double(INT_MAX))));
    if (s->duration != 0) host_->SetDuration(s->duration);
    if (s->volume >= 0 && s->volume != kFullVolume) SetVolume(s->volume * kVolumeScale / kFullVolume);
    host_->SetStartTime(s->startTime);
    host_->SetURL(s->mediaPath);
    SetPosition(s->startTime);
    Show(s->windowType != kWindowHidden, s->windowType == kWindowHidden);
    switch (s->initialOp) {
        case 0:
        case 4: Play(); break;
        case 2: Pause(); break;
        case 3:
            Stop();
            Play();
            break;
        default: Stop(); break;
    }
    return true;
}

void MediaWMPlayer::Move(const plat::ui::Rect &rect) {
    if (!host_) return;
    const plat::ui::Rect r = ToRect(rect);
    const plat::ui::Rect now = host_->backend()->geometry();
    if (now.left != r.left || now.top != r.top || now.right != r.right || now.bottom != r.bottom)
        host_->backend()->setGeometry(r);
}

void MediaWMPlayer::Show(bool visible, bool keepMedia) {
    if (!host_) return;
    plat::MediaBackend *b = host_->backend();
    if (visible) {
        b->setVisible(true);
        return;
    }
    if (!keepMedia && !host_->GetURL().empty()) host_->SetURL("");
    if (b->isVisible()) b->setVisible(false);
}

void MediaWMPlayer::SetPosition(double seconds) {
    if (host_) host_->backend()->setPosition(seconds);
}

double MediaWMPlayer::GetPosition() { return host_ ? host_->backend()->position() : 0.0; }

double MediaWMPlayer::GetDuration() {
    double seconds = 0.0;
    return host_ && host_->GetDuration(&seconds) ? seconds : 0.0;
}

int MediaWMPlayer::GetVolume() { return host_ ? host_->backend()->volume() : 0; }

void MediaWMPlayer::SetVolume(int percent) {
    if (host_) host_->backend()->setVolume(percent);
}

bool MediaWMPlayer::IsPlaying() { return GetPlayState() == MediaControlHost::kPlayStatePlaying; }

void MediaWMPlayer::Play() {
    if (host_) host_->backend()->play();
}

void MediaWMPlayer::Stop() {
    if (host_) host_->backend()->stop();
}

void MediaWMPlayer::Pause() {
    if (host_) host_->backend()->pause();
}

bool MediaWMPlayer::IsVisible() { return host_ && host_->backend()->isVisible(); }

int MediaWMPlayer::GetPlayState() { return host_ ? host_->GetPlayState() : -1; }
