#pragma once
// The font manager of one document's editing service: the candidate fonts
// of written text, the faces they come from, the text state of the
// writers, font selection by name, collection or document font, the plain
// text writer and the finishing of the fonts written with.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/RefPtr.h"
#include "document/CFontManager.h"
#include "writer/RichTextDoc.h"
#include "writer/fonts/EmbedFont.h"

class CDocUpdateEditor;
class SharedFontEngine;
class XBuffer;
struct FT_LibraryRec_;

namespace tavro {

// The UCS-2 CMap of a collection's Unicode text, or null for another.
const char *CollectionCMapName(const char *collection);
// The collection of the system's language: Korean, Japanese, traditional
// and simplified Chinese, else null.
const char *CollectionForLanguage(int langId);

}  // namespace tavro

const char *CollectionFromFontName(const char *name);
// Empty when the system font table does not know the name.
std::string MakeStyledFontName(const char *name);
std::string StripSubsetTag(const std::string &name);
bool IsLineBreakBetween(uint32_t a, uint32_t b);

namespace tavro {

// A glyph code in hexadecimal: four digits for a two-byte font, else two.
void PutGlyphCode(XBuffer *out, uint16_t glyph, bool composite);

// Rich text cells laid out in the box (x1, y1)-(x2, y2), and what the
// layout used.
struct RichTextLayoutCall {
    PDFValue *fontsUsed = nullptr;  // receives the Font resources written, or null
    const RichTextCell *cells = nullptr;
    int count = 0;
    int flags = 0;     // CFontManager::Text... flags
    int rotation = 0;  // the rotated writers only: 90, 180, 270, else 0
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Set by the layout.
    double usedWidth = 0, usedHeight = 0;
    // [0] the largest left and [2] the largest right overhang of italic
    // glyphs; [1] and [3] are left alone.
    double overhang[4] = {0, 0, 0, 0};
};

class FontManager final : public CFontManager, public RichTextFontMetrics {
public:
    explicit FontManager(CDocUpdateEditor *editor);
    ~FontManager() override;
    FontManager(const FontManager &) = delete;
    FontManager &operator=(const FontManager &) = delete;

    // --- the appearance builds' interface
    double GetFontSize() const override { return fontSize; }
    void SetFontSize(double size) override { fontSize = size; }
    void SetTextColor(double r, double g, double b) override {
        color[0] = r;
        color[1] = g;
        color[2] = b;
    }
    int GetFontMode() const override { return fontMode; }
    void SetFontMode(int mode) override { fontMode = mode; }
    int GetFontFallback() const override { return standardInMode2 ? 1 : 0; }
    void SetFontFallback(int on) override { standardInMode2 = on != 0; }
    void SetLineSpacing(int percent) override { lineSpacing = percent < 100 ? kDefaultLineSpacing : percent; }
    int SelectFontByResourceName(const PDFDict *fonts, const char *name, bool reset) override;
    int SelectFontForEngineFont(GfxFont *font) override;
    int WriteTextAppearance(TextLayoutCall &call, DynString *out) override;
    int WriteRotatedTextAppearance(TextLayoutCall &call, DynString *out) override;
    int AddDefaultFonts() override;
    void FinishFonts() override;
    void SetDeferFinishing(bool on) override { deferFinishing = on; }
    bool GetOwnFontsOnly() const override { return ownFontsOnly; }

    // --- settings
    void SetDefaultCollection(const char *collection) { defaultCollection = collection ? collection : ""; }
    // The document's font engine, shared with its output devices, from
    // which document fonts are drawn; one reference is held.
    void SetSharedFontEngine(SharedFontEngine *engine);
    const std::string &GetDefaultCollection() const { return defaultCollection; }

    // --- fonts
    // The face (owned by the cache) or null; check refuses faces whose
    // licence forbids embedding or subsetting, or allows bitmaps only.
    FT_Face OpenFontFace(const char *path, int faceIndex, bool check);
    CEmbedFont *AddFont(const char *name, const char *collection, const char *encoding, bool allowSubstitute);
    CEmbedFont *AddStandardFont(const char *name, const char *encoding);
    int GetFontCount() const { return int(fonts.size()); }
    CEmbedFont *GetFont(int index) const {
        return index >= 0 && index < int(fonts.size()) ? fonts[size_t(index)].get() : nullptr;
    }
    const std::vector<int32_t> &GetPreferredFonts() const { return preferred; }

