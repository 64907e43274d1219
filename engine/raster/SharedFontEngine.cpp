#include "raster/SharedFontEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "content/EngineConfig.h"
#include "content/GfxDrawState.h"
#include "content/font/BuiltinFontTables.h"
#include "content/font/CodeToCidMap.h"
#include "content/font/CodeToUnicodeMap.h"
#include "content/font/FontProgTrueType.h"
#include "content/font/FontProgType1C.h"
#include "content/font/FontSource.h"
#include "content/font/GfxFont.h"
#include "content/font/NameCodeHash.h"
#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/PDFValue.h"
#include "core/Stream.h"
#include "raster/FaceGlyphNames.h"
#include "raster/RasterFTFont.h"
#include "raster/RasterFontFile.h"
#include "raster/RasterGlyphCache.h"

namespace {
constexpr double kMaxFontSizePerDpi = 10;
constexpr int64_t kGlyphCacheBytes = 0x400000;
constexpr int kGlyphCacheBuckets = 509;
constexpr int kSimpleFontCodes = 256;
constexpr int kReadBlockBytes = 4096;
// Embedded programs are read whole; beyond this the stream is not a font.
constexpr int64_t kMaxFontProgramBytes = 0x10000000;
// Glyph cells cached: at most this many bytes and pixels on a side.
constexpr int kMaxCellBytes = 0x20000;
constexpr int kMaxCellSide = 4096;
// Matrices that collapse glyphs to nothing are replaced by a tiny one.
constexpr double kMinDeterminant = 0.01;
// Widths in the standard tables below this are not compared.
constexpr int kMinStandardWidth = 11;
constexpr double kMinPdfWidth = 0.01;
// Unicode maps without a table map every 16-bit code to itself.
constexpr int kIdentityMapLength = 0x10000;
// CIDs are 16-bit in every registered collection; larger ones get no glyph.
constexpr int kMaxMappedCids = 0x10000;

const char *FontNameOf(const GfxFont *font) { return font->baseName ? font->baseName->getCString() : "(unnamed)"; }

// The Unicode value of code when the map gives exactly one; 0 otherwise.
uint32_t SingleUnicode(const CodeToUnicodeMap *map, int code) {
    uint32_t u[2];
    return map && map->mapCode(static_cast<uint32_t>(code), u, 2) == 1 ? u[0] : 0;
}

// The whole stream, or null when it is empty or too large.
std::unique_ptr<DynString> ReadStreamBytes(Stream *stream) {
    auto bytes = std::make_unique<DynString>();
    char block[kReadBlockBytes];
    stream->rewind();
    int n = 0;
    while ((n = stream->readBlock(block, kReadBlockBytes)) > 0) {
        if (bytes->getLength() + int64_t(n) > kMaxFontProgramBytes) break;
        bytes->appendBytes(block, n);
    }
    stream->close();
    return bytes;
}

std::unique_ptr<int[]> CopyMap(const int *map, int length) {
    if (!map || length <= 0) return nullptr;
    auto copy = std::make_unique<int[]>(static_cast<size_t>(length));
    memcpy(copy.get(), map, sizeof(int) * static_cast<size_t>(length));
    return copy;
}

// The CID-to-glyph map of a CFF program's charset.
std::unique_ptr<int[]> CffCharsetMap(const uint8_t *bytes, int length, int *outLength) {
    std::unique_ptr<FontProgType1C> cff(FontProgType1C::makeFromBuffer(bytes, length));
    if (!cff || !cff->isOk()) return nullptr;
    int n = 0;
    int *map = cff->getCidToGidMap(&n);
    std::unique_ptr<int[]> copy = CopyMap(map, n);
    free(map);
    *outLength = copy ? n : 0;
    return copy;
}

// The Unicode value of each CID of a composite font (0: none or several),
// from its Unicode map by code or by CID. The glyph maps of the font engine
// are indexed by CID, so a map by code is carried over through the CMap.
std::vector<uint32_t> CidUnicodeValues(const GfxCIDFont *font, const CodeToUnicodeMap *unicode) {
    const int n = unicode->isIdentity() ? kIdentityMapLength : unicode->getLength();
    std::vector<uint32_t> values;
    if (!font->unicodeByCode || !font->cMap) {
        values.resize(static_cast<size_t>(std::max(n, 0)));
        for (int cid = 0; cid < n; ++cid) values[static_cast<size_t>(cid)] = SingleUnicode(unicode, cid);
        return values;
    }
    for (int code = 0; code < n; ++code) {
        const uint32_t u = SingleUnicode(unicode, code);
        if (!u) continue;
        // A code up to 0xFF is one byte in a one-byte code space, else two.
        uint32_t cid = code <= 0xFF ? font->cMap->lookup(uint32_t(code), 1) : 0;
        if (!cid) cid = font->cMap->lookup(uint32_t(code), code <= 0xFFFF ? 2 : 3);
        if (!cid || cid >= uint32_t(kMaxMappedCids)) continue;
        if (cid >= values.size()) values.resize(cid + 1);
        if (!values[cid]) values[cid] = u;
    }
    return values;
}

// Glyph indices through the Unicode character map of the face the file
// opened (the file is not opened again), one per CID of the font's Unicode
// values, each looked up when the CID is first drawn; the file keeps no map
// when the face has no Unicode character map or the font no Unicode map
// (reported when asked).
void SetUnicodeCharmapMap(RasterFTFontFile *file, const GfxCIDFont *font, bool reportMissing) {
    CodeToUnicodeMap *unicode = font->getUnicodeMap();
    if (!unicode) {
        if (reportMissing)
            EmitEngineError(errSyntaxError, -1, "Couldn't find a mapping to Unicode for font '{0:s}'",
                            FontNameOf(font));
        return;
    }
    std::vector<uint32_t> values = CidUnicodeValues(font, unicode);
    unicode->release();
    std::lock_guard<std::mutex> guard(*file->lock);
    if (FT_Select_Charmap(file->face, FT_ENCODING_UNICODE)) return;
    file->setLazyUnicodeMap(std::move(values));
}

// Whether an embedded TrueType program (not the OpenType CFF kinds) reads:
// its tables and glyph locations lie within the data.
bool TrueTypeProgramIsSound(const uint8_t *bytes, int length, int kind) {
    if (kind != fontCIDType2 && kind != fontTrueType) return true;
    std::unique_ptr<FontProgTrueType> tt(FontProgTrueType::makeFromBuffer(bytes, length, 0));
    return tt && tt->isOk();
}

// The 256 glyph indices of an 8-bit Type 1 or CFF font, by glyph name,
// the name's Unicode value and the font's own Unicode map.
void FillNameMap(RasterFTFontFile *file, const Gfx8BitFont *font) {
    EngineConfig *config = tavro::GetEngineConfig();
    CodeToUnicodeMap *unicode = font->getUnicodeMap();
    auto map = std::make_unique<int[]>(kSimpleFontCodes);
    {
        std::lock_guard<std::mutex> guard(*file->lock);
        const FaceGlyphNames names(file->face);
        for (int code = 0; code < kSimpleFontCodes; ++code) {
            map[code] = 0;
            const char *name = font->getGlyphName(code);
            if (!name) continue;
            FT_UInt gid = names.find(name);
            if (!gid && config) {
                const uint32_t u = config->mapNameToUnicode(name);
                if (u) gid = FT_Get_Char_Index(file->face, u);
            }
            if (!gid) {
                const uint32_t u = SingleUnicode(unicode, code);
                if (u) gid = FT_Get_Char_Index(file->face, u);
            }
            map[code] = static_cast<int>(gid);
        }
        file->gidMap = std::move(map);
        file->gidMapLength = kSimpleFontCodes;
    }
    if (unicode) unicode->release();
}
}  // namespace

