// Page text layout: glyphs into runs and words for large pages.
#include <benchmark/benchmark.h>

#include "text/PageTextLayout.h"

namespace {
constexpr double kGlyphWidth = 5;
constexpr double kLineHeight = 12;

// glyphsPerLine letters per line, a space every sixth glyph, until count.
void LayOutPage(PageTextLayout &layout, int count, int glyphsPerLine) {
    PageFontInfo font;
    layout.beginPage(1e6, 1e6);
    layout.updateFont(font, 10);
    for (int i = 0; i < count; ++i) {
        TextCharRec c;
        c.x = 10 + (i % glyphsPerLine) * kGlyphWidth;
        c.y = 20 + (i / glyphsPerLine) * kLineHeight;
        c.dx = kGlyphWidth;
        c.ascentY = -8;
        c.descentY = 2;
        uint32_t v = i % 6 == 5 ? ' ' : static_cast<uint32_t>('a' + i % 26);
        layout.addChar(c, v, 1, &v, 1);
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
            TextCharRec c;
            c.x = 10 + i * kGlyphWidth;
            c.y = 20;
            c.dx = kGlyphWidth;
            c.ascentY = -8;
            c.descentY = 2;
            uint32_t v = 'a' + static_cast<uint32_t>(i % 26);
            layout.addChar(c, v, 1, &v, 1);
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
                    TextCharRec c;
                    c.x = 10 + i * kGlyphWidth + offset;
                    c.y = 20 + line * kLineHeight;
                    c.dx = kGlyphWidth;
                    c.ascentY = -8;
                    c.descentY = 2;
                    uint32_t v = 'a' + static_cast<uint32_t>(i % 26);
                    layout.addChar(c, v, 1, &v, 1);
                }
        layout.finishPage();
        benchmark::DoNotOptimize(layout.getFirstWord());
    }
}
BENCHMARK(BM_LayoutOverprinted)->Arg(2000)->Unit(benchmark::kMillisecond);
}  // namespace
