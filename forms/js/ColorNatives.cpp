// color.convert and color.equal, and the reading and making of colour
// arrays: ['T'], ['G', g], ['RGB', r, g, b], ['CMYK', c, m, y, k].
#include <js/Array.h>

#include <algorithm>

#include "forms/js/ScriptBinding.h"
#include "forms/js/ScriptColor.h"

namespace {

// The RGB value at each corner of the CMYK cube, indexed by the bits
// c m y k (c the highest); the corner 1 1 1 1 is black.
constexpr double kCorners[16][3] = {
    {1, 1, 1},                 // 0 0 0 0
    {0.1373, 0.1216, 0.1255},  // 0 0 0 1
    {1, 0.949, 0},             // 0 0 1 0
    {0.1098, 0.102, 0},        // 0 0 1 1
    {0.9255, 0, 0.549},        // 0 1 0 0
    {0.1412, 0, 0},            // 0 1 0 1
    {0.9294, 0.1098, 0.1412},  // 0 1 1 0
    {0.1333, 0, 0},            // 0 1 1 1
    {0, 0.6784, 0.9373},       // 1 0 0 0
    {0, 0.0588, 0.1412},       // 1 0 0 1
    {0, 0.651, 0.3137},        // 1 0 1 0
    {0, 0.0745, 0},            // 1 0 1 1
    {0.1804, 0.1922, 0.5725},  // 1 1 0 0
    {0, 0, 0.0078},            // 1 1 0 1
    {0.2118, 0.2119, 0.2235},  // 1 1 1 0
    {0, 0, 0},                 // 1 1 1 1
};

// The gray of an RGB colour, in hundredths: equal components give
// exactly their value.
constexpr double kGrayRed = 30, kGrayGreen = 59, kGrayBlue = 11, kGrayScale = 100;

// Number elements first..first+count-1 of a colour array; false when one
// is not a number.
bool Numbers(JSContext *cx, JS::HandleObject array, uint32_t first, uint32_t count, double *out) {
    for (uint32_t i = 0; i < count; ++i) {
        JS::RootedValue v(cx);
        if (!JS_GetElement(cx, array, first + i, &v) || !v.isNumber()) return false;
        out[i] = v.toNumber();
    }
    return true;
}

bool NewColorArray(JSContext *cx, const char *space, const double *values, int count, JS::MutableHandleValue out) {
    JS::RootedValueVector items(cx);
    JS::RootedValue name(cx);
    if (!tavro::js::TextToValue(cx, space, &name) || !items.append(name)) return false;
    for (int i = 0; i < count; ++i)
        if (!items.append(tavro::js::DoubleOf(values[i]))) return false;
    JSObject *array = JS::NewArrayObject(cx, items);
    if (!array) return false;
    out.setObject(*array);
    return true;
}

}  // namespace

void CmykToRgbColor(double c, double m, double y, double k, double *rgb) {
    const double in[4] = {c, m, y, k};
    rgb[0] = rgb[1] = rgb[2] = 0;
    for (int corner = 0; corner < 16; ++corner) {
        double weight = 1;
        for (int i = 0; i < 4; ++i) weight *= (corner >> (3 - i)) & 1 ? in[i] : 1 - in[i];
        for (int j = 0; j < 3; ++j) rgb[j] += weight * kCorners[corner][j];
    }
}

namespace tavro::js {

void ColorArrayToRgb(JSContext *cx, JS::HandleValue v, double *rgb) {
    bool isArray = false;
    if (!JS::IsArrayObject(cx, v, &isArray) || !isArray) return;
    JS::RootedObject array(cx, &v.toObject());
    uint32_t length = 0;
    if (!JS::GetArrayLength(cx, array, &length)) return;
    // The length alone decides; the space name is not read.
    double n[4];
    switch (length) {
        case 1: rgb[0] = rgb[1] = rgb[2] = -1; break;
        case 2:
            if (Numbers(cx, array, 1, 1, n)) rgb[0] = rgb[1] = rgb[2] = n[0];
            break;
        case 4:
            if (Numbers(cx, array, 1, 3, n)) std::copy(n, n + 3, rgb);
            break;
        case 5:
            if (Numbers(cx, array, 1, 4, n)) CmykToRgbColor(n[0], n[1], n[2], n[3], rgb);
            break;
        default: break;
    }
}

bool RgbToColorArray(JSContext *cx, const double *rgb, JS::MutableHandleValue out) {
    return rgb[0] < 0 ? NewColorArray(cx, "T", nullptr, 0, out) : NewColorArray(cx, "RGB", rgb, 3, out);
}

bool JsColorConvert(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const double black = 0;
    std::string space;
    if (args.length() != 2 || !args[1].isString() || !ValueToText(cx, args[1], &space))
        return !JS_IsExceptionPending(cx) && NewColorArray(cx, "G", &black, 1, args.rval());
    double rgb[3] = {-1, 0, 0};
    ColorArrayToRgb(cx, args[0], rgb);
    if (JS_IsExceptionPending(cx)) return false;
    if (space == "T") return NewColorArray(cx, "T", nullptr, 0, args.rval());
    if (space == "G") {
        const double gray =
            std::clamp((kGrayRed * rgb[0] + kGrayGreen * rgb[1] + kGrayBlue * rgb[2]) / kGrayScale, 0.0, 1.0);
        return NewColorArray(cx, "G", &gray, 1, args.rval());
    }
    if (space == "RGB") return NewColorArray(cx, "RGB", rgb, 3, args.rval());
    if (space == "CMYK") {
        const double c = 1 - rgb[0], m = 1 - rgb[1], y = 1 - rgb[2];
        const double k = std::min({c, m, y});
        const double cmyk[4] = {c - k, m - k, y - k, k};
        return NewColorArray(cx, "CMYK", cmyk, 4, args.rval());
    }
    return NewColorArray(cx, "G", &black, 1, args.rval());
}

bool JsColorEqual(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (args.length() != 2) {
        args.rval().setBoolean(false);
        return true;
    }
    // Different presets: two unreadable values are never equal.
    double a[3] = {-1, 0, 0}, b[3] = {-2, 0, 0};
    ColorArrayToRgb(cx, args[0], a);
    ColorArrayToRgb(cx, args[1], b);
    args.rval().setBoolean(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]);
    return !JS_IsExceptionPending(cx);
}

}  // namespace tavro::js