bool SharedFontEngine::fontTooLarge(const GfxDrawState *state) {
    return state->getTransformedFontSize() > kMaxFontSizePerDpi * (state->hDPI + state->vDPI);
}

RasterFontFile *SharedFontEngine::loadDrawnFontFile(XRefTable *xref, const GfxDrawState *state) {
    return fontTooLarge(state) ? nullptr : loadFontFile(xref, state->font);
}

SharedFontEngine::SharedFontEngine(bool enableFreeType, bool antialias)
    : glyphCache(std::make_unique<RasterGlyphCache>(kGlyphCacheBytes, kGlyphCacheBuckets)) {
    if (!enableFreeType) return;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library)) return;
    freeType = std::make_unique<RasterFreeType>();
    freeType->library = library;
    freeType->antialias = antialias;
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(library, &major, &minor, &patch);
    freeType->cidKeyedFaces = major > 2 || (major == 2 && (minor > 1 || (minor == 1 && patch > 7)));
}

SharedFontEngine::~SharedFontEngine() {
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        for (RasterFont *&f : fonts) {
            if (f) dropFont(f);
            f = nullptr;
        }
        for (tavro::RefPtr<RasterFontFile> &f : files) f.reset();
        if (freeType) {
            FT_Done_FreeType(freeType->library);
            freeType.reset();
        }
        glyphCache.reset();
    }
}

