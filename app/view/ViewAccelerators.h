#pragma once
// The page view's key table and context menus as tables in code.
#include <vector>

namespace tavro {

// The command a key with modifiers (KeyModifier bits) runs, 0 for none.
int ViewAcceleratorCommand(unsigned key, unsigned modifiers);

// One item of a context menu: a command with its caption, a separator
// (id 0, no caption) or a submenu (id 0, caption and items).
struct ViewMenuItem {
    int id = 0;
    const char16_t *caption = nullptr;
    std::vector<ViewMenuItem> items;
};
// Menu 337, 338 ("LINK"), 339, 342 or 343; empty for any other.
constexpr int kMenuLink = 338;
const std::vector<ViewMenuItem> &ViewContextMenu(int menu);

}  // namespace tavro
