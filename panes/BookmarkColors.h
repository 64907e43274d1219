#pragma once
// The colours new bookmark tags take: twenty hues 18 degrees apart, never
// the colour chosen last.
#include <cstdint>
#include <functional>

namespace tavro {

// 0x00BBGGRR of a hue (0..359) at full saturation and value.
uint32_t HueToColor(int hue);

// The next default colour for the tag colour picker: another colour than
// current. random stands in for rand() (tests stub it); maxRandom is its
// RAND_MAX.
uint32_t NextBookmarkColor(uint32_t current);
uint32_t NextBookmarkColor(uint32_t current, const std::function<int()> &random, int maxRandom);
// The step the next call starts from (0 at start).
void ResetBookmarkColorStep();

}  // namespace tavro
