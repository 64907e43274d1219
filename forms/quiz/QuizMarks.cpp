// The quiz marks over rendered page bitmaps: the O and X of questions, the
// check mark, rings and right answers of answers, the lines of pair-line
// answers and the boxes of spot-the-difference questions.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "annotations/edit/PageAnnotEditor.h"
#include "core/DynString.h"
#include "forms/quiz/CTestWidgetManager.h"
#include "forms/quiz/QuizBook.h"
#include "gdiplus/GpGraphics.h"
#include "platform/base/Utf16.h"

namespace tavro {

namespace {

constexpr plat::ARGB kStrongRed = plat::MakeARGB(200, 255, 0, 0);
constexpr plat::ARGB kStrongBlue = plat::MakeARGB(200, 0, 0, 255);
constexpr plat::ARGB kLightRed = plat::MakeARGB(128, 255, 0, 0);
constexpr double kPointsPerInch = 72;
// Pixels a widget's rectangle is widened by before it is tested against the clip.
constexpr int kClipSlack = 2;
constexpr float kSpotRingWidth = 3;
constexpr float kAnswerRingWidth = 2;
// The found spot's dot keeps this far inside the box.
constexpr float kSpotDotInset = 2;
// Text starts at this fraction of the box height.
constexpr double kTextHeightFraction = 0.8;
// The control-point distance of a quarter ellipse as a fraction of its radius.
constexpr double kEllipseKappa = 0.5522847498;

enum MarkKind { kCorrectMark = 0, kWrongMark = 1, kCheckMark = 2 };

plat::ARGB WithAlpha(uint32_t colorRef, int alpha) {
    return plat::MakeARGB(uint8_t(std::clamp(alpha, 0, 255)), uint8_t(colorRef & 0xff), uint8_t(colorRef >> 8 & 0xff),
                          uint8_t(colorRef >> 16 & 0xff));
}

void AddEllipse(plat::GraphicsPath *path, const plat::RectF &r) {
    const double cx = r.X + r.Width / 2.0, cy = r.Y + r.Height / 2.0, rx = r.Width / 2.0, ry = r.Height / 2.0;
    const double kx = rx * kEllipseKappa, ky = ry * kEllipseKappa;
    path->StartFigure();
    auto f = [](double v) { return float(v); };
    path->AddBezier(f(cx + rx), f(cy), f(cx + rx), f(cy + ky), f(cx + kx), f(cy + ry), f(cx), f(cy + ry));
    path->AddBezier(f(cx), f(cy + ry), f(cx - kx), f(cy + ry), f(cx - rx), f(cy + ky), f(cx - rx), f(cy));
    path->AddBezier(f(cx - rx), f(cy), f(cx - rx), f(cy - ky), f(cx - kx), f(cy - ry), f(cx), f(cy - ry));
    path->AddBezier(f(cx), f(cy - ry), f(cx + kx), f(cy - ry), f(cx + rx), f(cy - ky), f(cx + rx), f(cy));
    path->CloseFigure();
}

// A closed figure through points, each segment a cubic (c1, c2, end) or a line.
struct Segment {
    bool curve;
    double c1x, c1y, c2x, c2y, x, y;
};

void AddFigure(plat::GraphicsPath *path, double startX, double startY, std::initializer_list<Segment> segments,
               double ox = 0, double oy = 0) {
    path->StartFigure();
    double x = startX + ox, y = startY + oy;
    for (const Segment &s : segments) {
        if (s.curve)
            path->AddBezier(float(x), float(y), float(s.c1x + ox), float(s.c1y + oy), float(s.c2x + ox),
                            float(s.c2y + oy), float(s.x + ox), float(s.y + oy));
        else
            path->AddLine(float(x), float(y), float(s.x + ox), float(s.y + oy));
        x = s.x + ox;
        y = s.y + oy;
    }
    path->CloseFigure();
}

// A smooth closed curve through the points (Catmull-Rom tangents), one cubic a point.
void AddSmoothRing(plat::GraphicsPath *path, const std::vector<plat::PointF> &p) {
    const size_t n = p.size();
    path->StartFigure();
    for (size_t i = 0; i < n; ++i) {
        const plat::PointF &a = p[(i + n - 1) % n], &b = p[i], &c = p[(i + 1) % n], &d = p[(i + 2) % n];
        path->AddBezier(b.X, b.Y, b.X + (c.X - a.X) / 6, b.Y + (c.Y - a.Y) / 6, c.X - (d.X - b.X) / 6,
                        c.Y - (d.Y - b.Y) / 6, c.X, c.Y);
    }
    path->CloseFigure();
}

std::unique_ptr<MarkPath> NewMark(double width, double height, double inset) {
    auto mark = std::make_unique<MarkPath>();
    mark->path = std::make_unique<plat::GraphicsPath>(plat::FillModeAlternate);
    mark->designWidth = width;
    mark->designHeight = height;
    mark->inset = inset;
    return mark;
}

}  // namespace

std::unique_ptr<MarkPath> CreateCorrectMarkPath() {
    auto mark = NewMark(36, 36, 0);
    AddSmoothRing(mark->path.get(), {{23.74f, 1.2f},
                                     {33.35f, 5.81f},
                                     {33.55f, 18},
                                     {25.06f, 30.19f},
                                     {12.32f, 34.8f},
                                     {2.68f, 30.18f},
                                     {2.45f, 18},
                                     {10.96f, 5.81f}});
    AddSmoothRing(mark->path.get(), {{13.53f, 31.12f},
                                     {22.69f, 27.67f},
                                     {29.09f, 18},
                                     {29.27f, 8.34f},
                                     {22.53f, 4.88f},
                                     {13.32f, 8.34f},
                                     {6.9f, 18},
                                     {6.75f, 27.65f}});
    return mark;
}

std::unique_ptr<MarkPath> CreateWrongMarkPath() {
    auto mark = NewMark(36, 36, 0);
    const double p[][2] = {{26.85, 32.35}, {22.19, 32.35}, {17.82, 20.19}, {5.15, 32.35},
                           {0.49, 32.35},  {16.65, 17.24}, {11.34, 3.65},  {15.99, 3.65},
                           {19.8, 14.26},  {30.87, 3.65},  {35.51, 3.65},  {20.92, 17.24}};
    mark->path->StartFigure();
    for (size_t i = 0; i + 1 < std::size(p); ++i)
        mark->path->AddLine(float(p[i][0]), float(p[i][1]), float(p[i + 1][0]), float(p[i + 1][1]));
    mark->path->CloseFigure();
    return mark;
}

std::unique_ptr<MarkPath> CreateCheckMarkPath() {
    auto mark = NewMark(183, 220, 0.1);
    AddFigure(mark->path.get(), 183, 7,
              {{true, 143.667, 71.667, 113, 142.667, 91, 220},
               {false, 0, 0, 0, 0, 54, 220},
               {true, 42, 187.333, 24, 153.667, 0, 119},
               {false, 0, 0, 0, 0, 38, 100},
               {true, 52, 126.667, 63, 152.333, 71, 177},
               {true, 88.333, 113, 110.667, 54, 138, 0},
               {false, 0, 0, 0, 0, 183, 7}});
    return mark;
}

void FitMarkPath(const MarkPath &mark, plat::GraphicsPath *target, double x, double y, double w, double h) {
    if (!mark.path || mark.designWidth <= 0 || mark.designHeight <= 0) return;
    plat::GraphicsPath copy = *mark.path;
    if (mark.inset != 0) {
        x += mark.inset * w;
        y += mark.inset * h;
        w -= 2 * mark.inset * w;
        h -= 2 * mark.inset * h;
    }
    const double f = std::min(h / mark.designHeight, w / mark.designWidth);
    copy.Transform(plat::Matrix(f, 0, 0, f, x + (w - mark.designWidth * f) / 2, y + (h - mark.designHeight * f) / 2));
    // Replayed figure by figure onto the target.
    const auto &points = copy.GetPoints();
    const auto &types = copy.GetTypes();
    for (size_t i = 0; i < points.size(); ++i) {
        const uint8_t kind = types[i] & plat::PathPointTypePathTypeMask;
        if (kind == plat::PathPointTypeStart) {
            target->StartFigure();
        } else if (kind == plat::PathPointTypeLine) {
            target->AddLine(points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y);
        } else if (kind == plat::PathPointTypeBezier && i + 2 < points.size()) {
            target->AddBezier(points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y, points[i + 1].X,
                              points[i + 1].Y, points[i + 2].X, points[i + 2].Y);
            i += 2;
        }
        if (types[i] & plat::PathPointTypeCloseSubpath) target->CloseFigure();
    }
}

void PageRectToImage(const double *box, int rotation, double s, double *r) {
    const double X0 = r[0], Y0 = r[1], X1 = r[2], Y1 = r[3];
    const double x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3];
    switch (((rotation % 360) + 360) % 360) {
        case 0: r[0] = (X0 - x0) * s, r[1] = (y1 - Y0) * s, r[2] = (X1 - x0) * s, r[3] = (y1 - Y1) * s; break;
        case 90: r[0] = (Y0 - y0) * s, r[1] = (X0 - x0) * s, r[2] = (Y1 - y0) * s, r[3] = (X1 - x0) * s; break;
        case 180: r[0] = (x1 - X0) * s, r[1] = (Y0 - y0) * s, r[2] = (x1 - X1) * s, r[3] = (Y1 - y0) * s; break;
        case 270: r[0] = (y1 - Y0) * s, r[1] = (x1 - X0) * s, r[2] = (y1 - Y1) * s, r[3] = (x1 - X1) * s; break;
        default: r[0] = r[1] = r[2] = r[3] = 0;
    }
}

