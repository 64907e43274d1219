#include "shell/fullscreen/PopupButtons.h"

#include <cstdio>

#include "shell/fullscreen/FullScreenToolText.h"
#include "ui/core/IniFile.h"
#include "view/ViewConstants.h"

namespace tavro {

namespace {

constexpr int kLastSection = 99;
constexpr int kScrollImageLeft = 354;  // then right, up, down
constexpr int kEdgeOffset = 4;
// A read value that names no section key.
const std::string kMissing = "\x01";

bool IsLetter(char c, const char *allowed) {
    for (const char *p = allowed; *p; ++p)
        if (c == *p) return true;
    return false;
}

}  // namespace

bool ParsePopupPosition(const std::string &text, PopupButtonSpec *spec) {
    char h = 0, v = 0;
    int x = 0, y = 0;
    if (std::sscanf(text.c_str(), "%c%c,%d,%d", &h, &v, &x, &y) != 4) return false;
    spec->horizontal = h;
    spec->vertical = v;
    spec->x = x;
    spec->y = y;
    return true;
}

std::vector<PopupButtonSpec> ReadPopupButtons(const CIniFile &skin) {
    std::vector<PopupButtonSpec> buttons;
    for (int n = 1; n <= kLastSection; ++n) {
        char section[32];
        std::snprintf(section, sizeof section, "PopupButton-%02d", n);
        const std::string command = skin.GetString(section, "Cmd", kMissing);
        const std::string image = skin.GetString(section, "Img", kMissing);
        if (command == kMissing || image == kMissing) break;
        PopupButtonSpec spec;
        spec.command = ButtonCommandId(command);
        spec.image = image;
        if (spec.command == 0 || !ParsePopupPosition(skin.GetString(section, "Pos", "RT,4,4"), &spec)) continue;
        buttons.push_back(spec);
    }
    return buttons;
}

std::vector<PopupButtonSpec> ScrollPopupButtons() {
    std::vector<PopupButtonSpec> buttons;
    const struct {
        int command;
        char h, v;
        int x, y;
    } kScrollers[] = {{kCmdArrowLeft, 'L', 'M', kEdgeOffset, 0},
                      {kCmdArrowRight, 'R', 'M', kEdgeOffset, 0},
                      {kCmdArrowUp, 'C', 'T', 0, kEdgeOffset},
                      {kCmdArrowDown, 'C', 'B', 0, kEdgeOffset}};
    int image = kScrollImageLeft;
    for (const auto &s : kScrollers) {
        PopupButtonSpec spec;
        spec.command = s.command;
        spec.imageId = image++;
        spec.horizontal = s.h;
        spec.vertical = s.v;
        spec.x = s.x;
        spec.y = s.y;
        buttons.push_back(spec);
    }
    return buttons;
}

BookPoint PlacePopupButton(const PopupButtonSpec &spec, BookSize button, const plat::ui::Rect &client) {
    BookPoint at;
    // Letters other than the three of an axis place as the last one does.
    if (IsLetter(spec.horizontal, "Ll"))
        at.x = client.left + spec.x;
    else if (IsLetter(spec.horizontal, "Cc"))
        at.x = client.left + client.width() / 2 - button.width / 2 + spec.x;
    else
        at.x = client.right - button.width - spec.x;
    if (IsLetter(spec.vertical, "Tt"))
        at.y = client.top + spec.y;
    else if (IsLetter(spec.vertical, "Mm"))
        at.y = client.top + client.height() / 2 - button.height / 2 + spec.y;
    else
        at.y = client.bottom - button.height - spec.y;
    return at;
}

bool PopupButtonShown(int command, bool pageMode, bool wider, bool taller) {
    switch (command) {
        case kCmdPrevPage:
        case kCmdNextPage: return pageMode;
        case kCmdArrowLeft:
        case kCmdArrowRight: return wider;
        case kCmdArrowUp:
        case kCmdArrowDown: return taller;
        default: return true;
    }
}

}  // namespace tavro