bool SharedFontEngine::hasCidKeyedFaces() const { return freeType && freeType->cidKeyedFaces; }

void SharedFontEngine::addRef() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    ++referenceCount;
}

void SharedFontEngine::release() {
    bool last = false;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        last = --referenceCount == 0;
    }
    if (last) delete this;
}

void SharedFontEngine::dropFont(RasterFont *font) {
    if (--font->referenceCount == 0) delete font;
}

void SharedFontEngine::releaseFont(RasterFont *font) {
    if (!font) return;
    std::lock_guard<std::recursive_mutex> guard(lock);
    dropFont(font);
}

RasterFontFile *SharedFontEngine::findFontFile(const FontFileKey &key) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    for (int i = 0; i < kFileSlots; ++i) {
        RasterFontFile *f = files[i].get();
        if (!f || !f->key->matches(key)) continue;
        std::rotate(&files[0], &files[i], &files[i + 1]);
        f->addRef();
        return f;
    }
    for (RasterFont *font : fonts) {
        if (!font || !font->file->key->matches(key)) continue;
        addFontFile(font->file);
        font->file->addRef();
        return font->file;
    }
    return nullptr;
}

RasterFontFile *SharedFontEngine::loadTrueTypeFile(std::unique_ptr<FontFileKey> key, std::unique_ptr<DynString> path,
                                                   int faceIndex, GfxCIDFont *font) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!freeType) return nullptr;
    tavro::RefPtr<RasterFTFontFile> file = RasterFTFontFile::load(freeType.get(), std::move(key), std::move(path),
                                                                  false, faceIndex, nullptr, 0, true, false);
    if (!file) {
        EmitEngineError(errSyntaxError, -1, "Couldn't create a font for '{0:s}'", FontNameOf(font));
        return nullptr;
    }
    SetUnicodeCharmapMap(file.get(), font, true);
    addFontFile(file.get());
    return file.release();  // the caller's reference
}

void SharedFontEngine::addFontFile(RasterFontFile *file) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    files[kFileSlots - 1].reset();
    std::move_backward(&files[0], &files[kFileSlots - 1], &files[kFileSlots]);
    files[0] = tavro::RefPtr<RasterFontFile>::share(file);
}

namespace {

// The face of an embedded TrueType collection whose PostScript or family
// name is the font's (a subset tag dropped, spaces ignored); 0 for a
// single font or when no face matches.
int EmbeddedCollectionFace(RasterFreeType *ft, const DynString *data, const DynString *baseName) {
    // Collections with more faces than this are searched no further.
    constexpr long kMaxCollectionFaces = 256;
    const char *bytes = data->getCString();
    if (!baseName || data->getLength() < 4 || memcmp(bytes, "ttcf", 4) != 0) return 0;
    auto squeeze = [](const char *text) {
        std::string out;
        for (const char *c = text; c && *c; ++c)
            if (*c != ' ') out += *c;
        return out;
    };
    std::string wanted = squeeze(baseName->getCString());
    if (wanted.size() > 7 && wanted[6] == '+') wanted = wanted.substr(7);
    // Faces are opened and closed under the library's lock: render threads
    // open faces of their own at any time.
    std::lock_guard<std::mutex> guard(ft->lock);
    FT_Face probe = OpenRasterFace(ft, data, true, -1);
    if (!probe) return 0;
    const long faces = std::min(probe->num_faces, kMaxCollectionFaces);
    FT_Done_Face(probe);
    for (long i = 0; i < faces; ++i) {
        FT_Face face = OpenRasterFace(ft, data, true, int(i));
        if (!face) continue;
        const char *ps = FT_Get_Postscript_Name(face);
        const bool match = (ps && squeeze(ps) == wanted) || (face->family_name && squeeze(face->family_name) == wanted);
        FT_Done_Face(face);
        if (match) return int(i);
    }
    return 0;
}

}  // namespace

