#pragma once
// The user-interface language: the "Lang" setting or the system's, and the
// Korean string table that "kor" loads from the program folder.
#include <string>

namespace tavro {

// The longest "Lang" value read.
constexpr size_t kMaxLanguageLength = 10;

// True when the messages locale of the environment (LC_ALL, LC_MESSAGES,
// LANG, the first one set) is Korean: "ko", "ko_KR.UTF-8", "ko@...".
bool SystemLanguageIsKorean();

// The setting (cut to its first ten characters) when not empty, else "kor"
// on a Korean system and "eng" elsewhere.
std::string ChooseLanguage(const std::string &setting, bool koreanSystem);

// "ko-kr", "en-us", "ja-jp" or "zh-cn" for kor, eng, jpn, chn in any case;
// "en-us" for anything else.
std::string LanguageLocaleName(const std::string &language);

// The Korean table file beside the program.
std::string KoreanTablePath(const std::string &programFolder);

// Loads the Korean table when the language is exactly "kor"; false when the
// language is another or the table cannot be read (English stays).
bool LoadLanguageTable(const std::string &language, const std::string &programFolder);

}  // namespace tavro
