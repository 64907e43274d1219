#pragma once
// Small readers and writers of dictionary values: those of the annotation
// object, its accessors and its geometry, and the array of reals every
// writer of boxes, rectangles and colours makes.
#include <string>
#include <vector>

#include "core/PDFValue.h"

namespace tavro {

// Element i of an array value as a number, or dflt.
double ArrayNumberAt(const PDFValue &array, int i, double dflt);
// Numbers of an array value up to the first non-number (in whole groups of
// group elements); empty for a non-array.
std::vector<double> ReadNumberRun(const PDFValue &array, int group);
// A new array value of reals.
PDFValue MakeRealArray(XRefTable *xref, const double *values, int count);
// A dictionary holding the entries of value when it is one, else an empty
// one, to be changed and set back without touching a shared original.
PDFValue CopyOrNewDict(XRefTable *xref, const PDFValue &value);
// The resolved entry as a name; empty when it is not a name.
std::string DictName(const PDFDict *dict, const char *key);

}  // namespace tavro
