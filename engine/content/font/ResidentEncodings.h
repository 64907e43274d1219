#pragma once
// The output encodings the engine configuration keeps resident.
#include "core/OutputEncodingMap.h"

namespace tavro {

constexpr int kResidentEncodingCount = 8;

// Creates the resident maps in their fixed order ("Latin1", "ASCII7",
// "Symbol", "ZapfDingbats", "UTF-8", "UCS-2", "UCS-2LE", "PDFDOC"), each
// with one reference for the caller; out holds kResidentEncodingCount.
int MakeResidentEncodings(OutputEncodingMap **out);

}  // namespace tavro
