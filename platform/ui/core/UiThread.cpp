#include "ui/core/UiThread.h"

#include <atomic>
#include <thread>

namespace plat {
namespace {

// Static initialisation runs on the thread that starts the process.
std::atomic<std::thread::id> uiThread{std::this_thread::get_id()};

}  // namespace

void MarkUiThread() { uiThread.store(std::this_thread::get_id()); }
bool IsUiThread() { return uiThread.load() == std::this_thread::get_id(); }

}  // namespace plat
