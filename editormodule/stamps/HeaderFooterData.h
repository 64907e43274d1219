#pragma once
// One header or footer item: the text printed at one of the six places of a
// page (left, centre and right of the header and of the footer), its font,
// colour, margins and the pages it goes on; its XML form, which a stamped
// document keeps beside the stamp so that the stamp can be found again, and
// a reader of that form.
#include <cstdint>
#include <optional>
#include <string>

namespace tavro::stamps {

// A Windows colour value: red in the low byte, then green, then blue.
constexpr uint32_t RgbColor(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}
constexpr uint8_t RedOf(uint32_t c) { return uint8_t(c & 0xFF); }
constexpr uint8_t GreenOf(uint32_t c) { return uint8_t(c >> 8 & 0xFF); }
constexpr uint8_t BlueOf(uint32_t c) { return uint8_t(c >> 16 & 0xFF); }

// Marked-content tags and markers of the stamps.
constexpr const char *kHeaderTag = "TAVRO_HEADER";
constexpr const char *kFooterTag = "TAVRO_FOOTER";
constexpr const char *kWatermarkTag = "TAVRO_WATERMARK";

// Settings texts read from documents are refused beyond this size: an item
// is a few hundred bytes, a watermark's text a few pages at most.
constexpr size_t kMaxSettingsBytes = 1 << 20;

// Page subsets of an item.
enum HeaderFooterSubset : int32_t {
    kEveryPage = 0,
    kOddPages = 1,
    kEvenPages = 2,
    kPageRange = 3,
};

// Positions 0..2 are the header's, 3..5 the footer's.
constexpr int kHeaderFooterPositions = 6;
constexpr bool IsHeaderPosition(int position) { return position >= 0 && position < 3; }

class CHeaderFooterData {
public:
    CHeaderFooterData() = default;
    // Deleted through a base pointer by whoever owns the list.
    virtual ~CHeaderFooterData();

    // 1-based page number.
    bool AppliesToPage(int page) const;
    // The XML form, declaration included; empty when the document cannot be
    // made.
    std::string ToXml() const;

    std::u16string version;
    std::u16string name;
    int32_t position = 0;
    std::u16string format;
    std::u16string mctag;
    std::u16string fontname;
    // The font as the system's font table names it ("-Bold" and the like
    // appended for styled faces); absent when none was chosen.
    std::optional<std::string> postScriptName;
    uint32_t color = 0;
    int32_t size = 12;
    int32_t pageSubset = kEveryPage;
    int32_t start = -1;
    int32_t end = -1;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Reads an item from its XML form: 1 read, 0 the text holds no
// "HeaderFooterSettings" element at its top, -1 it is no XML (or longer
// than kMaxSettingsBytes). Attributes that are absent keep the item's
// values; the channels and the size are rounded back from their one
// decimal.
int ReadHeaderFooterXml(const std::string &xml, CHeaderFooterData *item);

// The text printed on a page: the first "%d" of the format becomes the page
// number, the second the page count; every other character, "%" included,
// prints as it stands (the format is never a printf pattern).
std::u16string FormatStampText(const std::u16string &format, int page, int pageCount);

}  // namespace tavro::stamps