// One DrawMarks call: the graphics on the bitmap and the page's mapping.
struct MarkCanvas {
    plat::Bitmap *image;
    plat::Graphics *g;
    plat::ui::Rect clip;
    double box[4];
    double visible[4];
    int rotation;
    double scale;
    double deviceResolution;
};

namespace {

plat::ui::Rect TruncatedRect(const double *r) {
    return {int32_t(std::floor(r[0])), int32_t(std::floor(r[1])), int32_t(r[2]), int32_t(r[3])};
}

plat::ui::Rect Normalized(plat::ui::Rect r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

bool MeetsClip(const plat::ui::Rect &r, const plat::ui::Rect &clip) {
    return r.intersects(plat::ui::Rect{clip.left, clip.top, clip.right, clip.bottom});
}

// The right answer in italic sans-serif light red, fitted into the box.
void DrawResultText(MarkCanvas &c, const std::u16string &text, const plat::RectF &box) {
    cairo_surface_t *surface = c.image->drawingSurface();
    if (!surface || box.Width <= 0 || box.Height <= 0) return;
    const std::string utf8 = plat::Utf16ToUtf8(text);
    cairo_t *cr = cairo_create(surface);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_ITALIC, CAIRO_FONT_WEIGHT_NORMAL);
    double size = kTextHeightFraction * box.Height;
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_font_extents_t font;
    cairo_text_extents(cr, utf8.c_str(), &ext);
    cairo_font_extents(cr, &font);
    const double measuredHeight = font.ascent + font.descent;
    if (ext.x_advance > box.Width || measuredHeight > box.Height) {
        size *= std::min(ext.x_advance > 0 ? box.Width / ext.x_advance : 1.0,
                         measuredHeight > 0 ? box.Height / measuredHeight : 1.0);
        cairo_set_font_size(cr, size);
        cairo_text_extents(cr, utf8.c_str(), &ext);
        cairo_font_extents(cr, &font);
    }
    cairo_rectangle(cr, box.X, box.Y, box.Width, box.Height);
    cairo_clip(cr);
    const double x = box.X + (box.Width - ext.x_advance) / 2;
    const double y = box.Y + (box.Height - (font.ascent + font.descent)) / 2 + font.ascent;
    cairo_set_source_rgba(cr, 1, 0, 0, double(kLightRed >> 24) / 255);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, utf8.c_str());
    cairo_destroy(cr);
    c.image->markDrawn();
}

}  // namespace

