#pragma once
// The shell's own viewer settings, loaded once at start-up after the
// document controller's (ReadViewSettings) and re-read by the preferences
// dialog; where both read a value, this loader's result stands.
#include <cstdint>

namespace tavro {

struct AppViewSettingValues {
    bool FullScreenToolBar = true;
    bool FullScreenScroller = false;
    bool ShowSplash = true;
    int ScrollSize = 20;           // pixels
    int ScrollDelay = 100;         // milliseconds
    int SlideShowInterval = 5000;  // milliseconds
    bool SlideShowRepeat = true;
    bool ApplySkin = false;
    bool AutoSaveBookmark = false;
    bool AutoSaveAnnotation = false;
    int InitialFitSingle = 0;
    int InitialFitDouble = 0;
};

// The process's values (user-interface thread).
AppViewSettingValues &AppViewSettings();

}  // namespace tavro

// Loads the values of the settings key; missing values keep the defaults, a
// value of another type than a DWORD reads as 0. The backdrop colour and the
// values the controller shares are written into its settings too.
void LoadAppViewSettings();

// The backdrop colour (R in the low byte) of BKColorR/G/B; a missing
// component keeps the default's. Only the low byte of each value counts.
uint32_t ReadBackgroundColor(uint32_t defaultColor);
void WriteBackgroundColor(uint32_t color);
