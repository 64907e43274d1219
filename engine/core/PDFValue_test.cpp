#include "core/PDFValue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/DynString.h"
#include "core/Memory.h"
#include "core/XPDObjBase.h"
#include "core/XRefTable.h"

namespace {

PDFValue intVal(int i) {
    PDFValue v;
    v.initInt(i);
    return v;
}

std::string printed(const PDFValue &v) {
    char *buf = nullptr;
    size_t len = 0;
    FILE *f = open_memstream(&buf, &len);
    v.print(f);
    fclose(f);
    std::string s(buf, len);
    free(buf);
    return s;
}

TEST(PDFArray, GrowsFromEightByDoubling) {
    PDFValue a;
    a.initArray(nullptr);
    for (int i = 0; i < 8; ++i) a.arrayAppend(intVal(i));
    EXPECT_EQ(a.getArray()->getCapacity(), 8);
    a.arrayAppend(intVal(8));
    EXPECT_EQ(a.getArray()->getCapacity(), 16);
    EXPECT_EQ(a.arrayGetLength(), 9);
    a.clear();
    EXPECT_TRUE(a.isNone());
}

TEST(PDFArray, InsertClampsAndRemoveIgnoresOutOfRange) {
    PDFValue a;
    a.initArray(nullptr);
    for (int i = 1; i <= 3; ++i) a.arrayAppend(intVal(i));
    PDFArray *arr = a.getArray();
    arr->insert(-5, intVal(0));
    arr->insert(10, intVal(9));
    ASSERT_EQ(arr->getLength(), 5);
    EXPECT_EQ(arr->at(0).getInt(), 0);
    EXPECT_EQ(arr->at(4).getInt(), 9);
    arr->remove(7);
    arr->remove(-1);
    EXPECT_EQ(arr->getLength(), 5);
    arr->remove(0);
    EXPECT_EQ(arr->at(0).getInt(), 1);

    PDFValue out;
    EXPECT_TRUE(a.arrayGetRaw(-1, &out)->isNull());
    EXPECT_TRUE(a.arrayGetResolved(4, &out)->isNull());
    EXPECT_EQ(a.arrayGetResolved(3, &out)->getInt(), 9);
    a.clear();
}

TEST(PDFDict, SetKeepsPositionAndCountOnExistingKey) {
    PDFValue d;
    d.initDict(nullptr);
    PDFDict *dict = d.getDict();
    dict->set("A", intVal(1));
    dict->set("B", intVal(2));
    dict->set("A", intVal(3));
    ASSERT_EQ(dict->getLength(), 2);
    EXPECT_STREQ(dict->getKey(0), "A");
    EXPECT_EQ(dict->getValueAt(0).getInt(), 3);

    // The parser's form: the later of two equal keys wins, in the first place.
    dict->setOwnedKey(DupCString("B"), intVal(5));
    dict->setOwnedKey(DupCString("C"), intVal(6));
    ASSERT_EQ(dict->getLength(), 3);
    EXPECT_EQ(dict->getValueAt(1).getInt(), 5);
    EXPECT_STREQ(dict->getKey(2), "C");

    dict->remove("A");
    dict->remove("nope");
    ASSERT_EQ(dict->getLength(), 2);
    EXPECT_STREQ(dict->getKey(0), "B");
    PDFValue out;
    EXPECT_TRUE(dict->getRaw("A", &out)->isNull());
    EXPECT_EQ(dict->findEntry("C")->value.getInt(), 6);
    d.clear();
}

TEST(PDFDict, LargeDictionariesKeepTheSameRules) {
    // Past a few dozen keys lookups go through an index: replacing, the
    // parser's later-key-wins, removal and order must read the same.
    PDFValue d;
    d.initDict(nullptr);
    PDFDict *dict = d.getDict();
    const int n = 300;
    for (int i = 0; i < n; ++i) dict->set(("K" + std::to_string(i)).c_str(), intVal(i));
    dict->setOwnedKey(DupCString("K7"), intVal(-7));
    dict->set("K8", intVal(-8));
    ASSERT_EQ(dict->getLength(), n);
    EXPECT_EQ(dict->findEntry("K7")->value.getInt(), -7);
    EXPECT_STREQ(dict->getKey(8), "K8");
    EXPECT_EQ(dict->getValueAt(8).getInt(), -8);
    for (int i : {0, 5, n - 1}) {
        dict->remove(("K" + std::to_string(i)).c_str());
        EXPECT_EQ(dict->findEntry(("K" + std::to_string(i)).c_str()), nullptr);
    }
    ASSERT_EQ(dict->getLength(), n - 3);
    EXPECT_STREQ(dict->getKey(0), "K1");
    for (int i = 1; i < n - 1; ++i) {
        if (i == 5) continue;
        const PDFDictEntry *e = dict->findEntry(("K" + std::to_string(i)).c_str());
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(std::abs(e->value.getInt()), i);
    }
    dict->set("new", intVal(1));
    EXPECT_STREQ(dict->getKey(dict->getLength() - 1), "new");
    EXPECT_EQ(dict->findEntry("new")->value.getInt(), 1);
    d.clear();
}

TEST(PDFValue, CopiesAreIndependentAndContainersShared) {
    PDFValue d;
    d.initDict(nullptr);
    PDFValue name;
    name.initName("Font");
    d.getDict()->set("Type", name);
    PDFValue s;
    s.initString(DynString::fromBytes("a\0b", 3));
    d.getDict()->set("S", s);

    PDFValue copy;
    d.copyTo(&copy);
    EXPECT_EQ(copy.getDict(), d.getDict());
    EXPECT_EQ(d.getDict()->getRefCount(), 2);
    d.clear();
    // The copy keeps the dictionary alive.
    EXPECT_EQ(copy.getDict()->getRefCount(), 1);
    EXPECT_TRUE(copy.isDictOfType("Font"));
    EXPECT_FALSE(copy.isDictOfType("Page"));

    PDFValue s2;
    copy.dictGetRaw("S", &s2);
    ASSERT_TRUE(s2.isString());
    EXPECT_NE(s2.getString(), copy.getDict()->findEntry("S")->value.getString());
    EXPECT_EQ(s2.getString()->getLength(), 3);
    s2.clear();
    copy.clear();
    copy.clear();  // clearing none again is harmless
}

class CountingXRef : public XRefTable {
public:
    int calls = 0;
    int lastRecursion = -1;
    PDFValue *fetch(int32_t num, int32_t gen, PDFValue *out, int recursion) override {
        ++calls;
        lastRecursion = recursion;
        return out->initInt(num * 10 + gen);
    }
};

TEST(PDFValue, ResolveRefsAndWriterObjects) {
    CountingXRef xref;
    PDFValue r;
    r.initRef(4, 1);
    PDFValue out;
    EXPECT_EQ(r.resolve(&xref, &out, 3)->getInt(), 41);
    EXPECT_EQ(xref.lastRecursion, 3);
    // Without a table a reference resolves to itself.
    EXPECT_TRUE(r.resolve(nullptr, &out)->isRef());

    XPDObjBase obj;
    obj.srcNum = 7;
    obj.srcGen = 2;
    PDFValue x;
    x.initXPDObj(&obj);
    EXPECT_TRUE(x.isReference());
    EXPECT_EQ(x.getRefNum(), 7);
    EXPECT_EQ(x.getRefGen(), 2);
    EXPECT_TRUE(x.resolve(&xref, &out)->isNull());  // no value yet
    obj.value.initName("X");
    x.resolve(&xref, &out);
    EXPECT_TRUE(out.isName("X"));
    out.clear();
    EXPECT_EQ(xref.calls, 1);

    // Containers resolve through their own table.
    PDFValue a;
    a.initArray(&xref);
    a.arrayAppend(r);
    EXPECT_EQ(a.arrayGetResolved(0, &out)->getInt(), 41);
    EXPECT_TRUE(a.arrayGetRaw(0, &out)->isRef());
    a.clear();
}

TEST(ObjRef, MatchesAnyGenerationWhenNegative) {
    ObjRef a{5, 3};
    EXPECT_TRUE(a.matches(ObjRef{5, -1}));
    EXPECT_TRUE(a.matches(ObjRef{5, 3}));
    EXPECT_FALSE(a.matches(ObjRef{5, 0}));
    EXPECT_FALSE(a.matches(ObjRef{6, -1}));
}

TEST(PDFValue, PrintsDebugForm) {
    PDFValue a;
    a.initArray(nullptr);
    a.arrayAppend(intVal(1));
    PDFValue n;
    a.arrayAppend(*n.initName("A"));
    PDFValue s;
    a.arrayAppend(*s.initString(DynString::fromCStr("x")));
    EXPECT_EQ(printed(a), "[1 /A (x)]");
    a.clear();

    PDFValue d;
    d.initDict(nullptr);
    d.getDict()->set("K", intVal(2));
    EXPECT_EQ(printed(d), "<< /K 2 >>");
    d.clear();

    PDFValue v;
    EXPECT_EQ(printed(*v.initRef(3, 0)), "3 0 R");
    EXPECT_EQ(printed(*v.initReal(0.5)), "0.5");
    EXPECT_EQ(printed(*v.initBool(true)), "true");
    EXPECT_EQ(printed(*v.initEOF()), "<EOF>");
    EXPECT_EQ(printed(*v.initNone()), "<none>");
    EXPECT_STREQ(v.initError()->getTypeName(), "error");
    EXPECT_STREQ(v.initDict(nullptr)->getTypeName(), "dictionary");
    v.clear();
}

TEST(RefCount, WorksWithAndWithoutLock) {
    int32_t count = 1;
    EXPECT_EQ(RefCountAdd(&count, 1), 1);
    tavro::RefCountLock *lock = NewRefCountLock();
    SetRefCountLock(lock);
    EXPECT_EQ(RefCountAdd(&count, -1), 2);
    SetRefCountLock(nullptr);
    DeleteRefCountLock(lock);
    EXPECT_EQ(count, 1);
}

}  // namespace
