// The block analysis of page text from bytes: glyph records laid out as a
// page, its line index, blocks in reading order, line joining and the
// selection text; and block lists of any boxes ordered, merged and grouped
// into columns with comparisons that need not be consistent.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "text/PDFTextExtractor.h"
#include "text/TextBlockRec.h"

namespace {
constexpr size_t kGlyphBytes = 8;
constexpr size_t kBlockBytes = 6;
constexpr size_t kMaxBlocks = 400;

double Coord(uint8_t b, double scale) { return (static_cast<int>(b) - 128) * scale; }

void Page(const uint8_t *data, size_t size) {
    auto layout = std::make_unique<PageTextLayout>(1);
    layout->beginPage(612, 792);
    PageFontInfo fonts[2];
    layout->rawOrder = data[0] & 2 ? 1 : 0;
    for (size_t i = 1; i + kGlyphBytes <= size; i += kGlyphBytes) {
        const uint8_t *g = data + i;
        layout->updateFont(fonts[g[7] & 1], 4 + (g[6] & 31));
        TextCharRec c;
        c.x = 300 + Coord(g[0], 2.5);
        c.y = 400 + Coord(g[1], 3);
        c.dx = Coord(g[2], 0.1);
        c.dy = Coord(g[3], 0.1);
        c.ascentX = -c.dy * 0.8;
        c.ascentY = -8;
        c.descentY = 2;
        c.vertical = (g[7] >> 1) & 1;
        uint32_t text[1] = {static_cast<uint32_t>(g[4]) | (static_cast<uint32_t>(g[5] & 0x7F) << 8)};
        layout->addChar(c, g[6], 1, text, 1);
    }
    layout->finishPage();
    CPDFTextExtractor service;
    service.Init(nullptr);
    service.pageCount = 1;
    service.textMode = layout->rawOrder;
    CTextPageCacheEntry entry(std::move(layout), 1);
    service.BuildLineIndex(1, &entry);
    service.AnalyseBlocks(&entry);
    const int n = entry.WordCount();
    if (n == 0) return;
    std::unique_ptr<CTextSelection> sel(
        service.SelectTextRangeOnEntry(&entry, true, data[0] & 4, 0, 0, n - 1, entry.Word(n - 1)->count));
    const int32_t pairs[] = {0, 3, 5, 1000};
    std::unique_ptr<CTextSelection> off(service.SelectCharOffsets(&entry, pairs, 2));
    (void)service.PageText(entry, {0, 0}, {n - 1, 0});
}

void Blocks(const uint8_t *data, size_t size) {
    TextBlockStore store;
    BlockList list;
    for (size_t i = 1; i + kBlockBytes <= size && list.size() < kMaxBlocks; i += kBlockBytes) {
        const uint8_t *b = data + i;
        double x = b[0] * 2.0, y = b[1] * 3.0;
        TextBlockRec *r = store.make(x, y, x + b[2], y + b[3] / 2.0);
        r->dominantSize = 1 + (b[4] & 31);
        r->vertical = b[4] & 32;
        r->lineCount = 1 + (b[5] & 3);
        r->charCount = b[5];
        r->serial = int(list.size()) + 1;
        r->firstLine = r->lastLine = int(list.size());
        if ((b[4] & 64) && !list.empty()) {
            r->AddChild(list.back());
            list.pop_back();
            r->columnCount = 1;
            r->orderKey = b[5] & 1;
        }
        list.push_back(r);
    }
    int serial = 0;
    BlockList obstacles;
    int hint = int(data[0] >> 6) - 1;
    if (data[0] & 4) {
        OrderPlainBlocks(list, store, serial, obstacles, hint);
    } else {
        MergeAdjacentBlocks(list, store, serial, true, true, 3.0, 0.2);
        OrderBlocks(list, store, serial, hint);
    }
    BlockList leaves, columns;
    for (size_t i = 0; i < list.size(); ++i) FlattenBlockTree(list[i], leaves, columns, int(i) + 1, 0);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1)
        Blocks(data, size);
    else
        Page(data, size);
    return 0;
}
