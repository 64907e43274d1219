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

Clipboard::ListenerId Clipboard::addChangeListener(std::function<void()> changed) {
    if (!watching_) {
        watching_ = true;
        watchChanges();
    }
    const ListenerId id = nextListener_++;
    listeners_.emplace(id, std::move(changed));
    return id;
}

void Clipboard::removeChangeListener(ListenerId id) { listeners_.erase(id); }

void Clipboard::notifyChanged() {
    // A listener may remove itself or others while it runs.
    std::vector<ListenerId> ids;
    for (const auto &entry : listeners_) ids.push_back(entry.first);
    for (ListenerId id : ids)
        if (auto it = listeners_.find(id); it != listeners_.end()) {
            const std::function<void()> changed = it->second;
            changed();
        }
}

}  // namespace plat
