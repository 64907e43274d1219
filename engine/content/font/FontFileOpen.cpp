#include "content/font/FontFileOpen.h"

#include <sys/stat.h>

#include <atomic>
#include <ctime>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/EngineFiles.h"

namespace {
std::atomic<uint64_t> opens{0};
// A file changed this recently is not remembered.
constexpr time_t kSettledSeconds = 2;
}  // namespace

namespace tavro {

FILE *OpenFontFile(const char *path) {
    FILE *f = path ? OpenFileUtf8(path, "rb") : nullptr;
    if (f) opens.fetch_add(1, std::memory_order_relaxed);
    return f;
}

int OpenFontFace(FT_LibraryRec_ *library, const char *path, int faceIndex, FT_FaceRec_ **faceOut) {
    *faceOut = nullptr;
    if (!library || !path) return FT_Err_Invalid_Argument;
    FT_Face face = nullptr;
    const FT_Error err = FT_New_Face(library, path, faceIndex, &face);
    // FreeType opens the file before it looks at its contents.
    if (err != FT_Err_Cannot_Open_Resource) opens.fetch_add(1, std::memory_order_relaxed);
    if (!err) *faceOut = face;
    return err;
}

uint64_t FontFileOpenCount() { return opens.load(std::memory_order_relaxed); }

bool StableFontFileStamp(const char *path, FontFileStamp *out) {
    struct stat st;
    if (!path || stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const time_t now = time(nullptr);
    if (now - st.st_mtim.tv_sec < kSettledSeconds || now - st.st_ctim.tv_sec < kSettledSeconds) return false;
    *out = FontFileStamp{path,
                         uint64_t(st.st_dev),
                         uint64_t(st.st_ino),
                         int64_t(st.st_size),
                         int64_t(st.st_mtim.tv_sec),
                         int64_t(st.st_mtim.tv_nsec)};
    return true;
}

}  // namespace tavro
