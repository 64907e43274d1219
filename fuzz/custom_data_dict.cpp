// Arbitrary bytes as a file with an appended data directory: the tail is
// searched for the markers and "startxref", entry lines are parsed and
// their blocks read from the file.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "ScratchFolder.h"
#include "writer/update/CustomDataDict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string folder = tavro::fuzz::MakeScratchFolder("fuzz_custom_data");
    if (folder.empty()) return 0;
    const std::string path = folder + "/doc.pdf";
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) fwrite(data, 1, size, f);
    fclose(f);
    CCustomDataDict dict;
    dict.Load(path.c_str());
    // Each block lies inside the file; blocks of different keys may overlap.
    dict.ForEach([&](const std::u16string &, const CCustomData &block) {
        if (int64_t(block.offset) + int64_t(block.bytes.size()) > int64_t(size)) __builtin_trap();
    });
    unlink(path.c_str());
    return 0;
}