    // --- selection and substitution
    int SelectFont(const char *name, const char *encoding, const char *resourceName);
    int SelectFontForCollection(const char *collection, const char *name, bool allowSubstitute);
    // Empty when none.
    std::string GetFontResourceName(const char *name, const char *resourceName);
    std::string GetDefaultFontResourceName(const char *name);
    bool HasGlyph(int index, uint32_t u) const;
    // The advance of a code in the document font at index, 1/1000 em; 0
    // for an index outside the list or a font of another kind.
    int GetEngineCodeWidth(int index, uint32_t code) const;
    // Exact is set when the name stands for the font itself.
    std::string GetSubstituteFontName(int index, const char16_t *text, int length, bool *exact);
    // nameTried: the installed font of the font's own name was already
    // looked at (and did not do).
    std::string MapToSubstituteFont(GfxFont *font, const char16_t *text, int length, bool *exact,
                                    bool nameTried = false);
    void ResetTemporaryFonts();
    // While held, resetting keeps the document fonts: a captured text block
    // names them by index in its styles for as long as it is edited, over
    // the appearance builds that reset after every layout.
    void HoldDocumentFonts(bool hold) { documentFontsHeld = hold; }

    // --- writing
    int WriteTextAppearance(TextLayoutCall &call, XBuffer *out);
    int WriteRotatedTextAppearance(TextLayoutCall &call, XBuffer *out);
    int WriteSpan(XBuffer *out, const char16_t *text, const uint16_t *glyphs, const double *advances,
                  const int32_t *fontIndices, int *currentFont, int first, int last, bool rightToLeft, double x,
                  double y, double size);
    int WriteGlyphRun(CEmbedFont *font, XBuffer *out, const uint16_t *glyphs, int count, const double *advances,
                      double x, double y);

    // --- rich text: each cell in its own style (RichTextAppearance.cpp)
    // Lays out the call's cells in its box (origin at its top-left corner:
    // callers pass x1 = 0 and y2 = 0) and writes them to out, or only
    // measures without out. Of the flags, centre and bottom, no clip and
    // break anywhere are used; alignment otherwise comes from the styles.
    int WriteRichTextAppearance(RichTextLayoutCall &call, XBuffer *out);
    int WriteRichTextAppearance(RichTextLayoutCall &call, DynString *out);
    // The same turned by the call's rotation inside the box.
    int WriteRotatedRichTextAppearance(RichTextLayoutCall &call, XBuffer *out);
    int WriteRotatedRichTextAppearance(RichTextLayoutCall &call, DynString *out);
    int GetFontHeight(int index) const override;

    // Whether the font passes the mode rule.
    bool PassesModeRule(const CEmbedFont *font) const;

    static constexpr int kDefaultLineSpacing = 120;

    // --- text state (callers set and restore these around a job)
    double fontSize = 12.0;
    int32_t horizontalScale = 100;
    int32_t charSpacing = 0;
    int32_t wordSpacing = 0;
    int32_t lineSpacing = kDefaultLineSpacing;
    bool simulatedBold = false;
    bool simulatedItalic = false;
    int32_t renderMode = 0;
    double strokeWidth = 0;
    double color[3] = {0, 0, 0};
    int32_t fontMode = 1;
    bool deferFinishing = false;
    bool standardInMode2 = false;
    bool defaultEmbeddingPresent = false;
    // Widgets leave the form's default-resource fonts alone while set.
    bool ownFontsOnly = false;
    bool documentFontsHeld = false;

