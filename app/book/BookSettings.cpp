#include "book/BookSettings.h"

#include "ui/core/Profile.h"

namespace tavro {

namespace {
BookSettings settings;
}

std::string BookSettings::settingsKey() const { return plat::SettingsKeyPath(profileName); }

std::string BookSettings::openFileListKey() const {
    return std::string(plat::kVendorKey) + "\\" + profileName + "\\OpenFileList";
}

const BookSettings &CurrentBookSettings() { return settings; }
BookSettings &MutableBookSettings() { return settings; }

}  // namespace tavro
