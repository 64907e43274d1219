#include "shell/ShellLanguage.h"

#include <cstdlib>

#include "tavro/ResourceStrings.h"

namespace tavro {
namespace {

std::string Lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

}  // namespace

bool SystemLanguageIsKorean() {
    const char *locale = nullptr;
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *v = getenv(name);
        if (v && *v) {
            locale = v;
            break;
        }
    }
    if (!locale) return false;
    const std::string l = Lower(locale);
    return l.rfind("ko", 0) == 0 && (l.size() == 2 || l[2] == '_' || l[2] == '.' || l[2] == '@' || l[2] == '-');
}

std::string ChooseLanguage(const std::string &setting, bool koreanSystem) {
    if (!setting.empty()) return setting.substr(0, kMaxLanguageLength);
    return koreanSystem ? "kor" : "eng";
}

std::string LanguageLocaleName(const std::string &language) {
    const std::string l = Lower(language);
    if (l == "kor") return "ko-kr";
    if (l == "jpn") return "ja-jp";
    if (l == "chn") return "zh-cn";
    return "en-us";
}

std::string KoreanTablePath(const std::string &programFolder) { return programFolder + "/TavroReaderRes.kor"; }

bool LoadLanguageTable(const std::string &language, const std::string &programFolder) {
    if (language != "kor") return false;
    return LoadStringTable(KoreanTablePath(programFolder));
}

}  // namespace tavro
