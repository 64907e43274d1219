#pragma once
// The stamping operations on an open book: each stops the book's
// background work, runs under its render lock on its update editor and,
// when anything changed, drops what the change left stale and repaints the
// book (a new watermark layer also renews the layer state and tells the
// panes). 0 at once for a book without an editor.
#include <cstdint>
#include <map>
#include <string>

#include "editormodule/stamps/DocumentStamps.h"

class CPDFBook;

namespace tavro::stamps {

int InsertHeaderFooter(CPDFBook &book, const CHeaderFooterData &item, int firstPage, int lastPage);
int RemoveHeaderFooter(CPDFBook &book, const char *tag);
int32_t CreateTextXObject(CPDFBook &book, const std::u16string &text, uint8_t r, uint8_t g, uint8_t b,
                          const char *psName, int align, double width, double height, double fontSize);
int32_t InsertWatermark(CPDFBook &book, int32_t source, const WatermarkPlacement &placement);
int RemoveWatermark(CPDFBook &book, int32_t n);
int ReadWatermarks(CPDFBook &book, std::map<int32_t, std::string> *table);
std::multimap<std::string, std::string> ReadHeaderFooterRecords(CPDFBook &book);

}  // namespace tavro::stamps
