#include "content/ResourceParseGuard.h"

#include <vector>

#include "core/EngineError.h"

namespace {

struct ActiveParse {
    XRefTable *xref;
    ObjRef key;
};

// The chain of parses on this thread, outermost first.
thread_local std::vector<ActiveParse> tActive;

}  // namespace

bool tavro::ResourceParseGuard::isActive(XRefTable *xref, ObjRef key) {
    for (const ActiveParse &a : tActive) {
        if (a.xref == xref && a.key == key) return true;
    }
    return false;
}

tavro::ResourceParseGuard::ResourceParseGuard(XRefTable *xref, ObjRef key) {
    if (key.num <= 0) return;
    if (isActive(xref, key)) {
        EmitEngineError(errSyntaxError, -1, "Loop detected in resources: object {0:d} {1:d} contains itself", key.num,
                        key.gen);
        ok = false;
        return;
    }
    if (int(tActive.size()) >= kMaxNesting) {
        EmitEngineError(errSyntaxError, -1, "Resources nested too deeply at object {0:d} {1:d}", key.num, key.gen);
        ok = false;
        return;
    }
    tActive.push_back(ActiveParse{xref, key});
    entered = true;
}

tavro::ResourceParseGuard::~ResourceParseGuard() {
    if (entered) tActive.pop_back();
}
