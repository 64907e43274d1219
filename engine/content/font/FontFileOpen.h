#pragma once
// Every font file the engine opens goes through these, so that the opens
// of a render can be counted (a page should open a handful of files, not
// every installed font).
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace tavro {

// The font file at a UTF-8 path for binary reading, or null.
FILE *OpenFontFile(const char *path);
// A FreeType face of a font file; FreeType's error code (0 on success).
int OpenFontFace(FT_LibraryRec_ *library, const char *path, int faceIndex, FT_FaceRec_ **faceOut);
// Font files opened by this process so far (successful opens).
uint64_t FontFileOpenCount();

// What is known of a font file without opening it, to remember what was
// read from it: path, device, inode, size and modification time.
using FontFileStamp = std::tuple<std::string, uint64_t, uint64_t, int64_t, int64_t, int64_t>;
// The stamp of a regular file, false for another file or one changed in the
// last seconds (it may change again within the clock's resolution and keep
// its stamp): what is read from such a file is not remembered.
bool StableFontFileStamp(const char *path, FontFileStamp *out);

}  // namespace tavro
