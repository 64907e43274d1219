#pragma once
// What appearance builds ask of the document-update editor's font manager:
// the text state they set around a job and the laying out of text into a
// box. The editor's manager implements it; a build without an editor has
// none and writes no text.
#include <cstdint>
#include <string>

class DynString;
class GfxFont;
class PDFDict;
class PDFValue;

namespace tavro {

// One text laid out in the box (x1, y1)-(x2, y2), and what the layout used.
struct TextLayoutCall {
    PDFValue *fontsUsed = nullptr;  // receives the Font resources written, or null
    const char16_t *text = nullptr;
    int length = 0;    // 0 or less: up to the first zero
    int flags = 0;     // CFontManager::Text... flags
    int comb = 0;      // comb cells, 0 for none
    int rotation = 0;  // the rotated writers only: 90, 180, 270, else 0
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Set by a layout that lays out text; left alone otherwise.
    double usedWidth = 0, usedHeight = 0, sizeUsed = 0;
};

// The text laid out in box (x1, y1, x2, y2) with the flags.
inline TextLayoutCall TextInBox(PDFValue *fontsUsed, const std::u16string &text, int flags, const double box[4]) {
    TextLayoutCall call;
    call.fontsUsed = fontsUsed;
    call.text = text.data();
    call.length = int(text.size());
    call.flags = flags;
    call.x1 = box[0], call.y1 = box[1], call.x2 = box[2], call.y2 = box[3];
    return call;
}

}  // namespace tavro

class CFontManager {
public:
    // Layout flags of WriteTextAppearance.
    enum : int {
        TextCenter = 0x1,
        TextRight = 0x2,
        TextVCenter = 0x4,
        TextBottom = 0x8,
        TextSingleLine = 0x20,
        TextNoClip = 0x100,
        TextUsedWidth = 0x400,
        TextBreakAnywhere = 0x2000000,
        TextFitSize = 0x4000000,
        TextFitWidthOnly = 0x8000000,
    };

    virtual ~CFontManager() = default;

    virtual double GetFontSize() const = 0;
    virtual void SetFontSize(double size) = 0;
    // In 0..1; builds set it before writing and back to black after.
    virtual void SetTextColor(double r, double g, double b) = 0;
    virtual int GetFontMode() const = 0;
    virtual void SetFontMode(int mode) = 0;
    virtual int GetFontFallback() const = 0;
    virtual void SetFontFallback(int on) = 0;
    // Percent of the font size; below 100 becomes 120.
    virtual void SetLineSpacing(int percent) = 0;
    // Selects the font named in fonts (a Font resource dictionary, or null)
    // for the next writing; gives its index, -1 when none. An empty name or
    // reset drops the temporary fonts first.
    virtual int SelectFontByResourceName(const PDFDict *fonts, const char *name, bool reset) = 0;
    // The font standing for a document font, or -1; with no font: drops
    // the temporary font entries.
    virtual int SelectFontForEngineFont(GfxFont *font) = 0;
    // Lays out the call's text in its box and appends it to out ("q", the
    // clip unless TextNoClip, the text's operators, "Q"); with no out it
    // only measures. The call receives the Font resources written, the used
    // width and height and the size used.
    virtual int WriteTextAppearance(tavro::TextLayoutCall &call, DynString *out) = 0;
    // The same turned by the call's rotation inside the box.
    virtual int WriteRotatedTextAppearance(tavro::TextLayoutCall &call, DynString *out) {
        return WriteTextAppearance(call, out);
    }
    // The fonts tried first for every document; gives their count.
    virtual int AddDefaultFonts() { return 0; }
    // Writes what the fonts used while finishing was deferred need.
    virtual void FinishFonts() {}
    virtual void SetDeferFinishing(bool on) { (void)on; }
    // While set, widget appearances use the manager's own fonts and never
    // those of the form's default resources.
    virtual bool GetOwnFontsOnly() const { return false; }
};