const MarkPath *CTestWidgetManager::Mark(int which) {
    std::call_once(m_marksMade, [this] {
        m_marks[kCorrectMark] = CreateCorrectMarkPath();
        m_marks[kWrongMark] = CreateWrongMarkPath();
        m_marks[kCheckMark] = CreateCheckMarkPath();
    });
    return m_marks[which].get();
}

void CTestWidgetManager::DrawMarks(plat::Bitmap *image, int page, const plat::ui::Rect &clip, double resolution) {
    if (!image || !m_book) return;
    std::shared_lock lock(m_widgetLock);
    if (m_widgets.empty() || !m_editor) return;
    std::unique_ptr<plat::Graphics> g = plat::Graphics::FromImage(image);
    if (!g) return;
    g->SetPageUnit(plat::UnitPixel);
    g->SetSmoothingMode(plat::SmoothingModeHighQuality);
    MarkCanvas c{
        image, g.get(), clip, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, resolution / kPointsPerInch, m_book->DeviceResolution()};
    m_book->GetPageBox(page, c.box, &c.rotation);
    c.scale *= m_book->PageUserUnit(page);
    const double slack = 2 * c.scale;
    c.visible[0] = c.box[0] - slack, c.visible[1] = c.box[1] - slack;
    c.visible[2] = c.box[2] + slack, c.visible[3] = c.box[3] + slack;
    AnnotPageSelection selected(*m_editor, page);
    if (!selected.locked()) return;
    const int count = m_editor->GetAnnotCount();
    for (int i = 0; i < count; ++i) {
        const DynString *subtype = m_editor->GetAnnotSubtype(i);
        if (!subtype || subtype->compareCStr("Widget") != 0 || !m_editor->IsVisible(i)) continue;
        const int num = m_editor->GetAnnotObjNum(i);
        if (CTavroTestWidget *w = num > 0 ? FindWidget(num) : nullptr) DrawWidgetMarks(c, w, i);
    }
}

