#pragma once
// What the engine and its natives share of the SpiderMonkey binding: text
// of values, strings made from UTF-8, and the natives defined on the
// application, document, field and group objects.
#include <string>

#include <jsapi.h>

class PDFJSEngine;

namespace tavro::js {

// The engine of a context (its private pointer).
PDFJSEngine *EngineOf(JSContext *cx);
// A value as text, UTF-8: the engine's own conversion, except that a
// number that is not integral within 32 bits and would be written with an
// exponent is written in full ("%.f", clamped to the float range). False
// when the conversion threw.
bool ValueToText(JSContext *cx, JS::HandleValue v, std::string *out);
// A new string value from UTF-8; false on failure.
bool TextToValue(JSContext *cx, const std::string &utf8, JS::MutableHandleValue out);
// A string property of obj as text; empty when absent.
std::string StringProperty(JSContext *cx, JS::HandleObject obj, const char *name);

// radudod.initApp and radudod.debuglog.
bool JsInitApp(JSContext *cx, unsigned argc, JS::Value *vp);
bool JsDebugLog(JSContext *cx, unsigned argc, JS::Value *vp);
// The field object's value accessor, and the document's counts and page.
bool JsFieldValueGet(JSContext *cx, unsigned argc, JS::Value *vp);
bool JsFieldValueSet(JSContext *cx, unsigned argc, JS::Value *vp);
// The group object's value, required, readonly, hidden and display: each
// write applies to every kid, each read answers null.
bool DefineGroupProperties(JSContext *cx, JS::HandleObject group);
bool JsDocNumFields(JSContext *cx, unsigned argc, JS::Value *vp);
bool JsDocNumPages(JSContext *cx, unsigned argc, JS::Value *vp);
bool JsDocPageNumGet(JSContext *cx, unsigned argc, JS::Value *vp);
bool JsDocPageNumSet(JSContext *cx, unsigned argc, JS::Value *vp);

}  // namespace tavro::js
