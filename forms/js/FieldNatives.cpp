// The natives of field objects and of the document's group object. A
// field object holds no state: each property asks the host by the
// receiver's docUid and name, and a receiver of another document than the
// running script's finds nothing.
#include <js/Array.h>
#include <js/Conversions.h>
#include <js/Interrupt.h>

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "forms/js/PDFJSEngine.h"
#include "forms/js/ScriptBinding.h"

namespace tavro::js {
namespace {

// Most selected indices read back into a script array (a choice field
// from a file may claim any number).
constexpr int kMaxSelectedIndices = 65536;
constexpr int kDisplayHidden = 0;
constexpr int kDisplayVisible = 3;

// The field a native works on, and the host when the field belongs to the
// running script's document (else null: nothing found).
struct FieldRef {
    std::string uid, name;
    PDFJSCallbackSpec *host = nullptr;
};

FieldRef FieldOfObject(JSContext *cx, JS::HandleObject field) {
    FieldRef ref;
    ref.uid = StringProperty(cx, field, "docUid");
    ref.name = StringProperty(cx, field, "name");
    ref.host = HostFor(cx, ref.uid);
    return ref;
}

bool FieldOf(JSContext *cx, const JS::CallArgs &args, FieldRef *ref) {
    JS::RootedObject self(cx);
    if (!Receiver(cx, args, &self)) return false;
    *ref = FieldOfObject(cx, self);
    return !JS_IsExceptionPending(cx);
}

// The C library's number rules in the C locale, whatever the program's.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

// A field's value text as a script value: an integer when the whole text
// reads as a decimal integer (saturated at 32 bits), a double when the
// integer read stopped at a "." and the whole text reads as a number
// ("12.", ".5", "3.50"), else the text ("1e5", "-.5", "7 ").
bool FieldTextToValue(JSContext *cx, const std::string &t, JS::MutableHandleValue out) {
    if (t.empty()) return TextToValue(cx, t, out);
    const char *begin = t.c_str(), *end = begin + t.size();
    char *stop = nullptr;
    const long long n = strtoll_l(begin, &stop, 10, CLocale());
    if (stop == end) {
        out.setInt32(int32_t(std::clamp<long long>(n, INT32_MIN, INT32_MAX)));
        return true;
    }
    if (*stop == '.') {
        const double d = strtod_l(begin, &stop, CLocale());
        if (stop == end) {
            out.set(DoubleOf(d));
            return true;
        }
    }
    return TextToValue(cx, t, out);
}

// What a field's value setter does: null clears the field, any other value
// is written as its text (undefined as "undefined").
bool SetFieldValueTo(JSContext *cx, const FieldRef &ref, JS::HandleValue v) {
    std::string text;
    const bool clear = v.isNull();
    if (!clear && !ValueToText(cx, v, &text)) return false;
    if (ref.host) ref.host->SetFieldValue(ref.uid, ref.name, clear ? nullptr : &text);
    return true;
}

bool JsFieldGetValue(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    FieldRef ref;
    if (!FieldOf(cx, args, &ref)) return false;
    std::unique_ptr<std::string> text = ref.host ? ref.host->GetFieldValue(ref.uid, ref.name) : nullptr;
    if (!text) {
        args.rval().setNull();
        return true;
    }
    return FieldTextToValue(cx, *text, args.rval());
}

bool JsFieldSetValue(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    FieldRef ref;
    return FieldOf(cx, args, &ref) && SetFieldValueTo(cx, ref, args.get(0));
}

enum class Property { required, readonly, hidden, display, currentValueIndices, stroke, fill, text };

int ColorKind(Property p) { return p == Property::stroke ? 0 : p == Property::fill ? 1 : 2; }

bool GetProperty(JSContext *cx, Property p, const FieldRef &ref, JS::MutableHandleValue out) {
    PDFJSCallbackSpec *host = ref.host;
    switch (p) {
        case Property::required: out.setBoolean(host && host->IsFieldRequired(ref.uid, ref.name)); return true;
        case Property::readonly: out.setBoolean(host && host->IsFieldReadOnly(ref.uid, ref.name)); return true;
        case Property::hidden: out.setBoolean(host && host->IsFieldHidden(ref.uid, ref.name)); return true;
        case Property::display:
            out.setInt32(host && host->IsFieldHidden(ref.uid, ref.name) ? kDisplayHidden : kDisplayVisible);
            return true;
        case Property::currentValueIndices: {
            const int count = host ? host->GetCurrentValueIndices(ref.uid, ref.name, nullptr, 0) : 0;
            if (count <= 0) {
                out.setUndefined();
                return true;
            }
            if (count == 1) {
                int one = -1;
                if (host->GetCurrentValueIndices(ref.uid, ref.name, &one, 1) < 1) one = -1;
                out.setInt32(one);
                return true;
            }
            std::vector<int> indices(size_t(std::min(count, kMaxSelectedIndices)));
            const int got = host->GetCurrentValueIndices(ref.uid, ref.name, indices.data(), int(indices.size()));
            JS::RootedValueVector values(cx);
            for (int i = 0; i < got && i < int(indices.size()); ++i)
                if (!values.append(JS::Int32Value(indices[size_t(i)]))) return false;
            JSObject *array = JS::NewArrayObject(cx, values);
            if (array)
                out.setObject(*array);
            else
                out.setNull();
            return array != nullptr;
        }
        case Property::stroke:
        case Property::fill:
        case Property::text: {
            double rgb[3] = {-1, -1, -1};
            if (!host || !host->GetFieldColor(ref.uid, ref.name, rgb, ColorKind(p))) rgb[0] = -1;
            return RgbToColorArray(cx, rgb, out);
        }
    }
    return true;
}

bool SetProperty(JSContext *cx, Property p, const FieldRef &ref, JS::HandleValue v) {
    PDFJSCallbackSpec *host = ref.host;
    switch (p) {
        case Property::required:
            if (host) host->SetFieldRequired(ref.uid, ref.name, JS::ToBoolean(v));
            return true;
        case Property::readonly:
            if (host) host->SetFieldReadOnly(ref.uid, ref.name, JS::ToBoolean(v));
            return true;
        case Property::hidden:
            if (host) host->SetFieldHidden(ref.uid, ref.name, JS::ToBoolean(v));
            return true;
        case Property::display: {
            // display.hidden (0) hides; every other number shows.
            int32_t display = 0;
            if (!JS::ToInt32(cx, v, &display)) return false;
            if (host) host->SetFieldHidden(ref.uid, ref.name, display == kDisplayHidden);
            return true;
        }
        case Property::currentValueIndices: {
            if (IsInteger(v)) {
                const int one = int(v.toNumber());
                if (host) host->SetCurrentValueIndices(ref.uid, ref.name, &one, 1);
                return true;
            }
            bool isArray = false;
            if (!JS::IsArrayObject(cx, v, &isArray)) return false;
            if (!isArray) return true;
            JS::RootedObject list(cx, &v.toObject());
            uint32_t length = 0;
            if (!JS::GetArrayLength(cx, list, &length)) return false;
            std::vector<int> indices;
            for (uint32_t i = 0; i < length; ++i) {
                JS::RootedValue e(cx);
                // The array is the script's: its length may be anything.
                if (!JS_CheckForInterrupt(cx) || !JS_GetElement(cx, list, i, &e)) return false;
                if (IsInteger(e)) indices.push_back(int(e.toNumber()));
            }
            if (host) host->SetCurrentValueIndices(ref.uid, ref.name, indices.data(), int(indices.size()));
            return true;
        }
        case Property::stroke:
        case Property::fill:
        case Property::text: {
            // A value that is no colour array is ignored.
            double rgb[3] = {NAN, NAN, NAN};
            ColorArrayToRgb(cx, v, rgb);
            if (JS_IsExceptionPending(cx)) return false;
            if (std::isnan(rgb[0]) && std::isnan(rgb[1])) return true;
            if (host) host->SetFieldColor(ref.uid, ref.name, rgb, ColorKind(p));
            return true;
        }
    }
    return true;
}

template <Property P>
bool JsFieldGetProperty(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    FieldRef ref;
    return FieldOf(cx, args, &ref) && GetProperty(cx, P, ref, args.rval());
}

template <Property P>
bool JsFieldSetProperty(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    FieldRef ref;
    return FieldOf(cx, args, &ref) && SetProperty(cx, P, ref, args.get(0));
}

int IntegerArg(const JS::CallArgs &args, unsigned i, int fallback) {
    return IsInteger(args.get(i)) ? int(args[i].toNumber()) : fallback;
}

bool BooleanArg(const JS::CallArgs &args, unsigned i, bool fallback) {
    return args.get(i).isBoolean() ? args[i].toBoolean() : fallback;
}

// The field functions: each receives the field and its arguments.
template <bool (*Body)(JSContext *, const JS::CallArgs &, const FieldRef &)>
bool FieldFunction(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    FieldRef ref;
    return FieldOf(cx, args, &ref) && Body(cx, args, ref);
}

bool SetFocus(JSContext *, const JS::CallArgs &, const FieldRef &ref) {
    if (ref.host) ref.host->SetFieldFocus(ref.uid, ref.name);
    return true;
}

bool CheckThisBox(JSContext *, const JS::CallArgs &args, const FieldRef &ref) {
    if (ref.host) ref.host->CheckThisBox(ref.uid, ref.name, IntegerArg(args, 0, 0), BooleanArg(args, 1, true));
    return true;
}

bool IsBoxChecked(JSContext *, const JS::CallArgs &args, const FieldRef &ref) {
    args.rval().setBoolean(ref.host && ref.host->IsBoxChecked(ref.uid, ref.name, IntegerArg(args, 0, 0)));
    return true;
}

bool ClearItems(JSContext *, const JS::CallArgs &, const FieldRef &ref) {
    if (ref.host) ref.host->ClearItems(ref.uid, ref.name);
    return true;
}

bool InsertItemAt(JSContext *cx, const JS::CallArgs &args, const FieldRef &ref) {
    std::string display, exportText;
    if (!ValueToText(cx, args.get(0), &display)) return false;
    if (args.get(1).isString() && !ValueToText(cx, args[1], &exportText)) return false;
    if (ref.host) ref.host->InsertItemAt(ref.uid, ref.name, display, &exportText, IntegerArg(args, 2, 0));
    return true;
}

// setItems (array): [display, export] pairs or single texts.
bool SetItems(JSContext *cx, const JS::CallArgs &args, const FieldRef &ref) {
    if (args.length() < 1) return true;
    JS::RootedObject list(cx, JS::ToObject(cx, args[0]));
    if (!list) return false;
    bool isArray = false;
    if (!JS::IsArrayObject(cx, list, &isArray)) return false;
    if (!isArray) return true;
    uint32_t length = 0;
    if (!JS::GetArrayLength(cx, list, &length)) return false;
    std::vector<std::string> displays, exports;
    for (uint32_t i = 0; i < length; ++i) {
        JS::RootedValue e(cx);
        if (!JS_CheckForInterrupt(cx) || !JS_GetElement(cx, list, i, &e)) return false;
        std::string display, exportText;
        bool pair = false;
        if (!JS::IsArrayObject(cx, e, &pair)) return false;
        uint32_t parts = 0;
        if (pair) {
            JS::RootedObject item(cx, &e.toObject());
            if (!JS::GetArrayLength(cx, item, &parts)) return false;
        }
        if (pair && parts == 2) {
            JS::RootedObject item(cx, &e.toObject());
            JS::RootedValue first(cx), second(cx);
            if (!JS_GetElement(cx, item, 0, &first) || !JS_GetElement(cx, item, 1, &second) ||
                !ValueToText(cx, first, &display) || !ValueToText(cx, second, &exportText))
                return false;
        } else {
            if (!ValueToText(cx, e, &display)) return false;
            exportText = display;
        }
        displays.push_back(std::move(display));
        exports.push_back(std::move(exportText));
    }
    if (ref.host) ref.host->SetItems(ref.uid, ref.name, int(displays.size()), displays.data(), exports.data());
    return true;
}

bool GetItemAt(JSContext *cx, const JS::CallArgs &args, const FieldRef &ref) {
    std::unique_ptr<std::string> text =
        ref.host ? ref.host->GetItemAt(ref.uid, ref.name, IntegerArg(args, 0, -1), BooleanArg(args, 1, true)) : nullptr;
    if (!text) {
        args.rval().setNull();
        return true;
    }
    return TextToValue(cx, *text, args.rval());
}

bool ButtonGetIcon(JSContext *cx, const JS::CallArgs &args, const FieldRef &ref) {
    const int face = args.length() == 1 ? IntegerArg(args, 0, 0) : 0;
    const int icon = ref.host ? ref.host->ButtonGetIcon(ref.uid, ref.name, face) : 0;
    if (icon == 0) return true;
    JS::RootedObject result(cx, JS_NewPlainObject(cx));
    if (!result || !JS_DefineProperty(cx, result, "_refNo", icon, JSPROP_ENUMERATE)) return false;
    args.rval().setObject(*result);
    return true;
}

bool ButtonSetIcon(JSContext *cx, const JS::CallArgs &args, const FieldRef &ref) {
    if (!args.get(0).isObject()) return true;
    JS::RootedObject icon(cx, &args[0].toObject());
    JS::RootedValue number(cx);
    if (!JS_GetProperty(cx, icon, "_refNo", &number)) return false;
    if (!IsInteger(number) || number.toNumber() <= 0) return true;
    if (ref.host) ref.host->ButtonSetIcon(ref.uid, ref.name, int(number.toNumber()), IntegerArg(args, 1, 0));
    return true;
}

// Calls apply(field) for each kid of the group in order, up to the first
// kid that is not an object. The kids are the script's array: the walk is
// bounded by its length and answers the watchdog at every kid.
template <class Apply>
bool ForEachKid(JSContext *cx, const JS::CallArgs &args, Apply &&apply) {
    JS::RootedObject group(cx);
    if (!Receiver(cx, args, &group)) return false;
    JS::RootedValue kids(cx);
    bool isArray = false;
    if (!JS_GetProperty(cx, group, "kids", &kids) || !JS::IsArrayObject(cx, kids, &isArray)) return false;
    if (!isArray) return true;
    JS::RootedObject list(cx, &kids.toObject());
    uint32_t length = 0;
    if (!JS::GetArrayLength(cx, list, &length)) return false;
    for (uint32_t i = 0; i < length; ++i) {
        JS::RootedValue kid(cx);
        if (!JS_CheckForInterrupt(cx) || !JS_GetElement(cx, list, i, &kid)) return false;
        if (!kid.isObject()) break;
        JS::RootedObject field(cx, &kid.toObject());
        const FieldRef ref = FieldOfObject(cx, field);
        if (JS_IsExceptionPending(cx) || !apply(ref)) return false;
    }
    return true;
}

// The group's getters all answer null.
bool JsGroupGetNull(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setNull();
    return true;
}

bool JsGroupSetValue(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedValue v(cx, args.get(0));
    args.rval().setUndefined();
    return ForEachKid(cx, args, [&](const FieldRef &ref) { return SetFieldValueTo(cx, ref, v); });
}

template <Property P>
bool JsGroupSetProperty(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedValue v(cx, args.get(0));
    args.rval().setUndefined();
    return ForEachKid(cx, args, [&](const FieldRef &ref) { return SetProperty(cx, P, ref, v); });
}

struct Accessor {
    const char *name;
    JSNative get, set;
};

bool DefineAccessors(JSContext *cx, JS::HandleObject obj, const Accessor *list, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!JS_DefineProperty(cx, obj, list[i].name, list[i].get, list[i].set, 0)) return false;
    return true;
}

}  // namespace

