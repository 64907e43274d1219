// The canvas: stroke pens in pen units, fill shortcuts, clips, palettes and
// the state stack, checked through the layer's call log and pixels.
#include "gdiplus/GdiplsCanvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LoggedCanvas {
    GdiplsCanvas canvas;
    std::vector<std::string> log;
    explicit LoggedCanvas(bool printing = false, int w = 200, int h = 100)
        : canvas(w, h, GdiplsBitmap::kindARGB, nullptr, printing, GdiplsTargetMode::Screen) {
        canvas.getGraphics()->SetCallLog(&log);
    }
    GdiplsCanvasState *state() { return canvas.getState(); }
    // The last logged line.
    std::string last() const { return log.empty() ? "" : log.back(); }
};

GdiplsPath Line(double x0, double y0, double x1, double y1) {
    GdiplsPath p;
    p.moveTo(x0, y0);
    p.lineTo(x1, y1);
    return p;
}

GdiplsPath Box(double x, double y, double w, double h) {
    GdiplsPath p;
    p.moveTo(x, y);
    p.lineTo(x + w, y);
    p.lineTo(x + w, y + h);
    p.lineTo(x, y + h);
    p.close();
    return p;
}

// The pen part of a logged DrawPath line.
std::string PenOf(const std::string &line) {
    const size_t a = line.find("pen("), b = line.find(')', a);
    return a == std::string::npos ? "" : line.substr(a, b - a + 1);
}

}  // namespace

