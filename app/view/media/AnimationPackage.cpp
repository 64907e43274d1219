#include "view/media/AnimationPackage.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "book/DocEvents.h"
#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpGifFrames.h"
#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpImageCodec.h"
#include "gdiplus/GpPen.h"
#include "ui/core/Services.h"
#include "view/media/MediaEvents.h"
#include "xml/XmlDom.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFrameExtensions = ".jpg.png.gif.tif.bmp";
constexpr std::string_view kPackageExtensions = ".jpg.png.gif.tif.bmp.xml";
constexpr char kDescriptionFile[] = "animation.xml";
constexpr int kExtensionChars = 4;
// Folders walked while flattening: a package is a few levels deep at most.
constexpr int kMaxFolderDepth = 16;
constexpr int kRightAngle = 90;

bool HasExtensionIn(const std::string &name, std::string_view list) {
    if (name.size() < size_t(kExtensionChars)) return false;
    return list.find(name.substr(name.size() - kExtensionChars)) != std::string_view::npos;
}

long long NameNumber(const std::string &name) {
    const size_t digit = name.find_first_of("0123456789");
    if (digit == std::string::npos) return -1;
    return std::strtoll(name.c_str() + digit, nullptr, 10);
}

int Flatten(const fs::path &folder, const fs::path &root, int depth) {
    if (depth > kMaxFolderDepth) return 0;
    int moved = 0;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(folder, error)) {
        // Links are never followed out of the package.
        if (entry.is_symlink(error)) continue;
        if (entry.is_directory(error)) {
            moved += Flatten(entry.path(), root, depth + 1);
        } else if (folder != root && HasExtensionIn(entry.path().filename().string(), kPackageExtensions)) {
            const fs::path target = root / entry.path().filename();
            if (fs::exists(target, error)) continue;
            fs::rename(entry.path(), target, error);
            if (!error) ++moved;
        }
    }
    return moved;
}

std::string TextOf(xmlNodePtr node) {
    xmlChar *content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char *>(content) : "";
    xmlFree(content);
    return text;
}

int IntOf(const std::string &text) { return int(std::strtol(text.c_str(), nullptr, 10)); }

std::string Attribute(xmlNodePtr node, const char *name) {
    xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
    std::string text = value ? reinterpret_cast<const char *>(value) : "";
    xmlFree(value);
    return text;
}

bool Named(xmlNodePtr node, const char *name) {
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar *>(name)) == 0;
}

// A FRAME's file name names a file of the package, never one elsewhere.
bool IsPlainFileName(const std::string &name) {
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
}

// A GIF's bytes, read whole: at most this much (a file's size is checked
// before it is read).
constexpr std::uintmax_t kMaxGifBytes = std::uintmax_t(64) << 20;
constexpr int kMinGifDelayMs = 10;

bool ReadGifFile(const std::string &path, std::string *bytes) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error || size > kMaxGifBytes || size < 6) return false;
    std::ifstream in(path, std::ios::binary);
    bytes->resize(size_t(size));
    if (!in.read(bytes->data(), std::streamsize(size))) return false;
    return bytes->compare(0, 4, "GIF8") == 0;
}

}  // namespace

bool IsFrameFileName(const std::string &name) { return HasExtensionIn(name, kFrameExtensions); }

bool CompareFrameNames(const std::string &a, const std::string &b) { return NameNumber(a) < NameNumber(b); }

int FlattenPackageFolder(const std::string &folder, const std::string &root) { return Flatten(folder, root, 0); }

int ListFrameFiles(const std::string &folder, std::vector<std::string> &names) {
    int count = 0;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error) || entry.is_symlink(error)) continue;
        const std::string name = entry.path().filename().string();
        if (!IsFrameFileName(name) || count >= AnimationPackage::kMaxFrames) continue;
        names.push_back(name);
        ++count;
    }
    return count;
}

AnimationPackage::AnimationPackage(plat::Window *owner, int mediaId) : owner_(owner), mediaId_(mediaId) {}

AnimationPackage::~AnimationPackage() { StopTimer(); }

