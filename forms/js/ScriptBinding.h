#pragma once
// What the engine and its natives share of the SpiderMonkey binding: text
// of values, strings made from UTF-8, the receiver of a native, and the
// natives defined on the library's objects and on the document, field and
// group objects.
#include <string>

#include <jsapi.h>

class PDFJSEngine;
class PDFJSCallbackSpec;

namespace tavro::js {

// The engine of a context (its private pointer).
PDFJSEngine *EngineOf(JSContext *cx);
// The host for an operation on the document uid: null unless uid is the
// document the running script belongs to, so a script reaches no other
// open document's fields, pages or timers.
PDFJSCallbackSpec *HostFor(JSContext *cx, const std::string &uid);
// A value as text, UTF-8: the engine's own conversion, except that a
// number that is not integral within 32 bits and would be written with an
// exponent is written in full ("%.f", clamped to the float range). False
// when the conversion threw.
bool ValueToText(JSContext *cx, JS::HandleValue v, std::string *out);
// A new string value from UTF-8; false on failure.
bool TextToValue(JSContext *cx, const std::string &utf8, JS::MutableHandleValue out);
// A string property of obj as text; empty when absent or not a string.
std::string StringProperty(JSContext *cx, JS::HandleObject obj, const char *name);
// Whether the value is a number with an integral value within 32 bits
// (the scripts' integer, whatever its representation).
bool IsInteger(const JS::Value &v);
// The receiver of a native as an object (the converted this of a plain
// call); false when the conversion threw.
bool Receiver(JSContext *cx, const JS::CallArgs &args, JS::MutableHandleObject out);
// A number as a double value (a NaN as the canonical one).
inline JS::Value DoubleOf(double d) { return JS::DoubleValue(JS::CanonicalizeNaN(d)); }

// Puts JSON.parse of the global's realm behind a check of the text's
// nesting (JsonNesting.cpp).
bool GuardJsonParse(JSContext *cx, JS::HandleObject global);

// radudod.initApp and radudod.debuglog.
bool JsInitApp(JSContext *cx, unsigned argc, JS::Value *vp);
bool JsDebugLog(JSContext *cx, unsigned argc, JS::Value *vp);
// util.printf.
bool JsUtilPrintf(JSContext *cx, unsigned argc, JS::Value *vp);
// color.convert and color.equal.
bool JsColorConvert(JSContext *cx, unsigned argc, JS::Value *vp);
bool JsColorEqual(JSContext *cx, unsigned argc, JS::Value *vp);
// Reads a colour array into rgb (three doubles), which keeps the preset the
// caller put there when the value is no readable colour array; transparent
// reads as (-1, -1, -1).
void ColorArrayToRgb(JSContext *cx, JS::HandleValue v, double *rgb);
// The colour array ['RGB', r, g, b], or ['T'] for a negative red.
bool RgbToColorArray(JSContext *cx, const double *rgb, JS::MutableHandleValue out);

// The field object's native properties and functions.
bool DefineFieldNatives(JSContext *cx, JS::HandleObject field);
// The group object's value, required, readonly, hidden and display: each
// write applies to every kid, each read answers null.
bool DefineGroupProperties(JSContext *cx, JS::HandleObject group);
// The document's numFields, numPages and pageNum.
bool DefineDocumentNatives(JSContext *cx, JS::HandleObject doc);

}  // namespace tavro::js
