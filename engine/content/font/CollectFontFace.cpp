#include "content/font/CollectFontFace.h"

namespace {
constexpr int kSingleFontFile = 2;
constexpr int kFontCollectionFile = 3;
}  // namespace

bool CollectFontFaceCallback(int kind, const char *faceName, int language, const char *psName, bool bold, bool italic,
                             void *userData) {
    if ((kind != kSingleFontFile && kind != kFontCollectionFile) || language == 0 || !psName || !faceName) return true;
    std::string name = faceName;
    if (bold && italic)
        name += " Bold Italic";
    else if (bold)
        name += " Bold";
    else if (italic)
        name += " Italic";
    static_cast<std::vector<std::string> *>(userData)->push_back(name);
    return true;
}
