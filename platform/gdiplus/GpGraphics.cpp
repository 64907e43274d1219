#include "gdiplus/GpGraphics.h"

#include "gdiplus/GpPathGuard.h"

#include <cairo.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

// Black indexed images drawn onto at most this share of their own area (in
// device pixels) come as alpha surfaces: for a scanned page of 1-bit masks
// drawn smaller, a fraction of the memory to fill; drawn larger, sampling
// the alpha surface costs more than filling the 32-bit one.
constexpr double kAlphaSourceScale = 0.5;

bool Invertible(const Matrix &m) {
    const double det = m.m11 * m.m22 - m.m12 * m.m21;
    return det != 0 && std::isfinite(det) && std::isfinite(m.dx) && std::isfinite(m.dy);
}

struct Box {
    double x0, y0, x1, y1;
};

// The bounds of the box x0..x1, y0..y1 mapped through m.
Box MappedBox(const Matrix &m, double x0, double y0, double x1, double y1) {
    Box b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (double x : {x0, x1}) {
        for (double y : {y0, y1}) {
            double tx = x, ty = y;
            m.TransformPoint(&tx, &ty);
            b.x0 = std::min(b.x0, tx);
            b.y0 = std::min(b.y0, ty);
            b.x1 = std::max(b.x1, tx);
            b.y1 = std::max(b.y1, ty);
        }
    }
    return b;
}

void SetMatrix(cairo_t *cr, const Matrix &m) {
    cairo_matrix_t c;
    cairo_matrix_init(&c, m.m11, m.m12, m.m21, m.m22, m.dx, m.dy);
    cairo_set_matrix(cr, &c);
}

void SetColor(cairo_t *cr, ARGB c) {
    cairo_set_source_rgba(cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0, AlphaOf(c) / 255.0);
}

std::string Num(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, float(v));
    return std::string(buf, r.ptr);
}

std::string Hex(ARGB c) {
    char buf[16];
    snprintf(buf, sizeof buf, "%08x", c);
    return buf;
}

std::string RectText(double x, double y, double w, double h) {
    return "(" + Num(x) + ", " + Num(y) + ", " + Num(w) + ", " + Num(h) + ")";
}

std::string PathText(const GraphicsPath &path) {
    std::string s;
    const auto &pts = path.GetPoints();
    const auto &types = path.GetTypes();
    for (size_t i = 0; i < pts.size(); ++i) {
        const int kind = types[i] & PathPointTypePathTypeMask;
        if (!s.empty()) s += ' ';
        if (kind == PathPointTypeStart)
            s += "M ";
        else if (kind == PathPointTypeBezier)
            s += (i > 0 && (types[i - 1] & PathPointTypePathTypeMask) == PathPointTypeBezier) ? "" : "C ";
        else
            s += "L ";
        s += Num(pts[i].X) + "," + Num(pts[i].Y);
        if (types[i] & PathPointTypeCloseSubpath) s += " Z";
    }
    return s;
}

cairo_fill_rule_t FillRuleOf(FillMode m) {
    return m == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
}

const char *FillText(FillMode m) { return m == FillModeWinding ? "winding" : "alternate"; }
const char *CombineText(CombineMode m) { return m == CombineModeReplace ? "replace" : "intersect"; }

std::string BrushText(const Brush &b) {
    if (b.GetKind() == Brush::solid) return "solid(" + Hex(static_cast<const SolidBrush &>(b).GetColor()) + ")";
    if (b.GetKind() == Brush::radialGradient)
        return "radial(" + std::to_string(static_cast<const RadialGradientBrush &>(b).stops.size()) + ")";
    if (b.GetKind() == Brush::meshGradient)
        return "mesh(" + std::to_string(static_cast<const MeshGradientBrush &>(b).triangles.size()) + ")";
    if (b.GetKind() == Brush::texture) {
        const auto &t = static_cast<const TextureBrush &>(b);
        return "texture(" +
               (t.image ? std::to_string(t.image->GetWidth()) + "x" + std::to_string(t.image->GetHeight())
                        : std::string("none")) +
               ")";
    }
    const auto &g = static_cast<const LinearGradientBrush &>(b);
    return "linear(" + Hex(g.color1) + "-" + Hex(g.color2) + ")";
}

