#include "document/DocumentText.h"

#include "core/DynStringPtr.h"
#include "core/TextString.h"

namespace tavro {

std::unique_ptr<DynString> DocumentText::lastPathComponent() const {
    auto out = std::make_unique<DynString>();
    if (!text) return out;
    const DynStringPtr utf8(TextStringToUtf8(text.get()));
    // UTF-8 never has '/' or '\\' inside a multi-byte character.
    const std::string_view all = utf8->view();
    const size_t cut = all.find_last_of("/\\");
    const std::string_view last = cut == std::string_view::npos ? all : all.substr(cut + 1);
    for (const char c : last) {
        // Control characters (and NUL) never reach a file name.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out->appendChar(c);
    }
    if (out->view() == "." || out->view() == "..") out->clear();
    return out;
}

}  // namespace tavro
