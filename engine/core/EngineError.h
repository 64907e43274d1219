#pragma once
// The engine's single error reporter: formats with the positional
// placeholders of DynString and hands the text to the registered callback.
#include <cstdint>

#include "core/FormatArgs.h"

enum EngineErrorCategory {
    errSyntaxWarning = 0,
    errSyntaxError = 1,
    errConfig = 2,
    errCommandLine = 3,
    errIO = 4,
    errPermission = 5,
    errUnimplemented = 6,
    errInternal = 7,
};

// Why a document did not open (EngineDocument::getErrorCode); the
// cross-reference table sets docErrXRef itself.
enum EngineDocumentError : int32_t {
    docErrNone = 0,
    docErrOpenFile = 1,   // the file could not be opened
    docErrCatalog = 2,    // the page catalog could not be read
    docErrXRef = 3,       // the cross-reference table could not be read
    docErrEncrypted = 4,  // encrypted and not authorised
};

// data, category, position (stream offset or -1), message
typedef void (*EngineErrorCallbackFn)(void *data, int category, int64_t position, const char *message);

void SetEngineErrorCallback(EngineErrorCallbackFn fn, void *data);
EngineErrorCallbackFn GetEngineErrorCallback(void **data);

void EmitEngineErrorV(int category, int64_t position, const char *format, const tavro::FmtArg *args, int count);

template <class... A>
void EmitEngineError(int category, int64_t position, const char *format, const A &...args) {
    const tavro::FmtArg list[sizeof...(A) + 1] = {tavro::FmtArg(args)...};
    EmitEngineErrorV(category, position, format, list, static_cast<int>(sizeof...(A)));
}
