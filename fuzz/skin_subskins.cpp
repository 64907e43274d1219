// A downloaded skin names its sub-skins: whatever the file holds, the
// names fetched are plain file names of the skin folder.
#include <cstdint>
#include <cstdio>
#include <string>

#include "ScratchFolder.h"
#include "shell/SkinConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string folder = tavro::fuzz::MakeScratchFolder("skin-subskins");
    if (folder.empty()) return 0;
    const std::string path = folder + "/skin.skn";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const CIniFile ini(path);
    for (const std::string &name : tavro::SubSkinFiles(ini))
        if (!tavro::IsPlainSkinName(name)) __builtin_trap();
    return 0;
}
