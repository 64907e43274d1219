// The event-notice page comes from the web: any bytes parse into keys and
// values and give a notice or none, within the page's size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/EventNotice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > tavro::kMaxEventPageBytes) return 0;
    const std::string page(reinterpret_cast<const char *>(data), size);
    for (const auto &[key, value] : tavro::ParseEventPage(page))
        if (key.empty() || value.empty() || key.size() + value.size() > size) std::abort();
    // A stored date from the same bytes' first line, and a fixed day.
    const std::string stored = page.substr(0, page.find('\n'));
    constexpr std::time_t kDay = 1767225600;  // 2026-01-01
    if (auto notice = tavro::DueEventNotice(page, stored, kDay))
        if (notice->message.size() > size || notice->url.size() > size) std::abort();
    (void)tavro::ParseStoredDate(stored, '.');
    return 0;
}