void CTestWidgetManager::DrawWidgetMarks(MarkCanvas &c, CTavroTestWidget *w, int index) {
    if (auto *line = dynamic_cast<CPairLineWidget *>(w)) {
        const double cx = (w->rect.x0 + w->rect.x1) / 2, cy = (w->rect.y0 + w->rect.y1) / 2;
        auto drawLine = [&](int k, plat::ARGB color, bool inflateFirst) {
            const CPDFRect &d = line->destinations[size_t(k)];
            const double dx = (d.x0 + d.x1) / 2, dy = (d.y0 + d.y1) / 2;
            if (dx < c.visible[0] || cx > c.visible[2] || dy < c.visible[1] || cy > c.visible[3]) return;
            double r[4] = {cx, cy, dx, dy};
            PageRectToImage(c.box, c.rotation, c.scale, r);
            const plat::ui::Rect truncated = TruncatedRect(r);
            const plat::ui::Rect area =
                inflateFirst ? Normalized(truncated.inflated(kClipSlack)) : Normalized(truncated).inflated(kClipSlack);
            if (!MeetsClip(area, c.clip)) return;
            plat::Pen pen(color, float(line->lineWidth * c.scale));
            c.g->DrawLine(pen, float(r[0] - c.clip.left), float(r[1] - c.clip.top), float(r[2] - c.clip.left),
                          float(r[3] - c.clip.top));
        };
        const int count = int(line->destinations.size());
        const int selected = line->SelectedDestination();
        if (selected >= 0 && selected < count) drawLine(selected, WithAlpha(line->lineColor, 255), false);
        const int state = w->ResultState();
        if (state >= 0 && state < count) drawLine(state, kStrongRed, true);
        return;
    }
    double r[4];
    if (!m_editor->GetRect(index, &r[0], &r[1], &r[2], &r[3])) return;
    if (r[2] < c.visible[0] || r[0] > c.visible[2] || r[3] < c.visible[1] || r[1] > c.visible[3]) return;
    PageRectToImage(c.box, c.rotation, c.scale, r);
    const double minX = std::min(r[0], r[2]), maxX = std::max(r[0], r[2]);
    const double minY = std::min(r[1], r[3]), maxY = std::max(r[1], r[3]);
    const double ordered[4] = {minX, minY, maxX, maxY};
    if (!MeetsClip(TruncatedRect(ordered).inflated(kClipSlack), c.clip)) return;
    const plat::RectF box{float(minX - c.clip.left), float(minY - c.clip.top), float(maxX - minX), float(maxY - minY)};
    const int state = w->ResultState();
    auto fillMark = [&](int which, plat::ARGB color) {
        const MarkPath *mark = Mark(which);
        if (!mark) return;
        plat::GraphicsPath fitted(plat::FillModeAlternate);
        FitMarkPath(*mark, &fitted, box.X, box.Y, box.Width, box.Height);
        c.g->FillPath(plat::SolidBrush(color), fitted);
    };
    auto ellipse = [&](const plat::RectF &e) {
        plat::GraphicsPath path(plat::FillModeAlternate);
        AddEllipse(&path, e);
        return path;
    };
    if (w->quizType == u"SpotDifference") {
        auto *spot = dynamic_cast<CSpotDifferenceWidget *>(w);
        if (!w->isQuestion) {
            if (state == 1) c.g->DrawPath(plat::Pen(kStrongBlue, kSpotRingWidth), ellipse(box));
            if (state == 0) c.g->DrawPath(plat::Pen(kStrongRed, kSpotRingWidth), ellipse(box));
            return;
        }
        if (!spot) return;
        if (spot->fillColor != kNoColor)
            c.g->FillRectangle(plat::SolidBrush(WithAlpha(uint32_t(spot->fillColor), spot->opacity)), box);
        if (spot->strokeColor != kNoColor) {
            // The border keeps its width in device pixels whatever the zoom.
            const float width = float(int(spot->borderWidth / (kPointsPerInch / c.deviceResolution)));
            plat::GraphicsPath outline(plat::FillModeAlternate);
            outline.AddRectangle(box);
            c.g->DrawPath(plat::Pen(WithAlpha(uint32_t(spot->strokeColor), spot->opacity), width), outline);
        }
        if (state == 1)
            c.g->FillPath(plat::SolidBrush(WithAlpha(spot->textColor, spot->opacity)),
                          ellipse({box.X + kSpotDotInset, box.Y + kSpotDotInset, box.Width - 2 * kSpotDotInset,
                                   box.Height - 2 * kSpotDotInset}));
        return;
    }
    if (state < 0) return;
    if (w->isQuestion) {
        fillMark(state == 1 ? kCorrectMark : kWrongMark, kStrongRed);
        return;
    }
    if (!w->resultText.empty()) {
        DrawResultText(c, w->resultText, box);
    } else if (state > 0) {
        if (w->checkStyle == kRingCheckStyle)
            c.g->DrawPath(plat::Pen(kLightRed, kAnswerRingWidth), ellipse(box));
        else
            fillMark(kCheckMark, kLightRed);
    }
}

}  // namespace tavro
