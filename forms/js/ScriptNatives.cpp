// The natives the engine binds: alerts, script timers, the debug log, the
// field value, the group object's properties and the document's counts and
// page number. Each reaches outside the engine only through the host
// interface.
#include <js/Array.h>
#include <js/Conversions.h>
#include <js/Interrupt.h>

#include <cmath>
#include <cstdio>

#include "forms/js/PDFJSEngine.h"
#include "forms/js/ScriptBinding.h"

namespace tavro::js {
namespace {

// Single-precision range the value text clamps to.
constexpr double kTinyMagnitude = 1.175e-38;
constexpr double kHugeMagnitude = 3.403e38;

std::string ArgText(JSContext *cx, const JS::CallArgs &args, unsigned i, bool *ok) {
    std::string text;
    if (i < args.length() && !args[i].isUndefined()) *ok = ValueToText(cx, args[i], &text) && *ok;
    return text;
}

int ArgInt(JSContext *cx, const JS::CallArgs &args, unsigned i, int fallback, bool *ok) {
    if (i >= args.length() || args[i].isUndefined()) return fallback;
    int32_t v = fallback;
    *ok = JS::ToInt32(cx, args[i], &v) && *ok;
    return v;
}

// The uid (or name) this object carries, as the engine defined it.
std::string ThisString(JSContext *cx, const JS::CallArgs &args, const char *key) {
    if (!args.thisv().isObject()) return "";
    JS::RootedObject self(cx, &args.thisv().toObject());
    return StringProperty(cx, self, key);
}

bool SetText(JSContext *cx, const JS::CallArgs &args, const std::unique_ptr<std::string> &text) {
    if (!text) {
        args.rval().setNull();
        return true;
    }
    return TextToValue(cx, *text, args.rval());
}

// What a field's value setter does: null or undefined clears the field,
// any other value is written as its text.
bool SetFieldValueTo(JSContext *cx, const std::string &uid, const std::string &name, JS::HandleValue v) {
    std::string text;
    const bool clear = v.isNull() || v.isUndefined();
    if (!clear && !ValueToText(cx, v, &text)) return false;
    if (PDFJSCallbackSpec *host = EngineOf(cx)->GetCallback()) host->SetFieldValue(uid, name, clear ? nullptr : &text);
    return true;
}

// The group's flag properties: what writing one does to a field.
enum class GroupFlag { required, readonly, hidden, display };

bool SetFieldFlagTo(JSContext *cx, GroupFlag flag, const std::string &uid, const std::string &name, JS::HandleValue v) {
    PDFJSCallbackSpec *host = EngineOf(cx)->GetCallback();
    int32_t display = 0;
    if (flag == GroupFlag::display && !JS::ToInt32(cx, v, &display)) return false;
    if (!host) return true;
    switch (flag) {
        case GroupFlag::required: host->SetFieldRequired(uid, name, JS::ToBoolean(v)); break;
        case GroupFlag::readonly: host->SetFieldReadOnly(uid, name, JS::ToBoolean(v)); break;
        case GroupFlag::hidden: host->SetFieldHidden(uid, name, JS::ToBoolean(v)); break;
        // display.hidden is 0; every other number shows the field.
        case GroupFlag::display: host->SetFieldHidden(uid, name, display == 0); break;
    }
    return true;
}

// Calls apply(uid, name) for each kid of the group in order, up to the
// first kid that is not an object. The kids are the script's array: the
// walk is bounded by its length and answers the watchdog at every kid.
template <class Apply>
bool ForEachKid(JSContext *cx, const JS::CallArgs &args, Apply &&apply) {
    if (!args.thisv().isObject()) return true;
    JS::RootedObject group(cx, &args.thisv().toObject());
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
        const std::string uid = StringProperty(cx, field, "docUid"), name = StringProperty(cx, field, "name");
        if (JS_IsExceptionPending(cx) || !apply(uid, name)) return false;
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
    return ForEachKid(
        cx, args, [&](const std::string &uid, const std::string &name) { return SetFieldValueTo(cx, uid, name, v); });
}

template <GroupFlag Flag>
bool JsGroupSetFlag(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedValue v(cx, args.get(0));
    args.rval().setUndefined();
    return ForEachKid(cx, args, [&](const std::string &uid, const std::string &name) {
        return SetFieldFlagTo(cx, Flag, uid, name, v);
    });
}

bool JsAlert(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    bool ok = true;
    std::string message, title;
    int icon = 0, type = 0;
    if (args.length() > 0 && args[0].isObject()) {
        // The object form: { cMsg, nIcon, nType, cTitle }.
        JS::RootedObject o(cx, &args[0].toObject());
        JS::RootedValue v(cx);
        if (JS_GetProperty(cx, o, "cMsg", &v) && !v.isUndefined()) ok = ValueToText(cx, v, &message) && ok;
        if (JS_GetProperty(cx, o, "nIcon", &v) && !v.isUndefined()) ok = JS::ToInt32(cx, v, &icon) && ok;
        if (JS_GetProperty(cx, o, "nType", &v) && !v.isUndefined()) ok = JS::ToInt32(cx, v, &type) && ok;
        if (JS_GetProperty(cx, o, "cTitle", &v) && !v.isUndefined()) ok = ValueToText(cx, v, &title) && ok;
    } else {
        message = ArgText(cx, args, 0, &ok);
        icon = ArgInt(cx, args, 1, 0, &ok);
        type = ArgInt(cx, args, 2, 0, &ok);
        title = ArgText(cx, args, 3, &ok);
    }
    if (!ok) return false;
    int answer = 0;
    if (!EngineOf(cx)->Alert(message, icon, type, title, &answer)) return false;
    args.rval().setInt32(answer);
    return true;
}

bool JsSetTimer(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    bool ok = true;
    const std::string expression = ArgText(cx, args, 0, &ok);
    const int ms = ArgInt(cx, args, 1, 0, &ok);
    const bool repeat = args.length() > 2 && JS::ToBoolean(args[2]);
    if (!ok) return false;
    PDFJSEngine *engine = EngineOf(cx);
    PDFJSCallbackSpec *host = engine->GetCallback();
    return SetText(cx, args, host ? host->SetTimer(engine->GetCurrentDocUid(), expression, ms, repeat) : nullptr);
}

bool JsKillTimer(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    bool ok = true;
    const std::string id = ArgText(cx, args, 0, &ok);
    if (!ok) return false;
    PDFJSEngine *engine = EngineOf(cx);
    if (PDFJSCallbackSpec *host = engine->GetCallback()) host->KillTimer(engine->GetCurrentDocUid(), id);
    args.rval().setUndefined();
    return true;
}

}  // namespace

PDFJSEngine *EngineOf(JSContext *cx) { return static_cast<PDFJSEngine *>(JS_GetContextPrivate(cx)); }

bool ValueToText(JSContext *cx, JS::HandleValue v, std::string *out) {
    if (v.isNumber()) {
        const double d = v.toNumber();
        // Integer-tagged by value: integral within 32 bits.
        const bool integral = std::isfinite(d) && d == std::trunc(d) && d >= INT32_MIN && d <= INT32_MAX;
        if (!integral && std::isfinite(d)) {
            JSString *s = JS::ToString(cx, v);
            if (!s) return false;
            JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, JS::RootedString(cx, s));
            if (!chars) return false;
            *out = chars.get();
            if (out->find('e') != std::string::npos) {
                double c = d;
                if (std::fabs(c) <= kTinyMagnitude) c = 0;
                c = std::fmin(std::fmax(c, -kHugeMagnitude), kHugeMagnitude);
                char buffer[64];
                snprintf(buffer, sizeof buffer, "%.f", c);
                *out = buffer;
            }
            return true;
        }
    }
    JSString *s = JS::ToString(cx, v);
    if (!s) return false;
    JS::RootedString str(cx, s);
    JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, str);
    if (!chars) return false;
    *out = chars.get();
    return true;
}

