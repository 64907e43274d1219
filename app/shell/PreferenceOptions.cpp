#include "shell/PreferenceOptions.h"

#include <strings.h>

#include "shell/ShellHelpers.h"

namespace tavro {

namespace {

constexpr size_t kOfferedLanguages = 3;

}  // namespace

std::vector<std::string> SplitOptions(const std::string &text) {
    std::vector<std::string> parts, options;
    SplitString(text, "|", parts);
    for (const std::string &p : parts)
        if (!p.empty()) options.push_back(p);
    return options;
}

std::vector<LanguageOption> LanguageOptions(const std::string &text) {
    std::vector<LanguageOption> options;
    for (const std::string &part : SplitOptions(text)) {
        if (options.size() == kOfferedLanguages) break;
        const size_t semi = part.find(';');
        options.push_back({part.substr(0, semi), semi == std::string::npos ? std::string() : part.substr(semi + 1)});
    }
    return options;
}

int LanguageOptionIndex(const std::vector<LanguageOption> &options, const std::string &lang) {
    for (size_t i = 0; i < options.size(); ++i)
        if (!options[i].code.empty() && strcasecmp(options[i].code.c_str(), lang.c_str()) == 0) return int(i);
    return 0;
}

}  // namespace tavro