tavro::RefPtr<RasterFTFontFile> SharedFontEngine::openProgram(GfxFont *font, int programKind,
                                                              std::unique_ptr<FontFileKey> key,
                                                              std::unique_ptr<DynString> data, bool fromMemory,
                                                              int faceIndex) {
    const bool embedded = fromMemory;
    // An embedded collection opens the face named like the font.
    if (embedded) faceIndex = EmbeddedCollectionFace(freeType.get(), data.get(), font->baseName.get());
    const auto *bytes = reinterpret_cast<const uint8_t *>(data->getCString());
    std::unique_ptr<int[]> map;
    int mapLength = 0;
    bool skipNotdef = false;
    // A map through the face's Unicode character map, made once the face
    // is open.
    const GfxCIDFont *charmapFont = nullptr;
    bool reportMissingUnicode = false;
    switch (programKind) {
        case fontType1:
        case fontType1C:
        case fontType1COT: {
            if (font->IsCIDFont()) break;
            tavro::RefPtr<RasterFTFontFile> file = RasterFTFontFile::load(
                freeType.get(), std::move(key), std::move(data), fromMemory, 0, nullptr, 0, false, true);
            if (!file) return nullptr;
            FillNameMap(file.get(), static_cast<Gfx8BitFont *>(font));
            return file;
        }
        case fontTrueType:
        case fontTrueTypeOT: {
            if (font->IsCIDFont()) break;
            std::unique_ptr<FontProgTrueType> tt(
                fromMemory ? FontProgTrueType::makeFromBuffer(bytes, data->getLength(), faceIndex)
                           : FontProgTrueType::makeFromFile(data->getCString(), faceIndex));
            if (embedded && !(tt && tt->isOk())) {
                // A damaged program (loca beyond the data, a bad
                // indexToLocFormat) draws nothing: the caller falls back.
                return nullptr;
            }
            if (tt && tt->isOk()) {
                map.reset(static_cast<Gfx8BitFont *>(font)->buildCodeToGidMap(tt.get()));
                mapLength = map ? kSimpleFontCodes : 0;
                if (map && font->kind != fontTrueType && font->kind != fontTrueTypeOT)
                    for (int i = 0; i < mapLength; ++i)
                        if (map[i] == 0) map[i] = -1;
            }
            skipNotdef = true;
            break;
        }
        case fontCIDType0:
        case fontCIDType0C:
            if (!freeType->cidKeyedFaces && fromMemory) map = CffCharsetMap(bytes, data->getLength(), &mapLength);
            break;
        case fontCIDType0COT: {
            if (!font->IsCIDFont()) break;
            auto *cid = static_cast<GfxCIDFont *>(font);
            CodeToUnicodeMap *unicode = cid->getUnicodeMap();
            if (cid->cidToGlyph) {
                map = CopyMap(cid->cidToGlyph.get(), cid->cidToGlyphLength);
                mapLength = cid->cidToGlyphLength;
            } else if (fromMemory) {
                // An embedded program's glyphs are chosen by CID: through
                // the charset of a CID-keyed CFF table (FreeType takes the
                // glyph indices of a wrapped CFF as they are), else the CID
                // is the glyph index; its character map is not consulted.
                std::unique_ptr<FontProgTrueType> tt(FontProgTrueType::makeFromBuffer(bytes, data->getLength(), 0));
                const uint8_t *cff = nullptr;
                int cffLength = 0;
                if (tt && tt->getCffBlock(&cff, &cffLength)) map = CffCharsetMap(cff, cffLength, &mapLength);
            } else if (unicode) {
                charmapFont = cid;
            }
            if (unicode) unicode->release();
            break;
        }
        case fontCIDType2:
        case fontCIDType2OT: {
            if (!font->IsCIDFont()) break;
            auto *cid = static_cast<GfxCIDFont *>(font);
            if (embedded && !TrueTypeProgramIsSound(bytes, data->getLength(), programKind)) return nullptr;
            if (!embedded && cid->glyphOrderFace.empty()) {
                charmapFont = cid;
                reportMissingUnicode = true;
            } else if (embedded && cid->cidToGlyph) {
                map = CopyMap(cid->cidToGlyph.get(), cid->cidToGlyphLength);
                mapLength = cid->cidToGlyphLength;
            }
            skipNotdef = true;
            break;
        }
        default: return nullptr;
    }
    if (!map) mapLength = 0;
    tavro::RefPtr<RasterFTFontFile> file =
        RasterFTFontFile::load(freeType.get(), std::move(key), std::move(data), fromMemory, faceIndex, std::move(map),
                               mapLength, skipNotdef, false);
    if (file && charmapFont) SetUnicodeCharmapMap(file.get(), charmapFont, reportMissingUnicode);
    return file;
}

