// Glyphs shown as text on surfaces that keep it: a PDF page embeds the
// subsets of the programs and the text the glyphs say.
#include <cairo.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/Utf16.h"
#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpTextFaces.h"

namespace plat {
namespace {

// Glyphs smaller than this (in device units per em) or larger than the
// other bound are left to the caller: Cairo refuses degenerate scales,
// and a refusal would stop all later drawing on the page.
constexpr double kMinEmArea = 1e-6;
constexpr double kMaxEmSide = 1e6;

bool Usable(const cairo_matrix_t &m) {
    const double det = m.xx * m.yy - m.yx * m.xy;
    for (double v : {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0})
        if (!std::isfinite(v) || std::fabs(v) > kMaxEmSide) return false;
    return std::isfinite(det) && std::fabs(det) > kMinEmArea;
}

std::string Utf8Of(std::u32string_view text) {
    std::u16string wide;
    for (char32_t c : text) {
        if (c >= 0x10000 && c <= 0x10FFFF) {
            wide.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            wide.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            wide.push_back(c < 0x10000 ? char16_t(c) : u'\uFFFD');
        }
    }
    return Utf16ToUtf8(wide);
}

}  // namespace

Status Graphics::ShowGlyphs(const FontProgram &program, const Matrix &fontMatrix, const GlyphPosition *glyphs,
                            int count, std::u32string_view text, ARGB colour) {
    if (!textFaces || !glyphs || count <= 0) return done(NotImplemented);
    cairo_font_face_t *face = textFaces->face(program);
    if (!face) return done(NotImplemented);
    const Matrix d = deviceMatrix();
    cairo_matrix_t device, font, scaled;
    cairo_matrix_init(&device, d.m11, d.m12, d.m21, d.m22, d.dx, d.dy);
    cairo_matrix_init(&font, fontMatrix.m11, fontMatrix.m12, fontMatrix.m21, fontMatrix.m22, 0, 0);
    cairo_matrix_multiply(&scaled, &font, &device);
    if (!Usable(device) || !Usable(font) || !Usable(scaled)) return done(NotImplemented);
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_scaled_font_t *sized = cairo_scaled_font_create(face, &font, &device, options);
    cairo_font_options_destroy(options);
    if (cairo_scaled_font_status(sized) != CAIRO_STATUS_SUCCESS) {
        cairo_scaled_font_destroy(sized);
        return done(NotImplemented);
    }
    if (callLog) log("ShowGlyphs " + std::to_string(count));
    beginDraw();
    cairo_set_matrix(cr, &device);
    cairo_set_scaled_font(cr, sized);
    cairo_set_source_rgba(cr, RedOf(colour) / 255.0, GreenOf(colour) / 255.0, BlueOf(colour) / 255.0,
                          AlphaOf(colour) / 255.0);
    std::vector<cairo_glyph_t> placed(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) placed[size_t(i)] = {glyphs[i].index, glyphs[i].x, glyphs[i].y};
    const std::string utf8 = Utf8Of(text);
    if (utf8.empty()) {
        cairo_show_glyphs(cr, placed.data(), count);
    } else {
        // One cluster: all the text for all the glyphs.
        const cairo_text_cluster_t cluster{int(utf8.size()), count};
        cairo_show_text_glyphs(cr, utf8.data(), int(utf8.size()), placed.data(), count, &cluster, 1,
                               cairo_text_cluster_flags_t(0));
    }
    cairo_scaled_font_destroy(sized);
    endDraw();
    return done(cairo_status(cr) == CAIRO_STATUS_SUCCESS ? Ok : GenericError);
}

}  // namespace plat
