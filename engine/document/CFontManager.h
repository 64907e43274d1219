#pragma once
// What appearance builds ask of the document-update editor's font manager:
// the text state they set around a job and the laying out of text into a
// box. The editor's manager implements it; a build without an editor has
// none and writes no text.
#include <cstdint>

class DynString;
class GfxFont;
class PDFDict;
class PDFValue;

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
    // Lays out the text in the box x1, y1, x2, y2 and appends it to out ("q",
    // the clip unless TextNoClip, the text's operators, "Q"); with no out it
    // only measures. fontsUsed receives the Font resources written; the
    // outputs (each may be null) give the used width and height and the
    // size used. comb is the comb cell count, 0 for none.
    virtual int WriteTextAppearance(PDFValue *fontsUsed, DynString *out, const char16_t *text, int length, int flags,
                                    double *usedWidth, double *usedHeight, double *sizeUsed, int comb, double x1,
                                    double y1, double x2, double y2) = 0;
    // The same turned by rotation (90, 180, 270, else 0) inside the box.
    virtual int WriteRotatedTextAppearance(PDFValue *fontsUsed, DynString *out, const char16_t *text, int length,
                                           int rotation, int flags, int comb, double x1, double y1, double x2,
                                           double y2) {
        (void)rotation;
        return WriteTextAppearance(fontsUsed, out, text, length, flags, nullptr, nullptr, nullptr, comb, x1, y1, x2,
                                   y2);
    }
    // The fonts tried first for every document; gives their count.
    virtual int AddDefaultFonts() { return 0; }
    // Writes what the fonts used while finishing was deferred need.
    virtual void FinishFonts() {}
    virtual void SetDeferFinishing(bool on) { (void)on; }
};
