#pragma once
// What the cross-reference table asks of the incremental writer attached to
// it. The writer derives from this; the table reads the writer's marks in
// its entries (deleted, changed) and asks here for the objects it holds.
#include <cstdint>

#include "core/PDFValue.h"

class XPDObjBase;
class XRefTable;

namespace tavro {

class PendingEdits {
public:
    virtual ~PendingEdits() = default;

    // A copy of the current value of the writer's live object (number,
    // generation), or null when it holds none or the object has no value.
    // A negative generation asks for a new object (no source document).
    virtual PDFValue *GetObjectValue(int32_t num, int32_t gen, PDFValue *out) = 0;
    // An xpdobj value pointing at that live writer object, or null.
    virtual PDFValue *MakeObjectRef(int32_t num, int32_t gen, PDFValue *out) = 0;
    // True when the writer holds a live object with that number and
    // generation (of its document when the generation is 0 or more).
    virtual bool HoldsLiveObject(int32_t num, int32_t gen) = 0;

    // What the document model's editing asks of the writer: a writer
    // without them edits nothing, and callers leave the document as it is.
    // The writer object for a document object, made from the table's entry
    // on first edit and marked changed; its value is the editable copy.
    virtual XPDObjBase *EditObject(int32_t, int32_t) { return nullptr; }
    // A new empty object with the writer's next number (generation -1).
    virtual XPDObjBase *NewObject() { return nullptr; }
    // A new live object holding value (taken over), or null.
    virtual XPDObjBase *NewObjectFrom(PDFValue *) { return nullptr; }
    // Marks the object deleted: its entry reads as null from then on.
    virtual void MarkDeleted(XPDObjBase *) {}
    // Deletes the object a reference or xpdobj value names (an untouched
    // document object too); 1 when one was deleted.
    virtual int DeleteObject(const PDFValue &) { return 0; }
};

}  // namespace tavro

// True when the object number is free in the document as edited: for a
// negative generation when the writer holds no live object of that number;
// otherwise when the number is negative, beyond the table, or deleted by a
// pending edit.
bool IsObjectNumberFree(XRefTable *xref, int32_t num, int32_t gen);
