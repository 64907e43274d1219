#pragma once
// Fixed glyph-name tables that the font-program readers share. Encodings
// have 256 entries, null where a code has no glyph.
#include <cstdint>

namespace tavro::fonttables {

constexpr int kMacGlyphNameCount = 258;
constexpr int kCffStandardStringCount = 391;

// The standard Macintosh glyph order (post table versions 1.0 to 2.5).
extern const char *const kMacGlyphNames[kMacGlyphNameCount];
// The CFF standard strings, indexed by SID.
extern const char *const kCffStandardStrings[kCffStandardStringCount];

// The predefined CFF charsets as SIDs, glyph 0 first.
extern const uint16_t kCffIsoAdobeCharset[];
extern const int kCffIsoAdobeCharsetLength;
extern const uint16_t kCffExpertCharset[];
extern const int kCffExpertCharsetLength;
extern const uint16_t kCffExpertSubsetCharset[];
extern const int kCffExpertSubsetCharsetLength;

// PostScript StandardEncoding (also the CFF Standard encoding) and the CFF
// Expert encoding.
extern const char *const kStandardEncoding[256];
extern const char *const kExpertEncoding[256];

}  // namespace tavro::fonttables
