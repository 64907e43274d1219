// Developer tool: writes PDF files through cairo's PDF surface, so the
// renderer can be compared with mutool on what another producer writes:
// text in several installed fonts, gradients and meshes, images with and
// without alpha, dashes, repeated surface patterns, clips and groups with
// blend modes. Usage: make-cairo-pdf OUTPUT_FOLDER
#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr double kPageWidth = 595;
constexpr double kPageHeight = 842;

struct SurfaceDeleter {
    void operator()(cairo_surface_t *s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t *c) const { cairo_destroy(c); }
};
struct PatternDeleter {
    void operator()(cairo_pattern_t *p) const { cairo_pattern_destroy(p); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

void Text(cairo_t *cr, const char *family, cairo_font_slant_t slant, cairo_font_weight_t weight, double size, double x,
          double y, const char *text) {
    cairo_select_font_face(cr, family, slant, weight);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text);
}

void TextPage(cairo_t *cr) {
    static const char *const kFamilies[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "Nimbus Roman",
                                            "Nimbus Sans", "URW Bookman",  "NanumGothic",      "Noto Serif CJK KR"};
    double y = 60;
    for (const char *family : kFamilies) {
        Text(cr, family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL, 14, 40, y,
             "The quick brown fox jumps over the lazy dog 0123456789");
        Text(cr, family, CAIRO_FONT_SLANT_ITALIC, CAIRO_FONT_WEIGHT_BOLD, 11, 40, y + 18,
             "Bold italic: fi fl ff \xc3\xa9\xc3\xa0\xc3\xbc \xe2\x80\x94 \xed\x95\x9c\xea\xb8\x80");
        y += 48;
    }
    // Small body text, where hinting and glyph placement show most.
    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 7.3);
    for (int line = 0; line < 12; line++) {
        cairo_move_to(cr, 40 + 0.13 * line, y + 9.1 * line);
        cairo_show_text(cr, "Small text at fractional positions: lorem ipsum dolor sit amet, consectetur adipiscing.");
    }
    // Rotated, coloured and stroked text.
    cairo_save(cr);
    cairo_translate(cr, 420, 700);
    cairo_rotate(cr, -0.6);
    cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
    Text(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD, 30, 0, 0, "Rotated");
    cairo_restore(cr);
    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 48);
    cairo_move_to(cr, 40, 800);
    cairo_text_path(cr, "Outlined");
    cairo_set_source_rgb(cr, 0.1, 0.3, 0.8);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