std::string PenText(const Pen &p) {
    static const char *const joins[] = {"miter", "bevel", "round", "miterclipped"};
    static const char *const caps[] = {"flat", "square", "round", "triangle"};
    std::string s = "pen(" + Hex(p.GetColor()) + " w=" + Num(p.GetWidth());
    if (p.GetDashStyle() == DashStyleCustom) {
        s += " dash=[";
        for (size_t i = 0; i < p.GetDashArray().size(); ++i) s += (i ? "," : "") + Num(p.GetDashArray()[i]);
        s += "] offset=" + Num(p.GetDashOffset());
    }
    s += std::string(" join=") + joins[p.GetLineJoin() & 3] + " miter=" + Num(p.GetMiterLimit());
    s += std::string(" caps=") + caps[p.GetStartCap() & 3] + "," + caps[p.GetEndCap() & 3] + "," +
         caps[p.GetDashCap() & 3] + ")";
    return s;
}

cairo_filter_t FilterOf(InterpolationMode m) {
    switch (m) {
        case InterpolationModeNearestNeighbor: return CAIRO_FILTER_NEAREST;
        case InterpolationModeDefault:
        case InterpolationModeLowQuality:
        case InterpolationModeBilinear: return CAIRO_FILTER_BILINEAR;
        default: return CAIRO_FILTER_GOOD;
    }
}

// The end of a DrawImage log line: the source rectangle, whether the
// pixels are adjusted, and " interpolation=<mode>" for a mode other than
// the default one.
std::string ImageTail(const RectF &src, const ImageAttributes *attributes, InterpolationMode m) {
    return " src " + RectText(src.X, src.Y, src.Width, src.Height) +
           (attributes && !attributes->IsIdentity() ? " attributes" : "") +
           (m == InterpolationModeBilinear ? std::string() : " interpolation=" + std::to_string(int(m)));
}

// A PDF surface embeds the images of one name once, however many times
// and on however many pages they are drawn: an image surface is named by a
// hash of its size, format and pixels.
// Makes p (taken over) the source, inverse mapping the current user space
// (world units) to the pattern's; false when Cairo refused the pattern.
bool UseAsSource(cairo_t *cr, cairo_pattern_t *p, const Matrix &inverse) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, inverse.m11, inverse.m12, inverse.m21, inverse.m22, inverse.dx, inverse.dy);
    cairo_pattern_set_matrix(p, &m);
    const bool ok = cairo_pattern_status(p) == CAIRO_STATUS_SUCCESS;
    if (ok) cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    return ok;
}

void NameByPixels(cairo_surface_t *surface) {
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return;
    cairo_surface_flush(surface);
    const unsigned char *data = cairo_image_surface_get_data(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    const int rowBytes = cairo_format_stride_for_width(format, w);
    if (!data || rowBytes <= 0) return;
    constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull, kFnvPrime = 0x100000001b3ull;
    uint64_t hash = kFnvOffset;
    for (int y = 0; y < h; ++y) {
        const unsigned char *row = data + size_t(y) * size_t(stride);
        for (int i = 0; i < rowBytes; ++i) hash = (hash ^ row[i]) * kFnvPrime;
    }
    char id[64];
    const int n =
        snprintf(id, sizeof id, "tavro-%016llx-%dx%d-%d", static_cast<unsigned long long>(hash), w, h, int(format));
    if (n <= 0) return;
    auto *copy = static_cast<unsigned char *>(malloc(size_t(n)));
    if (!copy) return;
    memcpy(copy, id, size_t(n));
    if (cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_UNIQUE_ID, copy, static_cast<unsigned long>(n), free,
                                    copy) != CAIRO_STATUS_SUCCESS)
        free(copy);
}

void AdjustPixels(ARGB *row, int count, const void *data) {
    static_cast<const ImageAttributes *>(data)->Apply(row, count);
}

}  // namespace

std::unique_ptr<Graphics> Graphics::FromImage(Bitmap *bitmap) {
    if (!bitmap) return nullptr;
    cairo_surface_t *surface = bitmap->drawingSurface();
    if (!surface) return nullptr;
    auto g = std::make_unique<Graphics>(Made());
    g->cr = cairo_create(surface);
    if (cairo_status(g->cr) != CAIRO_STATUS_SUCCESS) return nullptr;
    g->target = bitmap;
    g->width = bitmap->GetWidth();
    g->height = bitmap->GetHeight();
    return g;
}

