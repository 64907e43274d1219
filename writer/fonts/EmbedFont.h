#pragma once
// One font with which the editing service writes text into a document: the
// layout answers (ascent, descent, widths, which characters it shows, the
// code to write) and the PDF objects of the font, registered in the form's
// default resources where later edits find and reuse them.
//
// Kinds: a standard font (one of the 14, not embedded), a simple TrueType
// font (PDFDocEncoding, referenced), a CID font over a predefined UCS-2
// CMap (referenced), a TrueType subset embedded under Identity-H, and a
// font of the open document, written with as it stands.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/PDFValue.h"

class CDocUpdateEditor;
class CodeToCidMap;
class DynString;
class GfxFont;
class RasterFont;
class SharedFontEngine;
class XRefTable;
struct FT_FaceRec_;
typedef struct FT_FaceRec_ *FT_Face;

namespace tavro {
struct StandardFontMetrics;
}

class CEmbedFont {
public:
    // Every string may be null. With a collection and an encoding other
    // than Identity-H, the encoding's CMap is taken from the configuration.
    CEmbedFont(FT_Face face, const char *baseName, const char *collection, const char *encoding, const char *fontFile,
               const tavro::StandardFontMetrics *metrics);
    // A font of the document as the engine loaded it: its own dictionary
    // is the font object, under "embfnt_<num>_<gen>". Without an engine, or
    // when the engine cannot load its program, only the engine font answers.
    CEmbedFont(XRefTable *xref, SharedFontEngine *engine, GfxFont *font);
    ~CEmbedFont();
    CEmbedFont(const CEmbedFont &) = delete;
    CEmbedFont &operator=(const CEmbedFont &) = delete;

    // In 1/1000 em.
    int GetAscent() const;
    int GetDescent() const;
    // Empty when the font has none.
    std::string GetBaseFontName() const;
    const std::string &GetStyleName();
    bool IsBold() {
        GetStyleName();
        return bold;
    }
    bool IsItalic() {
        GetStyleName();
        return italic;
    }

    uint16_t GetCIDForChar(uint32_t u) const;
    // The code written for u; records it among the used glyphs.
    uint16_t MapCharToGlyph(uint32_t u);
    int GetCharWidth(uint32_t u) const;
    bool HasChar(uint32_t u) const;

    // The font object (a reference or writer object), made on first use;
    // null when no kind applies.
    const PDFValue *GetFontObject(CDocUpdateEditor *editor, const char *resourceName);
    int CreateType1Object(CDocUpdateEditor *editor, const char *resourceName);
    int CreateTrueTypeObject(CDocUpdateEditor *editor, const char *resourceName);
    int CreateType0Object(CDocUpdateEditor *editor, const char *resourceName);
    int CreateType0TrueTypeObject(CDocUpdateEditor *editor, const char *resourceName);

    // CMap fonts: widths of newly used CIDs into "W"; 1 when written.
    int UpdateCIDWidths(CDocUpdateEditor *editor);
    // Identity-H fonts: subset, CIDSet, ToUnicode, widths and subset names
    // from every glyph used so far; 1 when every part was written.
    int FinishEmbedding(CDocUpdateEditor *editor);

    // The CIDSet bytes of the used glyphs; tag receives the six letters.
    std::string BuildCIDSetBytes(char tag[7]) const;
    std::string BuildToUnicodeText() const;

    // --- identity
    const std::string &baseName() const { return base; }
    const std::string &encodingName() const { return encoding; }
    const std::string &collectionName() const { return collection; }
    const std::string &fontFilePath() const { return fontFile; }
    const std::string &resourceName() const { return resName; }
    FT_Face getFace() const { return face; }
    const tavro::StandardFontMetrics *getStandardMetrics() const { return standard; }
    bool hasEncoding() const { return !encoding.empty(); }
    bool isIdentityH() const { return encoding == "Identity-H"; }
    // Two-byte codes: a collection, a font file or a document CID font.
    bool isComposite() const { return !collection.empty() || !fontFile.empty() || IsDocumentCIDFont(); }
    bool isCMapFont() const { return isComposite() && hasEncoding() && !isIdentityH(); }
    // --- document fonts
    bool isDocumentFont() const { return engineFont != nullptr; }
    GfxFont *getEngineFont() const { return engineFont; }
    bool hasRasterFont() const { return rasterFont != nullptr; }
    // The engine font's advance of a code, 1/1000 em; 0 without one.
    int GetEngineCodeWidth(uint32_t code) const;
    bool hasFontObject() const { return !fontObject.isNone(); }

