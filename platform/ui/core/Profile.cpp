#include "ui/core/Profile.h"

namespace plat {

const char kVendorKey[] = "SOFTWARE\\VESTRAL";

bool ReadDword(Profile &profile, std::string_view key, std::string_view name, uint32_t *out) {
    const std::optional<ProfileValue> value = profile.read(key, name);
    if (!value) return false;
    if (value->type == ValueType::Dword) *out = value->dword;
    return true;
}

bool ReadString(Profile &profile, std::string_view key, std::string_view name, std::string *out) {
    const std::optional<ProfileValue> value = profile.read(key, name);
    if (!value) return false;
    if (value->type == ValueType::String) *out = value->text;
    return true;
}

const char kReaderProfileName[] = "Tavro Reader3.0";
const char kEditorProfileName[] = "Tavro Editor3.0";

std::string ProfileKeyPath(std::string_view profileName, std::string_view subkey) {
    std::string path = kVendorKey;
    path += '\\';
    path += profileName;
    if (!subkey.empty()) {
        path += '\\';
        path += subkey;
    }
    return path;
}

std::string SettingsKeyPath(std::string_view profileName) { return ProfileKeyPath(profileName, "Settings"); }

}  // namespace plat
