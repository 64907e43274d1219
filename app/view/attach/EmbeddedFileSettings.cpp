#include "view/attach/EmbeddedFileSettings.h"

#include <algorithm>

namespace tavro {

namespace {

constexpr int kBaseDpi = 96;
constexpr int kMinSummarySize = 32;
constexpr int kDefaultIconSize = 40;
constexpr int kMinIconSize = 24;
constexpr int kLargeClass = 48;
constexpr int kMediumClass = 32;

int Read(const SettingReader &read, const char *name, int fallback) {
    int value = fallback;
    return read && read(name, &value) ? value : fallback;
}

int Scaled(int pixels, int dpi) { return dpi > kBaseDpi ? pixels * dpi / kBaseDpi : pixels; }

}  // namespace

SummaryIconSettings ReadSummaryIconSettings(const SettingReader &read, int dpi) {
    SummaryIconSettings s;
    s.show = Read(read, "EmbeddedFileSummaryIcon.Show", 0) != 0;
    s.alpha = Read(read, "EmbeddedFileSummaryIcon.Alpha", s.alpha);
    s.position = Read(read, "EmbeddedFileSummaryIcon.Pos", s.position);
    if (s.position < 1 || s.position > 4) s.position = 1;  // any other value: top-left
    s.margin = Scaled(Read(read, "EmbeddedFileSummaryIcon.Margin", s.margin), dpi);
    s.size = Scaled(std::max(kMinSummarySize, Read(read, "EmbeddedFileSummaryIcon.Size", s.size)), dpi);
    return s;
}

plat::ui::Rect SummaryIconRect(const plat::ui::Rect &client, const SummaryIconSettings &s) {
    const plat::ui::Rect inner = client.inflated(-s.margin);
    const bool right = s.position == 2 || s.position == 4;
    const bool bottom = s.position == 3 || s.position == 4;
    const int left = right ? inner.right - s.size : inner.left;
    const int top = bottom ? inner.bottom - s.size : inner.top;
    return {left, top, left + s.size, top + s.size};
}

FileAttachmentIconValues ReadFileAttachmentIconValues(const SettingReader &read, int dpi) {
    FileAttachmentIconValues v;
    v.type = Read(read, "FileAttachmentIcon.Type", 0);
    int size = Read(read, "FileAttachmentIcon.Size", v.type > 0 ? kDefaultIconSize : 0);
    if (v.type > 0 && size < kMinIconSize) size = kMinIconSize;
    v.size = size > 0 ? Scaled(size, dpi) : size;
    v.overlay = v.type > 1;
    if (v.overlay) {
        v.overlayType = Read(read, "FileAttachmentIcon.OverlayType", 2);
        const int m = std::max(v.size, kMediumClass);
        v.sizeClass = m > kLargeClass ? 0 : m > kMediumClass ? 1 : 2;
    }
    return v;
}

}  // namespace tavro