namespace {

std::unique_ptr<FontFileKey> FileKeyOf(const GfxFont *font) {
    auto key = std::make_unique<FontFileKey>();
    key->objectNumber = font->objectId.num;
    key->generation = font->objectId.gen;
    key->serial = font->serial;
    return key;
}

}  // namespace

struct SharedFontEngine::PendingFile {
    explicit PendingFile(const FontFileKey &k) : key(k) {}
    const FontFileKey key;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;               // under mutex
    tavro::RefPtr<RasterFontFile> file;  // under mutex; null when it failed
};

RasterFontFile *SharedFontEngine::loadFontFile(XRefTable *xref, GfxFont *font) {
    if (!font || font->kind == fontType3) return nullptr;
    const std::unique_ptr<FontFileKey> key = FileKeyOf(font);
    std::shared_ptr<PendingFile> other;
    std::shared_ptr<PendingFile> own;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        if (RasterFontFile *cached = findFontFile(*key)) return cached;
        for (const std::shared_ptr<PendingFile> &p : pending)
            if (p->key.matches(*key)) other = p;
        if (!other) {
            own = std::make_shared<PendingFile>(*key);
            pending.push_back(own);
        }
    }
    if (other) {
        // The opening thread needs no lock to finish, so a caller holding
        // the engine's may wait here too.
        std::unique_lock<std::mutex> hold(other->mutex);
        other->done.wait(hold, [&] { return other->finished; });
        RasterFontFile *file = other->file.get();
        if (file) file->addRef();
        return file;
    }
    RasterFontFile *file = openFontFile(xref, font);
    {
        std::lock_guard<std::mutex> hold(own->mutex);
        own->file = tavro::RefPtr<RasterFontFile>::share(file);
        own->finished = true;
    }
    own->done.notify_all();
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (file) addFontFile(file);
    pending.erase(std::find(pending.begin(), pending.end(), own));
    return file;
}

RasterFontFile *SharedFontEngine::openFontFile(XRefTable *xref, GfxFont *font) {
    std::unique_ptr<FontFileKey> key = FileKeyOf(font);
    std::unique_ptr<FontSourceInfo> source(font->FindFontSource(xref));
    std::unique_ptr<DynString> data;
    bool fromMemory = false;
    if (source && !source->isFile) {
        PDFValue ref;
        tavro::ScopedValue program;
        ref.initRef(source->embeddedRef.num, source->embeddedRef.gen);
        if (!ref.resolve(xref, &program)->isStream()) {
            EmitEngineError(errSyntaxError, -1, "Embedded font object is wrong type");
            return nullptr;
        }
        data = ReadStreamBytes(program->getStream());
        fromMemory = true;
        if (data->getLength() == 0) {
            // An empty program: look for the font elsewhere.
            data.reset();
            font->clearEmbeddedFileRef();
            source = font->FindFontSource(xref);
        }
    }
    if (!source) {
        EmitEngineError(errSyntaxError, -1, "Couldn't find a font for '{0:s}'", FontNameOf(font));
        return nullptr;
    }
    if (!data) {
        if (!source->isFile || !source->path) {
            EmitEngineError(errSyntaxError, -1, "Couldn't find a font for '{0:s}'", FontNameOf(font));
            return nullptr;
        }
        data.reset(DynString::fromCopy(source->path.get()));
        fromMemory = false;
    }
    if (source->substituteIndex >= 0) key->substituteIndex = source->substituteIndex;
    FontFileKey *keyView = key.get();
    const int kind = source->kind;
    tavro::RefPtr<RasterFTFontFile> file;
    if (kind >= fontType1 && kind <= fontCIDType2OT && kind != fontType3 && freeType) {
        file = openProgram(font, kind, std::move(key), std::move(data), fromMemory, source->faceIndex);
        if (!file) EmitEngineError(errSyntaxError, -1, "Couldn't create a font for '{0:s}'", FontNameOf(font));
        if (!file && fromMemory) {
            // A damaged embedded program: the font is drawn with what it
            // would get without one (once: the program is then forgotten).
            font->clearEmbeddedFileRef();
            return openFontFile(xref, font);
        }
    } else if (kind != fontType3 && kind >= fontType1 && kind <= fontCIDType2OT) {
        EmitEngineError(errSyntaxError, -1, "Couldn't create a font for '{0:s}'", FontNameOf(font));
    }
    data.reset();
    if (!file) return nullptr;
    // Set before the file is shared.
    setWidthScale(font, keyView);
    return file.release();  // the caller's reference
}