    // Optional results of a layout, set by the caller before it and read
    // after it.
    struct Box {
        double left, bottom, right, top;
    };
    struct LineRange {
        int32_t first, last;
    };
    struct LineBox {
        double x, baseline, descent, ascent;
    };
    std::unique_ptr<std::vector<Box>> charBoxes;
    std::unique_ptr<std::vector<LineRange>> lineRanges;
    std::unique_ptr<std::vector<Box>> bounds;
    std::unique_ptr<std::vector<LineBox>> lineBoxes;
    // The in-place editor's request for a baseline layout of free text,
    // with the first box of its request (the text's offset from P1).
    bool baselineRequest = false;
    Box baselineBox{0, 0, 0, 0};
    // The in-place editor's rich text, laid out in place of the RC of the
    // free text it builds while set.
    const CRichTextDoc *editedText = nullptr;

private:
    // The stages of the plain text writer over one layout: font choice,
    // metrics, line breaking and emitting (TextAppearance.cpp).
    struct TextLayout;
    // The call's text with its line ends made plain; false when there is
    // nothing to lay out.
    bool ReadLayoutText(TextLayout &t, const TextLayoutCall &call);
    // A font for every character, then the main font and the fonts of
    // characters none had.
    void ChooseCharFonts(TextLayout &t);
    void ChooseMainFont(TextLayout &t);
    void FillMissingFonts(TextLayout &t);
    // Resources, ascent and descent, glyphs and widths of the fonts chosen.
    void MeasureGlyphs(TextLayout &t, PDFValue *fontsUsed);
    void WriteTextPrologue(TextLayout &t, const TextLayoutCall &call);
    // The scaled advances at size (1/100 point) with their spacing.
    void SpaceText(TextLayout &t, int size);
    void WriteCharSpacing(TextLayout &t, int size);
    int WriteSingleLine(TextLayout &t, TextLayoutCall &call);
    // The fitted size of a single line, when fitting is asked.
    void FitSingleLine(TextLayout &t);
    void WriteCombCells(TextLayout &t, const TextLayoutCall &call, double y);
    // The lines at size; gives their total height.
    int64_t BreakLines(TextLayout &t, int size);
    // The lines at the size that fits; gives their total height.
    int64_t FitLines(TextLayout &t);
    int WriteLines(TextLayout &t, TextLayoutCall &call, int64_t total);

    // The same for rich text (RichTextAppearance.cpp).
    struct RichLine;
    struct RichRunState;
    struct RichLayout;
    void ReadRichCells(RichLayout &t);
    void ChooseRichFonts(RichLayout &t);
    void MeasureRichGlyphs(RichLayout &t, PDFValue *fontsUsed);
    void SpaceRichCells(RichLayout &t);
    void BreakRichLines(RichLayout &t);
    // Gives the lines' total height.
    double MeasureRichLines(RichLayout &t);
    // The italic overhangs of the line's cells start..end, v wide.
    void MeasureRichOverhang(const RichLayout &t, int start, int end, int32_t align, double v, double overhang[4],
                             double *leftExtent);
    void PlaceRichLines(RichLayout &t, RichTextLayoutCall &call, double total, RichRunState *state);
    // Writes the laid-out cells first..last of one line from (x, y).
    int WriteRichTextLines(XBuffer *out, const RichTextCell *cells, const char16_t *chars, const uint16_t *glyphs,
                           const double *advances, const int32_t *fontIndices, RichRunState *state, int first, int last,
                           bool rightToLeft, double x, double y);
    // The positions first..last of a line in display order (order), with
    // their glyphs and advances.
    void DisplayGlyphs(const char16_t *text, const uint16_t *glyphs, const double *advances, const int32_t *fontIndices,
                       int first, int last, bool rightToLeft, std::vector<int> *order, std::vector<uint16_t> *g,
                       std::vector<double> *a);
    // "q" and the coordinate change of a rotation; inner receives the box
    // of the turned text.
    static void BeginRotation(XBuffer *out, int rotation, double x1, double y1, double x2, double y2, double inner[4]);
    // The left or right edge of the font's bounding box, 1/1000 em.
    static double FontBoxEdge(CEmbedFont *font, bool right);
    // The preferred fonts that pass the font mode.
    void KeepPreferredFontsOfMode();
    // For a character no font of the list has: an installed face that has
    // it (fontconfig's character sets), added to the list as an embedded
    // subset; its index, or -1.
    int AddFallbackFontFor(uint32_t u);
    // The font's object as a Font resource under its resource name.
    void AddFontResource(PDFValue *fontsUsed, CEmbedFont *font);
    // Composite fonts written with: completed now or when finishing.
    void MarkFontWritten(CEmbedFont *font);
    int IndexOf(const CEmbedFont *font) const;
    int AppendFont(std::unique_ptr<CEmbedFont> font);
    // The modified fonts' widths or subsets.
    void CompleteFont(CEmbedFont *font);

    CDocUpdateEditor *editor;
    tavro::RefPtr<SharedFontEngine> fontEngine;
    FT_LibraryRec_ *library = nullptr;
    std::unordered_map<std::string, FT_Face> faces;
    std::vector<std::unique_ptr<CEmbedFont>> fonts;
    std::vector<int32_t> preferred;
    std::string defaultCollection;
    // What the fallback search found for each character asked for (path
    // and face, an empty path for none), so each is asked once.
    std::unordered_map<uint32_t, std::pair<std::string, int>> fallbackFaces;
};

}  // namespace tavro
