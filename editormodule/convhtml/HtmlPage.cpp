#include "editormodule/convhtml/HtmlPage.h"

#include <charconv>

#include "base/Utf16.h"

namespace tavro {
namespace {

// Lengths with two decimals and a point whatever the locale.
void AppendPixels(std::string &out, double v) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 2);
    out.append(buffer, ec == std::errc() ? end : buffer);
    out += "px";
}

// XML 1.0's Char production.
bool XmlAllows(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

void AppendBox(std::string &out, double left, double top, double width, double height) {
    out += "left:";
    AppendPixels(out, left);
    out += ";top:";
    AppendPixels(out, top);
    out += ";width:";
    AppendPixels(out, width);
    out += ";height:";
    AppendPixels(out, height);
}

}  // namespace

std::string XmlText(std::u32string_view text) {
    std::u16string units;
    std::string out;
    auto flush = [&] {
        out += plat::Utf16ToUtf8(units);
        units.clear();
    };
    for (char32_t c : text) {
        const char *entity = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '"' ? "&quot;" : nullptr;
        if (entity) {
            flush();
            out += entity;
        } else if (!XmlAllows(c)) {
            continue;
        } else if (c >= 0x10000) {
            units += char16_t(0xD800 + ((c - 0x10000) >> 10));
            units += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units += char16_t(c);
        }
    }
    flush();
    return out;
}

std::string BuildHtmlPage(std::string_view header, const HtmlPageLayout &page) {
    std::string out(header);
    out += "<body>\n<div class=\"base\" style=\"position:relative;overflow:hidden;";
    AppendBox(out, 0, 0, page.width, page.height);
    out += "\">\n<img src=\"";
    // The address is the converter's own ASCII name.
    out += XmlText(std::u32string(page.picture.begin(), page.picture.end()));
    out += "\" alt=\"\" style=\"position:absolute;";
    AppendBox(out, 0, 0, page.width, page.height);
    out += "\"/>\n";
    for (const HtmlWord &w : page.words) {
        const std::string text = XmlText(w.text);
        if (text.empty()) continue;
        out += "<div class=\"pos\" style=\"position:absolute;white-space:pre;color:transparent;";
        AppendBox(out, w.left, w.top, w.width, w.height);
        out += ";font-size:";
        AppendPixels(out, w.fontSize);
        out += ";line-height:";
        AppendPixels(out, w.height);
        out += "\">";
        out += text;
        out += "</div>\n";
    }
    out += "</div>\n</body>\n</html>\n";
    return out;
}

}  // namespace tavro