void GradientPage(cairo_t *cr) {
    PatternPtr linear(cairo_pattern_create_linear(40, 0, 280, 0));
    cairo_pattern_add_color_stop_rgb(linear.get(), 0, 1, 0, 0);
    cairo_pattern_add_color_stop_rgb(linear.get(), 0.5, 1, 1, 0);
    cairo_pattern_add_color_stop_rgb(linear.get(), 1, 0, 0, 1);
    cairo_set_source(cr, linear.get());
    cairo_rectangle(cr, 40, 40, 240, 120);
    cairo_fill(cr);

    const cairo_extend_t extends[] = {CAIRO_EXTEND_NONE, CAIRO_EXTEND_PAD, CAIRO_EXTEND_REPEAT, CAIRO_EXTEND_REFLECT};
    for (int i = 0; i < 4; i++) {
        const double x = 320 + (i % 2) * 120, y = 40 + (i / 2) * 120;
        PatternPtr radial(cairo_pattern_create_radial(x + 40, y + 50, 5, x + 50, y + 50, 30));
        cairo_pattern_add_color_stop_rgba(radial.get(), 0, 0, 0.6, 0, 1);
        cairo_pattern_add_color_stop_rgba(radial.get(), 1, 0, 0, 0.6, 0.4);
        cairo_pattern_set_extend(radial.get(), extends[i]);
        cairo_set_source(cr, radial.get());
        cairo_rectangle(cr, x, y, 100, 100);
        cairo_fill(cr);
    }

    // Linear gradient with transparency stops over text.
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD, 40, 40, 330, "Under a gradient");
    PatternPtr fade(cairo_pattern_create_linear(0, 280, 0, 360));
    cairo_pattern_add_color_stop_rgba(fade.get(), 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(fade.get(), 1, 0.2, 0.5, 1, 0.9);
    cairo_set_source(cr, fade.get());
    cairo_rectangle(cr, 30, 280, 520, 80);
    cairo_fill(cr);

    // A mesh of two Coons patches.
    PatternPtr mesh(cairo_pattern_create_mesh());
    cairo_mesh_pattern_begin_patch(mesh.get());
    cairo_mesh_pattern_move_to(mesh.get(), 60, 420);
    cairo_mesh_pattern_curve_to(mesh.get(), 120, 380, 180, 460, 260, 420);
    cairo_mesh_pattern_line_to(mesh.get(), 260, 600);
    cairo_mesh_pattern_curve_to(mesh.get(), 180, 640, 120, 560, 60, 600);
    cairo_mesh_pattern_set_corner_color_rgb(mesh.get(), 0, 1, 0, 0);
    cairo_mesh_pattern_set_corner_color_rgb(mesh.get(), 1, 0, 1, 0);
    cairo_mesh_pattern_set_corner_color_rgb(mesh.get(), 2, 0, 0, 1);
    cairo_mesh_pattern_set_corner_color_rgb(mesh.get(), 3, 1, 1, 0);
    cairo_mesh_pattern_end_patch(mesh.get());
    cairo_mesh_pattern_begin_patch(mesh.get());
    cairo_mesh_pattern_move_to(mesh.get(), 320, 420);
    cairo_mesh_pattern_line_to(mesh.get(), 520, 440);
    cairo_mesh_pattern_line_to(mesh.get(), 420, 620);
    cairo_mesh_pattern_set_corner_color_rgb(mesh.get(), 0, 0, 1, 1);
    cairo_mesh_pattern_set_corner_color_rgb(mesh.get(), 1, 1, 0, 1);
    cairo_mesh_pattern_set_corner_color_rgb(mesh.get(), 2, 1, 1, 1);
    cairo_mesh_pattern_end_patch(mesh.get());
    cairo_set_source(cr, mesh.get());
    cairo_paint(cr);

    // A gradient stroke.
    PatternPtr ring(cairo_pattern_create_linear(100, 700, 500, 780));
    cairo_pattern_add_color_stop_rgb(ring.get(), 0, 0.1, 0.1, 0.1);
    cairo_pattern_add_color_stop_rgb(ring.get(), 1, 0.9, 0.4, 0.1);
    cairo_set_source(cr, ring.get());
    cairo_set_line_width(cr, 14);
    cairo_arc(cr, 300, 740, 70, 0, 2 * M_PI);
    cairo_stroke(cr);
}

