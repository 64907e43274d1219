#include "forms/FormText.h"

#include <cstdlib>

#include "core/DynString.h"
#include "core/TextString.h"
#include "platform/base/Utf16.h"

namespace tavro {

std::u16string TextStringToU16(const DynString *text) {
    if (!text) return std::u16string();
    char16_t *wide = TextStringToWide(text);
    std::u16string out = wide ? std::u16string(wide) : std::u16string();
    free(wide);
    return out;
}

std::string TextStringToUtf8String(const DynString *text) {
    return text ? plat::Utf16ToUtf8(TextStringToU16(text)) : "";
}

DynString *MakeUcs2TextString(std::u16string_view text) {
    DynString *out = DynString::fromBytes("\xFE\xFF", 2);
    for (char16_t c : text) {
        out->appendChar(char(c >> 8));
        out->appendChar(char(c & 0xFF));
    }
    return out;
}

}  // namespace tavro
