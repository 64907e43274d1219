#pragma once
// The full-screen frame's key table and its context menu as tables in code.
#include <vector>

#include "view/ViewAccelerators.h"

namespace tavro {

constexpr int kFullScreenMenu = 352;
constexpr int kFullScreenAccelerators = 353;
// The keypad's plus and minus (their own virtual keys) and the main
// keyboard's.
constexpr unsigned VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_OEM_PLUS = 0xBB, VK_OEM_MINUS = 0xBD;

// The command a key with modifiers (KeyModifier bits) runs, 0 for none.
int FullScreenAcceleratorCommand(unsigned key, unsigned modifiers);
// Menu 352.
const std::vector<ViewMenuItem> &FullScreenContextMenu();
// The pane commands of the menu: no handler in full-screen mode.
bool IsFullScreenPaneCommand(int id);

}  // namespace tavro
