// Tokenises arbitrary bytes, as one stream and split into a content array.
#include <cstddef>
#include <cstdint>

#include "core/MemStream.h"
#include "core/PDFValue.h"
#include "core/TokenLexer.h"

namespace {

std::unique_ptr<Stream> MemOver(const uint8_t *data, size_t start, size_t size) {
    PDFValue none;
    none.initNull();
    return std::make_unique<MemStream>(reinterpret_cast<char *>(const_cast<uint8_t *>(data)), static_cast<int>(start),
                                       static_cast<int>(size), none, false);
}

void Drain(TokenLexer *lexer) {
    // Every token but the end consumes at least one byte.
    for (;;) {
        PDFValue t;
        lexer->nextToken(&t);
        bool end = t.isEOF();
        t.clear();
        if (end) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 20)) return 0;
    {
        TokenLexer lexer(nullptr, MemOver(data, 0, size));
        Drain(&lexer);
    }
    // The same bytes as three streams of a content array.
    PDFValue arr;
    arr.initArray(nullptr);
    size_t cut1 = size / 3, cut2 = 2 * size / 3;
    size_t bounds[4] = {0, cut1, cut2, size};
    for (int i = 0; i < 3; ++i) {
        PDFValue s;
        s.initStream(MemOver(data, bounds[i], bounds[i + 1] - bounds[i]));
        arr.arrayAppend(s);
    }
    {
        TokenLexer lexer(nullptr, arr.getArray());
        Drain(&lexer);
    }
    arr.clear();
    return 0;
}
