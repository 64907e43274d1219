#pragma once
// Fonts of a PDF document: the parsed form of a font dictionary with its
// kind, names, metrics, encoding, glyph widths and character-code to
// Unicode map. Fonts are built whole by their constructors and shared by
// reference count (the document's font cache, font tables and recorded
// operators each hold one); only the count and the embedded-program
// reference change afterwards.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/DynStringPtr.h"
#include "core/PDFValue.h"
#include "core/RefKeyedCache.h"

class CodeToCidMap;
class CodeToUnicodeMap;
class FontProgTrueType;
class GfxResourceScope;
class PDFDict;
class XRefTable;
struct FontSourceInfo;

// The values are fixed: the output devices and the writer switch on them.
enum GfxFontKind : int {
    fontUnknown = 0,
    fontType1 = 1,
    fontType1C = 2,
    fontType1COT = 3,
    fontType3 = 4,
    fontTrueType = 5,
    fontTrueTypeOT = 6,
    fontCIDType0 = 7,
    fontCIDType0C = 8,
    fontCIDType0COT = 9,
    fontCIDType2 = 10,
    fontCIDType2OT = 11,
};

inline bool IsCIDFontKind(int kind) { return kind >= fontCIDType0; }

// Font descriptor flags.
enum GfxFontFlag : int {
    fontFixedPitch = 0x1,
    fontSerif = 0x2,
    fontSymbolic = 0x4,
    fontScript = 0x8,
    fontNonsymbolic = 0x20,
    fontItalic = 0x40,
    fontForceBold = 0x40000,
};

namespace tavro {
struct Type3ScopeHooks;
// The substitute table's index (kSubstituteFontNames) for descriptor flags:
// the class (0 fixed pitch, 8 serif, 4 otherwise) + 2 x bold + italic.
inline int SubstituteFontIndex(int32_t fontFlags) {
    const int cls = (fontFlags & fontFixedPitch) ? 0 : (fontFlags & fontSerif) ? 8 : 4;
    return cls + ((fontFlags & fontForceBold) ? 2 : 0) + ((fontFlags & fontItalic) ? 1 : 0);
}
}  // namespace tavro

class GfxFont {
public:
    // About 1,800 simple fonts (each counts its object, 4.6 KB; a CID font
    // its width and glyph tables too): every font of ordinary documents
    // stays parsed, while a merged document whose pages each carry their
    // own subset fonts stops growing.
    static constexpr int32_t kCacheByteLimit = 8 * 1024 * 1024;
    // The document's font cache (kCacheByteLimit); null without a table.
    static RefKeyedCache<GfxFont> *cacheOf(const XRefTable *xref);
    // The font of a font dictionary, or null when the document's data
    // reports an error while it is read. The caller tests isValid.
    static GfxFont *Create(XRefTable *xref, const char *tag, int32_t objectNumber, int32_t objectGeneration,
                           PDFDict *fontDict);
    // The kind the dictionary declares, corrected by its embedded program;
    // sets the program's reference (number -1 when there is none).
    static GfxFontKind DetectKind(XRefTable *xref, PDFDict *fontDict, ObjRef *embeddedFileRefOut);

    virtual ~GfxFont();
    GfxFont(const GfxFont &) = delete;
    GfxFont &operator=(const GfxFont &) = delete;

    virtual bool IsCIDFont() const { return false; }
    virtual int GetWritingMode() const { return 0; }
    // Decodes one character of bytes[0, length): its code, up to
    // unicodeCapacity Unicode values, the advance and the origin shift.
    // Gives the number of bytes used.
    virtual int GetNextChar(const char *bytes, int length, uint32_t *codeOut, uint32_t *unicodeOut, int unicodeCapacity,
                            int *unicodeCountOut, double *dxOut, double *dyOut, double *originXOut,
                            double *originYOut) const = 0;

    // Where the glyph outlines come from; a new record for the caller, or null.
    std::unique_ptr<FontSourceInfo> FindFontSource(XRefTable *xref);

    void AddRef();
    // Drops one reference; the last deletes the font.
    void Release();
    int32_t getRefCount() const { return refCount; }

    // The embedded program's stream; number -1 when there is none. The font
    // engine clears it when the program proves empty.
    ObjRef getEmbeddedFileRef() const { return Unpack(embeddedFileRef.load()); }
    void clearEmbeddedFileRef() { embeddedFileRef.store(Pack(ObjRef{-1, 0})); }
    bool hasEmbeddedFile() const { return getEmbeddedFileRef().num >= 0; }

