#pragma once
// The system clipboard: text, an image and formats registered by name.
#include "ui/core/Image.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

using Bytes = std::vector<uint8_t>;

// Everything put on the clipboard at once; what is left empty is absent.
struct ClipboardContents {
    std::optional<std::string> text;  // UTF-8
    std::optional<Image> image;
    std::map<std::string, Bytes> formats;  // by registered format name
};

class Clipboard {
public:
    virtual ~Clipboard() = default;

    // The same id for the same name for the life of the process; ids start at 0xC000.
    uint32_t registerFormat(std::string_view name);
    // The name of a registered id, empty for an unknown one.
    std::string formatName(uint32_t id) const;

    // Replaces the whole clipboard; false when the system refused it.
    virtual bool set(const ClipboardContents &contents) = 0;
    virtual void clear() = 0;
    virtual std::optional<std::string> text() const = 0;
    virtual std::optional<Image> image() const = 0;
    virtual std::optional<Bytes> data(std::string_view format) const = 0;
    virtual bool hasFormat(std::string_view format) const = 0;

    bool setText(std::string_view utf8);

    // Called on the user-interface thread after anyone changed the
    // clipboard (the listener of WM_CLIPBOARDUPDATE); 0 is never an id.
    using ListenerId = uint64_t;
    ListenerId addChangeListener(std::function<void()> changed);
    void removeChangeListener(ListenerId id);

protected:
    void notifyChanged();
    // Starts watching the system's clipboard (once, for the first listener).
    virtual void watchChanges() {}

private:
    mutable std::mutex mutex_;
    std::map<std::string, uint32_t, std::less<>> ids_;
    std::map<ListenerId, std::function<void()>> listeners_;
    ListenerId nextListener_ = 1;
    bool watching_ = false;
};

}  // namespace plat