bool TextToValue(JSContext *cx, const std::string &utf8, JS::MutableHandleValue out) {
    JSString *s = JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(utf8.data(), utf8.size()));
    if (!s) return false;
    out.setString(s);
    return true;
}

std::string StringProperty(JSContext *cx, JS::HandleObject obj, const char *name) {
    JS::RootedValue v(cx);
    std::string text;
    if (JS_GetProperty(cx, obj, name, &v) && v.isString()) ValueToText(cx, v, &text);
    return text;
}

bool JsInitApp(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (args.length() < 1 || !args[0].isObject()) {
        args.rval().setBoolean(false);
        return true;
    }
    JS::RootedObject app(cx, &args[0].toObject());
    const bool ok = JS_DefineFunction(cx, app, "alert", JsAlert, 4, 0) &&
                    JS_DefineFunction(cx, app, "_setTimer", JsSetTimer, 3, 0) &&
                    JS_DefineFunction(cx, app, "_killTimer", JsKillTimer, 1, 0);
    args.rval().setBoolean(ok);
    return ok;
}

bool JsDebugLog(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    bool ok = true;
    const std::string text = ArgText(cx, args, 0, &ok);
    if (!ok) return false;
    if (PDFJSCallbackSpec *host = EngineOf(cx)->GetCallback()) host->DebugLog(text);
    args.rval().setUndefined();
    return true;
}

