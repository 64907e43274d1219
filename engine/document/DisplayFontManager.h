#pragma once
// Appearances built only to be drawn: form fields and free text that a
// file leaves without an appearance (or whose form asks for new ones) are
// shown as other readers show them, with nothing written to the file. The
// font manager writes with the fonts of the form's default resources, or
// Helvetica when the name is not there, and measures by their widths;
// the editor keeps the streams in memory.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/PDFValue.h"
#include "document/AnnotAppearanceEditor.h"
#include "document/CFontManager.h"

class GfxFont;
class XRefTable;

namespace tavro {

class DisplayFontManager final : public CFontManager {
public:
    explicit DisplayFontManager(XRefTable *xref);
    ~DisplayFontManager() override;
    DisplayFontManager(const DisplayFontManager &) = delete;
    DisplayFontManager &operator=(const DisplayFontManager &) = delete;

    double GetFontSize() const override { return size; }
    void SetFontSize(double s) override { size = s; }
    void SetTextColor(double r, double g, double b) override {
        color[0] = r;
        color[1] = g;
        color[2] = b;
    }
    int GetFontMode() const override { return mode; }
    void SetFontMode(int m) override { mode = m; }
    int GetFontFallback() const override { return fallback; }
    void SetFontFallback(int on) override { fallback = on; }
    void SetLineSpacing(int percent) override { lineSpacing = percent < 100 ? kDefaultLineSpacing : percent; }
    int SelectFontByResourceName(const PDFDict *fonts, const char *name, bool reset) override;
    int SelectFontForEngineFont(GfxFont *font) override;
    int WriteTextAppearance(TextLayoutCall &call, DynString *out) override;

private:
    static constexpr int kDefaultLineSpacing = 120;
    struct Encoded {
        std::string codes;  // hexadecimal digits
        double width = 0;   // in ems
    };
    // The font to write with: the selected one, else the standard one.
    bool ready();
    Encoded encode(const std::u16string &text) const;
    void dropFont();

    XRefTable *xref;
    double size = 12;
    double color[3] = {0, 0, 0};
    int mode = 0, fallback = 0, lineSpacing = kDefaultLineSpacing;
    std::string resourceName;  // the name in the Font resources
    PDFValue fontValue;        // as the resources hold it
    GfxFont *font = nullptr;   // one reference
    int codeBytes = 1;
    std::unordered_map<uint32_t, uint32_t> codeOf;  // Unicode to code
};

// Whether an appearance stream shows text (a field's value).
bool AppearanceDrawsText(const PDFValue &appearance, XRefTable *xref);

class DisplayAppearanceEditor final : public MemoryAppearanceEditor {
public:
    explicit DisplayAppearanceEditor(XRefTable *xref) : fonts(xref) {}
    CFontManager *GetFontManager() override { return &fonts; }

private:
    DisplayFontManager fonts;
};

}  // namespace tavro
