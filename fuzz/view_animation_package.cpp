// Animation packages come with documents: any bytes as a package's
// "animation.xml", beside frame files that are and are not pictures, load
// as a package or as none, and every frame kept is a plain file of the
// package within the frame bound.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ScratchFolder.h"
#include "view/media/AnimationPackage.h"

namespace {

void WriteFile(const std::string &path, const uint8_t *data, size_t size) {
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string folder = tavro::fuzz::MakeScratchFolder("animation-package");
    if (folder.empty() || size > 1 << 16) return 0;
    // A frame that is no picture and one of the bytes themselves.
    static const uint8_t kNotAPicture[] = "not a picture";
    WriteFile(folder + "/001.png", kNotAPicture, sizeof kNotAPicture);
    WriteFile(folder + "/002.bmp", data, size);
    WriteFile(folder + "/animation.xml", data, size);
    AnimationPackage package(nullptr, 1);
    package.LoadPackage(folder);
    if (package.FrameCount() > AnimationPackage::kMaxFrames) std::abort();
    for (const std::string &name : package.frameNames)
        if (name.empty() || name.find('/') != std::string::npos || name == "..") std::abort();
    return 0;
}