bool DefineFieldNatives(JSContext *cx, JS::HandleObject field) {
    static const Accessor kAccessors[] = {
        {"value", JsFieldGetValue, JsFieldSetValue},
        {"required", JsFieldGetProperty<Property::required>, JsFieldSetProperty<Property::required>},
        {"readonly", JsFieldGetProperty<Property::readonly>, JsFieldSetProperty<Property::readonly>},
        {"hidden", JsFieldGetProperty<Property::hidden>, JsFieldSetProperty<Property::hidden>},
        {"display", JsFieldGetProperty<Property::display>, JsFieldSetProperty<Property::display>},
        {"currentValueIndices", JsFieldGetProperty<Property::currentValueIndices>,
         JsFieldSetProperty<Property::currentValueIndices>},
        {"strokeColor", JsFieldGetProperty<Property::stroke>, JsFieldSetProperty<Property::stroke>},
        {"fillColor", JsFieldGetProperty<Property::fill>, JsFieldSetProperty<Property::fill>},
        {"bgColor", JsFieldGetProperty<Property::fill>, JsFieldSetProperty<Property::fill>},
        {"textColor", JsFieldGetProperty<Property::text>, JsFieldSetProperty<Property::text>},
        {"fgColor", JsFieldGetProperty<Property::text>, JsFieldSetProperty<Property::text>},
    };
    static const JSFunctionSpec kFunctions[] = {
        JS_FN("setFocus", FieldFunction<SetFocus>, 0, 0),
        JS_FN("checkThisBox", FieldFunction<CheckThisBox>, 2, 0),
        JS_FN("isBoxChecked", FieldFunction<IsBoxChecked>, 1, 0),
        JS_FN("clearItems", FieldFunction<ClearItems>, 0, 0),
        JS_FN("insertItemAt", FieldFunction<InsertItemAt>, 3, 0),
        JS_FN("setItems", FieldFunction<SetItems>, 1, 0),
        JS_FN("getItemAt", FieldFunction<GetItemAt>, 2, 0),
        JS_FN("buttonGetIcon", FieldFunction<ButtonGetIcon>, 1, 0),
        JS_FN("buttonSetIcon", FieldFunction<ButtonSetIcon>, 2, 0),
        JS_FS_END,
    };
    return DefineAccessors(cx, field, kAccessors, std::size(kAccessors)) && JS_DefineFunctions(cx, field, kFunctions);
}

bool DefineGroupProperties(JSContext *cx, JS::HandleObject group) {
    static const Accessor kAccessors[] = {
        {"value", JsGroupGetNull, JsGroupSetValue},
        {"required", JsGroupGetNull, JsGroupSetProperty<Property::required>},
        {"readonly", JsGroupGetNull, JsGroupSetProperty<Property::readonly>},
        {"hidden", JsGroupGetNull, JsGroupSetProperty<Property::hidden>},
        {"display", JsGroupGetNull, JsGroupSetProperty<Property::display>},
    };
    return DefineAccessors(cx, group, kAccessors, std::size(kAccessors));
}

}  // namespace tavro::js
