#include "view/ZoomControls.h"

#include <algorithm>
#include <climits>

#include "view/ViewConstants.h"

namespace tavro {

namespace {

constexpr int kSliderLowSpan = 90;    // 10..100 %
constexpr int kSliderHighSpan = 300;  // 100..400 %
constexpr int kHundred = 100;
constexpr int kSliderStep = 10;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

}  // namespace

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const int64_t product = int64_t(a) * b;
    const int64_t half = (c < 0 ? -int64_t(c) : int64_t(c)) / 2;
    // Round half away from zero on the sign of the quotient.
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude = ((product < 0 ? -product : product) + half) / (c < 0 ? -int64_t(c) : int64_t(c));
    const int64_t result = negative ? -magnitude : magnitude;
    if (result > INT_MAX || result < INT_MIN) return -1;
    return int(result);
}

int SliderPosToZoom(int position) {
    if (position > kSliderMiddle) return MulDiv(position - kSliderMiddle, kSliderHighSpan, kSliderMiddle) + kHundred;
    return MulDiv(position, kSliderLowSpan, kSliderMiddle) + kSliderMinZoom;
}

int ZoomToSliderPos(int zoom) {
    if (zoom >= kHundred) return MulDiv(zoom - kHundred, kSliderMiddle, kSliderHighSpan) + kSliderMiddle;
    return MulDiv(zoom - kSliderMinZoom, kSliderMiddle, kSliderLowSpan);
}

int SliderZoom(int code, int position, int current) {
    const int rounded = current / kSliderStep * kSliderStep;
    switch (code) {
        case kSliderLineLeft: return std::max(rounded - kSliderStep, kSliderMinZoom);
        case kSliderLineRight: return std::min(rounded + kSliderStep, kSliderMaxZoom);
        case kSliderPageLeft: return std::max(current - kSliderStep, kSliderMinZoom);
        case kSliderPageRight: return std::min(current + kSliderStep, kSliderMaxZoom);
        case kSliderThumbTrack: {
            const int zoom = SliderPosToZoom(position);
            return zoom >= kSliderSnapLow && zoom <= kSliderSnapHigh ? kHundred : zoom;
        }
        case kSliderLeft: return kSliderMinZoom;
        case kSliderRight: return kSliderMaxZoom;
        default: return current;
    }
}

int FitModeAfterZoom(int zoom, int fitWidth, int fitHeight) {
    if (zoom == std::min(fitWidth, fitHeight)) return 1;
    if (zoom == fitWidth) return 2;
    if (zoom == fitHeight) return 3;
    return 0;
}

int ZoomBoxValue(const std::u16string &text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    int64_t value = 0;
    // Digits past a billion change nothing the book keeps (it clamps).
    constexpr int64_t kCap = 1000000000;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min(kCap, value * 10 + (text[i] - u'0'));
    return int(negative ? -value : value);
}

std::u16string ZoomBoxText(int zoom) {
    std::u16string text;
    for (char c : std::to_string(zoom)) text += char16_t(c);
    return text + u" %";
}

double FitRectFactor(const plat::ui::Rect &r, const plat::ui::Rect &client) {
    if (r.width() > 0 && r.height() > 0)
        return std::min(double(client.height()) / r.height(), double(client.width()) / r.width());
    if (r.width() > 0) return double(client.width()) / r.width();
    if (r.height() > 0) return double(client.height()) / r.height();
    return 0;
}

int PresetZoomPercent(int id) {
    switch (id) {
        case kCmdZoom25: return 25;
        case kCmdZoom50: return 50;
        case kCmdZoom100: return 100;
        case kCmdZoom125: return 125;
        case kCmdZoom150: return 150;
        case kCmdZoom200: return 200;
        case kCmdZoom400: return 400;
        default: return 0;
    }
}

}  // namespace tavro