SurfacePtr MakeImage(cairo_format_t format, int w, int h) {
    SurfacePtr image(cairo_image_surface_create(format, w, h));
    unsigned char *data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    cairo_surface_flush(image.get());
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            unsigned char *p = data + y * stride;
            if (format == CAIRO_FORMAT_A8) {
                p[x] = static_cast<unsigned char>(((x / 4 + y / 4) % 2) ? 255 : (x * 255 / w));
                continue;
            }
            const unsigned a = format == CAIRO_FORMAT_ARGB32 ? static_cast<unsigned>(255 * y / (h - 1)) : 255;
            const unsigned r = static_cast<unsigned>(x * 255 / (w - 1)) * a / 255;
            const unsigned g = static_cast<unsigned>(y * 255 / (h - 1)) * a / 255;
            const unsigned b = static_cast<unsigned>(((x ^ y) & 16) ? 200 : 40) * a / 255;
            reinterpret_cast<uint32_t *>(p)[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(image.get());
    return image;
}

void ImagePage(cairo_t *cr) {
    SurfacePtr rgb = MakeImage(CAIRO_FORMAT_RGB24, 64, 48);
    SurfacePtr argb = MakeImage(CAIRO_FORMAT_ARGB32, 64, 48);
    SurfacePtr mask = MakeImage(CAIRO_FORMAT_A8, 96, 64);

    // Drawn smaller, at size and larger, with the filters cairo records.
    const double scales[] = {0.5, 1, 3.3};
    double x = 40;
    for (double s : scales) {
        cairo_save(cr);
        cairo_translate(cr, x, 40);
        cairo_scale(cr, s, s);
        cairo_set_source_surface(cr, rgb.get(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        x += 64 * s + 20;
    }
    Text(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL, 20, 60, 270, "Behind the alpha image");
    cairo_save(cr);
    cairo_translate(cr, 40, 230);
    cairo_scale(cr, 4, 2);
    cairo_set_source_surface(cr, argb.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);

    // A rotated image with partial opacity.
    cairo_save(cr);
    cairo_translate(cr, 420, 380);
    cairo_rotate(cr, 0.5);
    cairo_scale(cr, 2, 2);
    cairo_set_source_surface(cr, rgb.get(), -32, -24);
    cairo_paint_with_alpha(cr, 0.6);
    cairo_restore(cr);

    // An alpha-only image used as a mask for a colour.
    cairo_set_source_rgb(cr, 0.7, 0.1, 0.5);
    cairo_save(cr);
    cairo_translate(cr, 40, 460);
    cairo_scale(cr, 2.5, 2.5);
    cairo_mask_surface(cr, mask.get(), 0, 0);
    cairo_restore(cr);

    // A clipped image: only the circle shows.
    cairo_save(cr);
    cairo_arc(cr, 430, 640, 90, 0, 2 * M_PI);
    cairo_clip(cr);
    cairo_translate(cr, 330, 560);
    cairo_scale(cr, 3.2, 3.4);
    cairo_set_source_surface(cr, argb.get(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

void LinePage(cairo_t *cr) {
    const cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
    const cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL};
    for (int i = 0; i < 3; i++) {
        cairo_set_line_cap(cr, caps[i]);
        cairo_set_line_join(cr, joins[i]);
        cairo_set_line_width(cr, 12);
        cairo_set_source_rgb(cr, 0.2, 0.2 + 0.3 * i, 0.6);
        cairo_move_to(cr, 50 + 170 * i, 150);
        cairo_line_to(cr, 100 + 170 * i, 50);
        cairo_line_to(cr, 150 + 170 * i, 150);
        cairo_stroke(cr);
    }
    const double dashes[][4] = {{10, 5, 0, 0}, {2, 6, 0, 0}, {20, 4, 4, 4}};
    const int counts[] = {2, 2, 4};
    for (int i = 0; i < 3; i++) {
        cairo_set_dash(cr, dashes[i], counts[i], 3 * i);
        cairo_set_line_cap(cr, caps[i]);
        cairo_set_line_width(cr, 1 + 2 * i);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, 50, 200 + 30 * i);
        cairo_curve_to(cr, 200, 170 + 30 * i, 350, 260 + 30 * i, 540, 200 + 30 * i);
        cairo_stroke(cr);
    }
    cairo_set_dash(cr, nullptr, 0, 0);
    // Hairlines and thin lines at fractional positions.
    for (int i = 0; i < 20; i++) {
        cairo_set_line_width(cr, 0.1 + 0.15 * i);
        cairo_move_to(cr, 50 + 25.37 * i, 320);
        cairo_line_to(cr, 60 + 25.37 * i, 420);
        cairo_stroke(cr);
    }
    // Even-odd star and nonzero star.
    for (int rule = 0; rule < 2; rule++) {
        cairo_set_fill_rule(cr, rule ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        const double cx = 150 + 250 * rule, cy = 540, r = 90;
        for (int k = 0; k < 5; k++) {
            const double a = -M_PI / 2 + k * 4 * M_PI / 5;
            if (k == 0)
                cairo_move_to(cr, cx + r * cos(a), cy + r * sin(a));
            else
                cairo_line_to(cr, cx + r * cos(a), cy + r * sin(a));
        }
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.9, 0.6, 0.1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    // A repeated surface pattern (a tiling pattern in the file).
    SurfacePtr cell(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16));
    {
        ContextPtr c(cairo_create(cell.get()));
        cairo_set_source_rgba(c.get(), 0, 0.4, 0.8, 0.7);
        cairo_arc(c.get(), 8, 8, 5, 0, 2 * M_PI);
        cairo_fill(c.get());
    }
    PatternPtr tiles(cairo_pattern_create_for_surface(cell.get()));
    cairo_pattern_set_extend(tiles.get(), CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr, tiles.get());
    cairo_rectangle(cr, 50, 660, 490, 140);
    cairo_fill(cr);
}

void BlendPage(cairo_t *cr) {
    static const cairo_operator_t kModes[] = {CAIRO_OPERATOR_MULTIPLY,       CAIRO_OPERATOR_SCREEN,
                                              CAIRO_OPERATOR_OVERLAY,        CAIRO_OPERATOR_DARKEN,
                                              CAIRO_OPERATOR_LIGHTEN,        CAIRO_OPERATOR_COLOR_DODGE,
                                              CAIRO_OPERATOR_COLOR_BURN,     CAIRO_OPERATOR_HARD_LIGHT,
                                              CAIRO_OPERATOR_SOFT_LIGHT,     CAIRO_OPERATOR_DIFFERENCE,
                                              CAIRO_OPERATOR_EXCLUSION,      CAIRO_OPERATOR_HSL_HUE,
                                              CAIRO_OPERATOR_HSL_SATURATION, CAIRO_OPERATOR_HSL_COLOR,
                                              CAIRO_OPERATOR_HSL_LUMINOSITY, CAIRO_OPERATOR_OVER};
    for (int i = 0; i < 16; i++) {
        const double x = 40 + (i % 4) * 130, y = 40 + (i / 4) * 130;
        cairo_set_source_rgb(cr, 0.2, 0.6, 0.9);
        cairo_rectangle(cr, x, y, 80, 80);
        cairo_fill(cr);
        cairo_push_group(cr);
        cairo_set_source_rgba(cr, 0.9, 0.3, 0.2, 0.8);
        cairo_arc(cr, x + 70, y + 70, 40, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.1, 0.8, 0.2);
        cairo_rectangle(cr, x + 50, y + 20, 20, 80);
        cairo_fill(cr);
        cairo_pop_group_to_source(cr);
        cairo_set_operator(cr, kModes[i]);
        cairo_paint_with_alpha(cr, 0.85);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    // A group faded as a whole, overlapping shapes inside it.
    cairo_push_group(cr);
    for (int k = 0; k < 3; k++) {
        cairo_set_source_rgb(cr, k == 0, k == 1, k == 2);
        cairo_arc(cr, 160 + 50 * k, 650, 70, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.5);
    // Clipping by text.
    cairo_save(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 70);
    cairo_move_to(cr, 320, 690);
    cairo_text_path(cr, "Clip");
    cairo_clip(cr);
    PatternPtr stripes(cairo_pattern_create_linear(320, 600, 520, 700));
    cairo_pattern_add_color_stop_rgb(stripes.get(), 0, 0.9, 0.1, 0.1);
    cairo_pattern_add_color_stop_rgb(stripes.get(), 1, 0.1, 0.1, 0.9);
    cairo_set_source(cr, stripes.get());
    cairo_paint(cr);
    cairo_restore(cr);
}

bool Write(const std::string &path, void (*page)(cairo_t *)) {
    SurfacePtr surface(cairo_pdf_surface_create(path.c_str(), kPageWidth, kPageHeight));
    {
        ContextPtr cr(cairo_create(surface.get()));
        page(cr.get());
        cairo_show_page(cr.get());
    }
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        fprintf(stderr, "make-cairo-pdf: %s: %s\n", path.c_str(),
                cairo_status_to_string(cairo_surface_status(surface.get())));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make-cairo-pdf OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const struct {
        const char *name;
        void (*page)(cairo_t *);
    } kFiles[] = {{"cairo-text.pdf", TextPage},
                  {"cairo-gradients.pdf", GradientPage},
                  {"cairo-images.pdf", ImagePage},
                  {"cairo-lines.pdf", LinePage},
                  {"cairo-blend.pdf", BlendPage}};
    bool ok = true;
    for (const auto &file : kFiles) ok = Write(folder + "/" + file.name, file.page) && ok;
    return ok ? 0 : 1;
}