std::unique_ptr<Graphics> Graphics::FromPixels(uint8_t *pixels, int width, int height, int stride) {
    if (!pixels || width <= 0 || height <= 0 || width > Bitmap::kMaxSide || height > Bitmap::kMaxSide ||
        stride < cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width))
        return nullptr;
    cairo_surface_t *surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride);
    auto g = std::make_unique<Graphics>(Made());
    g->cr = cairo_create(surface);
    cairo_surface_destroy(surface);  // the context holds its own reference
    if (cairo_status(g->cr) != CAIRO_STATUS_SUCCESS) return nullptr;
    g->width = width;
    g->height = height;
    return g;
}

std::unique_ptr<Graphics> Graphics::FromSurface(cairo_surface_t *surface, int width, int height) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || width <= 0 || height <= 0) return nullptr;
    auto g = std::make_unique<Graphics>(Made());
    g->cr = cairo_create(surface);
    if (cairo_status(g->cr) != CAIRO_STATUS_SUCCESS) return nullptr;
    g->width = width;
    g->height = height;
    return g;
}

Graphics::~Graphics() {
    if (!cr) return;
    cairo_surface_flush(cairo_get_target(cr));
    cairo_destroy(cr);
}

void Graphics::log(const std::string &line) {
    if (callLog) callLog->push_back(line);
}

Matrix Graphics::deviceMatrix() const {
    Matrix m = cur.world;
    // Pixel centres on whole coordinates: world 0 is the middle of pixel 0.
    if (cur.pixelOffset != PixelOffsetModeHalf && cur.pixelOffset != PixelOffsetModeHighQuality)
        m.Translate(0.5, 0.5, MatrixOrderAppend);
    return m;
}

void Graphics::applyClip() {
    cairo_identity_matrix(cr);
    cairo_reset_clip(cr);
    // Clips keep smooth edges whatever the smoothing mode of the last
    // drawing was: Cairo takes the antialias in place when clipping.
    const cairo_antialias_t drawing = cairo_get_antialias(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    for (const GraphicsPath &p : cur.clip.GetPaths()) {
        setPath(p, Matrix());
        cairo_set_fill_rule(cr, FillRuleOf(p.GetFillMode()));
        cairo_clip(cr);
    }
    cairo_set_antialias(cr, drawing);
}

void Graphics::setPath(const GraphicsPath &path, const Matrix &m, bool forStroke) {
    cairo_new_path(cr);
    if (!PathFitsGuard(path, m)) {
        cairo_identity_matrix(cr);
        for (const DeviceFigure &f : GuardedFigures(path, m, forStroke)) {
            cairo_move_to(cr, f.points[0].x, f.points[0].y);
            for (size_t i = 1; i < f.points.size(); ++i) cairo_line_to(cr, f.points[i].x, f.points[i].y);
            if (f.closed) cairo_close_path(cr);
        }
        // The pen is measured through the transform.
        SetMatrix(cr, m);
        return;
    }
    SetMatrix(cr, m);
    const auto &pts = path.GetPoints();
    const auto &types = path.GetTypes();
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        const int kind = types[i] & PathPointTypePathTypeMask;
        if (kind == PathPointTypeStart) {
            cairo_move_to(cr, pts[i].X, pts[i].Y);
        } else if (kind == PathPointTypeBezier && i + 2 < n) {
            cairo_curve_to(cr, pts[i].X, pts[i].Y, pts[i + 1].X, pts[i + 1].Y, pts[i + 2].X, pts[i + 2].Y);
            i += 2;
        } else {
            cairo_line_to(cr, pts[i].X, pts[i].Y);
        }
        if (types[i] & PathPointTypeCloseSubpath) cairo_close_path(cr);
    }
}

