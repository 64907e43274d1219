#pragma once
// Text in "the system code page" of tag files written on other systems:
// UTF-8 when the bytes are valid UTF-8, else the legacy code page of the
// locale's language.
#include <string>
#include <string_view>

namespace tavro {

// The iconv name of the legacy code page of a locale name ("ko_KR.UTF-8"
// gives "CP949"); "CP1252" for languages without their own.
std::string LegacyCodePageFor(const std::string &locale);
bool IsValidUtf8(std::string_view bytes);
// Bytes as wide text through the locale's code page (LC_ALL, LC_CTYPE, LANG
// when locale is empty).
std::u16string SystemCodePageToUtf16(std::string_view bytes, const std::string &locale = {});

}  // namespace tavro
