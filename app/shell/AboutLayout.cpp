#include "shell/AboutLayout.h"

#include <algorithm>

#include "shell/ShellStrings.h"

namespace tavro {

namespace {
constexpr int kVersionLineString = 464;
// The picture stays this many bottom margins above the version line.
constexpr int kMarginsAboveVersion = 3;
}  // namespace

std::string AboutVersionLine(const std::string &versionText) {
    std::string version;
    for (char c : versionText) {
        if (c == ' ') continue;
        version += c == ',' ? '.' : c;
    }
    return FormatShellString(ShellString(kVersionLineString, "Tavro Reader Version %s"), version);
}

plat::ui::Rect AboutPictureRect(plat::ui::Size client, plat::ui::Rect okButton, int versionTop,
                                plat::ui::Size picture) {
    if (picture.width <= 0 || picture.height <= 0) return {};
    const int d = client.width - okButton.right, a = client.height - okButton.bottom;
    const double scale = std::min(double(versionTop - kMarginsAboveVersion * a) / picture.height,
                                  double(client.width - 2 * d) / picture.width);
    const int width = int(picture.width * scale), height = int(picture.height * scale);
    plat::ui::Rect r;
    r.left = d + (client.width - 2 * d - width) / 2;
    r.top = a;
    r.right = r.left + width;
    r.bottom = a + height;
    return r;
}

}  // namespace tavro
