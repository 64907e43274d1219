#include "book/ViewerSettings.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

#include "content/EngineConfig.h"
#include "gdiplus/GdiplsCanvas.h"
#include "ui/core/Profile.h"
#include "ui/core/Services.h"

namespace tavro {
namespace {

ViewerSettingValues gValues;

std::mutex gKeyLock;
std::string gKeyPath = "SOFTWARE\\VESTRAL\\Tavro Editor3.0\\Settings";

constexpr int kDefaultScreenDpi = 96;
std::atomic<int> gScreenDpi{kDefaultScreenDpi}, gScreenWidth{0}, gScreenHeight{0};

// What happens to a value after it was read.
enum class Rule {
    None,
    Bool,       // nonzero becomes 1
    Clamp,      // limited to lo..hi
    Accept,     // taken only inside lo..hi, else the old value stays
    Component,  // outside 0..255 becomes 40
    NonZero,    // a stored 0 is ignored
};

struct Row {
    const char *name;
    std::atomic<int> ViewerSettingValues::*value;
    int defaultValue;
    Rule rule;
    int lo, hi;
    bool writtenBack;
};

constexpr int kBadComponent = 40;
constexpr int kMinResolution = 36, kMaxResolution = 360;
constexpr int kDefaultMaxPageImageMB = 5;

// The rows in reading order; DeviceResolution, Antialias and the bold-glyph
// table have their own steps at their places (marked below).
const Row kRows[] = {
    {"BKColorR", &ViewerSettingValues::BKColorR, 40, Rule::Component, 0, 255, true},
    {"BKColorG", &ViewerSettingValues::BKColorG, 40, Rule::Component, 0, 255, true},
    {"BKColorB", &ViewerSettingValues::BKColorB, 40, Rule::Component, 0, 255, true},
    {"PageMargin", &ViewerSettingValues::PageMargin, 4, Rule::Clamp, 0, 100, true},
    {"DrawCenterShadow", &ViewerSettingValues::DrawCenterShadow, 0, Rule::Bool, 0, 0, true},
    {"CenterShadowSize", &ViewerSettingValues::CenterShadowSize, 40, Rule::None, 0, 0, false},
    {"DrawVolumeEffect", &ViewerSettingValues::DrawVolumeEffect, 0, Rule::Bool, 0, 0, true},
    {"SlideShowInterval", &ViewerSettingValues::SlideShowInterval, 5000, Rule::Clamp, 1000, 30000, true},
    {"SlideShowRepeat", &ViewerSettingValues::SlideShowRepeat, 1, Rule::Bool, 0, 0, true},
    {"FullScreenScroller", &ViewerSettingValues::FullScreenScroller, 0, Rule::Bool, 0, 0, true},
    {"DeviceResolutionType", &ViewerSettingValues::DeviceResolutionType, 1, Rule::Bool, 0, 0, true},
    // DeviceResolution, then Antialias.
    {"DefaultViewMode", &ViewerSettingValues::DefaultViewMode, 0, Rule::None, 0, 0, true},
    {"DefaultPageTurnMode", &ViewerSettingValues::DefaultPageTurnMode, 2, Rule::None, 0, 0, true},
    {"DefaultPageTurnDir", &ViewerSettingValues::DefaultPageTurnDir, 0, Rule::None, 0, 0, true},
    {"AutoPageFace", &ViewerSettingValues::AutoPageFace, 0, Rule::None, 0, 0, false},
    {"StartAtLeft", &ViewerSettingValues::StartAtLeft, 2, Rule::None, 0, 0, false},
    {"ReadingOrder", &ViewerSettingValues::ReadingOrder, 2, Rule::None, 0, 0, false},
    {"MaxBitmapGlyph", &ViewerSettingValues::MaxBitmapGlyph, 48, Rule::Clamp, 1, 120, true},
    {"DrawBookmarkTags", &ViewerSettingValues::DrawBookmarkTags, 1, Rule::Bool, 0, 0, true},
    {"AutoSaveBookmark", &ViewerSettingValues::AutoSaveBookmark, 0, Rule::Bool, 0, 0, true},
    {"AutoSaveAnnotation", &ViewerSettingValues::AutoSaveAnnotation, 0, Rule::Bool, 0, 0, true},
    {"ShowSplash", &ViewerSettingValues::ShowSplash, 1, Rule::Bool, 0, 0, true},
    {"ShowPageTurnHandle", &ViewerSettingValues::ShowPageTurnHandle, 0, Rule::Bool, 0, 0, true},
    {"ScrollSize", &ViewerSettingValues::ScrollSize, 20, Rule::None, 0, 0, false},
    {"ScrollDelay", &ViewerSettingValues::ScrollDelay, 100, Rule::None, 0, 0, false},
    {"PageTurnStep", &ViewerSettingValues::PageTurnStep, 5, Rule::None, 0, 0, false},
    {"PageTurnShowBackSide", &ViewerSettingValues::PageTurnShowBackSide, 1, Rule::Bool, 0, 0, false},
    {"PageTurnDrawShadow", &ViewerSettingValues::PageTurnDrawShadow, 1, Rule::None, 0, 0, false},
    {"PageTurnShadowSize", &ViewerSettingValues::PageTurnShadowSize, 40, Rule::None, 0, 0, false},
    {"PageTurnStepDelay", &ViewerSettingValues::PageTurnStepDelay, 100, Rule::None, 0, 0, false},
    {"PageTurnStepTimeout", &ViewerSettingValues::PageTurnStepTimeout, 1000, Rule::None, 0, 0, false},
    {"PageTurnMinMouseMove", &ViewerSettingValues::PageTurnMinMouseMove, 2, Rule::None, 0, 0, false},
    {"PageTurnMinMouseDist", &ViewerSettingValues::PageTurnMinMouseDist, 8, Rule::None, 0, 0, false},
    {"BoldSmallGlyph", &ViewerSettingValues::BoldSmallGlyph, 0, Rule::Bool, 0, 0, true},
    // The bold-glyph table.
    {"TileWidth", &ViewerSettingValues::TileWidth, 600, Rule::Accept, 100, 1024, false},
    {"TileHeight", &ViewerSettingValues::TileHeight, 400, Rule::Accept, 100, 1024, false},
    {"MaxPageImageSizeMB", &ViewerSettingValues::MaxPageImageSizeMB, kDefaultMaxPageImageMB, Rule::NonZero, 0, 0,
     false},
    {"UseGdiplsDev", &ViewerSettingValues::UseGdiplsDev, 0, Rule::None, 0, 0, false},
    // GdiplsInterpolationMode, read only for the GDI+ device.
    {"LastViewFit", &ViewerSettingValues::LastViewFit, -1, Rule::None, 0, 0, true},
    {"PageTurnByScroller", &ViewerSettingValues::PageTurnByScroller, 1, Rule::Bool, 0, 0, false},
};

const Row &RowNamed(const char *name) {
    for (const Row &r : kRows)
        if (!strcmp(r.name, name)) return r;
    return kRows[0];
}

constexpr int kBoldGlyphDefaults[][3] = {{2, 8, 200}, {3, 10, 180}, {4, 12, 160}, {5, 14, 120}, {6, 16, 108}};

std::optional<plat::ProfileValue> ReadValue(plat::Profile *profile, const std::string &key, const char *name) {
    if (!profile) return std::nullopt;
    return profile->read(key, name);
}

// The stored DWORD as a signed number, when there is one.
std::optional<int> ReadDwordValue(plat::Profile *profile, const std::string &key, const char *name) {
    std::optional<plat::ProfileValue> v = ReadValue(profile, key, name);
    if (!v || v->type != plat::ValueType::Dword) return std::nullopt;
    return int32_t(v->dword);
}

void ApplyRow(const Row &row, std::optional<int> stored) {
    std::atomic<int> &value = gValues.*row.value;
    int v = value.load();
    switch (row.rule) {
        case Rule::Accept:
            if (stored && *stored >= row.lo && *stored <= row.hi) v = *stored;
            break;
        case Rule::NonZero:
            if (stored && *stored != 0) v = *stored;
            break;
        default:
            if (stored) v = *stored;
            break;
    }
    switch (row.rule) {
        case Rule::Bool: v = v != 0; break;
        case Rule::Clamp: v = v < row.lo ? row.lo : v > row.hi ? row.hi : v; break;
        case Rule::Component: v = v < 0 || v > 255 ? kBadComponent : v; break;
        default: break;
    }
    value = v;
}

void ReadDeviceResolution(plat::Profile *profile, const std::string &key) {
    float dpi = gValues.DeviceResolution.load();
    if (gValues.DeviceResolutionType.load() == 0) {
        dpi = float(gScreenDpi.load());
    } else if (std::optional<int> stored = ReadDwordValue(profile, key, "DeviceResolution")) {
        dpi = float(*stored);
    }
    gValues.DeviceResolution = dpi < kMinResolution ? kMinResolution : dpi > kMaxResolution ? kMaxResolution : dpi;
}

void ReadAntialias(plat::Profile *profile, const std::string &key) {
    EngineConfig *config = GetEngineConfig();
    std::optional<int> stored = ReadDwordValue(profile, key, "Antialias");
    if (config && stored) config->setAntialias(*stored ? "yes" : "no");
}

// Ten (height limit, gain) pairs from "BoldGlyph_1" to "BoldGlyph_10";
// without any, the built-in five.
void ReadBoldGlyphTable(plat::Profile *profile, const std::string &key, GdiplsSettings *settings) {
    memset(settings->boldGlyph, 0, sizeof settings->boldGlyph);
    settings->boldGlyphRead = true;
    if (!gValues.BoldSmallGlyph.load()) return;
    bool any = false;
    for (int n = 1; n <= kBoldGlyphPairs; ++n) {
        char name[16];
        snprintf(name, sizeof name, "BoldGlyph_%d", n);
        std::optional<plat::ProfileValue> v = ReadValue(profile, key, name);
        int a, b;
        if (v && v->type == plat::ValueType::String && sscanf(v->text.c_str(), "%d,%d", &a, &b) == 2) {
            settings->boldGlyph[n - 1][0] = a;
            settings->boldGlyph[n - 1][1] = b;
            any = true;
        }
    }
    if (!any)
        for (const auto &d : kBoldGlyphDefaults) {
            settings->boldGlyph[d[0] - 1][0] = d[1];
            settings->boldGlyph[d[0] - 1][1] = d[2];
        }
}

}  // namespace

ViewerSettingValues &ViewSettings() { return gValues; }

void ResetViewSettings() {
    for (const Row &r : kRows) (gValues.*r.value) = r.defaultValue;
    gValues.DeviceResolution = 96;
    gValues.GdiplsInterpolationMode = 7;
    gValues.ScreenWidth = 0;
    gValues.ScreenHeight = 0;
}

void SetScreenMetrics(int dpi, int width, int height) {
    gScreenDpi = dpi > 0 ? dpi : kDefaultScreenDpi;
    gScreenWidth = width;
    gScreenHeight = height;
}

}  // namespace tavro

