#pragma once
// The texts of the ribbon's annotation and search boxes as the frame reads
// them before it tells the view: numbers parse in the "C" form whatever the
// process locale is.
#include <optional>
#include <string>

namespace tavro {

// The opacity box 387: the percent sent, and the text the box is rewritten
// to when the typed number lies outside 0..100.
struct OpacityInput {
    int percent = 0;
    std::optional<std::string> rewrite;
};
OpacityInput ReadOpacityInput(const std::string &text);

// The opacity box's text after Decrease or Increase (step -10 or +10),
// held within 0..100; nothing when the box is empty.
std::optional<std::string> StepOpacityText(const std::string &text, int step);

// The font-size boxes 376 and 31190: the size in points times 100, rounded;
// a trailing "pt" is read as the unit; 12 points when the text gives no
// positive number.
int FontSizeEventValue(const std::string &text);

// The line-width box 693: the width times 100, truncated; nothing for a
// negative width; 0 for text that is no number.
std::optional<int> LineWidthEventValue(const std::string &text);

// The find box: blanks, tabs, CR and LF taken off both ends.
std::string TrimFindText(const std::string &text);

// The status bar's zoom slider (0..1000) for a zoom percent: 10..100 %
// on 0..500 and 100..400 % on 500..1000, rounded as MulDiv rounds.
int ZoomToSliderPosition(int percent);

// The leading number of a text ("2.5pt" gives 2.5); 0 when there is none.
double LeadingNumber(const std::string &text);
// The leading integer, as the C library's atoi reads it.
long LeadingInteger(const std::string &text);

}  // namespace tavro