void Graphics::setPen(const Pen &pen) {
    const double w = pen.GetWidth();
    cairo_set_line_width(cr, w);
    std::vector<double> dashes;
    const bool dashed = pen.GetDashStyle() == DashStyleCustom;
    if (dashed)
        for (float d : pen.GetDashArray()) dashes.push_back(double(d) * w);
    cairo_set_dash(cr, dashes.data(), int(dashes.size()), dashed ? pen.GetDashOffset() * w : 0);
    // Cairo has one cap for every end; dashes take the dash cap.
    cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
    if (dashed)
        cap = pen.GetDashCap() == DashCapRound ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT;
    else if (pen.GetStartCap() == LineCapRound)
        cap = CAIRO_LINE_CAP_ROUND;
    else if (pen.GetStartCap() == LineCapSquare)
        cap = CAIRO_LINE_CAP_SQUARE;
    cairo_set_line_cap(cr, cap);
    switch (pen.GetLineJoin()) {
        case LineJoinRound: cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND); break;
        case LineJoinBevel: cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL); break;
        default: cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER); break;
    }
    cairo_set_miter_limit(cr, pen.GetMiterLimit());
    SetColor(cr, pen.GetColor());
}

bool Graphics::setBrush(const Brush &brush) {
    if (brush.GetKind() == Brush::solid) {
        SetColor(cr, static_cast<const SolidBrush &>(brush).GetColor());
        return true;
    }
    if (brush.GetKind() == Brush::radialGradient) {
        const auto &r = static_cast<const RadialGradientBrush &>(brush);
        Matrix inverse = r.transform;
        if (r.stops.empty() || inverse.Invert() != Ok) return false;
        cairo_pattern_t *p =
            cairo_pattern_create_radial(r.center0.X, r.center0.Y, r.radius0, r.center1.X, r.center1.Y, r.radius1);
        for (const auto &[offset, c] : r.stops)
            cairo_pattern_add_color_stop_rgba(p, offset, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0,
                                              AlphaOf(c) / 255.0);
        cairo_pattern_set_extend(p, r.extend ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
        return UseAsSource(cr, p, inverse);
    }
    if (brush.GetKind() == Brush::texture) {
        const auto &t = static_cast<const TextureBrush &>(brush);
        Matrix inverse = t.transform;
        if (!t.image || inverse.Invert() != Ok) return false;
        // The drawing target itself cannot be its own source.
        cairo_surface_t *surface = t.image != target ? t.image->drawingSurface() : nullptr;
        if (surface)
            cairo_surface_reference(surface);
        else
            surface = t.image->makeSourceSurface(nullptr, nullptr);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return false;
        }
        if (textFaces) NameByPixels(surface);
        cairo_pattern_t *p = cairo_pattern_create_for_surface(surface);
        cairo_surface_destroy(surface);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(p, t.nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
        return UseAsSource(cr, p, inverse);
    }
    if (brush.GetKind() == Brush::meshGradient) {
        const auto &mesh = static_cast<const MeshGradientBrush &>(brush);
        if (mesh.triangles.empty() && mesh.patches.empty()) return false;
        cairo_pattern_t *p = cairo_pattern_create_mesh();
        auto corner = [&](unsigned i, ARGB c) {
            cairo_mesh_pattern_set_corner_color_rgba(p, i, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0,
                                                     AlphaOf(c) / 255.0);
        };
        for (const MeshGradientBrush::Patch &t : mesh.patches) {
            // Corners p00, p03, p33, p30; each interior point beside its corner.
            const PointF(&q)[4][4] = t.points;
            cairo_mesh_pattern_begin_patch(p);
            cairo_mesh_pattern_move_to(p, q[0][0].X, q[0][0].Y);
            cairo_mesh_pattern_curve_to(p, q[0][1].X, q[0][1].Y, q[0][2].X, q[0][2].Y, q[0][3].X, q[0][3].Y);
            cairo_mesh_pattern_curve_to(p, q[1][3].X, q[1][3].Y, q[2][3].X, q[2][3].Y, q[3][3].X, q[3][3].Y);
            cairo_mesh_pattern_curve_to(p, q[3][2].X, q[3][2].Y, q[3][1].X, q[3][1].Y, q[3][0].X, q[3][0].Y);
            cairo_mesh_pattern_curve_to(p, q[2][0].X, q[2][0].Y, q[1][0].X, q[1][0].Y, q[0][0].X, q[0][0].Y);
            cairo_mesh_pattern_set_control_point(p, 0, q[1][1].X, q[1][1].Y);
            cairo_mesh_pattern_set_control_point(p, 1, q[1][2].X, q[1][2].Y);
            cairo_mesh_pattern_set_control_point(p, 2, q[2][2].X, q[2][2].Y);
            cairo_mesh_pattern_set_control_point(p, 3, q[2][1].X, q[2][1].Y);
            for (unsigned i = 0; i < 4; ++i) corner(i, t.colors[i]);
            cairo_mesh_pattern_end_patch(p);
        }
        for (const MeshGradientBrush::Triangle &t : mesh.triangles) {
            // Three sides: a Gouraud triangle.
            cairo_mesh_pattern_begin_patch(p);
            cairo_mesh_pattern_move_to(p, t.corners[0].X, t.corners[0].Y);
            cairo_mesh_pattern_line_to(p, t.corners[1].X, t.corners[1].Y);
            cairo_mesh_pattern_line_to(p, t.corners[2].X, t.corners[2].Y);
            for (unsigned i = 0; i < 3; ++i) corner(i, t.colors[i]);
            cairo_mesh_pattern_end_patch(p);
        }
        const bool ok = cairo_pattern_status(p) == CAIRO_STATUS_SUCCESS;
        if (ok) cairo_set_source(cr, p);
        cairo_pattern_destroy(p);
        return ok;
    }
    const auto &g = static_cast<const LinearGradientBrush &>(brush);
    if (g.point1.X == g.point2.X && g.point1.Y == g.point2.Y) return false;
    cairo_pattern_t *p = cairo_pattern_create_linear(g.point1.X, g.point1.Y, g.point2.X, g.point2.Y);
    std::vector<std::pair<float, ARGB>> stops = g.stops;
    if (stops.empty()) stops = {{0.0f, g.color1}, {1.0f, g.color2}};
    for (const auto &[offset, c] : stops)
        cairo_pattern_add_color_stop_rgba(p, offset, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0,
                                          AlphaOf(c) / 255.0);
    const WrapMode wrap = g.GetWrapMode();
    cairo_pattern_set_extend(p, wrap == WrapModeClamp       ? CAIRO_EXTEND_PAD
                                : wrap == WrapModeTileFlipX ? CAIRO_EXTEND_REFLECT
                                                            : CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    return true;
}

void Graphics::beginDraw() {
    if (target) target->drawingSurface();
    const bool smooth = cur.smoothing == SmoothingModeHighQuality || cur.smoothing == SmoothingModeAntiAlias;
    cairo_set_antialias(cr, smooth ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void Graphics::endDraw() {
    if (target) target->markDrawn();
}

Status Graphics::SetSmoothingMode(SmoothingMode mode) {
    cur.smoothing = mode;
    return done(Ok);
}

Status Graphics::SetInterpolationMode(InterpolationMode mode) {
    cur.interpolation = mode;
    return done(Ok);
}

Status Graphics::SetPixelOffsetMode(PixelOffsetMode mode) {
    cur.pixelOffset = mode;
    return done(Ok);
}

Status Graphics::SetTextRenderingHint(TextRenderingHint hint) {
    cur.textHint = hint;
    return done(Ok);
}

Status Graphics::SetPageUnit(Unit unit) { return done(unit == UnitWorld || unit == UnitPixel ? Ok : NotImplemented); }

Status Graphics::SetTransform(const Matrix &m) {
    if (callLog)
        log("SetTransform [" + Num(m.m11) + " " + Num(m.m12) + " " + Num(m.m21) + " " + Num(m.m22) + " " + Num(m.dx) +
            " " + Num(m.dy) + "]");
    cur.world = m;
    return done(Ok);
}

Status Graphics::MultiplyTransform(const Matrix &m, MatrixOrder order) {
    Matrix w = cur.world;
    w.Multiply(m, order);
    return SetTransform(w);
}

Status Graphics::TransformPoints(CoordinateSpace dest, CoordinateSpace src, PointF *points, int count) const {
    if (!points || count < 0) return InvalidParameter;
    const bool srcWorld = src == CoordinateSpaceWorld, destWorld = dest == CoordinateSpaceWorld;
    if (srcWorld == destWorld) return Ok;
    Matrix m = cur.world;
    if (destWorld && m.Invert() != Ok) return InvalidParameter;
    m.TransformPoints(points, count);
    return Ok;
}

Status Graphics::TransformPoints(CoordinateSpace dest, CoordinateSpace src, Point *points, int count) const {
    if (!points || count < 0) return InvalidParameter;
    std::vector<PointF> f(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) f[size_t(i)] = PointF{float(points[i].X), float(points[i].Y)};
    const Status s = TransformPoints(dest, src, f.data(), count);
    if (s != Ok) return s;
    for (int i = 0; i < count; ++i)
        points[i] = Point{int(std::lround(f[size_t(i)].X)), int(std::lround(f[size_t(i)].Y))};
    return Ok;
}

GraphicsState Graphics::Save() {
    cur.token = nextToken++;
    saved.push_back(cur);
    if (callLog) log("Save " + std::to_string(cur.token));
    lastStatus = Ok;
    return cur.token;
}

Status Graphics::Restore(GraphicsState token) {
    if (callLog) log("Restore " + std::to_string(token));
    for (size_t i = saved.size(); i-- > 0;) {
        if (saved[i].token != token) continue;
        cur = saved[i];
        saved.resize(i);
        applyClip();
        return done(Ok);
    }
    return done(Ok);
}

Status Graphics::SetClip(const GraphicsPath &path, CombineMode mode) {
    if (callLog)
        log(std::string("SetClipPath ") + CombineText(mode) + " " + FillText(path.GetFillMode()) + " " +
            PathText(path));
    if (mode == CombineModeReplace) cur.clip.MakeInfinite();
    GraphicsPath device = path;
    device.Transform(deviceMatrix());
    // An empty path clips everything away; so does a singular transform.
    if (!Invertible(cur.world)) device.Reset();
    cur.clip.Intersect(device);
    applyClip();
    return done(Ok);
}

Status Graphics::SetClip(const RectF &rect, CombineMode mode) {
    if (callLog)
        log(std::string("SetClipRect ") + CombineText(mode) + " " + RectText(rect.X, rect.Y, rect.Width, rect.Height));
    if (mode == CombineModeReplace) cur.clip.MakeInfinite();
    GraphicsPath device;
    if (rect.Width > 0 && rect.Height > 0 && Invertible(cur.world)) {
        device.AddRectangle(rect);
        device.Transform(deviceMatrix());
    }
    cur.clip.Intersect(device);
    applyClip();
    return done(Ok);
}

Status Graphics::SetClip(const Rect &rect, CombineMode mode) {
    return SetClip(RectF{float(rect.X), float(rect.Y), float(rect.Width), float(rect.Height)}, mode);
}

Status Graphics::SetClip(const Region &region, CombineMode mode) {
    if (callLog) log(std::string("SetClipRegion ") + CombineText(mode));
    if (mode == CombineModeReplace) cur.clip.MakeInfinite();
    for (const GraphicsPath &p : region.GetPaths()) cur.clip.Intersect(p);
    applyClip();
    return done(Ok);
}

Status Graphics::ResetClip() {
    if (callLog) log("ResetClip");
    cur.clip.MakeInfinite();
    applyClip();
    return done(Ok);
}

Status Graphics::GetClip(Region *region) const {
    if (!region) return InvalidParameter;
    *region = cur.clip;
    return Ok;
}

Status Graphics::GetClipBounds(RectF *bounds) const {
    if (!bounds) return InvalidParameter;
    *bounds = RectF{};
    cairo_identity_matrix(cr);
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    x0 = std::max(x0, 0.0);
    y0 = std::max(y0, 0.0);
    x1 = std::min(x1, double(width));
    y1 = std::min(y1, double(height));
    if (!(x1 > x0 && y1 > y0)) return Ok;
    Matrix inv = deviceMatrix();
    if (inv.Invert() != Ok) return Ok;
    const Box b = MappedBox(inv, x0, y0, x1, y1);
    *bounds = RectF{float(b.x0), float(b.y0), float(b.x1 - b.x0), float(b.y1 - b.y0)};
    return Ok;
}

Status Graphics::GetClipBounds(Rect *bounds) const {
    if (!bounds) return InvalidParameter;
    RectF f;
    GetClipBounds(&f);
    const double x0 = std::floor(f.X + 1e-4), y0 = std::floor(f.Y + 1e-4);
    const double x1 = std::ceil(double(f.X) + f.Width - 1e-4), y1 = std::ceil(double(f.Y) + f.Height - 1e-4);
    *bounds = f.Width > 0 && f.Height > 0 ? Rect{int(x0), int(y0), int(x1 - x0), int(y1 - y0)} : Rect{};
    return Ok;
}

bool Graphics::IsClipEmpty() const {
    RectF f;
    GetClipBounds(&f);
    return !(f.Width > 0 && f.Height > 0);
}

bool Graphics::IsVisible(int x, int y) const {
    double dx = x, dy = y;
    deviceMatrix().TransformPoint(&dx, &dy);
    if (!(dx >= 0 && dy >= 0 && dx < width && dy < height)) return false;
    cairo_identity_matrix(cr);
    return cairo_in_clip(cr, dx, dy);
}

bool Graphics::IsVisible(const Rect &rect) const {
    if (rect.Width <= 0 || rect.Height <= 0) return false;
    const Box b = MappedBox(deviceMatrix(), double(rect.X), double(rect.Y), double(rect.X) + rect.Width,
                            double(rect.Y) + rect.Height);
    cairo_identity_matrix(cr);
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    cx0 = std::max({cx0, 0.0, b.x0});
    cy0 = std::max({cy0, 0.0, b.y0});
    cx1 = std::min({cx1, double(width), b.x1});
    cy1 = std::min({cy1, double(height), b.y1});
    return cx1 > cx0 && cy1 > cy0;
}

Status Graphics::Clear(ARGB color) {
    if (callLog) log("Clear " + Hex(color));
    beginDraw();
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    SetColor(cr, color);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    endDraw();
    return done(Ok);
}

Status Graphics::FillPath(const Brush &brush, const GraphicsPath &path) {
    if (callLog) log("FillPath " + BrushText(brush) + " " + FillText(path.GetFillMode()) + " " + PathText(path));
    if (path.GetPointCount() == 0) return done(InvalidParameter);
    const Matrix m = deviceMatrix();
    if (!Invertible(m)) return done(Ok);
    beginDraw();
    SetMatrix(cr, m);
    if (setBrush(brush)) {
        setPath(path, m);
        cairo_set_fill_rule(cr, FillRuleOf(path.GetFillMode()));
        fillWith(brush);
    }
    endDraw();
    return done(Ok);
}

Status Graphics::DrawPath(const Pen &pen, const GraphicsPath &path) {
    if (callLog) log("DrawPath " + PenText(pen) + " " + PathText(path));
    if (path.GetPointCount() == 0) return done(InvalidParameter);
    return strokePath(pen, path);
}

Status Graphics::strokePath(const Pen &pen, const GraphicsPath &path) {
    const Matrix m = deviceMatrix();
    if (!Invertible(m)) return done(Ok);
    beginDraw();
    setPath(path, m, true);
    setPen(pen);
    cairo_stroke(cr);
    endDraw();
    return done(Ok);
}

Status Graphics::FillRectangle(const Brush &brush, const RectF &rect) {
    if (callLog) log("FillRectangle " + BrushText(brush) + " " + RectText(rect.X, rect.Y, rect.Width, rect.Height));
    const Matrix m = deviceMatrix();
    if (!Invertible(m) || !(rect.Width > 0 && rect.Height > 0)) return done(Ok);
    beginDraw();
    SetMatrix(cr, m);
    if (setBrush(brush)) {
        GraphicsPath area;
        area.AddRectangle(rect);
        setPath(area, m);
        fillWith(brush);
    }
    endDraw();
    return done(Ok);
}

void Graphics::fillWith(const Brush &brush) {
    const float opacity = brush.GetKind() == Brush::texture ? static_cast<const TextureBrush &>(brush).opacity : 1.0f;
    if (opacity >= 1) {
        cairo_fill(cr);
        return;
    }
    // A fill has no alpha of its own: the path clips a paint.
    cairo_save(cr);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, std::max(0.0f, opacity));
    cairo_restore(cr);
}

Status Graphics::DrawLine(const Pen &pen, float x1, float y1, float x2, float y2) {
    if (callLog)
        log("DrawLine " + PenText(pen) + " (" + Num(x1) + ", " + Num(y1) + ")-(" + Num(x2) + ", " + Num(y2) + ")");
    GraphicsPath line;
    line.AddLine(x1, y1, x2, y2);
    return strokePath(pen, line);
}

Status Graphics::DrawImage(Bitmap *image, const RectF &dest, const RectF &src, const ImageAttributes *attributes) {
    if (!image) return done(InvalidParameter);
    if (callLog)
        log("DrawImage " + std::to_string(image->GetWidth()) + "x" + std::to_string(image->GetHeight()) + " " +
            RectText(dest.X, dest.Y, dest.Width, dest.Height) + ImageTail(src, attributes, cur.interpolation));
    const PointF points[3] = {{dest.X, dest.Y}, {dest.X + dest.Width, dest.Y}, {dest.X, dest.Y + dest.Height}};
    return drawImageMapped(image, points, src, attributes);
}

Status Graphics::DrawImage(Bitmap *image, const PointF *dest, int count, const RectF &src,
                           const ImageAttributes *attributes) {
    if (!image || !dest || count != 3) return done(InvalidParameter);
    if (callLog) {
        std::string line = "DrawImage " + std::to_string(image->GetWidth()) + "x" + std::to_string(image->GetHeight());
        for (int i = 0; i < 3; ++i) line += " (" + Num(dest[i].X) + ", " + Num(dest[i].Y) + ")";
        log(line + ImageTail(src, attributes, cur.interpolation));
    }
    return drawImageMapped(image, dest, src, attributes);
}

Status Graphics::DrawImage(Bitmap *image, float x, float y) {
    if (!image) return done(InvalidParameter);
    const float w = float(image->GetWidth()), h = float(image->GetHeight());
    return DrawImage(image, RectF{x, y, w, h}, RectF{0, 0, w, h}, nullptr);
}

Status Graphics::DrawImage(Bitmap *image, float x, float y, const RectF &src) {
    return DrawImage(image, RectF{x, y, src.Width, src.Height}, src, nullptr);
}

Status Graphics::drawImageMapped(Bitmap *image, const PointF *d, const RectF &src, const ImageAttributes *attributes) {
    if (!(src.Width > 0 && src.Height > 0)) return done(InvalidParameter);
    // Source pixels to world, then to the device.
    Matrix a((d[1].X - d[0].X) / src.Width, (d[1].Y - d[0].Y) / src.Width, (d[2].X - d[0].X) / src.Height,
             (d[2].Y - d[0].Y) / src.Height, 0, 0);
    a.dx = d[0].X - src.X * a.m11 - src.Y * a.m21;
    a.dy = d[0].Y - src.X * a.m12 - src.Y * a.m22;
    const Matrix full = Concat(a, deviceMatrix());
    if (!Invertible(full)) return done(Ok);
    cairo_surface_t *surface = nullptr;
    const bool adjust = attributes && !attributes->IsIdentity();
    // A document's pages get copies named by their pixels: later drawing
    // on the bitmap cannot change what the name stands for.
    if (!adjust && image != target && !textFaces) surface = image->drawingSurface();
    if (surface)
        cairo_surface_reference(surface);
    else
        surface = image->makeSourceSurface(adjust ? AdjustPixels : nullptr, attributes,
                                           std::fabs(full.m11 * full.m22 - full.m12 * full.m21) <= kAlphaSourceScale);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return done(OutOfMemory);
    }
    if (textFaces) NameByPixels(surface);
    beginDraw();
    SetMatrix(cr, full);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_t *pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, FilterOf(cur.interpolation));
    // Padded edges would make a PDF surface embed a padded copy each time.
    cairo_pattern_set_extend(pattern, textFaces ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD);
    GraphicsPath area;
    area.AddRectangle(src);
    setPath(area, full);
    cairo_fill(cr);
    endDraw();
    cairo_surface_destroy(surface);
    return done(Ok);
}

Status Graphics::CopyPixels(const Rect &r, Bitmap *dest) {
    if (!dest || r.Width <= 0 || r.Height <= 0 || dest->GetWidth() < r.Width || dest->GetHeight() < r.Height)
        return done(InvalidParameter);
    cairo_surface_t *to = dest->drawingSurface();
    if (!to) return done(InvalidParameter);
    cairo_surface_t *from = cairo_get_target(cr);
    cairo_surface_flush(from);
    cairo_t *copy = cairo_create(to);
    cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(copy, from, -r.X, -r.Y);
    cairo_rectangle(copy, 0, 0, r.Width, r.Height);
    cairo_fill(copy);
    cairo_destroy(copy);
    dest->markDrawn();
    return done(Ok);
}

Status Graphics::Flush() {
    cairo_surface_flush(cairo_get_target(cr));
    return done(Ok);
}

}  // namespace plat
