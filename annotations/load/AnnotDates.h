#pragma once
// PDF dates and talk time stamps to time values and back, and PDF text
// strings to wide text, as the annotation loader and writer read and write
// them. Time values are seconds since 1970-01-01 universal time.
#include <cstdint>
#include <string>

class DynString;

// "D:YYYY[MM[DD[HH[mm[SS[Z|+HH'mm'|-HH'mm']]]]]]": the fields read as
// universal time less the written offset; missing fields take their
// defaults (month and day 1, the rest 0). 0 when malformed or before 1900.
int64_t ParsePdfDate(const DynString *text);
int64_t ParsePdfDate(std::string_view text);

// The local date of a time with the offset in force at that date (daylight
// saving included): "D:20200708140500+02'00'", "Z" for universal time.
std::string MakePdfDate(int64_t time);

// A local date-time of 14 digits (YYYYMMDDHHmmSS, more digits ignored);
// 0 when fewer than 14 digits lead the text.
int64_t ParseCompactDateTime(const std::u16string &text);

// The talk time stamp of a time: local YYYYMMDDHHmmSS and "000".
std::u16string MakeTalkTimeStamp(int64_t time);

// Decodes a PDF text string (UTF-16 with its mark, UTF-8 with EF BB BF,
// else PDFDocEncoding); null gives an empty string.
std::u16string DecodeTextString(const DynString *text);
