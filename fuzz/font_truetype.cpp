// TrueType/OpenType reader: directory, cmaps, post names and the CFF block,
// plus identification of the same bytes as an embedded stream.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "DocumentBytes.h"
#include "content/font/FontIdentify.h"
#include "content/font/FontProgTrueType.h"
#include "content/font/FontProgType1C.h"
#include "core/MemStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1 << 20)) return 0;
    if (size > 0) {
        std::unique_ptr<MemStream> stream = tavro::fuzz::MemStreamOfBytes(data, size);
        stream->rewind();
        IdentifyFontStream(stream.get());
    }

    // A private copy, so that reads past the end are caught.
    std::vector<uint8_t> bytes(data, data + size);
    int face = size > 0 ? data[0] % 4 : 0;
    const std::unique_ptr<FontProgTrueType> ff =
        FontProgTrueType::makeFromBuffer(bytes.data(), int(bytes.size()), face);
    if (!ff) return 0;
    int cmaps = ff->getCmapCount() < 8 ? ff->getCmapCount() : 8;
    for (int i = -1; i <= cmaps; ++i) {
        for (int code = -1; code < 300; ++code) ff->mapCodeToGid(i, code);
        for (int code : {0xFFFF, 0x10000, 0xF020, 0x7FFFFFFF}) ff->mapCodeToGid(i, code);
    }
    const char *wanted[] = {"A", "", nullptr, "space"};
    ff->parsePostTable(size % 2 ? wanted : nullptr, 4);
    ff->glyphIndexOfName("A");
    ff->glyphIndexOfName(".notdef");
    const uint8_t *cff;
    int len;
    if (ff->getCffBlock(&cff, &len)) {
        if (const std::unique_ptr<FontProgType1C> c = FontProgType1C::makeFromBuffer(cff, len)) {
            int n;
            free(c->getCidToGidMap(&n));
        }
    }
    return 0;
}
