// JSON.parse of the realm behind a check of the text's nesting: the
// engine parses in one native call that neither the watchdog's interrupt
// nor the native stack quota reaches, keeping a frame for every open
// bracket outside the garbage-collected heap (text nested ten million deep
// takes seconds and gigabytes before the engine runs out of memory). Text
// nested deeper than any data is refused with a SyntaxError first.
#include <js/CallArgs.h>
#include <js/Conversions.h>
#include <js/StableStringChars.h>
#include <js/friend/ErrorMessages.h>
#include <jsfriendapi.h>

#include "forms/js/ScriptBinding.h"

namespace tavro::js {
namespace {

// Deepest nesting of arrays and objects a parsed text may have.
constexpr size_t kMaxJsonNesting = 1000;
// The slot of the wrapper that keeps the engine's own parse.
constexpr size_t kOriginalParseSlot = 0;

// The deepest bracket nesting outside string literals.
template <class Char>
size_t Nesting(const Char *text, size_t length) {
    size_t depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < length; ++i) {
        const Char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

bool JsGuardedJsonParse(JSContext *cx, unsigned argc, JS::Value *vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedString text(cx, JS::ToString(cx, args.get(0)));
    if (!text) return false;
    size_t depth = 0;
    {
        JS::AutoStableStringChars chars(cx);
        if (!chars.init(cx, text)) return false;
        depth = chars.isLatin1() ? Nesting(chars.latin1Range().begin().get(), chars.latin1Range().length())
                                 : Nesting(chars.twoByteRange().begin().get(), chars.twoByteRange().length());
    }
    if (depth > kMaxJsonNesting) {
        JS_ReportErrorNumberASCII(cx, ::js::GetErrorMessage, nullptr, JSMSG_JSON_BAD_PARSE, "nesting too deep", "1",
                                  "1");
        return false;
    }
    JS::RootedValue original(cx, ::js::GetFunctionNativeReserved(&args.callee(), kOriginalParseSlot));
    JS::RootedValueVector forwarded(cx);
    if (!forwarded.append(JS::StringValue(text))) return false;
    if (args.length() > 1 && !forwarded.append(args[1])) return false;
    JS::RootedValue json(cx, args.thisv());
    return JS::Call(cx, json, original, forwarded, args.rval());
}

}  // namespace

bool GuardJsonParse(JSContext *cx, JS::HandleObject global) {
    JS::RootedValue json(cx), parse(cx);
    if (!JS_GetProperty(cx, global, "JSON", &json) || !json.isObject()) return false;
    JS::RootedObject jsonObj(cx, &json.toObject());
    if (!JS_GetProperty(cx, jsonObj, "parse", &parse) || !parse.isObject()) return false;
    JSFunction *guard = ::js::NewFunctionWithReserved(cx, JsGuardedJsonParse, 2, 0, "parse");
    if (!guard) return false;
    JS::RootedObject guardObj(cx, JS_GetFunctionObject(guard));
    ::js::SetFunctionNativeReserved(guardObj, kOriginalParseSlot, parse);
    JS::RootedValue guardValue(cx, JS::ObjectValue(*guardObj));
    // As the engine defines it: writable, configurable, not enumerable.
    return JS_DefineProperty(cx, jsonObj, "parse", guardValue, 0);
}

}  // namespace tavro::js
