#pragma once
// Small readers shared by the parsers of pre-parsed resources (colour
// spaces, patterns, shadings, XObjects, extended graphics states).
#include <cstdint>

#include "core/PDFValue.h"

namespace tavro {

// The cache key of a resource as it stands in its dictionary: a reference's
// (or writer object's source) number and generation, else (none, none).
ObjRef ResourceCacheKey(const PDFValue *raw, int32_t none);

// True when value is an array of exactly count numbers; fills out then.
bool ReadNumberArray(const PDFValue &value, int count, double *out);

// Each numeric element among the first count of an array of exactly count
// elements replaces its entry of out; false (out unchanged) for any other
// value.
bool ReadNumberArrayOver(const PDFValue &value, int count, double *out);

}  // namespace tavro
