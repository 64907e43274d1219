#include "ui/core/Clipboard.h"

namespace plat {
namespace {

// Where registered formats begin, as on Windows.
constexpr uint32_t kFirstRegisteredFormat = 0xC000;

}  // namespace

uint32_t Clipboard::registerFormat(std::string_view name) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = ids_.find(name);
    if (it != ids_.end()) return it->second;
    const uint32_t id = kFirstRegisteredFormat + static_cast<uint32_t>(ids_.size());
    ids_.emplace(std::string(name), id);
    return id;
}

std::string Clipboard::formatName(uint32_t id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto &[name, known] : ids_)
        if (known == id) return name;
    return {};
}

bool Clipboard::setText(std::string_view utf8) {
    ClipboardContents contents;
    contents.text = std::string(utf8);
    return set(contents);
}

}  // namespace plat
