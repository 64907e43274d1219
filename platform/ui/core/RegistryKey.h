#pragma once
// CRegistryKey: one key of the current user's profile, opened (and created
// when missing) for reading and writing, over the installed plat::Profile.
// When it cannot be opened every read leaves its output unchanged and every
// write does nothing.
#include <cstdint>
#include <string>
#include <vector>

namespace plat {
class Profile;
}

class CRegistryKey {
public:
    // States of the key.
    static constexpr int kStateFailed = 0;
    static constexpr int kStateOpen = 3;

    // Over the installed profile (plat::services().profile).
    explicit CRegistryKey(const std::string &keyPath);
    CRegistryKey(plat::Profile *profile, const std::string &keyPath);
    ~CRegistryKey() = default;

    bool IsOpen() const { return m_state == kStateOpen; }
    int GetState() const { return m_state; }
    const std::string &GetPath() const { return m_path; }

    // Reads only a DWORD value; *value is unchanged otherwise.
    void GetDword(const std::string &name, int *value) const;
    // Reads only a string value; value is unchanged otherwise.
    void GetString(const std::string &name, std::string &value) const;
    // Reads only a binary value; value is unchanged otherwise.
    void GetBinary(const std::string &name, std::vector<uint8_t> &value) const;
    // True when a value of that name exists, whatever its type.
    bool HasValue(const std::string &name) const;

    bool SetDword(const std::string &name, int value);
    bool SetString(const std::string &name, const std::string &value);
    bool SetBinary(const std::string &name, const std::vector<uint8_t> &value);
    bool DeleteValue(const std::string &name);

private:
    plat::Profile *m_profile = nullptr;  // null after a failed open
    std::string m_path;
    int m_state = kStateFailed;
};
