// Fuzzed "TAVRO_RT_INTERNAL" blocks read back against a document of a few
// styles: counts, indices and lengths of any value never reach past the
// styles or the block.
//
// Input: the block; its first 8 bytes are taken as the run's token too,
// so the token check passes and the rest is what is tried.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "annotations/richedit/RichEditClipboard.h"
#include "writer/RichTextDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 8) return 0;
    CRichTextDoc doc;
    CRichTextStyle *style = doc.InternStyle(std::make_unique<CRichTextStyle>(nullptr, nullptr, nullptr));
    doc.AppendUtf8("ab\n", 3, style);
    uint64_t token = 0;
    for (int i = 0; i < 8; ++i) token |= uint64_t(data[i]) << (8 * i);
    const std::vector<uint8_t> block(data, data + size);
    std::vector<RichTextCell> cells;
    if (tavro::UnpackInternalCells(block, doc, token, &cells))
        for (const RichTextCell &cell : cells)
            if (cell.style != style) __builtin_trap();
    return 0;
}
