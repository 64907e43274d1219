#pragma once
// A small writer for the engine's tests: live objects kept in a map, new
// ones numbered from firstNew with generation -1, edited document objects
// marked changed in the table so that every reader sees them.
#include <map>
#include <utility>

#include "core/PDFValue.h"
#include "core/PendingEdits.h"
#include "core/XPDObjBase.h"
#include "core/XRefTable.h"

namespace tavro::test {

class TestPendingEdits : public PendingEdits {
public:
    TestPendingEdits(XRefTable *xrefA, int32_t firstNew) : xref(xrefA), nextNum(firstNew) {}
    ~TestPendingEdits() override {
        for (auto &kv : objects) delete kv.second;
    }
    PDFValue *GetObjectValue(int32_t num, int32_t gen, PDFValue *out) override {
        auto it = objects.find({num, gen});
        if (it == objects.end() || it->second->value.isNone()) return out->initNull();
        return it->second->value.copyTo(out);
    }
    PDFValue *MakeObjectRef(int32_t num, int32_t gen, PDFValue *out) override {
        auto it = objects.find({num, gen});
        return it == objects.end() ? out->initNull() : out->initXPDObj(it->second);
    }
    bool HoldsLiveObject(int32_t num, int32_t gen) override { return objects.count({num, gen}) != 0; }
    XPDObjBase *NewObjectFrom(PDFValue *value) override {
        auto *o = new XPDObjBase;
        o->srcNum = nextNum++;
        o->srcGen = -1;
        o->value = *value;
        value->initNone();
        objects[{o->srcNum, o->srcGen}] = o;
        ++created;
        return o;
    }
    XPDObjBase *EditObject(int32_t num, int32_t gen) override {
        auto it = objects.find({num, gen});
        if (it != objects.end()) return it->second;
        auto *o = new XPDObjBase;
        o->srcNum = num;
        o->srcGen = gen;
        xref->fetch(num, gen, &o->value);
        objects[{num, gen}] = o;
        if (XRefEntry *e = xref->getEntry(num)) e->flags |= xrefChanged;
        ++edited;
        return o;
    }

    XRefTable *xref;
    int32_t nextNum;
    std::map<std::pair<int32_t, int32_t>, XPDObjBase *> objects;
    int created = 0;
    int edited = 0;
};

}  // namespace tavro::test
