#include "ui/core/ProfileData.h"

#include <algorithm>
#include <cctype>

namespace plat {
namespace {

std::string Fold(std::string_view s) {
    std::string out(s);
    for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool SameName(std::string_view a, std::string_view b) { return a.size() == b.size() && Fold(a) == Fold(b); }

}  // namespace

std::string ProfileData::NormalisePath(std::string_view path) {
    std::string out;
    size_t i = 0;
    while (i < path.size()) {
        const size_t end = std::min(path.find('\\', i), path.size());
        if (end > i) {
            if (!out.empty()) out += '\\';
            out.append(path.substr(i, end - i));
        }
        i = end + 1;
    }
    return out;
}

ProfileData::Key *ProfileData::findKey(std::string_view key) {
    auto it = keys_.find(Fold(NormalisePath(key)));
    return it == keys_.end() ? nullptr : &it->second;
}

const ProfileData::Key *ProfileData::findKey(std::string_view key) const {
    return const_cast<ProfileData *>(this)->findKey(key);
}

const ProfileValue *ProfileData::find(std::string_view key, std::string_view name) const {
    const Key *k = findKey(key);
    if (!k) return nullptr;
    for (const Value &v : k->values)
        if (SameName(v.name, name)) return &v.value;
    return nullptr;
}

bool ProfileData::createKey(std::string_view key) {
    const std::string path = NormalisePath(key);
    if (path.empty()) return false;
    // Parents first, so every key a path names exists.
    size_t end = 0;
    while (end != std::string::npos) {
        end = path.find('\\', end + 1);
        const std::string part = path.substr(0, end);
        keys_.try_emplace(Fold(part), Key{part, {}});
    }
    return true;
}

bool ProfileData::hasKey(std::string_view key) const { return findKey(key) != nullptr; }

bool ProfileData::set(std::string_view key, std::string_view name, ProfileValue value) {
    if (!createKey(key)) return false;
    Key *k = findKey(key);
    for (Value &v : k->values)
        if (SameName(v.name, name)) {
            v.value = std::move(value);
            return true;
        }
    k->values.push_back({std::string(name), std::move(value)});
    return true;
}

std::vector<std::string> ProfileData::valueNames(std::string_view key) const {
    std::vector<std::string> names;
    if (const Key *k = findKey(key))
        for (const Value &v : k->values) names.push_back(v.name);
    return names;
}

std::vector<std::string> ProfileData::subkeys(std::string_view key) const {
    const std::string prefix = Fold(NormalisePath(key)) + '\\';
    std::vector<std::string> names;
    for (auto it = keys_.lower_bound(prefix); it != keys_.end() && it->first.starts_with(prefix); ++it) {
        const std::string rest = it->second.path.substr(prefix.size());
        if (rest.find('\\') == std::string::npos) names.push_back(rest);
    }
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) { return Fold(a) < Fold(b); });
    return names;
}

bool ProfileData::removeValue(std::string_view key, std::string_view name) {
    Key *k = findKey(key);
    if (!k) return false;
    auto it = std::find_if(k->values.begin(), k->values.end(), [&](const Value &v) { return SameName(v.name, name); });
    if (it == k->values.end()) return false;
    k->values.erase(it);
    return true;
}

bool ProfileData::removeKey(std::string_view key) {
    const std::string folded = Fold(NormalisePath(key));
    if (folded.empty() || !keys_.count(folded)) return false;
    const std::string prefix = folded + '\\';
    for (auto it = keys_.lower_bound(prefix); it != keys_.end() && it->first.starts_with(prefix);) it = keys_.erase(it);
    keys_.erase(folded);
    return true;
}

}  // namespace plat
