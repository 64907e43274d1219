#include "view/tags/SystemCodePage.h"

#include <iconv.h>

#include <cstdlib>
#include <vector>

#include "base/Utf16.h"

namespace tavro {

namespace {

struct LanguagePage {
    const char *prefix;
    const char *codePage;
};

// Longest prefixes first.
const LanguagePage kLanguagePages[] = {
    {"zh_TW", "CP950"}, {"zh_HK", "CP950"}, {"zh", "CP936"},  {"ko", "CP949"},  {"ja", "CP932"},
    {"th", "CP874"},    {"ru", "CP1251"},   {"uk", "CP1251"}, {"bg", "CP1251"}, {"be", "CP1251"},
    {"pl", "CP1250"},   {"cs", "CP1250"},   {"hu", "CP1250"}, {"sk", "CP1250"}, {"ro", "CP1250"},
    {"el", "CP1253"},   {"tr", "CP1254"},   {"he", "CP1255"}, {"ar", "CP1256"}, {"vi", "CP1258"},
};

std::string ProcessLocale() {
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char *v = std::getenv(name); v && *v) return v;
    return {};
}

// Closes an iconv descriptor.
class Converter {
public:
    explicit Converter(const std::string &from) : cd(iconv_open("UTF-16LE", from.c_str())) {}
    ~Converter() {
        if (ok()) iconv_close(cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd; }

private:
    iconv_t cd;
};

}  // namespace

std::string LegacyCodePageFor(const std::string &locale) {
    for (const LanguagePage &p : kLanguagePages)
        if (locale.rfind(p.prefix, 0) == 0) return p.codePage;
    return "CP1252";
}

bool IsValidUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        size_t more = 0;
        unsigned min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, min = 0x10000;
        } else {
            return false;
        }
        if (i + more >= bytes.size()) return false;  // cut short
        unsigned value = c & (0x3F >> more);
        for (size_t k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(bytes[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            value = (value << 6) | (d & 0x3F);
        }
        if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

std::u16string SystemCodePageToUtf16(std::string_view bytes, const std::string &locale) {
    if (IsValidUtf8(bytes)) return plat::Utf8ToUtf16(bytes);
    Converter converter(LegacyCodePageFor(locale.empty() ? ProcessLocale() : locale));
    std::u16string out;
    if (!converter.ok()) {
        for (char c : bytes) out += char16_t(static_cast<unsigned char>(c));
        return out;
    }
    std::vector<char> in(bytes.begin(), bytes.end());
    // Every byte gives at most one UTF-16 unit pair.
    std::vector<char> buffer(bytes.size() * 4 + 4);
    char *src = in.data();
    size_t srcLeft = in.size();
    char *dst = buffer.data();
    size_t dstLeft = buffer.size();
    while (srcLeft > 0) {
        if (iconv(converter.get(), &src, &srcLeft, &dst, &dstLeft) != size_t(-1)) break;
        // A byte the code page has no character for: U+FFFD, then go on.
        if (dstLeft < 2) break;
        *dst++ = char(0xFD), *dst++ = char(0xFF), dstLeft -= 2;
        ++src, --srcLeft;
    }
    for (char *p = buffer.data(); p + 1 < dst; p += 2)
        out += char16_t(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
    return out;
}

}  // namespace tavro
