#pragma once
// The viewer's options: process-wide values read from the profile at the
// first engine start (after the engine configuration exists), re-read by
// the preferences dialog, and written back at the last shut-down. Books,
// render workers and dialogs read them directly; render workers read while
// the dialog may write, so every value is an atomic.
#include <atomic>
#include <cstdint>
#include <string>

namespace tavro {

struct ViewerSettingValues {
    std::atomic<int> BKColorR{40}, BKColorG{40}, BKColorB{40};
    std::atomic<int> PageMargin{4};
    std::atomic<int> DrawCenterShadow{0};
    std::atomic<int> CenterShadowSize{40};
    std::atomic<int> DrawVolumeEffect{0};
    std::atomic<int> SlideShowInterval{5000};  // milliseconds
    std::atomic<int> SlideShowRepeat{1};
    std::atomic<int> FullScreenScroller{0};
    std::atomic<int> DeviceResolutionType{1};
    std::atomic<float> DeviceResolution{96};  // dots per inch
    std::atomic<int> DefaultViewMode{0};
    std::atomic<int> DefaultPageTurnMode{2};
    std::atomic<int> DefaultPageTurnDir{0};
    std::atomic<int> AutoPageFace{0};
    std::atomic<int> StartAtLeft{2};
    std::atomic<int> ReadingOrder{2};
    std::atomic<int> MaxBitmapGlyph{48};
    std::atomic<int> DrawBookmarkTags{1};
    std::atomic<int> ShowSplash{1};
    std::atomic<int> ShowPageTurnHandle{0};
    std::atomic<int> ScrollSize{20};
    std::atomic<int> ScrollDelay{100};
    std::atomic<int> PageTurnStep{5};
    std::atomic<int> PageTurnShowBackSide{1};
    std::atomic<int> PageTurnDrawShadow{1};
    std::atomic<int> PageTurnShadowSize{40};
    std::atomic<int> PageTurnStepDelay{100};
    std::atomic<int> PageTurnStepTimeout{1000};
    std::atomic<int> PageTurnMinMouseMove{2};
    std::atomic<int> PageTurnMinMouseDist{8};
    std::atomic<int> BoldSmallGlyph{0};
    std::atomic<int> TileWidth{600};
    std::atomic<int> TileHeight{400};
    std::atomic<int> MaxPageImageSizeMB{5};
    std::atomic<int> UseGdiplsDev{0};
    std::atomic<int> GdiplsInterpolationMode{7};
    std::atomic<int> LastViewFit{-1};
    std::atomic<int> PageTurnByScroller{1};
    // Each change of the bookmark tags saves the document (or its side file).
    std::atomic<int> AutoSaveBookmark{0};
    // Each annotation change saves the document (or its notes' side file).
    std::atomic<int> AutoSaveAnnotation{0};
    // The screen's size in pixels, recorded by the reader (nothing reads it).
    std::atomic<int> ScreenWidth{0}, ScreenHeight{0};

    // The backdrop colour, R in the low byte.
    uint32_t BackdropColor() const {
        return uint32_t(BKColorR.load()) | uint32_t(BKColorG.load()) << 8 | uint32_t(BKColorB.load()) << 16;
    }
};

// The process's values.
ViewerSettingValues &ViewSettings();
// Every value back to its default (tests, and the preferences' reset).
void ResetViewSettings();

// The screen's metrics, given by the window layer when it starts; without
// a screen the resolution is 96 and the size 0 x 0.
void SetScreenMetrics(int dpi, int width, int height);

// The Windows major version the settings rules ask for: this program
// behaves as on a current system.
constexpr int kRecordedWindowsMajorVersion = 6;

}  // namespace tavro

// Reads every value from the settings key (the profile installed in the
// seam's services; without one the values keep what they hold, clamped).
void ReadViewSettings();
// Writes the values the viewer keeps back.
void WriteViewSettings();
// Replaces the settings key path ("SOFTWARE\VESTRAL\...\Settings").
void SetSettingsKeyPath(const std::string &path);
std::string GetSettingsKeyPath();

// Single values of the settings key. True when the value exists; *value is
// replaced only by a value of the asked type.
bool ReadSettingDword(const char *name, int *value);
// At most size characters with the terminating zero go into buffer; a
// value that is not a string leaves it empty.
bool ReadSettingString(const char *name, char *buffer, size_t size);
bool WriteSettingDword(const char *name, int value);
bool WriteSettingString(const char *name, const char *text);
