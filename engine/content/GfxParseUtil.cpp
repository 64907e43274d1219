#include "content/GfxParseUtil.h"

ObjRef tavro::ResourceCacheKey(const PDFValue *raw, int32_t none) {
    if (raw && raw->isReference()) return raw->getRef();
    return ObjRef{none, none};
}

bool tavro::ReadNumberArray(const PDFValue &value, int count, double *out) {
    if (!value.isArray() || value.arrayGetLength() != count) return false;
    double tmp[32];
    if (count > 32) return false;
    for (int i = 0; i < count; ++i) {
        ScopedValue v;
        value.arrayGetResolved(i, &v);
        if (!v->isNumber()) return false;
        tmp[i] = v->getNum();
    }
    for (int i = 0; i < count; ++i) out[i] = tmp[i];
    return true;
}

bool tavro::ReadNumberArrayOver(const PDFValue &value, int count, double *out) {
    if (!value.isArray() || value.arrayGetLength() != count) return false;
    for (int i = 0; i < count; ++i) {
        ScopedValue v;
        value.arrayGetResolved(i, &v);
        if (v->isNumber()) out[i] = v->getNum();
    }
    return true;
}
