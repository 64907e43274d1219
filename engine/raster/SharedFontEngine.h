#pragma once
// The per-document font engine: finds and opens the font programs of a
// document's fonts in FreeType and keeps the opened files and the fonts made
// from them (one per file and matrix) in small most-recently-used caches,
// with one glyph cache for all of them. Every output device of a document
// and the writer's font manager share one engine by reference count.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/RefPtr.h"

class DynString;
class GfxCIDFont;
class GfxDrawState;
class GfxFont;
class RasterFont;
class RasterFontFile;
class RasterFTFontFile;
class RasterGlyphCache;
class XRefTable;
struct FontFileKey;
struct RasterFreeType;

class SharedFontEngine {
public:
    static constexpr int kFontSlots = 64;
    static constexpr int kFileSlots = 32;

    SharedFontEngine(bool enableFreeType, bool antialias);
    SharedFontEngine(const SharedFontEngine &) = delete;
    SharedFontEngine &operator=(const SharedFontEngine &) = delete;

    void addRef();
    // Drops one reference; the last destroys the engine.
    void release();

    // Callers hold this around the calls below (it is recursive, and each
    // call takes it too, so a lone call is safe as well).
    std::recursive_mutex &getLock() { return lock; }

    // True when the state's transformed font size is above ten times the
    // sum of its resolutions: such glyphs cover pages many times over and
    // are not drawn.
    static bool fontTooLarge(const GfxDrawState *state);

    // The font file of a font with one reference for the caller, or null
    // (Type 3 fonts, no program, FreeType failing). The program is read and
    // opened without the engine's lock (unless the caller holds it), so
    // threads open the files of different fonts at once; a thread asking
    // for a file another is opening waits for that one.
    RasterFontFile *loadFontFile(XRefTable *xref, GfxFont *font);
    // The same for the state's font when its glyphs are drawn: also null
    // without a font and for one too large.
    RasterFontFile *loadDrawnFontFile(XRefTable *xref, const GfxDrawState *state);
    // The font of file at text matrix t under transformation c, with one
    // reference for the caller (release it with releaseFont). t[0] and t[1]
    // are scaled in place for substituted fonts with a width scale.
    RasterFont *getFont(RasterFontFile *file, double *t, const double *c);
    void releaseFont(RasterFont *font);

    // A TrueType-flavoured face of a font file standing in for a CID font,
    // its CIDs mapped through the font's Unicode map to the face's Unicode
    // character map; kept in the cache under key. One reference for the
    // caller, or null (reported). Takes key and path over.
    RasterFontFile *loadTrueTypeFile(std::unique_ptr<FontFileKey> key, std::unique_ptr<DynString> path, int faceIndex,
                                     GfxCIDFont *font);
    RasterFontFile *findFontFile(const FontFileKey &key);
    void addFontFile(RasterFontFile *file);

    RasterGlyphCache *getGlyphCache() const { return glyphCache.get(); }
    bool hasFreeType() const { return freeType != nullptr; }
    RasterFreeType *getFreeType() const { return freeType.get(); }
    bool hasCidKeyedFaces() const;

private:
    // A font file one thread is opening: others asking for the same file
    // wait for it here, not on the engine's lock, which other fonts' files
    // are looked up and opened beside.
    struct PendingFile;

    ~SharedFontEngine();
    // Opens the font's program, without the engine's lock; null when none.
    RasterFontFile *openFontFile(XRefTable *xref, GfxFont *font);
    void dropFont(RasterFont *font);
    tavro::RefPtr<RasterFTFontFile> openProgram(GfxFont *font, int programKind, std::unique_ptr<FontFileKey> key,
                                                std::unique_ptr<DynString> data, bool fromMemory, int faceIndex);
    void setWidthScale(GfxFont *font, FontFileKey *key);

    int referenceCount = 1;
    std::recursive_mutex lock;
    RasterFont *fonts[kFontSlots] = {};
    tavro::RefPtr<RasterFontFile> files[kFileSlots];
    std::vector<std::shared_ptr<PendingFile>> pending;  // under lock
    std::unique_ptr<RasterFreeType> freeType;
    std::unique_ptr<RasterGlyphCache> glyphCache;
};
