#pragma once
// A profile that lives only in memory: for tests, and for a program that
// must not touch the user's settings.
#include "ui/core/ProfileData.h"

#include <mutex>

namespace plat {

class MemoryProfile : public Profile {
public:
    std::optional<ProfileValue> read(std::string_view key, std::string_view name) override;
    bool write(std::string_view key, std::string_view name, const ProfileValue &value) override;
    bool createKey(std::string_view key) override;
    bool keyExists(std::string_view key) override;
    std::vector<std::string> valueNames(std::string_view key) override;
    std::vector<std::string> subkeys(std::string_view key) override;
    bool deleteValue(std::string_view key, std::string_view name) override;
    bool deleteKey(std::string_view key) override;

private:
    std::mutex mutex_;
    ProfileData data_;
};

}  // namespace plat
