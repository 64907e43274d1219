// Skin files come from the web: CIniFile reads any bytes as a skin file
// without harm.
#include "ScratchFolder.h"
#include "ui/core/IniFile.h"

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string folder = tavro::fuzz::MakeScratchFolder("skin-ini");
    if (folder.empty()) return 0;
    const std::string path = folder + "/skin.skn";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    CIniFile ini(path);
    const std::string print = ini.GetString("Skin", "Print", "");
    const int buttons = ini.GetInt("Buttons", "NumOfButtons", 0);
    for (int i = 1; i <= 4; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "%02d", i);
        (void)ini.GetString("Buttons", key, "");
        (void)ini.GetInt("Button-" + std::string(key), "NextButton", -1);
    }
    if (print.size() > 4095) __builtin_trap();
    (void)buttons;
    return 0;
}
