#pragma once
// The profile kept in one INI-style file, readable and editable by hand:
//
//   [SOFTWARE\VESTRAL\TavroReader\Settings]
//   "Zoom"=dword:00000064
//   "LastFolder"="/home/user/Documents"
//   "Columns"=hex:01,02,ff
//
// Every change re-reads the file under a lock and replaces it whole, so two
// writers (threads or processes) keep each other's values. A damaged file
// is reported once, kept beside the new one as NAME.damaged, and replaced by
// the values that could be read.
#include "ui/core/ProfileData.h"

#include <functional>
#include <mutex>
#include <sys/types.h>

namespace plat {

// Told, in words, that the profile file was damaged or could not be written.
using ProfileReporter = std::function<void(const std::string &message)>;

class IniProfile : public Profile {
public:
    // A null reporter writes to standard error.
    explicit IniProfile(std::string path, ProfileReporter reporter = nullptr);

    std::optional<ProfileValue> read(std::string_view key, std::string_view name) override;
    bool write(std::string_view key, std::string_view name, const ProfileValue &value) override;
    bool createKey(std::string_view key) override;
    bool keyExists(std::string_view key) override;
    std::vector<std::string> valueNames(std::string_view key) override;
    std::vector<std::string> subkeys(std::string_view key) override;
    bool deleteValue(std::string_view key, std::string_view name) override;
    bool deleteKey(std::string_view key) override;

    const std::string &path() const { return path_; }

private:
    // Loads the file again when it changed since the last load.
    void refresh();
    void load();
    // Re-reads, applies the change and replaces the file; false (and the
    // data as on disk) when the change could not be stored.
    bool change(const std::function<bool(ProfileData &)> &edit);
    void report(const std::string &message);

    std::string path_;
    ProfileReporter reporter_;
    std::mutex mutex_;
    ProfileData data_;
    bool loaded_ = false;
    // What the loaded file was, to notice a newer one.
    ino_t inode_ = 0;
    off_t size_ = -1;
    long long mtimeNs_ = 0;
};

// $XDG_CONFIG_HOME/TavroReader/profile.ini, with ~/.config when the variable
// is unset or not an absolute path.
std::string DefaultProfilePath();

// The text form of a profile and back; Parse returns false when any line
// could not be read, keeping the lines that could.
std::string FormatProfile(const ProfileData &data);
bool ParseProfile(std::string_view text, ProfileData *data);

}  // namespace plat
