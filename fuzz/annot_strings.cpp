// Default-appearance and rich-text style strings over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "document/DefaultAppearance.h"
#include "document/RichTextStyle.h"

namespace {

std::string Written(const DefaultAppearance &da) { return tavro::DynStringPtr(da.toString())->toStdString(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 1 << 20) return 0;
    const tavro::DynStringPtr text(DynString::fromBytes(data, static_cast<int>(size)));

    DefaultAppearance da(text.get());
    double r = 0, g = 0, b = 0;
    da.getFillRGB(&r, &g, &b);
    da.getStrokeRGB(&r, &g, &b);
    da.getFontSize();
    da.getLeading();
    const tavro::DynStringPtr fontName(da.getFontName());
    // Writing back and reading again gives the same tokens.
    const std::string once = Written(da);
    DefaultAppearance reread(tavro::MakeDynString(std::string_view(once)).get());
    if (Written(reread) != once || reread.fontNameIndex != da.fontNameIndex || reread.fillIndex != da.fillIndex)
        abort();
    da.setFontName(once.c_str());
    da.setFontSize(9.75);
    da.setLeading(12);
    da.setFillRGB(0.5, 1, 0);
    da.setStrokeRGB(0, 0, 1);
    const tavro::DynStringPtr written(da.toString());

    for (bool keep : {false, true}) {
        RichTextStyle style(text.get(), nullptr, keep);
        style.getColor(&r, &g, &b);
        style.getTextAlign();
        style.getFontSize();
        style.getLineHeight();
        const tavro::DynStringPtr styleFont(style.getFontName());
        const tavro::DynStringPtr styleText(style.toString(nullptr, false));
        RichTextStyle derived(text.get(), &style, keep);
        derived.parseFontFamily(std::string(reinterpret_cast<const char *>(data), size).c_str());
        derived.setColor(0.2, 0.4, 2);
        const tavro::DynStringPtr derivedText(derived.toString(nullptr, true));
    }
    return 0;
}
