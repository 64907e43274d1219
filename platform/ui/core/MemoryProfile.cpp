#include "ui/core/MemoryProfile.h"

namespace plat {

std::optional<ProfileValue> MemoryProfile::read(std::string_view key, std::string_view name) {
    std::lock_guard<std::mutex> lock(mutex_);
    const ProfileValue *v = data_.find(key, name);
    return v ? std::optional<ProfileValue>(*v) : std::nullopt;
}

bool MemoryProfile::write(std::string_view key, std::string_view name, const ProfileValue &value) {
    std::lock_guard<std::mutex> lock(mutex_);
    return data_.set(key, name, value);
}

bool MemoryProfile::createKey(std::string_view key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return data_.createKey(key);
}

bool MemoryProfile::keyExists(std::string_view key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return data_.hasKey(key);
}

std::vector<std::string> MemoryProfile::valueNames(std::string_view key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return data_.valueNames(key);
}

std::vector<std::string> MemoryProfile::subkeys(std::string_view key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return data_.subkeys(key);
}

bool MemoryProfile::deleteValue(std::string_view key, std::string_view name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return data_.removeValue(key, name);
}

bool MemoryProfile::deleteKey(std::string_view key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return data_.removeKey(key);
}

}  // namespace plat
