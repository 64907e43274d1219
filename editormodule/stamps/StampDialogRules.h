#pragma once
// The rules of the header/footer and watermark dialogs that need no window:
// their fixed lists, the date and page-number patterns, which margins a
// position uses, the clamps of the typed values and the font list built
// from the system font table.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "editormodule/stamps/HeaderFooterData.h"

class SystemFontTable;

namespace tavro::stamps {

class CWatermarkData;

extern const std::array<const char *, 15> kStampFontSizes;
// In the dialog's order ("mm/dd/yyyy" twice, as listed).
extern const std::array<const char *, 24> kDatePatterns;
// UTF-8.
extern const std::array<const char *, 9> kPageNumberPatterns;
// The font an item or a new watermark starts with; the first entry of the
// list stands in when the system lacks it.
constexpr const char *kDefaultStampFont = "Gulim";

// "yyyy" (else "yy") the year, "mm" (else every "m") the month, "dd" (else
// every "d") the day.
std::u16string ExpandDatePattern(const std::u16string &pattern, int year, int month, int day);
// Every "1" and "n" of the pattern becomes "%d".
std::u16string PageNumberFormat(const std::u16string &pattern);

// Positions 0..2 head the page, 3..5 foot it; the edit column is the
// position modulo 3.
int PositionOfColumn(int column, bool footerMode);
struct MarginUse {
    bool left = false, top = false, right = false, bottom = false;
};
MarginUse MarginsUsed(int position, bool footerMode);

// A last page picked below the first snaps back to the first.
int SnapLastPage(int first, int picked);
// 1..count (1 when the count is below 1).
int ClampPage(int value, int count);

// The number at the start of a typed value with one trailing suffix
// character ("%" or "°") dropped; 0 when it holds none.
int ReadTypedNumber(const std::u16string &text, char16_t suffix);
int ClampRotation(int degrees);  // 0..359
int ClampOpacity(int percent);   // 0..100
int ClampZoom(int percent);      // a value above 0, else 1
std::u16string DegreesText(int degrees);
std::u16string PercentText(int percent);
// VPos list index i is vertical position abs(i - 2) (Up 2, Bottom 0); the
// same formula maps back.
int VPosOfIndex(int index);
// The view-type bit set after clicking a check box: at least one stays on.
int ToggleViewType(int viewType, int bit, bool checked);
// The file's extension, upper-cased, reads ".PDF".
bool IsPdfSourcePath(const std::u16string &path);

// The watermark dialog's scope radio buttons.
enum WatermarkScopeChoice { kScopeFullDocument, kScopeSomePages, kScopeOddSide, kScopeEvenSide };
void ApplyScopeChoice(CWatermarkData &record, WatermarkScopeChoice choice);
WatermarkScopeChoice ScopeChoiceOf(const CWatermarkData &record);

// The dialogs' font list: faces of kinds 2 and 3 named as the table has
// them, "-Bold", "-Italic" or "-BoldItalic" appended for styled ones, each
// name once, in table order.
std::vector<std::string> StampFontNames(SystemFontTable &table);
// The process's system font table (scanned once), or none.
std::vector<std::string> SystemStampFontNames();
// The entry of exactly that name, else 0 (the first).
int StampFontIndex(const std::vector<std::string> &names, const std::string &name);

// The header/footer dialog's working list: copies of the host's items, so
// that Cancel leaves the host's list as it was.
using HeaderFooterList = std::vector<std::unique_ptr<CHeaderFooterData>>;
HeaderFooterList CopyHeaderFooterList(const HeaderFooterList &items);
// The item of that position, made (version "1.0", the mode's tag, "H%d",
// the default font) and appended when the list has none.
CHeaderFooterData &ItemOfPosition(HeaderFooterList &items, int position);
// The text each edit column shows: the format of the last item of that
// column.
std::array<std::u16string, 3> ColumnFormats(const HeaderFooterList &items);
// Delete: the formats of the mode's own items only.
void ClearModeFormats(HeaderFooterList &items, bool footerMode);
// "TAVRO_FOOTER" in footer mode, else "TAVRO_HEADER".
const char *ModeTag(bool footerMode);

}  // namespace tavro::stamps
