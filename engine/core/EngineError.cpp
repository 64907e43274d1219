#include "core/EngineError.h"

#include <atomic>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineErrorCount.h"

namespace {

// Registered once at start-up and read from any thread.
std::atomic<EngineErrorCallbackFn> errorCallback{nullptr};
std::atomic<void *> errorCallbackData{nullptr};
thread_local uint64_t threadErrors = 0;

}  // namespace

void SetEngineErrorCallback(EngineErrorCallbackFn fn, void *data) {
    errorCallbackData.store(data, std::memory_order_release);
    errorCallback.store(fn, std::memory_order_release);
}

EngineErrorCallbackFn GetEngineErrorCallback(void **data) {
    EngineErrorCallbackFn fn = errorCallback.load(std::memory_order_acquire);
    if (data) *data = errorCallbackData.load(std::memory_order_acquire);
    return fn;
}

uint64_t EngineErrorsOnThisThread() { return threadErrors; }

void EmitEngineErrorV(int category, int64_t position, const char *format, const tavro::FmtArg *args, int count) {
    ++threadErrors;
    void *data = nullptr;
    EngineErrorCallbackFn fn = GetEngineErrorCallback(&data);
    // Without a callback the message would be dropped; skip formatting it.
    if (!fn) return;
    const tavro::DynStringPtr msg(DynString::formatV(format, args, count));
    fn(data, category, position, msg->getCString());
}
