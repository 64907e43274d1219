// Page text layout: glyphs into runs and words for large pages.
#include <benchmark/benchmark.h>

#include "text/PageTextLayout.h"

namespace {
constexpr double kGlyphWidth = 5;
constexpr double kLineHeight = 12;

// Lays one glyph of the given value at (x, y).
void Put(PageTextLayout &layout, double x, double y, uint32_t v) {
    TextCharRec c;
    c.x = x;
    c.y = y;
    c.dx = kGlyphWidth;
    c.ascentY = -8;
    c.descentY = 2;
    layout.addChar(c, v, 1, &v, 1);
}

// glyphsPerLine letters per line, a space every sixth glyph, until count.
void LayOutPage(PageTextLayout &layout, int count, int glyphsPerLine) {
    PageFontInfo font;
    layout.beginPage(1e6, 1e6);
    layout.updateFont(font, 10);
    for (int i = 0; i < count; ++i) {
        Put(layout, 10 + (i % glyphsPerLine) * kGlyphWidth, 20 + (i / glyphsPerLine) * kLineHeight,
            i % 6 == 5 ? ' ' : static_cast<uint32_t>('a' + i % 26));
    }
    layout.finishPage();
}

void BM_LayoutLines(benchmark::State &state) {
    int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        PageTextLayout layout(1);
        LayOutPage(layout, count, static_cast<int>(state.range(1)));
        benchmark::DoNotOptimize(layout.getFirstWord());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LayoutLines)
    ->Args({100000, 80})
    ->Args({100000, 1})
    ->Args({300000, 80})
    ->Args({1000000, 80})
    ->Unit(benchmark::kMillisecond);

// One long line drawn from its end to its start.
void BM_LayoutBackwardsLine(benchmark::State &state) {
    int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        PageTextLayout layout(1);
        PageFontInfo font;
        layout.beginPage(1e9, 1e6);
        layout.updateFont(font, 10);
        for (int i = count - 1; i >= 0; --i) {
            Put(layout, 10 + i * kGlyphWidth, 20, 'a' + static_cast<uint32_t>(i % 26));
        }
        layout.finishPage();
        benchmark::DoNotOptimize(layout.getFirstWord());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LayoutBackwardsLine)->Arg(100000)->Unit(benchmark::kMillisecond);

// Each line drawn twice a little apart, as simulated bold.
void BM_LayoutOverprinted(benchmark::State &state) {
    int lines = static_cast<int>(state.range(0));
    for (auto _ : state) {
        PageTextLayout layout(1);
        PageFontInfo font;
        layout.beginPage(1e6, 1e6);
        layout.updateFont(font, 10);
        for (int line = 0; line < lines; ++line)
            for (double offset : {0.0, 0.3})
                for (int i = 0; i < 60; ++i) {
                    Put(layout, 10 + i * kGlyphWidth + offset, 20 + line * kLineHeight,
                        'a' + static_cast<uint32_t>(i % 26));
                }
        layout.finishPage();
        benchmark::DoNotOptimize(layout.getFirstWord());
    }
}
BENCHMARK(BM_LayoutOverprinted)->Arg(2000)->Unit(benchmark::kMillisecond);
}  // namespace
