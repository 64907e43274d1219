#pragma once
// The engine configuration of one fuzzing process, read from a file of the
// given text in its own scratch folder and installed once.
#include <cstdio>
#include <string>

#include "ScratchFolder.h"
#include "content/EngineConfig.h"

namespace tavro::fuzz {

inline void UseEngineConfig(const char *prefix, const char *text) {
    static EngineConfig *config = [&] {
        const std::string path = MakeScratchFolder(prefix) + "/fonts.cfg";
        if (FILE *f = fopen(path.c_str(), "w")) {
            fputs(text, f);
            fclose(f);
        }
        auto *c = new EngineConfig(path.c_str());
        tavro::SetEngineConfig(c);
        return c;
    }();
    (void)config;
}

constexpr const char *kNanumGothicConfig = "fontFile NanumGothic /usr/share/fonts/truetype/nanum/NanumGothic.ttf\n";

}  // namespace tavro::fuzz
