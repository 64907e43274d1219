// PDF text strings and the UTF-8 conversions over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/Utf16.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/OutputEncodingMap.h"
#include "core/TextString.h"
#include "core/WideText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 1 << 16) return 0;
    const tavro::DynStringPtr owned(DynString::fromBytes(data, static_cast<int>(size)));
    DynString *text = owned.get();

    int n = DecodePDFTextString(text, nullptr, 0);
    char16_t small[8];
    if (DecodePDFTextString(text, small, 8) != n) abort();
    char16_t *wide = TextStringToWide(text);
    if (WideStrLen(wide) > n) abort();
    const tavro::DynStringPtr encoded(MakePDFTextString(wide, nullptr));
    const tavro::DynStringPtr utf8(WideToUtf8(wide));
    free(wide);

    const tavro::DynStringPtr textUtf8(TextStringToUtf8(text));
    for (const char *name : {"PDFDOC", "UCS-2"}) {
        OutputEncodingMap *map = tavro::FindBuiltinOutputEncodingMap(name);
        const tavro::DynStringPtr inEncoding(TextStringToEncoding(map, text, true, nullptr));
        map->release();
    }
    TextStringCursor cursor(text);
    if (cursor.compare(cursor) != 0) abort();
    FindWideInTextString(text, u"\xFF80"
                               "a");

    // The byte strings as NUL-terminated UTF-8.
    std::string chars(reinterpret_cast<const char *>(data), size);
    int units = Utf8ToUtf16(chars.c_str(), nullptr, 0);
    char16_t *w = Utf8ToWideAlloc(chars.c_str());
    if (WideStrLen(w) > units) abort();
    free(w);
    const tavro::DynStringPtr local(LocalTextToUtf8(chars.c_str()));
    CompareUtf8(chars.c_str(), "abc");

    std::u16string u16 = plat::Utf8ToUtf16(chars);
    std::string back = plat::Utf16ToUtf8(u16);
    if (plat::Utf8ToUtf16(back) != u16) abort();
    return 0;
}
