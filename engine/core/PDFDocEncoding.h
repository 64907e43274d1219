#pragma once
// PDFDocEncoding, the single-byte encoding of PDF text strings without a
// byte-order mark, in both directions.
#include <cstdint>

// The byte for a Unicode value, 0 when the text needs UTF-16 instead.
unsigned char EncodePDFDocChar(uint32_t u);

// The Unicode value of a byte; 0 for the undefined codes.
char16_t DecodePDFDocChar(unsigned char c);

// Mapping function of the "PDFDOC" output encoding: writes 0 or 1 byte.
int PDFDocMapUnicode(uint32_t u, char *buf, int size);

// True when every unit has a nonzero PDFDocEncoding byte.
bool IsPDFDocEncodable(const char16_t *wide, int count);

namespace tavro {
// The code-to-Unicode table itself (256 entries).
extern const char16_t kPDFDocToUnicode[256];
}  // namespace tavro
