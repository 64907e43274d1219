#pragma once
// Small value helpers the editing service's files share: writer objects
// named by entries, references to them, and the page an annotation is on.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "core/PDFValue.h"
#include "core/PendingEdits.h"
#include "core/TextString.h"
#include "core/XPDObjBase.h"

namespace tavro {

// The writer object a raw entry names (an xpdobj value, or a reference made
// editable); null for a direct value or when the writer has none.
inline XPDObjBase *ObjectOf(PendingEdits *writer, const PDFValue &raw) {
    if (raw.isXPDObj()) return raw.getXPDObj();
    if (raw.isRef() && writer) return writer->EditObject(raw.getRefNum(), raw.getRefGen());
    return nullptr;
}

// Replaces the object's value (taking v over).
inline void SetObjectValue(XPDObjBase *obj, PDFValue v) {
    obj->value.clear();
    obj->value = v;
}

// A text string value of wide text (PDFDocEncoding when it can be).
inline PDFValue TextStringValue(const std::u16string &text) {
    PDFValue v;
    v.initString(MakePDFTextString(text.c_str(), nullptr));
    return v;
}

// No number that is not finite reaches a dictionary.
inline bool AllFinite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace tavro