TEST(GdiplsCanvas, StrokePens) {
    struct Case {
        double width;
        std::vector<double> dashes;
        double phase;
        int cap, join;
        double miter;
        bool printing;
        const char *pen;
    };
    const std::vector<double> many(23, 2.0);
    const Case cases[] = {
        // Thinner than a pixel: one pixel wide, dashes and phase in pixels.
        {0.2,
         {3, 2},
         1,
         0,
         0,
         10,
         false,
         "pen(ff000000 w=1 dash=[3,2] offset=1 join=miterclipped miter=10 caps=flat,flat,flat)"},
        // One entry at width 2: a pair in pen widths.
        {2,
         {3},
         0,
         0,
         1,
         10,
         false,
         "pen(ff000000 w=2 dash=[1.5,1.5] offset=0 join=round miter=10 caps=flat,flat,flat)"},
        // Square caps take one pen width from each gap for the dash.
        {2,
         {3},
         4,
         2,
         2,
         10,
         false,
         "pen(ff000000 w=2 dash=[2.5,0.5] offset=2 join=bevel miter=10 caps=square,square,flat)"},
        // Printing drops the dash offset; a miter limit of 0 keeps the plain miter.
        {1,
         {4, 4},
         2,
         1,
         0,
         0,
         true,
         "pen(ff000000 w=1 dash=[4,4] offset=0 join=miter miter=10 caps=round,round,round)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pen);
        LoggedCanvas lc(c.printing);
        lc.state()->lineWidth = c.width;
        lc.state()->lineCap = c.cap;
        lc.state()->lineJoin = c.join;
        lc.state()->miterLimit = c.miter;
        lc.canvas.setLineDash(c.phase, c.dashes.data(), int(c.dashes.size()));
        EXPECT_EQ(lc.canvas.strokePath(Line(10, 10, 150, 10)), 0);
        EXPECT_EQ(PenOf(lc.last()), c.pen);
    }
    // More than 20 entries: the first 20 (21 when the count is odd).
    for (int count : {22, 23}) {
        LoggedCanvas lc;
        lc.state()->lineWidth = 1;
        lc.canvas.setLineDash(0, many.data(), count);
        lc.canvas.strokePath(Line(10, 10, 150, 10));
        const std::string pen = PenOf(lc.last());
        const std::string dash = pen.substr(pen.find('['), pen.find(']') - pen.find('[') + 1);
        EXPECT_EQ(std::count(dash.begin(), dash.end(), ',') + 1, count == 22 ? 20 : 21);
    }
    LoggedCanvas lc;
    EXPECT_EQ(lc.canvas.strokePath(GdiplsPath()), 2);
    EXPECT_EQ(lc.canvas.fillPath(GdiplsPath(), false, lc.state()->fillColor), 2);
    EXPECT_EQ(lc.canvas.clipToStrokedPath(GdiplsPath()), 2);
    EXPECT_TRUE(lc.log.empty());
    // Nothing outside the surface is drawn.
    lc.canvas.strokePath(Line(300, 10, 400, 10));
    EXPECT_TRUE(lc.log.empty());
}

TEST(GdiplsCanvas, FillShortcuts) {
    const uint8_t white[4] = {255, 255, 255, 0}, black[4] = {0, 0, 0, 0};
    struct Case {
        int mode;  // PDF blend mode
        double opacity;
        const uint8_t *colour;
        bool drawn;
    };
    const Case cases[] = {
        {1, 1.0, white, false}, {1, 0.99, white, true}, {4, 1.0, white, false},
        {5, 1.0, black, false}, {5, 1.0, white, true},  {0, 1.0, white, true},
    };
    for (const Case &c : cases) {
        LoggedCanvas lc;
        lc.state()->blendFunction = GdiplsBlendFunction(c.mode);
        lc.state()->fillOpacity = c.opacity;
        lc.canvas.fillPath(Box(0, 0, 200, 100), false, c.colour);
        EXPECT_EQ(!lc.log.empty(), c.drawn) << c.mode << " " << c.opacity;
    }
    // A rectangle half a pixel high: a one-pixel line along its middle.
    LoggedCanvas lc;
    lc.canvas.fillPath(Box(10, 20, 100, 0.5), true, black);
    ASSERT_EQ(lc.log.size(), 1u);
    EXPECT_EQ(lc.log[0], "DrawLine pen(ff000000 w=1 join=miter miter=10 caps=flat,flat,flat) (10, 20.25)-(110, 20.25)");
    EXPECT_EQ(lc.canvas.getGraphics()->GetSmoothingMode(), plat::SmoothingModeHighQuality);
    lc.canvas.fillPath(Box(10, 20, 1.5, 60), false, black);
    EXPECT_EQ(lc.last(), "DrawLine pen(ff000000 w=2 join=miter miter=10 caps=flat,flat,flat) (10.75, 20)-(10.75, 80)");
    lc.canvas.fillPath(Box(10, 20, 30, 30), false, black);
    EXPECT_EQ(lc.last().rfind("FillPath solid(ff000000) winding", 0), 0u);
}

TEST(GdiplsCanvas, ThinRectangleShapes) {
    struct Case {
        std::vector<plat::PointF> points;
        bool thin;
    };
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {10, 1}, {0, 1}}, true},
        {{{0, 0}, {10, 0}, {10, 1}, {0, 1}, {0, 0}}, true},
        {{{0, 0}, {10, 0}, {10, 5}, {0, 5}}, false},             // not thin
        {{{0, 0}, {0, 10}, {1, 10}, {1, 0}}, false},             // starting upwards is not recognised
        {{{0, 0}, {10, 0}, {10, 0}, {0, 0}}, true},              // zero height
        {{{5, 0}, {5, 0}, {5, 10}, {5, 10}}, true},              // zero width
        {{{0, 0}, {10, 1}, {10, 2}, {0, 1}}, false},             // a parallelogram
        {{{0, 0}, {10, 0}, {10, 1}, {1, 1}}, false},             // not closed into a rectangle
        {{{0, 0}, {10, 0}, {10, 1}, {0, 1}, {0, 0.5f}}, false},  // five points not back at the start
    };
    for (const Case &c : cases) {
        plat::GraphicsPath p;
        for (size_t i = 1; i < c.points.size(); ++i)
            p.AddLine(c.points[i - 1].X, c.points[i - 1].Y, c.points[i].X, c.points[i].Y);
        plat::RectF r;
        EXPECT_EQ(IsThinRectPath(p, &r), c.thin) << c.points.size() << " " << c.points[2].Y;
    }
}