void SharedFontEngine::setWidthScale(GfxFont *font, FontFileKey *key) {
    const int sub = key->substituteIndex;
    if (sub < 0 || sub >= tavro::kSubstituteFontCount || font->IsCIDFont()) return;
    const NameCodeHash *widths =
        tavro::GetBuiltinFontWidths(tavro::FindBuiltinFontIndex(tavro::kSubstituteFontNames[sub]));
    if (!widths) return;
    auto *simple = static_cast<Gfx8BitFont *>(font);
    double smallest = 1.0, sum = 0;
    int counted = 0;
    for (int code = 0; code < kSimpleFontCodes; ++code) {
        const char *name = simple->getGlyphName(code);
        if (!name || !name[0] || name[1]) continue;
        const char c = name[0];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) continue;
        uint16_t standard = 0;
        if (!widths->lookup(name, &standard)) continue;
        const double pdfWidth = simple->getWidth(code);
        if (pdfWidth <= kMinPdfWidth || standard < kMinStandardWidth) continue;
        const double r = pdfWidth / (standard * 0.001);
        if (r < smallest) smallest = r;
        sum += r;
        ++counted;
    }
    if (counted == 0) return;
    const double average = sum / counted;
    if (average < 1.0) key->widthScale = (smallest + average) * 0.5;
}

RasterFont *SharedFontEngine::getFont(RasterFontFile *file, double *t, const double *c) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (file->key->substituteIndex >= 0 && file->key->substituteIndex < tavro::kSubstituteFontCount &&
        file->key->widthScale != 1.0) {
        t[0] *= file->key->widthScale;
        t[1] *= file->key->widthScale;
    }
    double m[4] = {c[0] * t[0] + c[2] * t[1], -(c[1] * t[0] + c[3] * t[1]), c[0] * t[2] + c[2] * t[3],
                   -(c[1] * t[2] + c[3] * t[3])};
    if (std::abs(m[0] * m[3] - m[1] * m[2]) < kMinDeterminant) {
        m[0] = m[3] = kMinDeterminant;
        m[1] = m[2] = 0;
    }
    RasterFont *font = nullptr;
    for (int i = 0; i < kFontSlots && !font; ++i) {
        if (!fonts[i] || fonts[i]->file != file || !fonts[i]->sameMatrices(m, t)) continue;
        font = fonts[i];
        memmove(&fonts[1], &fonts[0], sizeof fonts[0] * static_cast<size_t>(i));
        fonts[0] = font;
    }
    if (!font) {
        font = file->createFont(m, t);
        if (fonts[kFontSlots - 1]) dropFont(fonts[kFontSlots - 1]);
        memmove(&fonts[1], &fonts[0], sizeof fonts[0] * (kFontSlots - 1));
        fonts[0] = font;
        // The box spans up to 2^32 pixels for a hostile matrix: measured in
        // 64 bits, kept within int (such cells are never cached).
        const int64_t w = std::min<int64_t>(int64_t(font->xMax) - font->xMin + 3, INT32_MAX);
        const int64_t h = std::min<int64_t>(int64_t(font->yMax) - font->yMin + 3, INT32_MAX);
        const int64_t size = h * (font->antialias ? w : (w + 7) >> 3);
        font->glyphCellWidth = static_cast<int>(w);
        font->glyphCellHeight = static_cast<int>(h);
        font->glyphCellSize = static_cast<int>(size > kMaxCellBytes ? 0 : size);
        const bool cacheable =
            size >= 1 && size <= kMaxCellBytes && w >= 1 && w <= kMaxCellSide && h >= 1 && h <= kMaxCellSide;
        font->glyphCache = cacheable ? glyphCache.get() : nullptr;
    }
    ++font->referenceCount;
    return font;
}
