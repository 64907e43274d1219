#include "annotations/richedit/AnnotStyleNames.h"

#include <algorithm>
#include <cctype>

#include "annotations/model/CTavroAnnotation.h"
#include "base/Utf16.h"
#include "content/font/FontSource.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"

namespace {

bool SameLetters(const std::u16string &a, const char *b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (a[i] > 0x7F || std::tolower(int(a[i])) != std::tolower(int(b[i]))) return false;
    return i == a.size() && !b[i];
}

}  // namespace

std::u16string ResolveFontStyleName(const std::u16string &name) {
    const auto trimmed = [](char16_t c) { return c == u'\'' || c == u'"' || c == u' '; };
    size_t start = 0, end = name.size();
    while (start < end && trimmed(name[start])) ++start;
    while (end > start && trimmed(name[end - 1])) --end;
    const std::u16string whole = name.substr(start, end - start);
    std::u16string family = whole, style;
    const size_t separator = whole.find_first_of(u"-,");
    if (separator != std::u16string::npos && separator > 0) {
        size_t at = whole.rfind(u'-');
        if (at == std::u16string::npos) at = whole.rfind(u',');
        family = whole.substr(0, at);
        style = whole.substr(at + 1);
    }
    bool bold = false, italic = false;
    if (SameLetters(style, "Bold")) {
        bold = true;
    } else if (SameLetters(style, "Italic") || SameLetters(style, "Oblique")) {
        italic = true;
    } else if (SameLetters(style, "BoldItalic") || SameLetters(style, "BoldOblique")) {
        bold = italic = true;
    }
    const std::string utf8 = plat::Utf16ToUtf8(family);
    if (IsBase14FontName(utf8.c_str())) {
        const tavro::DynStringPtr standard(NormalizeBase14FontName(utf8.c_str(), bold, italic));
        if (standard) return plat::Utf8ToUtf16(standard->getCString());
    }
    if (bold || italic) return family + u"-" + (bold ? u"Bold" : u"") + (italic ? u"Italic" : u"");
    return whole;
}

bool AnnotHasLineColor(const CTavroAnnotation *model, bool fileAttachmentsEditable) {
    if (!model) return false;
    if (model->HasBorderWidth()) return true;
    switch (model->type) {
        case kAnnotHighlight:
        case kAnnotStickyNote:
        case kAnnotUnderline:
        case kAnnotStrikeOut: return true;
        case kAnnotFileAttach:
        case kAnnotSound: return fileAttachmentsEditable;
        default: return false;
    }
}
