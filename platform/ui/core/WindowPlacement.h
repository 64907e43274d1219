#pragma once
// A dialog's stored placement in the binary form of the platform's window
// placement record: eleven little-endian 32-bit numbers (length 44, flags,
// show command, the minimised and maximised positions, the normal
// rectangle), so one reader serves every stored placement.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct WindowPlacement {
    int32_t flags = 0;
    int32_t showCommand = 1;  // shown normally
    int32_t minX = -1, minY = -1, maxX = -1, maxY = -1;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

constexpr size_t kWindowPlacementBytes = 44;

std::vector<uint8_t> EncodeWindowPlacement(const WindowPlacement &placement);
// Nothing unless the bytes are 44 long, say so in their first number and
// hold a rectangle of positive size.
std::optional<WindowPlacement> DecodeWindowPlacement(const std::vector<uint8_t> &bytes);

// Stored under the profile key of the dialog's name ("PreferencePropertyGrid").
void SaveDialogPlacement(const std::string &name, const WindowPlacement &placement);
std::optional<WindowPlacement> LoadDialogPlacement(const std::string &name);

}  // namespace plat
