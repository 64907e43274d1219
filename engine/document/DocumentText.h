#pragma once
// Text that a document supplies for something outside it: a program or
// file to launch and its parameters, another document to open, an address
// to submit to, a script, a media or attachment file name. The type keeps
// such text apart from the program's own: it is data to show the user or to
// hand to a checked service. The application asks before it launches or
// opens anything named here, never passes the text through a shell, and
// names a file after an attachment only through lastPathComponent().
#include <cstdint>
#include <memory>

#include "core/DynString.h"

namespace tavro {

class DocumentText {
public:
    DocumentText() = default;
    // Takes over s (may be null).
    explicit DocumentText(DynString *s) : text(s) {}
    DocumentText(const DocumentText &) = delete;
    DocumentText &operator=(const DocumentText &) = delete;

    // Replaces the text, taking over s.
    void reset(DynString *s) { text.reset(s); }
    void reset(std::unique_ptr<DynString> s) { text = std::move(s); }
    bool isSet() const { return text != nullptr; }
    // The bytes as the document has them (null when absent).
    const DynString *get() const { return text.get(); }

    // A new UTF-8 string (a text string decoded, other bytes as local text)
    // with what follows the last '/' or '\' of the text, control characters
    // dropped; empty when that is "", "." or "..".
    std::unique_ptr<DynString> lastPathComponent() const;

private:
    std::unique_ptr<DynString> text;
};

}  // namespace tavro
