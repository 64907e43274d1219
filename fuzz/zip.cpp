// The zip reader over arbitrary archives: each input is written to a file
// in a private folder and extracted into a fresh subfolder, removed after.
#include <ftw.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ScratchFolder.h"
#include "zip/ZipExtract.h"

namespace {

const std::string &WorkFolder() {
    static const std::string folder = tavro::fuzz::MakeScratchFolder("fuzz-zip");
    return folder;
}

int RemoveOne(const char *path, const struct stat *, int, struct FTW *) { return remove(path); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (WorkFolder().empty()) return 0;
    const std::string archive = WorkFolder() + "/in.zip";
    const std::string out = WorkFolder() + "/out";
    FILE *f = std::fopen(archive.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    tavro::ExtractZipArchiveUtf8(archive, out, nullptr);
    nftw(out.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
    return 0;
}