using tavro::gValues;

void SetSettingsKeyPath(const std::string &path) {
    std::lock_guard<std::mutex> hold(tavro::gKeyLock);
    tavro::gKeyPath = path;
}

std::string GetSettingsKeyPath() {
    std::lock_guard<std::mutex> hold(tavro::gKeyLock);
    return tavro::gKeyPath;
}

void ReadViewSettings() {
    using namespace tavro;
    plat::Profile *profile = plat::services().profile;
    const std::string key = GetSettingsKeyPath();
    gValues.MaxPageImageSizeMB = kDefaultMaxPageImageMB;
    GdiplsSettings gdipls = ReadGdiplsSettings();
    for (const Row &row : kRows) {
        ApplyRow(row, ReadDwordValue(profile, key, row.name));
        if (row.value == &ViewerSettingValues::FullScreenScroller && kRecordedWindowsMajorVersion < 5)
            gValues.FullScreenScroller = 0;
        if (row.value == &ViewerSettingValues::DeviceResolutionType) {
            ReadDeviceResolution(profile, key);
            gValues.ScreenWidth = gScreenWidth.load();
            gValues.ScreenHeight = gScreenHeight.load();
            ReadAntialias(profile, key);
        }
        if (row.value == &ViewerSettingValues::BoldSmallGlyph) ReadBoldGlyphTable(profile, key, &gdipls);
        if (row.value == &ViewerSettingValues::UseGdiplsDev && gValues.UseGdiplsDev.load())
            if (std::optional<int> mode = ReadDwordValue(profile, key, "GdiplsInterpolationMode"))
                gValues.GdiplsInterpolationMode = *mode;
    }
    gdipls.interpolationMode = gValues.GdiplsInterpolationMode.load();
    WriteGdiplsSettings(gdipls);
}