    // What the document's cache needs.
    ObjRef getCacheKey() const { return objectId; }
    virtual int64_t getCacheSize() const = 0;

    tavro::DynStringPtr tag;
    ObjRef objectId{0, 0};
    int32_t serial = -1;
    tavro::DynStringPtr baseName;
    GfxFontKind kind = fontUnknown;
    int32_t flags = fontSerif;
    tavro::DynStringPtr embeddedName;
    double fontMatrix[6] = {1, 0, 0, 1, 0, 0};
    double fontBBox[4] = {0, 0, 0, 0};
    double missingWidth = 0;
    double ascent = 0.95;
    double descent = -0.35;
    // FontDescriptor FontWeight (0 when absent): it picks a substitute's face.
    int fontWeight = 0;
    // The descriptor flags with bold and italic added where the name or the
    // weight asks for them: the choice of a standard substitute.
    int32_t substituteFlags() const;
    bool isValid = false;

protected:
    GfxFont(const char *tag, ObjRef id, tavro::DynStringPtr name, GfxFontKind kind, ObjRef embedded);

    // FontDescriptor of a simple font or of a CID font's descendant.
    void ReadDescriptor(XRefTable *xref, PDFDict *dict);
    // The ToUnicode entry parsed into map (a new 256-code map when null);
    // Identity-H and -V give a new identity map; null without ToUnicode.
    CodeToUnicodeMap *ReadToUnicode(PDFDict *fontDict, int codeBits, CodeToUnicodeMap *map);

    // Number and generation in one word, so that reads and the font
    // engine's clearing need no lock.
    static uint64_t Pack(ObjRef r) { return uint64_t(uint32_t(r.num)) << 32 | uint32_t(r.gen); }
    static ObjRef Unpack(uint64_t v) { return ObjRef{int32_t(uint32_t(v >> 32)), int32_t(uint32_t(v))}; }
    std::atomic<uint64_t> embeddedFileRef;

private:
    int32_t refCount = 1;
};

template <>
struct RefKeyedCacheTraits<GfxFont> {
    static ObjRef getKey(const GfxFont *f) { return f->getCacheKey(); }
    static int64_t getSize(const GfxFont *f) { return f->getCacheSize(); }
};

template <>
struct RefCountTraits<GfxFont> {
    static void addRef(GfxFont *f) { f->AddRef(); }
    static void release(GfxFont *f) { f->Release(); }
};

// A simple font: Type 1, its CFF and OpenType forms, TrueType, Type 3.
class Gfx8BitFont : public GfxFont {
public:
    Gfx8BitFont(XRefTable *xref, const char *tag, ObjRef id, tavro::DynStringPtr name, GfxFontKind kind,
                ObjRef embedded, PDFDict *fontDict);
    ~Gfx8BitFont() override;

    int GetNextChar(const char *bytes, int length, uint32_t *codeOut, uint32_t *unicodeOut, int unicodeCapacity,
                    int *unicodeCountOut, double *dxOut, double *dyOut, double *originXOut,
                    double *originYOut) const override;
    int64_t getCacheSize() const override;

    // One more reference for the caller.
    CodeToUnicodeMap *getUnicodeMap() const;
    // 256 glyph indices of a TrueType program for the codes (new[]; the
    // caller deletes them).
    int *buildCodeToGidMap(FontProgTrueType *program) const;
    // The CharProcs entry of the code's glyph as stored (unresolved), or null.
    PDFValue *getCharProc(int code, PDFValue *out) const;
    const char *getGlyphName(int code) const { return code >= 0 && code < 256 ? glyphNames[code] : nullptr; }
    double getWidth(int code) const { return code >= 0 && code < 256 ? advanceWidths[code] : 0; }

    // The standard font row the name matched, or -1.
    int base14Alias = -1;
    const char *glyphNames[256] = {};
    bool ownsGlyphName[256] = {};
    CodeToUnicodeMap *unicodeMap = nullptr;
    bool hasEncodingEntry = false;
    bool usesMacRoman = false;
    double advanceWidths[256] = {};
    double largestWidth = 0;
    PDFValue type3Glyphs;
    // The Type 3 font's Resources as stored, and the scope made from them
    // (null until the content interpreter provides scopes).
    PDFValue type3ResourceDict;
    GfxResourceScope *type3Resources = nullptr;

private:
    void readType3(XRefTable *xref, PDFDict *fontDict);
    // The base encoding's table, or null; sets the encoding flags.
    const char *const *readBaseEncoding(PDFDict *fontDict);
    // Reads an embedded Type 1 or CFF program's name and, when wanted, its
    // encoding into the glyph names.
    void readEmbeddedProgram(XRefTable *xref, bool wantEncoding, bool *fromProgram);
    void applyDifferences(PDFDict *fontDict);
    void buildUnicodeMap(PDFDict *fontDict);
    void readWidths(PDFDict *fontDict);
    void setGlyphName(int code, const char *name, bool owned);
};

