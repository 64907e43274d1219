// Skin files come from the web: after the INI read, the values the shell
// takes from them (button specifications, names of sub-skins and pictures)
// are parsed or refused without harm, and a name taken stays a plain file
// name of the skin folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ScratchFolder.h"
#include "shell/SkinConfig.h"
#include "ui/core/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string folder = tavro::fuzz::MakeScratchFolder("skin-values");
    if (folder.empty() || size > 1 << 16) return 0;
    const std::string path = folder + "/skin.skn";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    CIniFile ini(path);
    const int buttons = ini.GetInt("Buttons", "NumOfButtons", 0);
    for (int i = 1; i <= 8 && i <= buttons; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "%02d", i);
        std::string command;
        tavro::SkinRect rect;
        if (ParseSkinButtonSpec(ini.GetString("Buttons", key, ""), &command, &rect) && command.size() > size)
            std::abort();
    }
    for (const char *key : {"SubSkin", "Background", "Print", "Image"}) {
        const std::string name = ini.GetString("Skin", key, "");
        if (tavro::IsPlainSkinName(name) &&
            (name == "." || name == ".." || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos))
            std::abort();
    }
    return 0;
}
