#include "gdiplus/GpTextFaces.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <mutex>

namespace plat {

// The library lives until the last face Cairo still holds is gone: Cairo
// keeps faces in its caches after the document that made them.
struct TextFaces::Library {
    FT_Library library = nullptr;
    std::mutex lock;
    ~Library() {
        if (library) FT_Done_FreeType(library);
    }
};

namespace {

// What a Cairo face keeps alive: its FreeType face, the bytes under it and
// the library both come from.
struct FaceHold {
    std::shared_ptr<void> library;
    std::mutex *lock = nullptr;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    FT_Face face = nullptr;
};

const cairo_user_data_key_t kHoldKey{};

void DropHold(void *data) {
    auto *hold = static_cast<FaceHold *>(data);
    {
        std::lock_guard<std::mutex> guard(*hold->lock);
        FT_Done_Face(hold->face);
    }
    delete hold;
}

}  // namespace

struct TextFaces::Entry {
    uint64_t key = 0;
    int faceIndex = 0;
    std::string path;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    // The caller's bytes last seen equal to ours: the same again needs no
    // comparison.
    const uint8_t *seen = nullptr;
    cairo_font_face_t *face = nullptr;

    bool matches(const FontProgram &p) {
        if (p.key != key || p.faceIndex != faceIndex || p.path != path) return false;
        if (!p.data) return !bytes;
        if (!bytes || bytes->size() != p.size) return false;
        if (p.data == seen) return true;
        if (std::memcmp(bytes->data(), p.data, p.size) != 0) return false;
        seen = p.data;
        return true;
    }
};

TextFaces::TextFaces() : library_(std::make_shared<Library>()) {
    if (FT_Init_FreeType(&library_->library)) library_->library = nullptr;
}

TextFaces::~TextFaces() {
    for (const std::unique_ptr<Entry> &e : entries_)
        if (e->face) cairo_font_face_destroy(e->face);
}

cairo_font_face_t *TextFaces::face(const FontProgram &program) {
    const auto [from, to] = byKey_.equal_range(program.key);
    for (auto at = from; at != to; ++at)
        if (entries_[at->second]->matches(program)) return entries_[at->second]->face;
    if (!library_->library || (!program.data && program.path.empty()) || program.faceIndex < 0) return nullptr;
    auto entry = std::make_unique<Entry>();
    entry->key = program.key;
    entry->faceIndex = program.faceIndex;
    entry->path = program.path;
    if (program.data) {
        entry->bytes = std::make_shared<const std::vector<uint8_t>>(program.data, program.data + program.size);
        entry->seen = program.data;
    }
    FT_Face ft = nullptr;
    {
        std::lock_guard<std::mutex> guard(library_->lock);
        const FT_Error err = entry->bytes
                                 ? FT_New_Memory_Face(library_->library, entry->bytes->data(),
                                                      FT_Long(entry->bytes->size()), program.faceIndex, &ft)
                                 : FT_New_Face(library_->library, program.path.c_str(), program.faceIndex, &ft);
        if (err) ft = nullptr;
    }
    // A program FreeType cannot open is remembered as such: no face.
    if (ft) {
        // Outlines as the program has them: hinting is the printer's.
        cairo_font_face_t *face = cairo_ft_font_face_create_for_ft_face(ft, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
        auto *hold = new FaceHold{library_, &library_->lock, entry->bytes, ft};
        if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS ||
            cairo_font_face_set_user_data(face, &kHoldKey, hold, DropHold) != CAIRO_STATUS_SUCCESS) {
            cairo_font_face_destroy(face);
            DropHold(hold);
        } else {
            entry->face = face;
        }
    }
    byKey_.emplace(program.key, entries_.size());
    entries_.push_back(std::move(entry));
    return entries_.back()->face;
}

}  // namespace plat
