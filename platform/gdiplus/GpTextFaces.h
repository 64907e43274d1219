#pragma once
// Font programs a PDF page shows text in: each opened once per document in
// a FreeType library of the document's own (so no other user of a face is
// disturbed), as a Cairo font face that keeps its bytes, so the PDF surface
// embeds subsets of the glyphs shown.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _cairo_font_face cairo_font_face_t;

namespace plat {

// A font program: bytes in memory (copied when first used), or a font
// file; the face within it; and a key the caller knows it by (0: none),
// which spares comparing the bytes on every glyph.
struct FontProgram {
    const uint8_t *data = nullptr;
    size_t size = 0;
    std::string path;
    int faceIndex = 0;
    uint64_t key = 0;
};

// One glyph of a face at a position in world units.
struct GlyphPosition {
    unsigned index = 0;
    double x = 0, y = 0;
};

class TextFaces {
public:
    TextFaces();
    ~TextFaces();
    TextFaces(const TextFaces &) = delete;
    TextFaces &operator=(const TextFaces &) = delete;

    // The face of a program, opened on first use (the same one for equal
    // programs); null when FreeType cannot open it. Valid while this lives.
    cairo_font_face_t *face(const FontProgram &program);
    size_t size() const { return entries_.size(); }

private:
    struct Library;
    struct Entry;
    std::shared_ptr<Library> library_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_multimap<uint64_t, size_t> byKey_;  // entries by the caller's key
};

}  // namespace plat
