#include "document/AnnotAppearanceFreeTextRich.h"

#include <atomic>

namespace tavro {
namespace {
std::atomic<const FreeTextWriterHooks *> installed{nullptr};
}  // namespace

void SetFreeTextWriterHooks(const FreeTextWriterHooks *hooks) { installed.store(hooks); }

const FreeTextWriterHooks *GetFreeTextWriterHooks() { return installed.load(); }

}  // namespace tavro
