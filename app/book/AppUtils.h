#pragma once
// Application services shared by the book, the renderer and the shell:
// the engine's error sink, resource strings and text conversions.
// Drawing services shared by all books are in BookImages.h.
#include <cstddef>
#include <cstdint>
#include <string>

// The engine's error sink: formats the message with its category's name and
// shows only internal errors (category 7) to the user; the rest is dropped.
void EngineErrorCallback(void *data, int category, int64_t position, const char *message);

// The text of string resource id (empty when there is none).
std::u16string LoadResourceString(int id);
// The resource text as UTF-8 with its first "%s" replaced by the argument.
std::string FormatResourceString(int id, const std::string &argument);
// The script library's text (compiled in).
std::u16string LoadScriptLibraryText(void *module);
// Text of a file: UTF-8, UTF-16LE or UTF-16BE after a byte-order mark,
// else one character a byte, with CR and CR LF made LF.
std::u16string DecodeTextWithBom(const uint8_t *buffer, size_t length);
std::string WideToUtf8Text(const std::u16string &text);
class DynString;
// A PDF text string (PDFDocEncoding or UTF-16 with its mark) as wide text;
// empty for null.
std::u16string PdfTextToWide(const DynString *text);
// Words this program's command line reads as switches: a file handed to a
// new instance must never be one.
bool ReadsAsProgramSwitch(const std::string &arg);
// A file a document names, as an absolute path made lexically: a name
// beginning with "/" stands as it is, any other is joined to the folder of
// the document's path.
std::string ResolveDocumentPath(const std::string &documentPath, const std::string &name);
// Replaces every backslash by a slash; returns how many.
int BackslashToSlash(char *text);
// The system's text of an error number; 0 means the current errno.
std::u16string FormatSystemErrorText(int code);
// The program's version as "a,b,c,d" (at most 100 characters) into out;
// returns its length.
int GetModuleVersionText(void *module, std::u16string *out);

namespace tavro {

// The version compiled into the program.
constexpr int kProgramVersion[4] = {3, 0, 0, 0};

// "Name: message\n", or "Name (pos): message\n" for a position of 0 or more.
std::string FormatEngineErrorText(int category, int64_t position, const char *message);

// How EngineErrorCallback shows a text to the user on the user-interface
// thread: this hook when set, else a message box of the installed prompt,
// else standard error.
typedef void (*ErrorMessageBoxHook)(const std::string &text);
void SetErrorMessageBoxHook(ErrorMessageBoxHook hook);

// Texts reported on other threads (render workers) wait in a queue; the
// worker goes on at once and calls the waker, which the window layer
// installs to run ShowPendingEngineErrors on the user-interface thread.
typedef void (*UiThreadWaker)();
void SetUiThreadWaker(UiThreadWaker waker);
// Shows the queued texts (user-interface thread); returns how many.
int ShowPendingEngineErrors();

}  // namespace tavro
