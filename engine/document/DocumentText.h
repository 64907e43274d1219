#pragma once
// Text that a document supplies for something outside it: a program or
// file to launch and its parameters, another document to open, an address
// to submit to, a script, a media or attachment file name. The type keeps
// such text apart from the program's own: it is data to show the user or to
// hand to a checked service. The application asks before it launches or
// opens anything named here, never passes the text through a shell, and
// names a file after an attachment only through lastPathComponent().
#include <cstdint>

#include "core/DynString.h"

namespace tavro {

class DocumentText {
public:
    DocumentText() = default;
    // Takes over s (may be null).
    explicit DocumentText(DynString *s) : text(s) {}
    ~DocumentText() { DeleteDynString(text); }
    DocumentText(const DocumentText &) = delete;
    DocumentText &operator=(const DocumentText &) = delete;

    // Replaces the text, taking over s.
    void reset(DynString *s) {
        DeleteDynString(text);
        text = s;
    }
    bool isSet() const { return text != nullptr; }
    // The bytes as the document has them (null when absent).
    const DynString *get() const { return text; }

    // A new UTF-8 string (a text string decoded, other bytes as local text)
    // with what follows the last '/' or '\' of the text, control characters
    // dropped; empty when that is "", "." or "..".
    DynString *lastPathComponent() const;

private:
    DynString *text = nullptr;
};

}  // namespace tavro
