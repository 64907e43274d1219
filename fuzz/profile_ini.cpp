// The settings file: any text parses without harm, and what the parser kept
// writes back as a file that reads cleanly into the same text.
#include "ui/core/IniProfile.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    plat::ProfileData parsed;
    plat::ParseProfile(text, &parsed);
    const std::string written = plat::FormatProfile(parsed);
    plat::ProfileData again;
    if (!plat::ParseProfile(written, &again)) __builtin_trap();
    if (plat::FormatProfile(again) != written) __builtin_trap();
    return 0;
}
