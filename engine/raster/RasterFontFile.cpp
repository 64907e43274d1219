#include "raster/RasterFontFile.h"

#include <atomic>
#include <cstdlib>

#include "content/font/FontFileOpen.h"
#include "core/DynString.h"
#include "raster/RasterFTFont.h"

namespace {
// One em is 1024 pixels (26.6 units at 72 dpi) before the font's own
// transformation scales it.
constexpr FT_F26Dot6 kEmCharSize = 0x10000;
constexpr FT_UInt kFaceDpi = 72;
}  // namespace

RasterFontFile::RasterFontFile(std::unique_ptr<FontFileKey> keyA, std::unique_ptr<DynString> dataA, bool fromMemoryA,
                               std::mutex *lockA)
    : key(std::move(keyA)), data(std::move(dataA)), fromMemory(fromMemoryA), lock(lockA) {}

RasterFontFile::~RasterFontFile() = default;

void RasterFontFile::release() {
    if (referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

int RasterFontFile::mapCodeToGid(int code) {
    std::lock_guard<std::mutex> guard(*lock);
    if (gidMap && code >= 0 && code < gidMapLength) return gidAt(code);
    return code;
}

void RasterFontFile::setLazyUnicodeMap(std::vector<uint32_t> unicodeOfCode) {
    const size_t n = unicodeOfCode.size();
    gidMap = std::make_unique<int[]>(n ? n : 1);
    for (size_t i = 0; i < n; ++i) gidMap[i] = unicodeOfCode[i] ? kUnresolvedGid : 0;
    gidMapLength = static_cast<int>(n);
    lazyUnicode = std::move(unicodeOfCode);
}

// Entries of a lazily resolved map are read by threads that do not hold the
// lock: they are read and written as atomics.
int RasterFontFile::gidAt(int code) {
    std::atomic_ref<int> gid(gidMap[code]);
    int g = gid.load(std::memory_order_relaxed);
    if (g == kUnresolvedGid) {
        g = unicodeGlyph(lazyUnicode[static_cast<size_t>(code)]);
        gid.store(g, std::memory_order_relaxed);
    }
    return g;
}

int RasterFontFile::gidAsResolved(int code) const {
    return std::atomic_ref<int>(gidMap[code]).load(std::memory_order_relaxed);
}

namespace {

// Called by FreeType as a shared file face is destroyed.
void ForgetFileFace(void *object) {
    const FT_Face face = static_cast<FT_Face>(object);
    auto *freeType = static_cast<RasterFreeType *>(face->generic.data);
    for (auto it = freeType->fileFaces.begin(); it != freeType->fileFaces.end(); ++it) {
        if (it->second == face) {
            freeType->fileFaces.erase(it);
            return;
        }
    }
}

}  // namespace

FT_Face OpenRasterFace(RasterFreeType *freeType, const DynString *data, bool fromMemory, int faceIndex) {
    FT_Face face = nullptr;
    if (fromMemory) {
        const FT_Error err =
            FT_New_Memory_Face(freeType->library, reinterpret_cast<const FT_Byte *>(data->getCString()),
                               data->getLength(), faceIndex, &face);
        return err ? nullptr : face;
    }
    auto key = std::make_pair(std::string(data->getCString(), static_cast<size_t>(data->getLength())), faceIndex);
    const auto known = freeType->fileFaces.find(key);
    if (known != freeType->fileFaces.end()) {
        if (FT_Reference_Face(known->second)) return nullptr;
        return known->second;
    }
    if (tavro::OpenFontFace(freeType->library, data->getCString(), faceIndex, &face)) return nullptr;
    face->generic.data = freeType;
    face->generic.finalizer = ForgetFileFace;
    freeType->fileFaces.emplace(std::move(key), face);
    return face;
}

RasterFTFontFile::RasterFTFontFile(RasterFreeType *freeTypeA, std::unique_ptr<FontFileKey> keyA,
                                   std::unique_ptr<DynString> dataA, bool fromMemoryA)
    : RasterFontFile(std::move(keyA), std::move(dataA), fromMemoryA, &freeTypeA->lock), freeType(freeTypeA),
      skipNotdef(false), eightBitHinting(false) {}

tavro::RefPtr<RasterFTFontFile> RasterFTFontFile::load(RasterFreeType *freeType, std::unique_ptr<FontFileKey> key,
                                                       std::unique_ptr<DynString> data, bool fromMemory, int faceIndex,
                                                       std::unique_ptr<int[]> gidMap, int gidMapLength, bool skipNotdef,
                                                       bool eightBitHinting) {
    FT_Face face = nullptr;
    {
        std::lock_guard<std::mutex> guard(freeType->lock);
        face = OpenRasterFace(freeType, data.get(), fromMemory, faceIndex);
        if (face && FT_Set_Char_Size(face, 0, kEmCharSize, kFaceDpi, kFaceDpi)) {
            FT_Done_Face(face);
            face = nullptr;
        }
    }
    if (!face) return nullptr;
    auto file = tavro::MakeRef<RasterFTFontFile>(freeType, std::move(key), std::move(data), fromMemory);
    file->face = face;
    file->gidMapLength = gidMap ? gidMapLength : 0;
    file->gidMap = std::move(gidMap);
    file->skipNotdef = skipNotdef;
    file->eightBitHinting = eightBitHinting;
    return file;
}

int RasterFTFontFile::unicodeGlyph(uint32_t u) { return static_cast<int>(FT_Get_Char_Index(face, u)); }

RasterFTFontFile::~RasterFTFontFile() {
    if (face) {
        std::lock_guard<std::mutex> guard(freeType->lock);
        FT_Done_Face(face);
    }
}

// A font's references are counted by the font engine under its lock (its
// slots and callers; dropFont deletes the last), so it starts as a plain
// pointer whose first reference the engine's slot takes.
RasterFont *RasterFTFontFile::createFont(const double *m, const double *t) { return new RasterFTFont(this, m, t); }

void RasterFaceCloser::operator()(FT_FaceRec_ *face) const {
    std::lock_guard<std::mutex> guard(freeType->lock);
    FT_Done_Face(face);
}

RasterSpareFace RasterFTFontFile::openSpareFace() {
    std::lock_guard<std::mutex> guard(freeType->lock);
    FT_Face opened = nullptr;
    const int index = static_cast<int>(face->face_index);
    // Memory faces read the bytes the file keeps until its faces are closed.
    const FT_Error err =
        fromMemory ? FT_New_Memory_Face(freeType->library, reinterpret_cast<const FT_Byte *>(data->getCString()),
                                        data->getLength(), index, &opened)
                   : tavro::OpenFontFace(freeType->library, data->getCString(), index, &opened);
    if (err) return nullptr;
    if (FT_Set_Char_Size(opened, 0, kEmCharSize, kFaceDpi, kFaceDpi)) {
        FT_Done_Face(opened);
        return nullptr;
    }
    return RasterSpareFace(opened, RasterFaceCloser{freeType});
}

RasterFTFontFile::FaceLease::FaceLease(RasterFTFontFile *fileA)
    : file(fileA), held(fileA->freeType->lock, std::try_to_lock) {
    if (held.owns_lock()) {
        shared = file->face;
        return;
    }
    {
        std::lock_guard<std::mutex> guard(file->spareLock);
        if (!file->spareFaces.empty()) {
            spare = std::move(file->spareFaces.back());
            file->spareFaces.pop_back();
        }
    }
    if (!spare) spare = file->openSpareFace();
    if (spare) return;
    // Without a face of its own the thread waits for the file's.
    held.lock();
    shared = file->face;
}

RasterFTFontFile::FaceLease::~FaceLease() {
    if (!spare) return;
    std::lock_guard<std::mutex> guard(file->spareLock);
    if (file->spareFaces.size() < kMaxSpareFaces) file->spareFaces.push_back(std::move(spare));
    // Past the bound the face is closed as spare goes.
}

int RasterFTFontFile::lockedGlyphIndexFor(int code) {
    if (!glyphLookupNeedsLock()) return glyphIndexFor(code);
    // A code drawn before needs no lock (every glyph of a page asks).
    if (code >= 0 && code < gidMapLength) {
        const int gid = gidAsResolved(code);
        if (gid != kUnresolvedGid) return drawnGlyph(gid);
    }
    std::lock_guard<std::mutex> guard(*lock);
    return glyphIndexFor(code);
}

int RasterFTFontFile::glyphIndexFor(int code) {
    // With a map, a code it does not hold has no glyph: taking the code as
    // a glyph index would draw an unrelated one.
    if (gidMap && (code < 0 || code >= gidMapLength)) return -1;
    return drawnGlyph(gidMap ? gidAt(code) : code);
}

int RasterFTFontFile::drawnGlyph(int gid) const { return skipNotdef && gid == 0 && !fromMemory ? -1 : gid; }
