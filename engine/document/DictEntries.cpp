#include "document/DictEntries.h"

#include <utility>

#include "core/DynString.h"

namespace tavro {

DynString *CopyStringEntry(const PDFValue *dict, const char *key) {
    ScopedValue v;
    dict->dictGetResolved(key, &v);
    return v->isString() ? DynString::copy(v->getString()) : nullptr;
}

bool ReadIntEntry(const PDFValue *dict, const char *key, int32_t *out) {
    ScopedValue v;
    dict->dictGetResolved(key, &v);
    if (!v->isInt()) return false;
    *out = v->getInt();
    return true;
}

bool ReadBoolEntry(const PDFValue *dict, const char *key, int32_t *out) {
    ScopedValue v;
    dict->dictGetResolved(key, &v);
    if (!v->isBool()) return false;
    *out = v->getBool() ? 1 : 0;
    return true;
}

bool NameEntryIs(const PDFValue *dict, const char *key, const char *name) {
    ScopedValue v;
    dict->dictGetResolved(key, &v);
    return v->isName(name);
}

ObjRef RawRefEntry(const PDFValue *dict, const char *key) {
    ScopedValue raw;
    dict->dictGetRaw(key, &raw);
    return raw->isReference() ? raw->getRef() : ObjRef{0, 0};
}

bool ReadRectEntry(const PDFValue *dict, const char *key, double *rect) {
    constexpr int kRectLength = 4;
    ScopedValue r;
    dict->dictGetResolved(key, &r);
    if (!r->isArray() || r->arrayGetLength() != kRectLength) return false;
    for (int i = 0; i < kRectLength; ++i) {
        ScopedValue e;
        r->arrayGetResolved(i, &e);
        rect[i] = e->isNumber() ? e->getNum() : 0;
    }
    if (rect[0] > rect[2]) std::swap(rect[0], rect[2]);
    if (rect[1] > rect[3]) std::swap(rect[1], rect[3]);
    return true;
}

}  // namespace tavro
