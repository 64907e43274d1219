#pragma once
// The keys and values of a profile in memory, shared by the backends.
#include "ui/core/Profile.h"

#include <map>

namespace plat {

class ProfileData {
public:
    // A path without empty parts ("A\\\\B\\" is "A\\B"); empty when nothing is left.
    static std::string NormalisePath(std::string_view path);

    const ProfileValue *find(std::string_view key, std::string_view name) const;
    // False for an empty key path.
    bool set(std::string_view key, std::string_view name, ProfileValue value);
    bool createKey(std::string_view key);
    bool hasKey(std::string_view key) const;
    std::vector<std::string> valueNames(std::string_view key) const;
    std::vector<std::string> subkeys(std::string_view key) const;
    bool removeValue(std::string_view key, std::string_view name);
    bool removeKey(std::string_view key);

    struct Value {
        std::string name;
        ProfileValue value;
    };
    struct Key {
        std::string path;  // as first written
        std::vector<Value> values;
    };
    // Keys by folded path, so parents come before their subkeys.
    const std::map<std::string, Key> &keys() const { return keys_; }

private:
    Key *findKey(std::string_view key);
    const Key *findKey(std::string_view key) const;
    std::map<std::string, Key> keys_;
};

}  // namespace plat