bool AnimationPackage::LoadPackage(const std::string &path) {
    std::error_code error;
    if (!fs::is_directory(path, error)) return false;
    int type = 0, repeat = 0, delay = defaultDelay, transition = defaultTransition;
    std::string packageTitle, packageDescription;
    FlattenPackageFolder(path, path);
    const fs::path descriptionPath = fs::path(path) / kDescriptionFile;
    const bool described = fs::exists(descriptionPath, error);
    std::vector<std::string> names;
    ListFrameFiles(path, names);
    std::stable_sort(names.begin(), names.end(), CompareFrameNames);
    std::vector<int> delays(names.size(), delay), transitions(names.size(), transition);
    plat::XmlDocument xml;
    if (described && xml.loadFile(descriptionPath.string(), false, nullptr) && xml.root() &&
        Named(xml.root(), "TAVROANIMATION")) {
        std::vector<std::string> listed;
        std::vector<int> listedDelays, listedTransitions;
        bool hasFrameList = false;
        for (xmlNodePtr n = xml.root()->children; n; n = n->next) {
            if (Named(n, "TITLE")) packageTitle = TextOf(n);
            if (Named(n, "DESC")) packageDescription = TextOf(n);
            if (Named(n, "ANIMATION_TYPE")) type = IntOf(TextOf(n));
            if (Named(n, "REPEAT_COUNT")) repeat = IntOf(TextOf(n));
            if (Named(n, "DEFAULT_DELAY")) delay = IntOf(TextOf(n));
            if (Named(n, "DEFAULT_TRANSITION")) transition = IntOf(TextOf(n));
            if (!Named(n, "FRAME_LIST")) continue;
            for (xmlNodePtr f = n->children; f; f = f->next) {
                if (!Named(f, "FRAME") || int(listed.size()) >= kMaxFrames) continue;
                hasFrameList = true;
                const std::string name = Attribute(f, "filename");
                const int frameDelay = IntOf(Attribute(f, "delay"));
                const int frameTransition = IntOf(Attribute(f, "transition"));
                if (!IsPlainFileName(name) || !fs::is_regular_file(fs::path(path) / name, error)) continue;
                listed.push_back(name);
                listedDelays.push_back(frameDelay == 0 ? delay : frameDelay);
                listedTransitions.push_back(frameTransition < 0 ? transition : frameTransition);
            }
        }
        if (hasFrameList) {
            names = std::move(listed);
            delays = std::move(listedDelays);
            transitions = std::move(listedTransitions);
        }
    }
    std::vector<std::unique_ptr<plat::Bitmap>> images;
    std::vector<std::string> keptNames;
    std::vector<int> keptDelays, keptTransitions;
    int maxWidth = 0, maxHeight = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        plat::Status status = plat::Ok;
        auto image = plat::LoadImageFile((fs::path(path) / names[i]).string(), &status);
        if (!image) continue;
        maxWidth = std::max(maxWidth, image->GetWidth());
        maxHeight = std::max(maxHeight, image->GetHeight());
        images.push_back(std::move(image));
        keptNames.push_back(names[i]);
        keptDelays.push_back(delays[i]);
        keptTransitions.push_back(transitions[i]);
    }
    if (!described && images.empty()) return false;
    animationType = type;
    defaultDelay = delay;
    defaultTransition = transition;
    repeatCount = std::max(0, repeat);
    title = packageTitle;
    description = packageDescription;
    folder = path;
    width = maxWidth;
    height = maxHeight;
    frames_ = std::move(images);
    frameNames = std::move(keptNames);
    frameDelays = std::move(keptDelays);
    frameTransitions = std::move(keptTransitions);
    loopsDone = 0;
    return true;
}

bool AnimationPackage::LoadImageFrames(const std::string &path) {
    plat::Status status = plat::Ok;
    frames_.clear();
    frameDelays.clear();
    frameTransitions.clear();
    loopsDone = 0;
    std::string bytes;
    plat::GifAnimation gif;
    if (ReadGifFile(path, &bytes) &&
        plat::DecodeGifFrames(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), &gif)) {
        width = gif.frames.front()->GetWidth();
        height = gif.frames.front()->GetHeight();
        for (size_t i = 0; i < gif.frames.size(); ++i) {
            frames_.push_back(std::move(gif.frames[i]));
            // A file's zero delays must not spin the window's timers.
            frameDelays.push_back(std::max(kMinGifDelayMs, gif.delaysMs[i]));
            frameTransitions.push_back(defaultTransition);
        }
        if (gif.hasLoopCount) repeatCount = gif.loopCount;
        return true;
    }
    if (auto image = plat::LoadImageFile(path, &status)) {
        width = image->GetWidth();
        height = image->GetHeight();
        frames_.push_back(std::move(image));
        frameDelays.push_back(defaultDelay);
        frameTransitions.push_back(defaultTransition);
    }
    loopsDone = 0;
    return true;
}

