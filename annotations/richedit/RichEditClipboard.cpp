#include "annotations/richedit/RichEditClipboard.h"

#include <random>
#include <unordered_map>

#include "annotations/richedit/RichEditText.h"

namespace tavro {

namespace {

constexpr size_t kHeaderSize = 12;
constexpr size_t kCellSize = 12;

void Put(std::vector<uint8_t> *out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

uint64_t Get(const uint8_t *p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(p[i]) << (8 * i);
    return v;
}

}  // namespace

uint64_t NewEditingRunToken() {
    std::random_device device;
    uint64_t token = 0;
    // 0 stands for no run.
    while (token == 0) token = (uint64_t(device()) << 32) ^ device();
    return token;
}

std::vector<uint8_t> PackInternalCells(const CRichTextDoc &doc, int first, int last, uint64_t token) {
    std::vector<uint8_t> out;
    if (first < 0 || last >= doc.getCount() || last < first) return out;
    const int n = last - first + 1;
    out.reserve(kHeaderSize + kCellSize * size_t(n));
    Put(&out, token, 8);
    Put(&out, uint32_t(n), 4);
    std::unordered_map<const CRichTextStyle *, uint32_t> indices;
    for (int s = doc.getStyleCount() - 1; s >= 0; --s) indices[doc.getStyle(s)] = uint32_t(s);
    for (int i = first; i <= last; ++i) {
        const RichTextCell &cell = doc.getCell(i);
        const auto found = indices.find(cell.style);
        Put(&out, found == indices.end() ? 0 : found->second, 4);
        Put(&out, cell.ch, 2);
        Put(&out, 0, 2);
        Put(&out, uint32_t(cell.docCode), 4);
    }
    return out;
}

bool UnpackInternalCells(const std::vector<uint8_t> &block, const CRichTextDoc &doc, uint64_t token,
                         std::vector<RichTextCell> *cells) {
    cells->clear();
    if (token == 0 || block.size() < kHeaderSize || Get(block.data(), 8) != token) return false;
    const int64_t n = int32_t(Get(block.data() + 8, 4));
    // A count past what the editor edits, or a length that is not exactly
    // the count's, is someone else's block.
    if (n <= 0 || n > kMaxEditedCells || block.size() != kHeaderSize + kCellSize * size_t(n)) return false;
    cells->reserve(size_t(n));
    for (int64_t i = 0; i < n; ++i) {
        const uint8_t *p = block.data() + kHeaderSize + kCellSize * size_t(i);
        const uint32_t index = uint32_t(Get(p, 4));
        if (index >= uint32_t(doc.getStyleCount())) {
            cells->clear();
            return false;
        }
        cells->push_back({doc.getStyle(int(index)), uint16_t(Get(p + 4, 2)), int32_t(uint32_t(Get(p + 8, 4)))});
    }
    return true;
}

}  // namespace tavro
