// The shared helpers of the natives, and the natives of the application
// (alerts, script timers, the debug log) and of the document (its counts
// and page number). Each reaches outside the engine only through the host
// interface, and only for the document the running script belongs to.
#include <js/Array.h>
#include <js/Conversions.h>

#include <cmath>
#include <cstdio>

#include "forms/js/PDFJSEngine.h"
#include "forms/js/ScriptBinding.h"

namespace tavro::js {
namespace {

// Single-precision range the value text clamps to.
constexpr double kTinyMagnitude = 1.175e-38;
constexpr double kHugeMagnitude = 3.403e38;

// The uid this object carries, as the engine defined it.
std::string ReceiverString(JSContext *cx, const JS::CallArgs &args, const char *key) {
    JS::RootedObject self(cx);
    if (!Receiver(cx, args, &self)) return "";
    return StringProperty(cx, self, key);
}

bool SetTextOrNothing(JSContext *cx, const JS::CallArgs &args, const std::unique_ptr<std::string> &text) {
    if (!text) {
        args.rval().setUndefined();
        return true;
    }
    return TextToValue(cx, *text, args.rval());
}

// app.alert: (object), (text, icon, type, title) or (integer, icon, type,
// title); any other form shows nothing and has no result.
bool JsAppAlert(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    std::string message, title;
    int icon = 0, type = 0;
    if (args.length() == 1 && args[0].isObject()) {
        JS::RootedObject o(cx, &args[0].toObject());
        JS::RootedValue v(cx);
        if (!JS_GetProperty(cx, o, "cMsg", &v)) return false;
        if (v.isString()) {
            if (!ValueToText(cx, v, &message)) return false;
        } else if (!ValueToText(cx, args[0], &message)) {
            return false;
        }
        if (!JS_GetProperty(cx, o, "nIcon", &v)) return false;
        if (IsInteger(v)) icon = int(v.toNumber());
        if (!JS_GetProperty(cx, o, "nType", &v)) return false;
        if (IsInteger(v)) type = int(v.toNumber());
        if (!JS_GetProperty(cx, o, "cTitle", &v)) return false;
        if (v.isString() && !ValueToText(cx, v, &title)) return false;
    } else if (args.length() > 0 && (args[0].isString() || IsInteger(args[0]))) {
        if (args[0].isString()) {
            if (!ValueToText(cx, args[0], &message)) return false;
        } else {
            message = std::to_string(int(args[0].toNumber()));
        }
        if (IsInteger(args.get(1))) icon = int(args[1].toNumber());
        if (IsInteger(args.get(2))) type = int(args[2].toNumber());
        if (args.get(3).isString() && !ValueToText(cx, args[3], &title)) return false;
    } else {
        return true;
    }
    PDFJSEngine *engine = EngineOf(cx);
    // An application message names its document: only the script's own.
    constexpr int kAlertTypeAppMessage = 10;
    if (type == kAlertTypeAppMessage && title != engine->GetCurrentDocUid()) {
        args.rval().setInt32(0);
        return true;
    }
    int answer = 0;
    if (!engine->Alert(message, icon, type, title, &answer)) return false;
    args.rval().setInt32(answer);
    return true;
}

// The timer object's property as a string; false when it is none.
bool TimerString(JSContext *cx, JS::HandleObject timer, const char *key, std::string *out) {
    JS::RootedValue v(cx);
    return JS_GetProperty(cx, timer, key, &v) && v.isString() && ValueToText(cx, v, out);
}

// app._setTimer (timer): { _expr, _milsec, _repeat, _docUid }.
bool JsAppSetTimer(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    if (!args.get(0).isObject()) return true;
    JS::RootedObject timer(cx, &args[0].toObject());
    std::string uid, expression;
    JS::RootedValue ms(cx), repeat(cx);
    if (!TimerString(cx, timer, "_docUid", &uid) || !TimerString(cx, timer, "_expr", &expression) ||
        !JS_GetProperty(cx, timer, "_milsec", &ms) || !IsInteger(ms) ||
        !JS_GetProperty(cx, timer, "_repeat", &repeat) || !repeat.isBoolean())
        return !JS_IsExceptionPending(cx);
    PDFJSCallbackSpec *host = HostFor(cx, uid);
    return SetTextOrNothing(cx, args,
                            host ? host->SetTimer(uid, expression, int(ms.toNumber()), repeat.toBoolean()) : nullptr);
}

// app._killTimer (timer): { _id, _docUid }.
bool JsAppKillTimer(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    if (!args.get(0).isObject()) return true;
    JS::RootedObject timer(cx, &args[0].toObject());
    std::string uid, id;
    if (!TimerString(cx, timer, "_id", &id) || !TimerString(cx, timer, "_docUid", &uid))
        return !JS_IsExceptionPending(cx);
    if (PDFJSCallbackSpec *host = HostFor(cx, uid)) host->KillTimer(uid, id);
    return true;
}

bool JsDocGetNumFields(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedObject doc(cx);
    JS::RootedValue fields(cx);
    if (!Receiver(cx, args, &doc) || !JS_GetProperty(cx, doc, "fields", &fields)) return false;
    uint32_t length = 0;
    bool isArray = false;
    if (fields.isObject() && JS::IsArrayObject(cx, fields, &isArray) && isArray) {
        JS::RootedObject list(cx, &fields.toObject());
        if (!JS::GetArrayLength(cx, list, &length)) return false;
    }
    args.rval().setNumber(length);
    return !JS_IsExceptionPending(cx);
}

bool JsDocGetNumPages(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const std::string uid = ReceiverString(cx, args, "_uid");
    PDFJSCallbackSpec *host = HostFor(cx, uid);
    args.rval().setInt32(host ? host->GetPageCount(uid) : 0);
    return !JS_IsExceptionPending(cx);
}

bool JsDocGetPageNum(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const std::string uid = ReceiverString(cx, args, "_uid");
    PDFJSCallbackSpec *host = HostFor(cx, uid);
    // Scripts count pages from 0.
    args.rval().setInt32(host ? host->GetCurrentPage(uid) - 1 : -1);
    return !JS_IsExceptionPending(cx);
}

bool JsDocSetPageNum(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    int32_t page = 0;
    if (!JS::ToInt32(cx, args.get(0), &page)) return false;
    const std::string uid = ReceiverString(cx, args, "_uid");
    if (PDFJSCallbackSpec *host = HostFor(cx, uid)) {
        if (page >= 0 && page < host->GetPageCount(uid)) host->GoToPage(uid, page + 1);
    }
    return !JS_IsExceptionPending(cx);
}

}  // namespace

PDFJSEngine *EngineOf(JSContext *cx) { return static_cast<PDFJSEngine *>(JS_GetContextPrivate(cx)); }

PDFJSCallbackSpec *HostFor(JSContext *cx, const std::string &uid) {
    PDFJSEngine *engine = EngineOf(cx);
    const std::string current = engine->GetCurrentDocUid();
    return !current.empty() && uid == current ? engine->GetCallback() : nullptr;
}

bool IsInteger(const JS::Value &v) {
    if (v.isInt32()) return true;
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    return std::isfinite(d) && d == std::trunc(d) && d >= INT32_MIN && d <= INT32_MAX;
}

bool Receiver(JSContext *cx, const JS::CallArgs &args, JS::MutableHandleObject out) {
    if (args.thisv().isObject()) {
        out.set(&args.thisv().toObject());
        return true;
    }
    JS::RootedObject self(cx);
    if (!args.computeThis(cx, &self)) return false;
    out.set(self);
    return true;
}

bool ValueToText(JSContext *cx, JS::HandleValue v, std::string *out) {
    if (v.isNumber()) {
        const double d = v.toNumber();
        // Integer-tagged by value: integral within 32 bits.
        if (!IsInteger(v) && std::isfinite(d)) {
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
    args.rval().setBoolean(true);
    if (!args.get(0).isObject()) return true;
    JS::RootedObject app(cx, &args[0].toObject());
    return JS_DefineFunction(cx, app, "alert", JsAppAlert, 1, 0) &&
           JS_DefineFunction(cx, app, "_setTimer", JsAppSetTimer, 1, 0) &&
           JS_DefineFunction(cx, app, "_killTimer", JsAppKillTimer, 1, 0);
}

bool JsDebugLog(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    std::string text;
    if (!ValueToText(cx, args.get(0), &text)) return false;
    if (PDFJSCallbackSpec *host = EngineOf(cx)->GetCallback()) host->DebugLog(text);
    return true;
}

bool DefineDocumentNatives(JSContext *cx, JS::HandleObject doc) {
    // numFields and numPages have no setter: writes are ignored.
    return JS_DefineProperty(cx, doc, "numFields", JsDocGetNumFields, nullptr, 0) &&
           JS_DefineProperty(cx, doc, "numPages", JsDocGetNumPages, nullptr, 0) &&
           JS_DefineProperty(cx, doc, "pageNum", JsDocGetPageNum, JsDocSetPageNum, 0);
}

}  // namespace tavro::js
