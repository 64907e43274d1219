#pragma once
// What the engine reads of an object held by the PDF writer: the writer's
// object class derives from this, so values of tag xpdobj can be resolved
// without the engine depending on the writer.
#include <cstdint>

#include "core/PDFValue.h"

class XPDObjBase {
public:
    virtual ~XPDObjBase() { value.clear(); }
    int32_t srcNum = 0;  // in the source document
    int32_t srcGen = 0;
    int32_t outNum = 0;  // in the output
    int32_t outGen = 0;
    PDFValue value;  // none when the object has no value
};