struct GfxCIDWidthRange {
    uint32_t first, last;
    double width;
};

struct GfxCIDVerticalRange {
    uint32_t first, last;
    double advance, originX, originY;
};

// A composite (Type 0) font over a CIDFontType0 or CIDFontType2 descendant.
class GfxCIDFont : public GfxFont {
public:
    GfxCIDFont(XRefTable *xref, const char *tag, ObjRef id, tavro::DynStringPtr name, GfxFontKind kind, ObjRef embedded,
               PDFDict *fontDict);
    ~GfxCIDFont() override;

    bool IsCIDFont() const override { return true; }
    int GetWritingMode() const override;
    int GetNextChar(const char *bytes, int length, uint32_t *codeOut, uint32_t *unicodeOut, int unicodeCapacity,
                    int *unicodeCountOut, double *dxOut, double *dyOut, double *originXOut,
                    double *originYOut) const override;
    int64_t getCacheSize() const override;

    // One more reference for the caller, or null.
    CodeToUnicodeMap *getUnicodeMap() const;
    // The CMap's character collection, or null without a CMap.
    const DynString *getCollection() const;
    // Each is true when the CID lies in a W (W2) range.
    bool getWidth(uint32_t cid, double *widthOut) const;
    bool getVerticalMetrics(uint32_t cid, double *advanceOut, double *originXOut, double *originYOut) const;
    bool getMetrics(uint32_t cid, double *widthOut, double *advanceOut, double *originXOut, double *originYOut) const;
    bool hasUniformWidths() const;
    // The CID of a code GetNextChar decoded from byteCount bytes (0 when the
    // CMap does not map it).
    uint32_t mapCodeToCid(uint32_t code, int byteCount) const;

    tavro::DynStringPtr collection;
    tavro::RefPtr<CodeToCidMap> cMap;
    CodeToUnicodeMap *unicodeMap = nullptr;
    bool unicodeByCode = true;
    double defaultWidth = 1.0;
    double defaultVerticalAdvance = -1.0;
    double defaultOriginY = 0.88;
    std::vector<GfxCIDWidthRange> widthRanges;
    int widthRangeCount = 0;
    uint32_t widthFirst = 0, widthLast = 0;
    std::vector<GfxCIDVerticalRange> verticalRanges;
    int verticalRangeCount = 0;
    uint32_t verticalFirst = 0, verticalLast = 0;
    std::unique_ptr<int[]> cidToGlyph;
    int cidToGlyphLength = 0;
    // Set when the codes are glyph indices of the installed face that
    // stands in for the font (the file, its face index): glyphs are drawn
    // by code and the text comes from that face's character map.
    std::string glyphOrderFace;
    int glyphOrderFaceIndex = 0;

private:
    bool construct(XRefTable *xref, PDFDict *fontDict);
    void adoptFaceGlyphOrder();
    void readCidToGidMap(PDFDict *descendant);
    void readWidths(PDFDict *descendant);
    void readVerticalMetrics(PDFDict *descendant);

    // "mapUnknownCharNames", read once when the font is made.
    bool mapUnknownNames = false;
};

namespace tavro {

// How a Type 3 font turns its Resources into a scope and drops it again;
// the content interpreter installs these at start-up. Without them a Type 3
// font keeps only its Resources dictionary.
struct Type3ScopeHooks {
    GfxResourceScope *(*make)(XRefTable *xref, const PDFValue *resources);
    void (*release)(GfxResourceScope *scope);
};
void SetType3ScopeHooks(const Type3ScopeHooks *hooks);

// What the font engine's glyph maps are indexed by for a shown code: the
// CID of a composite font, the code itself for a simple one.
int GlyphKeyOf(const GfxFont *font, uint32_t code, int byteCount);
const Type3ScopeHooks *GetType3ScopeHooks();

}  // namespace tavro
