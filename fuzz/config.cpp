// The engine configuration file parser over arbitrary bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "QuietEngine.h"
#include "ScratchFolder.h"
#include "content/EngineConfig.h"
#include "core/EngineError.h"
#include "core/EngineFiles.h"

namespace {

// One scratch folder per fuzzing process; the home setting points there so
// no real "pellixrc" is read.
const std::string &ScratchFolder() {
    static std::string folder = [] {
        const std::string d = tavro::fuzz::MakeScratchFolder("fuzz-config");
        return d.empty() ? std::string("/tmp") : d;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 1 << 16) return 0;
    tavro::fuzz::QuietEngineErrors();
    const std::string &dir = ScratchFolder();
    tavro::SetEngineHomeDir(dir.c_str());
    const std::string path = dir + "/input.cfg";
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    // The input may name itself in an include line.
    EngineConfig *config = new EngineConfig(path.c_str());
    delete config;
    SetEngineTempDir(dir.c_str());
    return 0;
}