    const std::map<int32_t, int32_t> &usedGlyphs() const { return used; }
    const std::map<int32_t, int32_t> &cidWidths() const { return widths; }

    // Set by the manager when text was written with the font.
    bool modified = false;

private:
    friend struct EmbedFontAccess;
    // The face's unscaled advance of glyph g in 1/1000 em; 1000 when it
    // cannot be read.
    int GlyphAdvance(uint32_t g) const;
    uint32_t FaceGlyph(uint32_t u) const;
    uint32_t CMapCid(uint32_t u) const;
    void SetResourceName(const char *given, int kind);
    // A found Identity-H font is taken over only when its codes are the
    // glyph indices of this face; false otherwise.
    bool TakeOverIdentityFont(CDocUpdateEditor *editor, const PDFValue &found);
    PDFValue NewFontDescriptor(CDocUpdateEditor *editor, bool embedded);
    bool IsDocumentCIDFont() const;
    // Drops the references on the raster and engine fonts.
    void ReleaseDocumentFont();
    // The document font's code for u: the first code its Unicode map
    // gives u; -1 when none.
    int32_t DocumentCode(uint32_t u) const;
    bool DocumentHasChar(uint32_t u) const;

    std::string base;
    std::string style;
    bool haveStyle = false;
    bool italic = false;
    bool bold = false;
    std::string encoding;
    std::string collection;
    std::string resName;
    FT_Face face = nullptr;
    CodeToCidMap *cMap = nullptr;
    const tavro::StandardFontMetrics *standard = nullptr;
    PDFValue fontObject;
    // Character code (CMap fonts) or Unicode value (Identity-H) to CID or
    // glyph index.
    std::map<int32_t, int32_t> used;
    bool haveUsed = false;
    // CID to width, CMap fonts.
    std::map<int32_t, int32_t> widths;
    std::string fontFile;
    // Document fonts: one reference on each of the engine font and the
    // raster font; the font engine is the document's (not owned).
    GfxFont *engineFont = nullptr;
    SharedFontEngine *fontEngine = nullptr;
    RasterFont *rasterFont = nullptr;
};

// --- the form's default resources
// The raw entry of a reusable font of DR "Font" under the name, or none.
PDFValue FindFormResourceFont(CDocUpdateEditor *editor, const char *resourceName, const char *baseName,
                              const char *subtype, const char *encodingName);
// Whether DR "Font" has any entry of that name.
bool FormResourceHasFont(CDocUpdateEditor *editor, const char *resourceName);
PDFValue FindFormResourceEncoding(CDocUpdateEditor *editor, const char *encodingName);
int AddFontToFormResources(CDocUpdateEditor *editor, CEmbedFont *font);
// The shared PDFDocEncoding Differences encoding, a new writer object.
PDFValue WriteEncodingDifferences(CDocUpdateEditor *editor);

// --- widths and composite-font helpers
// The "W" array of (CID, width) entries: sorted, entries of width 0, 1000
// and 0xFFFF left out, consecutive CIDs grouped.
PDFValue BuildCIDWidths(XRefTable *xref, std::vector<std::pair<int32_t, int32_t>> list);
// Reads a W array into widths (CID to width, bounded to CIDs 0..65535);
// each bad element is reported and skipped.
void ReadCIDWidths(const PDFValue &w, XRefTable *xref, std::map<int32_t, int32_t> *widths);
// The six subset-tag letters of CIDSet bytes.
void HashCIDSet(const std::string &bytes, char tag[7]);

namespace tavro {
// The short resource name of a standard font ("HeBO"); a name not in the
// table gives its first four characters.
std::string StandardResourceName(const char *baseName);
// The index of a standard font name (exact), or -1.
int StandardFontIndex(const char *name);
// The glyph name of a PDFDocEncoding code, or null.
const char *PDFDocGlyphName(int code);
}  // namespace tavro
