#include "book/PrintTextLayer.h"

#include <algorithm>
#include <cmath>

#include "base/Utf16.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "text/TextOutputDev.h"

namespace tavro {
namespace {

// Interprets the content stream directly: printing records no lists.
constexpr int kNoOpLists = -1;
// A printed page keeps at most this many words searchable.
constexpr size_t kMaxWords = 200000;

std::string Utf8Of(const std::vector<uint32_t> &text, int count) {
    std::u16string u16;
    for (int i = 0; i < count && i < int(text.size()); ++i) {
        const uint32_t c = text[size_t(i)];
        if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) continue;
        if (c >= 0x10000) {
            u16 += char16_t(0xD800 + ((c - 0x10000) >> 10));
            u16 += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            u16 += char16_t(c);
        }
    }
    return plat::Utf16ToUtf8(u16);
}

}  // namespace

std::vector<plat::PdfTextRun> PrintedPageText(EngineDocument *document, int page, int rotation, double resolution,
                                              int annotMode) {
    std::vector<plat::PdfTextRun> runs;
    DocPage *p =
        document && document->isOk() && document->getCatalog() ? document->getCatalog()->getPage(page) : nullptr;
    if (!p || !(resolution > 0)) return runs;
    TextOutputDev device;
    device.setXRef(document->getXRef());
    document->lock();
    p->display(&device, rotation, 0, true, 1, annotMode, kNoOpLists, nullptr, nullptr, resolution, resolution);
    document->unlock();
    std::unique_ptr<PageTextLayout> layout = device.takeTextLayout();
    if (!layout) return runs;
    for (const TextWordRec *w = layout->getFirstWord(); w && runs.size() < kMaxWords; w = w->next) {
        const int n = int(w->xs.size()) - 1;
        if (n < 1 || w->ys.size() != w->xs.size()) continue;
        plat::PdfTextRun run;
        run.utf8 = Utf8Of(w->text, w->count);
        if (run.utf8.empty()) continue;
        run.x = w->xs[0], run.y = w->ys[0];
        const double ex = w->xs[size_t(n)] - run.x, ey = w->ys[size_t(n)] - run.y;
        run.width = std::hypot(ex, ey);
        run.angle = std::atan2(ey, ex);
        if (!w->ascentXs.empty() && !w->descentXs.empty())
            run.size = std::hypot(w->ascentXs[0] - w->descentXs[0], w->ascentYs[0] - w->descentYs[0]);
        if (!(run.size > 0)) run.size = w->fontSize;
        runs.push_back(std::move(run));
    }
    return runs;
}

bool RunLiesIn(const plat::PdfTextRun &run, const std::vector<plat::Rect> &boxes) {
    const double c = std::cos(run.angle), s = std::sin(run.angle), up = run.size / 3;
    const double x = run.x + c * run.width / 2 + s * up, y = run.y + s * run.width / 2 - c * up;
    return std::any_of(boxes.begin(), boxes.end(), [&](const plat::Rect &b) {
        return x >= b.X && x < double(b.X) + b.Width && y >= b.Y && y < double(b.Y) + b.Height;
    });
}

}  // namespace tavro
