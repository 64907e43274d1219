#include "view/media/MediaAnimationPlayer.h"

#include "document/MediaAction.h"
#include "ui/core/Window.h"
#include "view/media/MediaClipFiles.h"

namespace {
constexpr int kWindowFloating = 0;
constexpr int kWindowFullScreen = 1;
constexpr int kWindowHidden = 2;
constexpr int kLastPosition = 8;
}  // namespace

MediaAnimationPlayer::MediaAnimationPlayer(const tavro::BookMediaPlay &play) : IMediaPlayer(play) {}

MediaAnimationPlayer::~MediaAnimationPlayer() {
    package_.reset();
    if (window_) window_->SetPlayer(nullptr);
}

bool MediaAnimationPlayer::Create(plat::Window *parent, const plat::ui::Rect &bookRect) {
    if (package_) return true;
    MediaPlaySettings *s = GetPlay().settings;
    if (!s || !parent) return false;
    plat::Window *owner = parent;
    plat::ui::Rect rect = bookRect;
    if (s->windowType == kWindowFloating || s->windowType == kWindowFullScreen) {
        MediaWindowOptions options;
        options.owner = parent;
        options.fullScreen = s->windowType == kWindowFullScreen;
        options.width = s->windowRect[2] - s->windowRect[0];
        options.height = s->windowRect[3] - s->windowRect[1];
        options.resizable = s->resizable != 0;
        options.titleBar = s->titleBar && !options.fullScreen;
        options.caption = s->titleText;
        window_ = MediaWindows::Create(options);
        if (window_) {
            owner = window_->Host();
            const plat::ui::Rect client = owner->clientRect();
            rect = {client.left, client.top, client.right, client.bottom};
        }
    } else if (s->windowType == kWindowHidden) {
        rect = {};
    }
    package_ = std::make_unique<AnimationPackage>(owner, GetMediaId());
    package_->SetBackgroundColor(s->background[0], s->background[1], s->background[2]);
    package_->rect = rect;
    if (window_) {
        window_->SetPlayer(this);
        if (s->windowType == kWindowFloating && s->windowPosition >= 0 && s->windowPosition <= kLastPosition) {
            const plat::ui::Rect c = parent->clientRect();
            const plat::ui::Point a = parent->clientToScreen({c.left, c.top});
            const plat::ui::Point b = parent->clientToScreen({c.right, c.bottom});
            window_->PositionWindow(s->windowPosition, {a.x, a.y, b.x, b.y});
        }
        window_->Show();
    }
    return true;
}

bool MediaAnimationPlayer::Open() {
    if (!package_) return true;
    MediaPlaySettings *s = GetPlay().settings;
    if (!package_->TimerPending()) {
        if (s->mediaType == tavro::kMediaGif || s->mediaType == tavro::kMediaImage)
            package_->LoadImageFrames(s->mediaPath);
        else if (s->mediaType == tavro::kMediaSlideShow || s->mediaType == tavro::kMediaAnimation)
            package_->LoadPackage(s->mediaPath);
        Show(s->windowType != kWindowHidden, s->windowType == kWindowHidden);
    }
    if (s->initialOp == 0 || s->initialOp == 3 || s->initialOp == 4)
        package_->Restart();
    else
        package_->StopTimer();
    return true;
}

void MediaAnimationPlayer::Move(const plat::ui::Rect &rect) {
    if (package_) package_->rect = rect;
}

bool MediaAnimationPlayer::PlaysInAnnotation() {
    const MediaPlaySettings *s = GetPlay().settings;
    return s && s->windowType == kInAnnotation;
}

void MediaAnimationPlayer::Show(bool visible, bool) {
    if (!package_) return;
    if (visible && !package_->TimerPending())
        package_->Restart();
    else if (!visible && package_->TimerPending())
        package_->StopTimer();
    visible_ = visible;
}

void MediaAnimationPlayer::Play() {
    if (package_) package_->Restart();
}

void MediaAnimationPlayer::Stop() {
    if (package_) package_->StopTimer();
}

void MediaAnimationPlayer::DrawFrame(plat::Graphics *graphics) {
    if (package_ && visible_) package_->Draw(graphics, rotation_);
}

void MediaAnimationPlayer::NextFrame(int) {
    if (package_ && visible_) package_->NextFrame();
}
