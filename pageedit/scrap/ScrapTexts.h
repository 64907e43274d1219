#pragma once
// The texts of the scrap layer and its tool, from the string tables.
#include <cstdint>
#include <string>

// String ids.
constexpr int kScrapCopyButton = 32;
constexpr int kScrapEraseCaption = 348;
constexpr int kScrapEraseQuestion = 349;
// Told when an edited text could not be written into the page.
constexpr int kScrapEditFailed = 39104;

namespace tavro {

std::string ScrapText(int id);
// The edit backdrop (ARGB) behind text of that colour.
uint32_t ScrapBackdropColor(int r, int g, int b);

}  // namespace tavro
