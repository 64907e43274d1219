#pragma once
// The page view's key table and context menus as tables in code.
#include <cstddef>
#include <vector>

namespace tavro {

// The command a key with modifiers (KeyModifier bits) runs, 0 for none.
// One row of an accelerator table: a virtual key with its modifiers.
struct Accelerator {
    unsigned key;
    unsigned modifiers;
    int command;
};

// The command of the first row of a table taking the key, 0 when none does.
template <size_t N>
int AcceleratorCommand(const Accelerator (&table)[N], unsigned key, unsigned modifiers) {
    for (const Accelerator &a : table)
        if (a.key == key && a.modifiers == modifiers) return a.command;
    return 0;
}

int ViewAcceleratorCommand(unsigned key, unsigned modifiers);

// One item of a context menu: a command with its caption, a separator
// (id 0, no caption) or a submenu (id 0, caption and items).
struct ViewMenuItem {
    int id = 0;
    const char16_t *caption = nullptr;
    std::vector<ViewMenuItem> items;
    // The string of the caption in the language's table; 0, or a string
    // the table lacks, shows the caption as it stands.
    int text = 0;
};
// Menu 326 to 328 (the annotation layer's), 337, 338 ("LINK"), 339, 342,
// 343 or 6996 to 6999; empty for any other.
constexpr int kMenuLink = 338;
constexpr int kMenuAnnotation = 326;
constexpr int kMenuAnnotAttachment = 327;
constexpr int kMenuAnnotSound = 328;
// The rich-text editor's: over a text block of a typewriter or a free
// text, over a typewriter or a free-text annotation.
constexpr int kMenuTextBlockTypewriter = 6996;
constexpr int kMenuTextBlockFreeText = 6997;
constexpr int kMenuRichEditTypewriter = 6998;
constexpr int kMenuRichEditFreeText = 6999;
const std::vector<ViewMenuItem> &ViewContextMenu(int menu);

}  // namespace tavro
