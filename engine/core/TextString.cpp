#include "core/TextString.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/Utf16.h"
#include "core/DynString.h"
#include "core/Memory.h"
#include "core/OutputEncodingMap.h"
#include "core/PDFDocEncoding.h"
#include "core/WideText.h"

TextStringCursor::TextStringCursor(const DynString *textA) : kind(0), text(textA) {
    if (textA && textA->hasUtf16BEMark())
        kind = 0xFEFF;
    else if (textA && textA->hasUtf16LEMark())
        kind = 0xFFFE;
}

int TextStringCursor::getLength() const {
    if (!text) return 0;
    return kind ? (text->getLength() - 2) / 2 : text->getLength();
}

char16_t TextStringCursor::unitAt(int i) const {
    if (i < 0 || i >= getLength()) return 0;
    const unsigned char *b = reinterpret_cast<const unsigned char *>(text->getCString());
    if (kind == 0xFEFF) return static_cast<char16_t>((b[2 + 2 * i] << 8) | b[3 + 2 * i]);
    if (kind == 0xFFFE) return static_cast<char16_t>((b[3 + 2 * i] << 8) | b[2 + 2 * i]);
    return static_cast<char16_t>(static_cast<signed char>(b[i]));
}

int TextStringCursor::compare(const TextStringCursor &other) const {
    int n1 = getLength(), n2 = other.getLength();
    for (int i = 0; i < n1 && i < n2; ++i) {
        char16_t a = unitAt(i), b = other.unitAt(i);
        if (a != b) return a < b ? -1 : 1;
    }
    if (n1 == n2) return 0;
    return n1 < n2 ? -1 : 1;
}

DynString *EncodeWideText(OutputEncodingMap *map, const char16_t *wide, int count, DynString *out) {
    if (!out) out = new DynString();
    if (!map || !wide) return out;
    char buf[8];
    for (int i = 0; i < count; ++i) {
        int n = map->mapUnicode(wide[i], buf);
        if (n > 0) out->appendBytes(buf, n);
    }
    return out;
}

DynString *MakePDFTextString(const char16_t *wide, const char *encodingName) {
    int n = WideStrLen(wide);
    if (n == 0) return new DynString();
    const char *name = encodingName;
    if (!name) name = IsPDFDocEncodable(wide, n) ? "PDFDOC" : "UCS-2";
    // The configuration's resident maps once it exists; the built-in pair
    // serves the text strings made before it (and in tools without one).
    OutputEncodingMap *map = tavro::FindOutputEncodingMap(name);
    DynString *out = new DynString();
    if (!map) return out;
    if (std::strcmp(name, "PDFDOC") != 0) out->appendBytes("\xFE\xFF", 2);
    EncodeWideText(map, wide, n, out);
    map->release();
    return out;
}

int DecodePDFTextString(const DynString *text, char16_t *out, int capacity) {
    TextStringCursor cur(text);
    const bool unicode = text && (text->hasUtf16BEMark() || text->hasUtf16LEMark());
    const unsigned char *bytes = text ? reinterpret_cast<const unsigned char *>(text->getCString()) : nullptr;
    // A UTF-8 text string starts with its byte order mark (PDF 2.0).
    const bool utf8 =
        !unicode && text && text->getLength() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
    const std::u16string decoded =
        utf8 ? plat::Utf8ToUtf16(std::string_view(text->getCString() + 3, size_t(text->getLength() - 3)))
             : std::u16string();
    const int len = utf8 ? int(decoded.size()) : cur.getLength();
    auto unit = [&](int i) -> char16_t {
        if (utf8) return decoded[size_t(i)];
        return unicode ? cur.unitAt(i) : DecodePDFDocChar(bytes[i]);
    };

    int n = 0;
    for (int i = 0; i < len; ++i) {
        char16_t u = unit(i);
        if (u == u'\r') {
            // CR LF and a lone CR both become one LF.
            if (i + 1 < len && unit(i + 1) == u'\n') ++i;
            u = u'\n';
        }
        if (out && n < capacity) out[n] = u;
        ++n;
    }
    if (out && n < capacity) out[n] = 0;
    return n;
}

char16_t *TextStringToWide(const DynString *text) {
    int n = DecodePDFTextString(text, nullptr, 0);
    char16_t *w = static_cast<char16_t *>(AllocArray(static_cast<long long>(n) + 1, sizeof(char16_t)));
    DecodePDFTextString(text, w, n + 1);
    return w;
}

char16_t *TextStringToWideTake(DynString *text) {
    char16_t *w = TextStringToWide(text);
    if (text) DeleteDynString(text);
    return w;
}

DynString *TextStringToUtf8(const DynString *text) {
    if (!text) return new DynString();
    if (text->hasUtf16BEMark() || text->hasUtf16LEMark()) {
        char16_t *w = TextStringToWide(text);
        DynString *out = WideToUtf8(w);
        free(w);
        return out;
    }
    return LocalTextToUtf8(text->getCString());
}

DynString *TextStringToEncoding(OutputEncodingMap *map, const DynString *text, bool xmlEscape, DynString *out) {
    if (!out) out = new DynString();
    if (!map || !text) return out;
    TextStringCursor cur(text);
    const bool unicode = text->hasUtf16BEMark() || text->hasUtf16LEMark();
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text->getCString());
    const int len = cur.getLength();
    char buf[8];
    for (int i = 0; i < len; ++i) {
        char16_t u = unicode ? cur.unitAt(i) : DecodePDFDocChar(bytes[i]);
        if (xmlEscape) {
            const char *entity = nullptr;
            switch (u) {
                case u'"': entity = "&quot;"; break;
                case u'&': entity = "&amp;"; break;
                case u'\'': entity = "&apos;"; break;
                case u'<': entity = "&lt;"; break;
                case u'>': entity = "&gt;"; break;
                default: break;
            }
            if (entity) {
                // Through the map too, so that wide output encodings stay whole.
                for (const char *p = entity; *p; ++p) {
                    int n = map->mapUnicode(static_cast<unsigned char>(*p), buf);
                    if (n > 0) out->appendBytes(buf, n);
                }
                continue;
            }
            if (u < 32) u = u' ';
        }
        int n = map->mapUnicode(u, buf);
        if (n > 0) out->appendBytes(buf, n);
    }
    return out;
}

int CompareWideWithTextString(const char16_t *wide, const DynString *text) {
    TextStringCursor cur(text);
    const int len = cur.getLength();
    const int wlen = WideStrLen(wide);
    for (int i = 0; i < wlen && i < len; ++i) {
        char16_t a = wide[i], b = cur.unitAt(i);
        if (a != b) return a < b ? -1 : 1;
    }
    if (wlen == len) return 0;
    return wlen < len ? -1 : 1;
}

int FindWideInTextString(const DynString *text, const char16_t *wide) {
    const int wlen = WideStrLen(wide);
    if (wlen == 0) return 0;
    TextStringCursor cur(text);
    const int len = cur.getLength();
    for (int start = 0; start + wlen <= len; ++start) {
        int i = 0;
        while (i < wlen && cur.unitAt(start + i) == wide[i]) ++i;
        if (i == wlen) return start;
    }
    return -1;
}
