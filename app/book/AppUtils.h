#pragma once
// Application services shared by the book, the renderer and the shell.
#include <cstdint>
#include <string>

// The engine's error sink: formats the message with its category's name and
// shows only internal errors (category 7) to the user; the rest is dropped.
void EngineErrorCallback(void *data, int category, int64_t position, const char *message);

namespace tavro {

// "Name: message\n", or "Name (pos): message\n" for a position of 0 or more.
std::string FormatEngineErrorText(int category, int64_t position, const char *message);

// How EngineErrorCallback shows a text to the user. The shell installs a
// message box; until then the text goes to standard error.
typedef void (*ErrorMessageBoxHook)(const std::string &text);
void SetErrorMessageBoxHook(ErrorMessageBoxHook hook);

}  // namespace tavro
