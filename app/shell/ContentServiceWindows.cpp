#include "shell/ContentServiceWindows.h"

#include <atomic>

namespace tavro {
namespace {

std::atomic<ContentServiceWindows *> gWindows{nullptr};

}  // namespace

void SetContentServiceWindows(ContentServiceWindows *windows) { gWindows = windows; }

ContentServiceWindows *GetContentServiceWindows() { return gWindows; }

}  // namespace tavro
