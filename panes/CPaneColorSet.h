#pragma once
// The colours all side panes draw with: text and background of inactive
// items, the pane's background and its frame lines. Kinds 19 and 21 read
// them from the frame's current look, every other kind from the system.
#include <cstdint>
#include <string>

namespace tavro {

// The frame's look as the panes read it: a colour by section and key,
// 0x00BBGGRR, or the default when the look has none.
class PaneThemeSource {
public:
    virtual ~PaneThemeSource() = default;
    virtual uint32_t color(const std::string &section, const std::string &key, uint32_t fallback) const = 0;
};

}  // namespace tavro

class CPaneColorSet {
public:
    static constexpr int kThemeKind = 19;
    static constexpr int kFramedThemeKind = 21;

    CPaneColorSet();
    virtual ~CPaneColorSet() = default;
    // Stores the kind and reads the four colours; gives the border colour.
    virtual uint32_t LoadThemeColors(int kind);
    // Nothing for the kinds this program loads (0 and 19); kind 21 would
    // frame the pane in the border colour, which nothing asks for.
    virtual void DrawFrame(void * /*dc*/, int /*left*/, int /*top*/, int /*right*/, int /*bottom*/, void * /*pane*/) {}

    uint32_t textColor = 0;
    uint32_t itemBackground = 0xFFFFFF;
    uint32_t paneBackground = 0xFFFFFF;
    uint32_t borderColor = 0xA0A0A0;
    int kind = 0;

    // The one set of the process; the frame installs its look's source.
    static CPaneColorSet &Shared();
    static void SetThemeSource(const tavro::PaneThemeSource *source);
    static const tavro::PaneThemeSource *ThemeSource();
};
