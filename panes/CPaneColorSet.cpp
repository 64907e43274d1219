#include "panes/CPaneColorSet.h"

namespace {

// The system's window text, window and button shadow colours.
constexpr uint32_t kSystemWindowText = 0x000000;
constexpr uint32_t kSystemWindow = 0xFFFFFF;
constexpr uint32_t kSystemShadow = 0xA0A0A0;

const tavro::PaneThemeSource *gSource = nullptr;

}  // namespace

CPaneColorSet::CPaneColorSet() { LoadThemeColors(0); }

uint32_t CPaneColorSet::LoadThemeColors(int k) {
    kind = k;
    textColor = kSystemWindowText;
    itemBackground = kSystemWindow;
    paneBackground = kSystemWindow;
    borderColor = kSystemShadow;
    if ((k == kThemeKind || k == kFramedThemeKind) && gSource) {
        textColor = gSource->color("DockingPane.Inactive", "TextColor", textColor);
        itemBackground = gSource->color("DockingPane.Inactive", "BackgroundColor", itemBackground);
        paneBackground = gSource->color("DockingPane", "Background", paneBackground);
        borderColor = gSource->color("DockingPane.Tabs", "ButtonBorder", borderColor);
    }
    return borderColor;
}

CPaneColorSet &CPaneColorSet::Shared() {
    static CPaneColorSet shared;
    return shared;
}

void CPaneColorSet::SetThemeSource(const tavro::PaneThemeSource *source) { gSource = source; }

const tavro::PaneThemeSource *CPaneColorSet::ThemeSource() { return gSource; }
