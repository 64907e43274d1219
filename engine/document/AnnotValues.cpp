#include "document/AnnotValues.h"

#include <cstring>

namespace tavro {

double ArrayNumberAt(const PDFValue &array, int i, double dflt) {
    if (!array.isArray() || i < 0 || i >= array.arrayGetLength()) return dflt;
    ScopedValue v;
    array.arrayGetResolved(i, &v);
    return v->isNumber() ? v->getNum() : dflt;
}

std::vector<double> ReadNumberRun(const PDFValue &array, int group) {
    std::vector<double> out;
    if (!array.isArray()) return out;
    const int n = array.arrayGetLength();
    for (int i = 0; i < n; ++i) {
        ScopedValue v;
        array.arrayGetResolved(i, &v);
        if (!v->isNumber()) break;
        out.push_back(v->getNum());
    }
    out.resize(out.size() - out.size() % size_t(group));
    return out;
}

PDFValue MakeRealArray(XRefTable *xref, const double *values, int count) {
    PDFValue a;
    a.initArray(xref);
    for (int i = 0; i < count; ++i) {
        PDFValue v;
        a.arrayAppend(*v.initReal(values[i]));
    }
    return a;
}

PDFValue CopyOrNewDict(XRefTable *xref, const PDFValue &value) {
    PDFValue d;
    d.initDict(xref);
    if (!value.isDict()) return d;
    const PDFDict *src = value.getDict();
    for (int i = 0; i < src->getLength(); ++i) {
        PDFValue v;
        src->getValueAt(i).copyTo(&v);
        d.getDict()->set(src->getKey(i), v);
    }
    return d;
}

std::string DictName(const PDFDict *dict, const char *key) {
    ScopedValue v;
    dict->getResolved(key, &v);
    return v->isName() ? std::string(v->getName()) : std::string();
}

}  // namespace tavro
