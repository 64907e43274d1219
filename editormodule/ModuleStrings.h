#pragma once
// The editor module's own strings: English built in, Korean read from
// "TavroEditorModuleRes.kor" in the module's folder. Never merged with the
// program's table, whose ids mean other texts.
#include <string>
#include <unordered_map>

namespace tavro {

class ModuleStrings {
public:
    // The Korean table at path used before the English one; false (English
    // stays) when it cannot be read.
    bool LoadTable(const std::string &path);
    bool HasLoadedTable() const { return loaded_; }
    // The text of id (UTF-8), empty when neither table has it.
    std::string text(int id) const;

private:
    std::unordered_map<int, std::string> table_;
    bool loaded_ = false;
};

// The Korean table's file name beside the module.
constexpr const char *kModuleKoreanTable = "TavroEditorModuleRes.kor";

}  // namespace tavro
