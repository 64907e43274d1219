#include "core/XRefTable.h"

PDFValue *XRefTable::fetch(int32_t, int32_t, PDFValue *out, int) { return out->initNull(); }
