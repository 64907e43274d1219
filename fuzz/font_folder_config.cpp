// The font configuration file is read for its folders before fontconfig
// parses it: any bytes (with includes of themselves, of missing files and
// of folders) give a bounded text of folder elements.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ScratchFolder.h"
#include "content/font/FontFolderConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string folder = tavro::fuzz::MakeScratchFolder("font-folder-config");
    if (folder.empty() || size > 1 << 16) return 0;
    const std::string path = folder + "/fonts.conf";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    // Each element kept comes from the bytes read, which include files
    // can repeat only a bounded number of times.
    const std::string text = tavro::FontFolderConfigText(path);
    if (text.size() > (size_t(1) << 26)) std::abort();
    return 0;
}
