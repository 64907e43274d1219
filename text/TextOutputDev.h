#pragma once
// The output device through which a page's text is collected: it ignores
// everything that is not text and turns every glyph the interpreter shows
// into a TextCharRec in device space (72 dpi, y downwards) for the current
// PageTextLayout. Replacement text of marked content and the rectangles of
// large image XObjects go into the layout too.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "device/OutputDev.h"
#include "text/PageTextLayout.h"

class GfxFont;
class XRefTable;

class TextOutputDev : public OutputDev {
public:
    TextOutputDev();
    ~TextOutputDev() override;

    bool isTopDown() override { return true; }
    bool wantsGlyphCalls() override { return true; }
    bool handlesTilingPatterns() override { return true; }
    bool handlesShadings() override { return true; }
    bool handlesFormReferences() override { return false; }
    bool takesImageXObjects() override { return true; }
    bool interpretsType3Glyphs() override { return false; }
    bool needsNonText() override { return false; }
    // Hidden text still numbers the glyphs after it; hidden images are no
    // image areas.
    bool needsHiddenCharCount() override { return true; }
    bool needsHiddenImages() override { return false; }

    void beginPage(int pageNum, GfxDrawState *state) override;
    void finishPage() override;
    void popState(GfxDrawState *state) override;
    void fontChanged(GfxDrawState *state) override;
    void showGlyph(GfxDrawState *state, double x, double y, double dx, double dy, double originX, double originY,
                   uint32_t code, int codeBytes, const uint32_t *unicode, int unicodeCount) override;
    void beginReplacementText(GfxDrawState *state, const uint32_t *text, int count) override;
    void endReplacementText(GfxDrawState *state) override;
    void countHiddenChars(int byteCount) override;
    void paintImageXObject(GfxDrawState *state, GfxXObject *image) override;
    bool isObjectVisible(double x0, double y0, double x1, double y1, int kind, const double *matrix,
                         GfxDrawState *state, const ObjRef *ref) override;
    bool wantsOperatorTrace() override { return false; }

    // The layout filled since the last call, after finishPage; the device
    // goes on with a new empty one.
    std::unique_ptr<PageTextLayout> takeTextLayout();
    // The current layout (for setting its order before a page is shown).
    PageTextLayout *getTextLayout() const { return layout.get(); }
    int isOk() const { return ok; }
    // The document's objects, for asking a font whether it has a ToUnicode
    // map; without them no font is taken to lack one.
    void setXRef(XRefTable *x) { xref = x; }

private:
    void updateFont(GfxDrawState *state);
    bool fontHasToUnicode(const GfxFont *font);
    // The font's glyph name when the font code found no Unicode for the
    // code (none, or the bare code with no ToUnicode map), else null.
    const char *unknownGlyphName(const GfxFont *font, uint32_t code, const uint32_t *unicode, int count);

    XRefTable *xref = nullptr;
    std::unordered_map<int64_t, bool> toUnicodeFonts;

    // keepWords comes first: the layout is constructed with it.
    int32_t keepWords = 1;
    std::unique_ptr<PageTextLayout> layout;
    int32_t ok = 0;
};
