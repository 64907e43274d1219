#pragma once
// CIniFile: integer and string reads of one INI file (skin files), with the
// rules of the system's private profile functions: sections and keys without
// regard to case, the first of repeated keys wins, blanks around a value and
// one pair of surrounding quotes are dropped.
#include <map>
#include <string>
#include <vector>

class CIniFile {
public:
    explicit CIniFile(std::string path);
    ~CIniFile() = default;

    const std::string &GetPath() const { return m_path; }
    // The value, or def when the key is missing (at most 4095 characters).
    std::string GetString(const std::string &section, const std::string &key, const std::string &def) const;
    // The value as a decimal number (text that is none gives 0), or def when
    // the value is missing or empty.
    int GetInt(const std::string &section, const std::string &key, int def) const;
    // The sections' names as written, in file order, as far as they fill
    // kMaxSectionNameChars (each name with its terminator).
    std::vector<std::string> GetSectionNames() const;
    static constexpr size_t kMaxSectionNameChars = 4096;

private:
    void Load() const;
    const std::string *Find(const std::string &section, const std::string &key) const;

    std::string m_path;
    mutable bool m_loaded = false;
    mutable std::map<std::string, std::string> m_values;  // "section\nkey", folded
    mutable std::vector<std::string> m_sections;
};