void WriteViewSettings() {
    using namespace tavro;
    // The resolution is kept as a whole number from now on.
    const int dpi = int(gValues.DeviceResolution.load());
    gValues.DeviceResolution = float(dpi);
    const char *const order[] = {"BKColorR",
                                 "BKColorG",
                                 "BKColorB",
                                 "PageMargin",
                                 "DrawCenterShadow",
                                 "DrawVolumeEffect",
                                 "ShowPageTurnHandle",
                                 "SlideShowInterval",
                                 "SlideShowRepeat",
                                 "FullScreenScroller",
                                 "DeviceResolutionType"};
    for (const char *name : order) WriteSettingDword(name, (gValues.*RowNamed(name).value).load());
    WriteSettingDword("DeviceResolution", dpi);
    for (const char *name : {"DefaultViewMode", "DefaultPageTurnMode", "DefaultPageTurnDir", "MaxBitmapGlyph",
                             "DrawBookmarkTags", "ShowSplash", "BoldSmallGlyph", "LastViewFit"})
        WriteSettingDword(name, (gValues.*RowNamed(name).value).load());
}

bool ReadSettingDword(const char *name, int *value) {
    plat::Profile *profile = plat::services().profile;
    uint32_t v = uint32_t(*value);
    if (!profile || !plat::ReadDword(*profile, GetSettingsKeyPath(), name, &v)) return false;
    *value = int32_t(v);
    return true;
}

bool ReadSettingString(const char *name, char *buffer, size_t size) {
    if (buffer && size) buffer[0] = 0;
    plat::Profile *profile = plat::services().profile;
    std::string text;
    if (!profile || !plat::ReadString(*profile, GetSettingsKeyPath(), name, &text)) return false;
    if (buffer && size) {
        const size_t n = std::min(text.size(), size - 1);
        memcpy(buffer, text.data(), n);
        buffer[n] = 0;
    }
    return true;
}

bool WriteSettingDword(const char *name, int value) {
    if (plat::Profile *profile = plat::services().profile)
        profile->write(GetSettingsKeyPath(), name, plat::ProfileValue::Dword(uint32_t(value)));
    return true;
}

bool WriteSettingString(const char *name, const char *text) {
    // A failure is ignored, as the callers expect.
    if (plat::Profile *profile = plat::services().profile)
        profile->write(GetSettingsKeyPath(), name, plat::ProfileValue::String(text ? text : ""));
    return true;
}
