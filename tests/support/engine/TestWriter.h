#pragma once
// A stand-in for the incremental writer: holds edited, new and deleted
// objects and marks the table's entries the way the writer does, so the
// document model's editing can be tested before the writer exists.
// Header only, like EngineMessages.
#include <map>
#include <set>
#include <utility>

#include "core/PendingEdits.h"
#include "core/XPDObjBase.h"
#include "core/XRefTable.h"

namespace tavro::test {

class TestWriter : public tavro::PendingEdits {
public:
    // Attaches itself to the table until it goes.
    explicit TestWriter(XRefTable *x) : xref(x), nextNum(x->getLastObjNum() + 1) { xref->setWriter(this); }
    ~TestWriter() override {
        xref->setWriter(nullptr);
        for (auto &kv : objects) delete kv.second;
    }
    TestWriter(const TestWriter &) = delete;
    TestWriter &operator=(const TestWriter &) = delete;

    PDFValue *GetObjectValue(int32_t num, int32_t gen, PDFValue *out) override {
        XPDObjBase *o = find(num, gen);
        if (!o || o->value.isNone()) return out->initNull();
        return o->value.copyTo(out);
    }
    PDFValue *MakeObjectRef(int32_t num, int32_t gen, PDFValue *out) override {
        XPDObjBase *o = find(num, gen);
        return o ? out->initXPDObj(o) : out->initNull();
    }
    bool HoldsLiveObject(int32_t num, int32_t gen) override {
        XPDObjBase *o = find(num, gen);
        return o && !deleted.count(o);
    }
    XPDObjBase *EditObject(int32_t num, int32_t gen) override {
        if (XPDObjBase *o = find(num, gen)) return o;
        XRefEntry *e = xref->getEntry(num);
        if (!e || (e->flags & xrefDeleted)) return nullptr;
        auto *o = new XPDObjBase;
        o->srcNum = num;
        o->srcGen = gen;
        xref->fetch(num, gen, &o->value);
        e->flags |= xrefChanged;
        objects[{num, gen}] = o;
        ++edits;
        return o;
    }
    XPDObjBase *NewObject() override {
        auto *o = new XPDObjBase;
        o->srcNum = nextNum++;
        o->srcGen = -1;
        objects[{o->srcNum, -1}] = o;
        return o;
    }
    void MarkDeleted(XPDObjBase *o) override {
        o->value.clear();
        deleted.insert(o);
        if (XRefEntry *e = xref->getEntry(o->srcNum)) e->flags = (e->flags | xrefDeleted) & ~xrefChanged;
    }

    XPDObjBase *find(int32_t num, int32_t gen) {
        auto it = objects.find({num, gen});
        return it == objects.end() ? nullptr : it->second;
    }
    // Deletes a document object as the writer's DeleteObject would.
    void deleteObject(int32_t num, int32_t gen) {
        if (XPDObjBase *o = EditObject(num, gen)) MarkDeleted(o);
    }

    int edits = 0;

private:
    XRefTable *xref;
    int32_t nextNum;
    std::map<std::pair<int32_t, int32_t>, XPDObjBase *> objects;
    std::set<XPDObjBase *> deleted;
};

}  // namespace tavro::test
