#pragma once
// The player of pictures: animated and still images, slide-show and
// animation packages (PDF media loads nothing), drawn by its owner from
// the package's current frame.
#include <memory>

#include "view/media/AnimationPackage.h"
#include "view/media/IMediaPlayer.h"
#include "view/media/MediaWindow.h"

class MediaAnimationPlayer : public IMediaPlayer {
public:
    explicit MediaAnimationPlayer(const tavro::BookMediaPlay &play);
    ~MediaAnimationPlayer() override;

    bool Create(plat::Window *parent, const plat::ui::Rect &rect) override;
    bool Open() override;
    void Move(const plat::ui::Rect &rect) override;
    void SetFrameMode(int degrees) override { rotation_ = degrees; }
    bool PlaysInAnnotation() override;
    void Show(bool visible, bool keepMedia) override;
    double GetPosition() override { return package_ ? package_->currentFrame : 0.0; }
    bool IsPlaying() override { return package_ && package_->TimerPending(); }
    void Play() override;
    void Stop() override;
    void Pause() override { Stop(); }
    bool IsVisible() override { return visible_; }
    void DrawFrame(plat::Graphics *graphics) override;
    void NextFrame(int mediaId) override;

    AnimationPackage *package() const { return package_.get(); }

private:
    std::unique_ptr<IMediaWindow> window_;
    std::unique_ptr<AnimationPackage> package_;
    bool visible_ = false;
    int rotation_ = 0;
};
