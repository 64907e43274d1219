#include "content/font/FontFileOpen.h"

#include <atomic>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/EngineFiles.h"

namespace {
std::atomic<uint64_t> opens{0};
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

}  // namespace tavro
