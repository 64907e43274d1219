#pragma once
// UTF-8 <-> UTF-16 for the platform layer: proper surrogate pairs for
// characters beyond U+FFFF; malformed input becomes U+FFFD.
#include <string>
#include <string_view>

namespace plat {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace plat
