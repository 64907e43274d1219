#include "ui/core/IniFile.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>

namespace {

// Skin files are a few kilobytes; reading stops here.
constexpr std::streamsize kMaxIniBytes = 4 * 1024 * 1024;
// What one read returns at most, as the system's profile functions do.
constexpr size_t kMaxValueChars = 4095;

std::string Fold(std::string s) {
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string &s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::string MapKey(const std::string &section, const std::string &key) {
    return Fold(Trim(section)) + '\n' + Fold(Trim(key));
}

}  // namespace

CIniFile::CIniFile(std::string path) : m_path(std::move(path)) {}

void CIniFile::Load() const {
    if (m_loaded) return;
    m_loaded = true;
    std::ifstream in(m_path, std::ios::binary);
    if (!in) return;
    std::string text(static_cast<size_t>(kMaxIniBytes), '\0');
    in.read(text.data(), kMaxIniBytes);
    text.resize(static_cast<size_t>(in.gcount()));
    std::string section;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = std::min(text.find('\n', pos), text.size());
        const std::string line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            section = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            m_sections.push_back(section);
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string value = Trim(line.substr(eq + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        m_values.try_emplace(MapKey(section, line.substr(0, eq)), std::move(value));
    }
}

std::vector<std::string> CIniFile::GetSectionNames() const {
    Load();
    std::vector<std::string> names;
    size_t used = 0;
    for (const std::string &name : m_sections) {
        if (used + name.size() + 1 > kMaxSectionNameChars) break;
        used += name.size() + 1;
        names.push_back(name);
    }
    return names;
}

const std::string *CIniFile::Find(const std::string &section, const std::string &key) const {
    Load();
    auto it = m_values.find(MapKey(section, key));
    return it == m_values.end() ? nullptr : &it->second;
}

std::string CIniFile::GetString(const std::string &section, const std::string &key, const std::string &def) const {
    const std::string *v = Find(section, key);
    if (!v) return def.substr(0, kMaxValueChars);
    return v->substr(0, kMaxValueChars);
}

int CIniFile::GetInt(const std::string &section, const std::string &key, int def) const {
    const std::string *v = Find(section, key);
    if (!v || v->empty()) return def;
    const long n = std::strtol(v->c_str(), nullptr, 10);
    // Out of range saturates, as the wide-character conversion does.
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}
