#include "core/ResourceText.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Utf16.h"
#include "tavro/ResourceStrings.h"

namespace {
std::atomic<tavro::ResourceTextHook> gHook{nullptr};
}

namespace tavro {

void SetResourceTextHook(ResourceTextHook hook) { gHook.store(hook); }

const char *ResourceTextUtf8(int id) {
    if (ResourceTextHook hook = gHook.load()) {
        if (const char *s = hook(id)) return s;
    }
    return FindResourceString(id);
}

DynString *Utf8ToMarkedUtf16BE(const char *utf8) {
    DynString *out = new DynString();
    std::u16string u = plat::Utf8ToUtf16(utf8 ? utf8 : "");
    out->appendChar(static_cast<char>(0xfe));
    out->appendChar(static_cast<char>(0xff));
    for (char16_t c : u) {
        out->appendChar(static_cast<char>(c >> 8));
        out->appendChar(static_cast<char>(c & 0xff));
    }
    return out;
}

}  // namespace tavro

DynString *LoadResourceGString(int id) {
    const char *text = tavro::ResourceTextUtf8(id);
    if (!text) return new DynString();
    return tavro::Utf8ToMarkedUtf16BE(text);
}

DynString *FormatResourceGString(int id, ...) {
    const char *text = tavro::ResourceTextUtf8(id);
    if (!text) return new DynString();
    va_list ap, ap2;
    va_start(ap, id);
    va_copy(ap2, ap);
    int n = vsnprintf(nullptr, 0, text, ap);
    va_end(ap);
    std::string formatted;
    if (n > 0) {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        vsnprintf(buf.data(), buf.size(), text, ap2);
        formatted.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(ap2);
    return tavro::Utf8ToMarkedUtf16BE(formatted.c_str());
}
