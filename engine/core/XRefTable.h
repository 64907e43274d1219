#pragma once
// The cross-reference table of one open document.
// (The table itself is filled in with the cross-reference reader; until then
// this declares what values need to resolve references.)
#include <cstdint>

#include "core/PDFValue.h"

class XRefTable {
public:
    virtual ~XRefTable() {}
    // The object (num, gen), or null when it does not exist.
    virtual PDFValue *fetch(int32_t num, int32_t gen, PDFValue *out, int recursion = 0);
};
