#pragma once
// The registry profile: typed values (a DWORD, a string, binary) in keys
// named by backslash paths such as "SOFTWARE\VESTRAL\TavroReader\Settings".
// Key and value names compare without regard to ASCII case.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class ValueType { Dword, String, Binary };

struct ProfileValue {
    ValueType type = ValueType::String;
    uint32_t dword = 0;          // Dword
    std::string text;            // String, UTF-8
    std::vector<uint8_t> bytes;  // Binary

    static ProfileValue Dword(uint32_t v) { return {ValueType::Dword, v, {}, {}}; }
    static ProfileValue String(std::string v) { return {ValueType::String, 0, std::move(v), {}}; }
    static ProfileValue Binary(std::vector<uint8_t> v) { return {ValueType::Binary, 0, {}, std::move(v)}; }
    friend bool operator==(const ProfileValue &, const ProfileValue &) = default;
};

class Profile {
public:
    virtual ~Profile() = default;
    // Nothing when the key or the value is missing.
    virtual std::optional<ProfileValue> read(std::string_view key, std::string_view name) = 0;
    // Creates the key (and its parents) when missing; false when not stored.
    virtual bool write(std::string_view key, std::string_view name, const ProfileValue &value) = 0;
    virtual bool createKey(std::string_view key) = 0;
    virtual bool keyExists(std::string_view key) = 0;
    // Names in the order they were first written.
    virtual std::vector<std::string> valueNames(std::string_view key) = 0;
    // The names of the direct subkeys, sorted.
    virtual std::vector<std::string> subkeys(std::string_view key) = 0;
    // False when there was nothing to delete or the change was not stored.
    virtual bool deleteValue(std::string_view key, std::string_view name) = 0;
    // Deletes the key with all its values and subkeys.
    virtual bool deleteKey(std::string_view key) = 0;
};

// The reading rules of the Windows profile calls: true when the value exists, whatever its
// type; *out is replaced only by a value of the asked type.
bool ReadDword(Profile &profile, std::string_view key, std::string_view name, uint32_t *out);
bool ReadString(Profile &profile, std::string_view key, std::string_view name, std::string *out);

// "SOFTWARE\VESTRAL", under which every key of the program lives.
extern const char kVendorKey[];
// The reader's profile name, set at start-up.
extern const char kReaderProfileName[];  // "Tavro Reader3.0"
// The profile the settings key names until start-up sets the reader's.
extern const char kEditorProfileName[];  // "Tavro Editor3.0"
// "SOFTWARE\VESTRAL\" + profile name, then "\" + subkey when one is given
// ("Settings", "OpenFileList", "TrustedDocs\MultiMedia", ...).
std::string ProfileKeyPath(std::string_view profileName, std::string_view subkey = {});
// The settings key: ProfileKeyPath(profile name, "Settings").
std::string SettingsKeyPath(std::string_view profileName);

}  // namespace plat
