#pragma once
// The plain functions the application uses the script engine through,
// with the class library's wide strings (UTF-16). User-interface thread
// only. Scripts run between PDFJS_SelectDocument and PDFJS_Unlock.
#include <string>

namespace tavro {
class ScriptDocument;
}

// Starts the engine of the process with the library script and a host
// over the installed seam services; false when it cannot start.
bool PDFJS_Init(const std::u16string &library);
bool PDFJS_SetIdentity(const std::u16string &corporation, const std::u16string &email, const std::u16string &loginName,
                       const std::u16string &name);
// Enters the engine lock whatever it returns.
bool PDFJS_SelectDocument(const std::u16string &uid);
void PDFJS_Unlock(const std::u16string &uid);
void PDFJS_RegisterDocument(const std::u16string &uid, tavro::ScriptDocument *doc);
// Its timers stop first.
void PDFJS_UnregisterDocument(const std::u16string &uid);
// Stops the engine and ends the library: called once, at exit.
void PDFJS_Shutdown();
// Null arguments are absent.
void PDFJS_RunFieldEvent(const char16_t *source, const char16_t *target, const char16_t *trigger,
                         const std::u16string &script);
void PDFJS_RunScript(const std::u16string &script);
// In a realm of its own; the caller tells failure by the last error.
std::u16string PDFJS_Evaluate(const std::u16string &script);
std::u16string PDFJS_GetLastError();
// The last error's number, 0 after an evaluation that did not fail.
int PDFJS_GetLastErrorNumber();

// Whether scripts can run: the engine runs, or starts on first use.
bool PDFJS_IsAvailable();

namespace tavro {
// The program's start of the script engine: PDFJS_Init over the library
// text, then the login name as identity, made when a script first needs
// the engine (a selection, a script, an evaluation); documents registered
// before then are registered with it at that moment. True when the start
// is set up.
bool StartScriptEngine(const std::u16string &library, const std::u16string &loginName);
}  // namespace tavro
