#include "view/attach/BadgeText.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <memory>
#include <mutex>

#include "base/Utf16.h"

namespace tavro {

namespace {

constexpr float kFixed = 64.0f;  // 26.6 fixed point

struct FcPatternFree {
    void operator()(FcPattern *p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, FcPatternFree>;

struct FtLibraryFree {
    void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct FtFaceFree {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};

// The file and face index fontconfig gives for "sans-serif"; empty when none.
std::pair<std::string, int> SansSerifFile() {
    static std::once_flag once;
    static std::pair<std::string, int> found;
    std::call_once(once, [] {
        Pattern pattern(FcNameParse(reinterpret_cast<const FcChar8 *>("sans-serif")));
        if (!pattern) return;
        FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
        FcChar8 *file = nullptr;
        int index = 0;
        if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return;
        if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        found = {reinterpret_cast<const char *>(file), index};
    });
    return found;
}

// Receives FreeType's outline in pixels, y up, and adds it to the path at
// the pen position, y down.
struct OutlineSink {
    plat::GraphicsPath *path;
    float originX, baseline;
    float lastX = 0, lastY = 0;
    bool open = false;

    float X(const FT_Vector *v) const { return originX + float(v->x) / kFixed; }
    float Y(const FT_Vector *v) const { return baseline - float(v->y) / kFixed; }
    void Close() {
        if (open) path->CloseFigure();
        open = false;
    }
};

int MoveTo(const FT_Vector *to, void *user) {
    auto *s = static_cast<OutlineSink *>(user);
    s->Close();
    s->path->StartFigure();
    s->lastX = s->X(to), s->lastY = s->Y(to);
    s->open = true;
    return 0;
}

int LineTo(const FT_Vector *to, void *user) {
    auto *s = static_cast<OutlineSink *>(user);
    const float x = s->X(to), y = s->Y(to);
    s->path->AddLine(s->lastX, s->lastY, x, y);
    s->lastX = x, s->lastY = y;
    return 0;
}

int ConicTo(const FT_Vector *control, const FT_Vector *to, void *user) {
    auto *s = static_cast<OutlineSink *>(user);
    const float cx = s->X(control), cy = s->Y(control), x = s->X(to), y = s->Y(to);
    // The quadratic curve as the cubic with the same shape.
    s->path->AddBezier(s->lastX, s->lastY, s->lastX + (cx - s->lastX) * 2 / 3, s->lastY + (cy - s->lastY) * 2 / 3,
                       x + (cx - x) * 2 / 3, y + (cy - y) * 2 / 3, x, y);
    s->lastX = x, s->lastY = y;
    return 0;
}

int CubicTo(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user) {
    auto *s = static_cast<OutlineSink *>(user);
    const float x = s->X(to), y = s->Y(to);
    s->path->AddBezier(s->lastX, s->lastY, s->X(c1), s->Y(c1), s->X(c2), s->Y(c2), x, y);
    s->lastX = x, s->lastY = y;
    return 0;
}

// The sans-serif face at emSize pixels, or none.
struct SansFace {
    std::unique_ptr<FT_LibraryRec_, FtLibraryFree> library;
    std::unique_ptr<FT_FaceRec_, FtFaceFree> face;

    explicit SansFace(float emSize) {
        const auto [file, index] = SansSerifFile();
        if (file.empty() || !(emSize > 0)) return;
        FT_Library rawLibrary = nullptr;
        if (FT_Init_FreeType(&rawLibrary) != 0) return;
        library.reset(rawLibrary);
        FT_Face rawFace = nullptr;
        if (FT_New_Face(library.get(), file.c_str(), index, &rawFace) != 0) return;
        face.reset(rawFace);
        if (!FT_IS_SCALABLE(face.get()) || FT_Set_Char_Size(face.get(), 0, FT_F26Dot6(emSize * kFixed), 72, 72) != 0)
            face.reset();
    }
};

}  // namespace

float SansSerifLineHeight(float emSize) {
    const SansFace f(emSize);
    if (!f.face) return 0;
    return float(f.face->size->metrics.ascender - f.face->size->metrics.descender) / kFixed;
}

bool AddSansSerifText(plat::GraphicsPath &path, const std::string &text, float emSize, float x, float y) {
    const SansFace f(emSize);
    if (!f.face) return false;
    FT_Face face = f.face.get();
    const FT_Outline_Funcs funcs = {MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
    OutlineSink sink{&path, x, y + float(face->size->metrics.ascender) / kFixed};
    for (char16_t unit : plat::Utf8ToUtf16(text)) {
        if (FT_Load_Char(face, unit, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) continue;
        if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
            sink.Close();
        }
        sink.originX += float(face->glyph->advance.x) / kFixed;
    }
    return true;
}

}  // namespace tavro