TEST(GdiplsCanvas, ClipsAndStateStack) {
    GdiplsCanvas canvas(20, 20, GdiplsBitmap::kindARGB, nullptr, false, GdiplsTargetMode::Screen);
    const uint8_t white[4] = {255, 255, 255, 0}, black[4] = {0, 0, 0, 0};
    canvas.clear(white, 255);
    canvas.saveState();
    canvas.getState()->lineWidth = 4;
    // A stroked clip wholly outside leaves nothing visible until popped.
    canvas.clipToStrokedPath(Line(100, 100, 120, 100));
    EXPECT_TRUE(canvas.getGraphics()->IsClipEmpty());
    EXPECT_EQ(canvas.restoreState(), 0);
    EXPECT_FALSE(canvas.getGraphics()->IsClipEmpty());
    EXPECT_EQ(canvas.getState()->lineWidth, 0);
    EXPECT_NE(canvas.restoreState(), 0);  // the bottom stays

    canvas.saveState();
    canvas.getState()->lineWidth = 4;
    canvas.clipToStrokedPath(Line(0, 10, 20, 10));
    canvas.fillPath(Box(0, 0, 20, 20), false, black);
    canvas.restoreState();
    plat::Bitmap *image = canvas.getBitmap()->getImage();
    plat::ARGB c;
    image->GetPixel(5, 9, &c);
    EXPECT_EQ(c, 0xFF000000u);
    image->GetPixel(5, 5, &c);
    EXPECT_EQ(c, 0xFFFFFFFFu);
    // Clearing with alpha 0 writes transparent pixels without blending.
    canvas.clear(white, 0);
    image->GetPixel(5, 9, &c);
    EXPECT_EQ(c, 0x00FFFFFFu);
    // An offscreen canvas clips to its bitmap and counts as printing in
    // any mode but 0.
    GdiplsCanvas off(std::make_unique<GdiplsBitmap>(8, 8, GdiplsBitmap::kindARGB),
                     GdiplsTargetMode::PrintUsageThumbnail);
    EXPECT_TRUE(off.isPrinting());
    plat::Rect bounds;
    off.getGraphics()->GetClipBounds(&bounds);
    EXPECT_EQ(bounds.Width, 8);
    // No graphics on a bitmap of another kind: drawing has no effect.
    GdiplsCanvas none(std::make_unique<GdiplsBitmap>(8, 8, 5), GdiplsTargetMode::Screen);
    EXPECT_NE(none.fillPath(Box(0, 0, 4, 4), false, black), 0);
}

TEST(GdiplsCanvas, PalettesAndBoldGlyphs) {
    tavro::GdiplsSettings settings;
    settings.boldGlyph[2][0] = 12;
    settings.boldGlyph[2][1] = 200;
    settings.boldGlyphRead = true;
    tavro::WriteGdiplsSettings(settings);
    GdiplsCanvas canvas(4, 4, GdiplsBitmap::kindARGB, nullptr, false, GdiplsTargetMode::Screen);
    ASSERT_TRUE(canvas.boldGlyphPalettes[2]);
    EXPECT_FALSE(canvas.boldGlyphPalettes[0]);
    EXPECT_EQ(canvas.boldGlyphPalettes[2]->Entries[128], 0xFF000000u);
    EXPECT_EQ(canvas.boldGlyphPalettes[2]->Entries[64], 0x80000000u);
    EXPECT_EQ(canvas.alphaRampPalette.Entries[3], 0x03000000u);
    EXPECT_EQ(canvas.maskPalette.Entries, (std::vector<plat::ARGB>{0x00FFFFFF, 0xFF000000}));
    tavro::ResetBoldGlyphTable();
    EXPECT_EQ(tavro::ReadGdiplsSettings().boldGlyph[2][1], 0);
    // A table never read reads as empty pairs.
    tavro::WriteGdiplsSettings(tavro::GdiplsSettings());
    const tavro::GdiplsSettings unread = tavro::ReadGdiplsSettings();
    EXPECT_TRUE(unread.boldGlyphRead);
    EXPECT_EQ(unread.boldGlyph[0][0], 0);
}
