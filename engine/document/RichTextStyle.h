#pragma once
// A CSS-like style string (the DS of a free-text annotation, the style
// attributes of rich text): property names and values with the typed
// getters and setters the program needs. Properties it does not know stay
// in the table and are written back as they were.
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class DynString;
class PtrList;

class RichTextStyle {
public:
    // The properties of base (may be null), then those parsed from text
    // (may be null). Without keepEncoding, UTF-16 text and values in the
    // local code page are turned into UTF-8.
    RichTextStyle(const DynString *text, const RichTextStyle *base, bool keepEncoding);
    ~RichTextStyle() = default;
    RichTextStyle(const RichTextStyle &) = delete;
    RichTextStyle &operator=(const RichTextStyle &) = delete;
    void destroy() { delete this; }

    // Takes value; null removes the property.
    void setProperty(const char *name, DynString *value);
    // The stored value, or null.
    const std::string *getProperty(const char *name) const;
    int getPropertyCount() const { return int(entries.size()); }

    // Appends to out (a new string when null) and gives it. Without
    // keepUtf8, text that PDFDocEncoding cannot hold becomes UTF-16BE.
    DynString *toString(DynString *out, bool keepUtf8);

    bool getColor(double *r, double *g, double *b);
    void setColor(double r, double g, double b);
    // 0 left, 1 center, 2 right, 3 justify, -1 none.
    int getTextAlign() const;
    void setTextAlign(int align);
    double getFontSize() const;
    void setFontSize(double size);
    double getLineHeight() const;
    // The font to draw with, or null without a font-family.
    DynString *getFontName() const;
    // Family, style and weight from a name such as "Arial-BoldItalic".
    void parseFontFamily(const char *name);

private:
    void set(std::string_view name, std::string value);
    void remove(std::string_view name);
    void expandFontShorthand();

    // In insertion order, so a string written back keeps its order.
    std::vector<std::pair<std::string, std::string>> entries;
    std::unordered_map<std::string, size_t> index;
};

namespace tavro {
// Tokens of text between delimiter bytes; a token may be quoted with single
// or double quotation marks, which it keeps.
std::vector<std::string> SplitQuotedTokens(const char *delimiters, std::string_view text);
}  // namespace tavro
