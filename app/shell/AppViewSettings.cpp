#include "shell/AppViewSettings.h"

#include "book/ViewerSettings.h"

namespace tavro {

AppViewSettingValues &AppViewSettings() {
    static AppViewSettingValues values;
    return values;
}

}  // namespace tavro

namespace {

constexpr uint32_t kByte = 0xFF;

// A DWORD value; 0 for a value of another type, fallback when missing.
int Dword(const char *name, int fallback) {
    int value = 0;
    return ReadSettingDword(name, &value) ? value : fallback;
}

bool Flag(const char *name, bool fallback) { return Dword(name, fallback ? 1 : 0) != 0; }

// A positive value, else the replacement.
int Positive(const char *name, int fallback, int replacement) {
    const int value = Dword(name, fallback);
    return value > 0 ? value : replacement;
}

}  // namespace

uint32_t ReadBackgroundColor(uint32_t defaultColor) {
    uint32_t color = 0;
    const char *names[3] = {"BKColorR", "BKColorG", "BKColorB"};
    for (int i = 0; i < 3; ++i) {
        const int shift = 8 * i;
        const int component = Dword(names[i], int((defaultColor >> shift) & kByte));
        color |= (uint32_t(component) & kByte) << shift;
    }
    return color;
}

void WriteBackgroundColor(uint32_t color) {
    WriteSettingDword("BKColorR", int(color & kByte));
    WriteSettingDword("BKColorG", int((color >> 8) & kByte));
    WriteSettingDword("BKColorB", int((color >> 16) & kByte));
}

void LoadAppViewSettings() {
    tavro::ViewerSettingValues &view = tavro::ViewSettings();
    const uint32_t color = ReadBackgroundColor(view.BackdropColor());
    view.BKColorR = int(color & kByte);
    view.BKColorG = int((color >> 8) & kByte);
    view.BKColorB = int((color >> 16) & kByte);

    tavro::AppViewSettingValues &app = tavro::AppViewSettings();
    app.FullScreenToolBar = Flag("FullScreenToolBar", true);
    app.FullScreenScroller = Flag("FullScreenScroller", false);
    app.ShowSplash = Flag("ShowSplash", true);
    app.ScrollSize = Positive("ScrollSize", 20, 10);
    app.ScrollDelay = Positive("ScrollDelay", 100, 100);
    app.SlideShowInterval = Positive("SlideShowInterval", 5000, 5000);
    app.SlideShowRepeat = Flag("SlideShowRepeat", true);
    app.ApplySkin = Flag("ApplySkin", false);
    app.AutoSaveBookmark = Flag("AutoSaveBookmark", false);
    app.AutoSaveAnnotation = Flag("AutoSaveAnnotation", false);
    app.InitialFitSingle = Dword("InitialFitSingle", 0);
    app.InitialFitDouble = Dword("InitialFitDouble", 0);
    // The values both loaders read: this one's result stands.
    view.FullScreenScroller = app.FullScreenScroller ? 1 : 0;
    view.ShowSplash = app.ShowSplash ? 1 : 0;
    view.ScrollSize = app.ScrollSize;
    view.ScrollDelay = app.ScrollDelay;
    view.SlideShowInterval = app.SlideShowInterval;
    view.SlideShowRepeat = app.SlideShowRepeat ? 1 : 0;
}
