#pragma once
// The resources of a document that are being parsed right now. A tiling
// pattern, a form, a soft mask's group or a Type 3 font pre-parses its own
// resource dictionary, which is often the page's shared one and may name the
// object itself: every parser of such an object enters it here first, so a
// resource met again inside its own parse is reported once and left out
// instead of being parsed without end. The set is kept per thread (a parse
// runs on one thread) and per document.
#include <cstdint>

#include "core/PDFValue.h"

class XRefTable;

namespace tavro {

class ResourceParseGuard {
public:
    // Deepest chain of nested resource parses (patterns in forms in soft
    // masks ...); real files stay far below it.
    static constexpr int kMaxNesting = 64;

    // Enters (xref, key) unless it is being parsed already on this thread or
    // the chain is too deep, both reported (category 1). Keys with an object
    // number of 0 or less (direct objects) are never entered and always pass.
    ResourceParseGuard(XRefTable *xref, ObjRef key);
    ~ResourceParseGuard();
    ResourceParseGuard(const ResourceParseGuard &) = delete;
    ResourceParseGuard &operator=(const ResourceParseGuard &) = delete;

    // False when the object must not be parsed here.
    bool isOk() const { return ok; }

    // True when (xref, key) is being parsed on this thread.
    static bool isActive(XRefTable *xref, ObjRef key);

private:
    bool ok = true;
    bool entered = false;
};

}  // namespace tavro
