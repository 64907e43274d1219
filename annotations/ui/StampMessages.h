#pragma once
// The stamp dialogs' warnings, from the string table.
namespace tavro {

// Strings: 51 "The name of the stamp was not entered." / 52 "The name left
// blank"; 54 "Unable to save the image." / 55 "Stamp Creation".
constexpr int kStampNameMissingText = 51, kStampNameMissingCaption = 52;
constexpr int kStampTemplateTitle = 53;
constexpr int kStampImageFailedText = 54, kStampImageFailedCaption = 55;

// A warning box through the prompt seam.
void ShowStampWarning(int textId, int captionId);
// A string-table text (empty when missing).
const char *StampString(int id);

}  // namespace tavro
