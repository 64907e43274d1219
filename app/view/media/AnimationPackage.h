#pragma once
// The frames of a picture medium: a package folder of frame images (with an
// optional "animation.xml") or one image file, their delays, the current
// frame advanced on a seam timer that sends DOC_EVENT_ANIMATION_FRAME to
// the owner, and drawing of the current frame fitted, centred and turned.
#include <memory>
#include <string>
#include <vector>

#include "book/BookGeometry.h"
#include "ui/core/Timers.h"

namespace plat {
class Bitmap;
class Graphics;
class SolidBrush;
class Window;
}  // namespace plat

// Frame files: the last four characters, case-sensitive.
bool IsFrameFileName(const std::string &name);
// By the decimal number that starts at each name's first digit (-1 none).
bool CompareFrameNames(const std::string &a, const std::string &b);
// Moves frame and description files of sub-folders up into root; the
// number moved. A name already there is skipped.
int FlattenPackageFolder(const std::string &folder, const std::string &root);
// The frame files directly in the folder, appended to names; the count.
int ListFrameFiles(const std::string &folder, std::vector<std::string> &names);

class AnimationPackage {
public:
    static constexpr int kDefaultDelayMs = 150;
    // Frames and passes a package may have: bounds on what a file drives.
    static constexpr int kMaxFrames = 4096;

    AnimationPackage(plat::Window *owner, int mediaId);
    ~AnimationPackage();
    AnimationPackage(const AnimationPackage &) = delete;
    AnimationPackage &operator=(const AnimationPackage &) = delete;

    bool LoadPackage(const std::string &folder);
    // One image file as a still frame (always true; no frames when it does
    // not load).
    bool LoadImageFrames(const std::string &path);
    void NextFrame();
    void StopTimer();
    bool TimerPending() const;
    void Draw(plat::Graphics *graphics, int rotation);
    void SetBackgroundColor(int r, int g, int b);
    plat::Bitmap *GetCurrentFrame() const;
    void Restart();

    int currentFrame = -1;
    int repeatCount = 0;  // 0 without end
    int loopsDone = 0;
    int defaultDelay = kDefaultDelayMs;
    int defaultTransition = 0;
    int animationType = 0;
    std::string title, description, folder;
    std::vector<std::string> frameNames;
    std::vector<int> frameDelays;
    std::vector<int> frameTransitions;
    int width = 0, height = 0;
    plat::ui::Rect rect;

    int FrameCount() const { return int(frames_.size()); }

private:
    plat::Window *owner_;
    int mediaId_;
    plat::TimerId timer_ = 0;
    std::vector<std::unique_ptr<plat::Bitmap>> frames_;
    std::unique_ptr<plat::SolidBrush> background_;
};
