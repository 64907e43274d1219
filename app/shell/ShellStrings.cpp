#include "shell/ShellStrings.h"

#include "tavro/ResourceStrings.h"

namespace tavro {

std::string ShellString(int id, const char *fallback) {
    const char *text = FindResourceString(id);
    return text ? text : fallback ? fallback : "";
}

std::string FormatShellString(const std::string &format, const std::string &arg) {
    size_t at = format.find("%s");
    if (at == std::string::npos) return format;
    return format.substr(0, at) + arg + format.substr(at + 2);
}

}  // namespace tavro
