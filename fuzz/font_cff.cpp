// CFF reader: INDEX structures, DICTs, charset, FDSelect, encoding and the
// CID-to-glyph map, plus identification of the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "DocumentBytes.h"
#include "content/font/FontIdentify.h"
#include "content/font/FontProgType1C.h"
#include "core/MemStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1 << 20)) return 0;
    if (size > 0) {
        std::unique_ptr<MemStream> stream = tavro::fuzz::MemStreamOfBytes(data, size);
        stream->rewind();
        IdentifyFontStream(stream.get());
    }

    std::vector<uint8_t> bytes(data, data + size);
    const std::unique_ptr<FontProgType1C> ff = FontProgType1C::makeFromBuffer(bytes.data(), int(bytes.size()));
    if (!ff) return 0;
    int n;
    int *map = ff->getCidToGidMap(&n);
    free(map);
    if (const char *const *enc = ff->getEncoding()) {
        size_t total = 0;
        for (int i = 0; i < 256; ++i)
            if (enc[i]) total += strlen(enc[i]);
        (void)total;
    }
    for (int g = 0; g < ff->getGlyphCount() && g < 1000; ++g) {
        ff->getPrivateDict(ff->getFdOfGlyph(g));
        ff->getCharsetValue(g);
    }
    return 0;
}