bool AnimationPackage::TimerPending() const { return timer_ != 0; }

void AnimationPackage::StopTimer() {
    if (timer_ != 0)
        if (plat::Timers *timers = plat::services().timers) timers->stop(timer_);
    timer_ = 0;
}

void AnimationPackage::Restart() {
    loopsDone = 0;
    currentFrame = -1;
    NextFrame();
}

void AnimationPackage::NextFrame() {
    StopTimer();
    const int count = FrameCount();
    if (count <= 0) return;
    if (currentFrame == count - 1 && repeatCount > 0) {
        if (loopsDone + 1 >= repeatCount) {
            loopsDone = repeatCount;
            if (owner_) {
                tavro::SendMediaEvent(owner_, DOC_EVENT_ANIMATION_STATE, mediaId_);
                tavro::PostMediaEvent(owner_, DOC_EVENT_MEDIA_STOP, mediaId_);
            }
            return;
        }
        ++loopsDone;
    }
    currentFrame = (currentFrame + 1) % count;
    if (count < 2 || !owner_) return;
    plat::Timers *timers = plat::services().timers;
    if (!timers) return;
    const int id = mediaId_;
    plat::Window *owner = owner_;
    timer_ =
        timers->startOnce(std::chrono::milliseconds(std::max(0, frameDelays[size_t(currentFrame)])), [this, owner, id] {
            timer_ = 0;
            tavro::SendMediaEvent(owner, DOC_EVENT_ANIMATION_FRAME, id);
        });
}

plat::Bitmap *AnimationPackage::GetCurrentFrame() const {
    return currentFrame >= 0 && currentFrame < FrameCount() ? frames_[size_t(currentFrame)].get() : nullptr;
}

void AnimationPackage::SetBackgroundColor(int r, int g, int b) {
    background_.reset();
    if (r < 0 || g < 0 || b < 0) return;
    constexpr uint32_t kOpaque = 0xFF000000u;
    background_ = std::make_unique<plat::SolidBrush>(kOpaque | uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 |
                                                     uint32_t(b & 0xFF));
}

void AnimationPackage::Draw(plat::Graphics *graphics, int rotation) {
    plat::Bitmap *image = GetCurrentFrame();
    if (!image || !graphics) return;
    int w = image->GetWidth(), h = image->GetHeight();
    const int quarter = rotation / kRightAngle;
    if (quarter % 2) std::swap(w, h);
    const int rw = rect.width(), rh = rect.height();
    const double scale = std::min(double(rh) / h, double(rw) / w);
    const int dx = int((rw - w * scale) / 2), dy = int((rh - h * scale) / 2);
    const float left = float(rect.left + dx), top = float(rect.top + dy);
    const float right = float(rect.right - dx), bottom = float(rect.bottom - dy);
    if (background_)
        graphics->FillRectangle(*background_, plat::RectF{float(rect.left), float(rect.top), float(rw), float(rh)});
    const plat::RectF source{0, 0, float(image->GetWidth()), float(image->GetHeight())};
    plat::PointF points[3];
    switch (((quarter % 4) + 4) % 4) {
        case 1: points[0] = {right, top}, points[1] = {right, bottom}, points[2] = {left, top}; break;
        case 2: points[0] = {right, bottom}, points[1] = {left, bottom}, points[2] = {right, top}; break;
        case 3: points[0] = {left, bottom}, points[1] = {left, top}, points[2] = {right, bottom}; break;
        default: points[0] = {left, top}, points[1] = {right, top}, points[2] = {left, bottom}; break;
    }
    graphics->DrawImage(image, points, 3, source);
}