bool JsFieldValueGet(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    PDFJSCallbackSpec *host = EngineOf(cx)->GetCallback();
    return SetText(cx, args,
                   host ? host->GetFieldValue(ThisString(cx, args, "docUid"), ThisString(cx, args, "name")) : nullptr);
}

bool JsFieldValueSet(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedValue v(cx, args.get(0));
    args.rval().setUndefined();
    return SetFieldValueTo(cx, ThisString(cx, args, "docUid"), ThisString(cx, args, "name"), v);
}

bool DefineGroupProperties(JSContext *cx, JS::HandleObject group) {
    struct Property {
        const char *name;
        JSNative set;
    };
    static const Property kProperties[] = {{"value", JsGroupSetValue},
                                           {"required", JsGroupSetFlag<GroupFlag::required>},
                                           {"readonly", JsGroupSetFlag<GroupFlag::readonly>},
                                           {"hidden", JsGroupSetFlag<GroupFlag::hidden>},
                                           {"display", JsGroupSetFlag<GroupFlag::display>}};
    for (const Property &p : kProperties)
        if (!JS_DefineProperty(cx, group, p.name, JsGroupGetNull, p.set, 0)) return false;
    return true;
}

bool JsDocNumFields(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    PDFJSCallbackSpec *host = EngineOf(cx)->GetCallback();
    args.rval().setInt32(host ? host->GetFieldCount(ThisString(cx, args, "_uid")) : 0);
    return true;
}

bool JsDocNumPages(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    PDFJSCallbackSpec *host = EngineOf(cx)->GetCallback();
    args.rval().setInt32(host ? host->GetPageCount(ThisString(cx, args, "_uid")) : 0);
    return true;
}

bool JsDocPageNumGet(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    PDFJSCallbackSpec *host = EngineOf(cx)->GetCallback();
    // Scripts count pages from 0.
    args.rval().setInt32(host ? host->GetCurrentPage(ThisString(cx, args, "_uid")) - 1 : -1);
    return true;
}

bool JsDocPageNumSet(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    bool ok = true;
    const int page = ArgInt(cx, args, 0, 0, &ok);
    if (!ok) return false;
    if (PDFJSCallbackSpec *host = EngineOf(cx)->GetCallback()) {
        const std::string uid = ThisString(cx, args, "_uid");
        if (page >= 0 && page < host->GetPageCount(uid)) host->GoToPage(uid, page + 1);
    }
    args.rval().setUndefined();
    return true;
}

}  // namespace tavro::js
