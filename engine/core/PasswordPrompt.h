#pragma once
// Asking the user for a document's open password. The engine has no
// windows: the application installs its dialog as a hook; without one,
// every prompt counts as cancelled.
#include <string>

namespace tavro {

// fileName is the document's full path (empty when unknown). Gives true
// and the typed text when the user pressed OK, false when cancelled.
typedef bool (*PasswordPromptHook)(void *data, const std::u16string &fileName, std::u16string *password);
void SetPasswordPromptHook(PasswordPromptHook hook, void *data);

// The first line of the dialog for a file name: false when the line is
// hidden (the document was opened from a copy under tempFolder); else true
// and line is format with its "%s" replaced by the name after the last
// "/", which is empty when the path has none.
bool PasswordPromptFileLine(const std::u16string &fileName, const std::u16string &tempFolder,
                            const std::u16string &format, std::u16string *line);

}  // namespace tavro

// Asks through the hook: true with the typed password as UTF-8 (no length
// limit) when the user pressed OK, else false with password untouched.
bool PromptDocumentPassword(const char *fileNameUtf8, std::string *password);
