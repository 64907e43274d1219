#pragma once
// A font program opened in FreeType for one document: its face, the map
// from character codes or CIDs to glyph indices, and the key that lets the
// font engine find it again. Shared by reference count between the engine's
// caches and the fonts made from it.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/DynString.h"
#include "core/RefPtr.h"

class RasterFont;

struct FontFileKey {
    int objectNumber = 0;
    int generation = 0;
    int substituteIndex = -1;  // 0 to 11: a standard font stands in
    int serial = -1;
    double widthScale = 1.0;  // horizontal scale of substituted fonts

    // Object number, generation and serial identify a program.
    bool matches(const FontFileKey &other) const {
        return objectNumber == other.objectNumber && generation == other.generation && serial == other.serial;
    }
};

// The engine's FreeType library. One library serves all render threads of
// a document: opening and closing faces, and every call on the faces the
// files and the engine share, hold lock; a face of a thread's own
// (RasterFTFontFile::FaceLease) needs it only to open and close.
struct RasterFreeType {
    std::mutex lock;
    bool antialias = true;
    FT_Library library = nullptr;
    // CID-keyed CFF faces map CIDs themselves (FreeType after 2.1.7).
    bool cidKeyedFaces = false;
    // Faces of font files open in this library, by path and face index: the
    // fonts of a document that name one installed file (Helvetica under
    // several encodings) share its face, each holding a reference; the last
    // one's FT_Done_Face drops the entry.
    std::map<std::pair<std::string, int>, FT_Face> fileFaces;
};

class RasterFontFile {
public:
    virtual ~RasterFontFile();
    RasterFontFile(const RasterFontFile &) = delete;
    RasterFontFile &operator=(const RasterFontFile &) = delete;

    // A new font at glyph-to-device matrix m with text matrix t.
    virtual RasterFont *createFont(const double *m, const double *t) = 0;

    // The glyph index of a code: the map's entry when it has one, else the code.
    int mapCodeToGid(int code);

    // The gidMap entry of a code that is looked up on first use.
    static constexpr int kUnresolvedGid = -2;
    // Makes gidMap from a Unicode value per code, each looked up through the
    // face's Unicode character map when the code is first drawn (a
    // collection's fallback face maps some 20,000 CIDs; a page draws few).
    void setLazyUnicodeMap(std::vector<uint32_t> unicodeOfCode);

    void addRef() { referenceCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last deletes the file.
    void release();

    std::unique_ptr<FontFileKey> key;
    std::unique_ptr<DynString> data;  // the program's bytes, or its path when !fromMemory
    bool fromMemory;
    std::atomic<int> referenceCount{1};
    std::mutex *lock;  // the FreeType part's lock
    std::unique_ptr<int[]> gidMap;
    int gidMapLength = 0;
    // The Unicode values of the codes setLazyUnicodeMap left unresolved.
    std::vector<uint32_t> lazyUnicode;

protected:
    // gidMap's entry for code (in range), resolved if need be; with lock held.
    int gidAt(int code);
    // The entry as it stands, without the lock: a resolved entry never
    // changes again (kUnresolvedGid: it is still to be looked up).
    int gidAsResolved(int code) const;
    // The glyph the face's selected character map gives u (0: none).
    virtual int unicodeGlyph(uint32_t u) = 0;

    RasterFontFile(std::unique_ptr<FontFileKey> key, std::unique_ptr<DynString> data, bool fromMemory,
                   std::mutex *lock);
};

// Closes a face of a render thread under the library's lock.
struct RasterFaceCloser {
    RasterFreeType *freeType = nullptr;
    void operator()(FT_FaceRec_ *face) const;
};
using RasterSpareFace = std::unique_ptr<FT_FaceRec_, RasterFaceCloser>;

class RasterFTFontFile : public RasterFontFile {
public:
    // The face one glyph operation uses: the file's own face while no other
    // thread holds the library's lock (taking it), or else a face of the
    // program's bytes for this operation alone, kept by the file for the
    // next one, so render threads draw one file's glyphs at the same time.
    class FaceLease {
    public:
        explicit FaceLease(RasterFTFontFile *file);
        ~FaceLease();
        FaceLease(const FaceLease &) = delete;
        FaceLease &operator=(const FaceLease &) = delete;
        // Null when no face could be opened.
        FT_Face face() const { return spare ? spare.get() : shared; }

    private:
        RasterFTFontFile *file;
        std::unique_lock<std::mutex> held;  // over the file's own face
        FT_Face shared = nullptr;
        RasterSpareFace spare;
    };

    // Opens the face (from data's bytes, or from the file data names) with
    // key, data and gidMap; null when FreeType cannot open it.
    static tavro::RefPtr<RasterFTFontFile> load(RasterFreeType *freeType, std::unique_ptr<FontFileKey> key,
                                                std::unique_ptr<DynString> data, bool fromMemory, int faceIndex,
                                                std::unique_ptr<int[]> gidMap, int gidMapLength, bool skipNotdef,
                                                bool eightBitHinting);
    // A file without a face yet; load opens one.
    RasterFTFontFile(RasterFreeType *freeType, std::unique_ptr<FontFileKey> key, std::unique_ptr<DynString> data,
                     bool fromMemory);
    ~RasterFTFontFile() override;

    RasterFont *createFont(const double *m, const double *t) override;
    // Whether glyphIndexFor must be called with lock held: a lazily resolved
    // map writes its entries.
    bool glyphLookupNeedsLock() const { return !lazyUnicode.empty(); }

    // The glyph index to draw for code, or -1 when nothing is drawn
    // (glyph 0 of a font read from a file with skipNotdef).
    int glyphIndexFor(int code);
    // The same, taking lock when the map has the code's entry still to
    // look up.
    int lockedGlyphIndexFor(int code);

    RasterFreeType *freeType;
    FT_Face face = nullptr;
    bool skipNotdef;
    bool eightBitHinting;

    // Render threads' faces of the program: at most this many are kept.
    static constexpr size_t kMaxSpareFaces = 16;

protected:
    int unicodeGlyph(uint32_t u) override;

private:
    // -1 for glyph 0 of a font read from a file with skipNotdef, else gid.
    int drawnGlyph(int gid) const;
    // Another face of the program, sized as the file's own; null on failure.
    RasterSpareFace openSpareFace();

    std::mutex spareLock;  // over spareFaces
    std::vector<RasterSpareFace> spareFaces;
};

// Opens a face from a file path or from bytes that stay alive with the face;
// the caller holds freeType's lock and gives the face back with
// FT_Done_Face (a file's face may be one already open, with a reference
// added). Null on failure.
FT_Face OpenRasterFace(RasterFreeType *freeType, const DynString *data, bool fromMemory, int faceIndex);
