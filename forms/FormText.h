#pragma once
// Conversions between the engine's text strings, wide text and UTF-8 that
// the form model and its tools share.
#include <string>
#include <string_view>

class DynString;

namespace tavro {

// A PDF text string (by byte-order mark, else PDFDocEncoding) as UTF-16.
std::u16string TextStringToU16(const DynString *text);
// UTF-8 of a PDF text string; empty for null.
std::string TextStringToUtf8String(const DynString *text);
// A new text string: FE FF and UTF-16BE units, always (names compare so).
DynString *MakeUcs2TextString(std::u16string_view text);

}  // namespace tavro
