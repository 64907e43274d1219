#pragma once
// The attachment summary badge: its picture (a paperclip over a sheet with
// a round counter at the picture point (34, 34); our own drawing) and the
// badge drawn from it with the number of attachments.
#include <cstdint>
#include <vector>

namespace tavro {

// The picture's size and the centre of its counter, in picture pixels.
constexpr int kBadgePictureSize = 42;
constexpr int kBadgeCounterCentre = 34;

// The badge at size x size pixels, straight ARGB row by row: the picture
// fitted into the square (aspect kept, centred) on transparency, and the
// count in white sans-serif glyphs, shrunk until they fit the counter,
// centred on it. Empty when it cannot be drawn.
std::vector<uint32_t> RenderSummaryBadge(int size, int count);

}  // namespace tavro
