#include "writer/XPDObj.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/DynString.h"
#include "core/MemStream.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "support/PdfBuilder.h"
#include "support/engine/DocumentTestUtil.h"
#include "writer/XBuffer.h"
#include "writer/XTavroWriter.h"

using tavro::ScopedValue;
using tavro::test::PdfBuilder;

namespace {

std::string Serialize(XPDObj &obj, const PDFValue &v) {
    XBuffer b;
    b.InitMemory(0, 0);
    obj.WriteValue(&b, v, false);
    return std::string(reinterpret_cast<const char *>(b.getData()), size_t(b.getLength()));
}

PDFValue Str(const std::string &s) {
    PDFValue v;
    v.initString(DynString::fromBytes(s.data(), int(s.size())));
    return v;
}

TEST(XPDObj, NamesStringsArraysAndDictionaries) {
    XPDObj loose;
    ScopedValue name, str, array, dict;
    name->initName("A B#");
    EXPECT_EQ(Serialize(loose, name.get()), "/A#20B#23");
    str.get() = Str(std::string("(a)\\\xE9\n\x01", 7));
    EXPECT_EQ(Serialize(loose, str.get()), std::string("(\\(a\\)\\\\\\351\\n\x01)"));

    array->initArray(nullptr);
    for (int i : {1, 2}) {
        PDFValue n;
        array->arrayAppend(*n.initInt(i));
    }
    PDFValue real, ref, null;
    array->arrayAppend(*real.initReal(0.5));
    array->arrayAppend(*ref.initRef(7, 0));
    array->arrayAppend(*null.initNull());
    EXPECT_EQ(Serialize(loose, array.get()), "[1 2 0.5 7 0 R null]");

    dict->initDict(nullptr);
    PDFValue t, k, empty;
    dict->getDict()->set("Type", *t.initName("Page"));
    dict->getDict()->set("K", *k.initBool(true));
    dict->getDict()->set("", *empty.initInt(3));
    EXPECT_EQ(Serialize(loose, dict.get()), "<</Type/Page/K true/ 3>>");
}

// A document with a dictionary that refers to objects the writer deletes.
std::string RefsDocument() {
    PdfBuilder b;
    b.addPageTree(1, "BT ET");
    b.addObjectAt(10, 0, "<< /Gone 11 0 R /Kept 12 0 R /List [11 0 R 12 0 R] >>");
    b.addObjectAt(11, 0, "(gone)");
    b.addObjectAt(12, 0, "(kept)");
    b.addStreamAt(13, 0, "/Type /ObjStm /N 0 /First 0", "");
    return b.build();
}

TEST(XPDObj, DeletedObjectsVanishFromDictionariesAndReadAsNullInArrays) {
    auto doc = tavro::test::OpenPdfBytes(RefsDocument());
    ASSERT_TRUE(doc->isOk());
    XTavroWriter w;
    ASSERT_EQ(w.AttachDocument(doc.release()), xwOk);
    ASSERT_EQ(w.DeleteObjectByNumber(11, 0), 1);
    w.NumberObjects();
    XPDObj *o = w.FindObject(10, 0, w.getDocument(), false);
    ASSERT_NE(o, nullptr);
    XBuffer b;
    b.InitMemory(0, 0);
    o->Write(&b);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(b.getData()), size_t(b.getLength())),
              "10 0 obj\n<</Kept 12 0 R/List[null 12 0 R]>>\nendobj\n");
    // A source object stream is never copied.
    XPDObj *objStm = w.FindObject(13, 0, w.getDocument(), false);
    ASSERT_NE(objStm, nullptr);
    b.Rewind();
    objStm->Write(&b);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(b.getData()), size_t(b.getLength())),
              "13 0 obj\nnull\nendobj\n");
}

// The digest of object 1 of a small file in which object 2 refers back to it.
std::string Digest(const char *source) {
    PdfBuilder b;
    b.addObjectAt(1, 0, source);
    b.addObjectAt(2, 0, "<< /Back 1 0 R /N 5 >>");
    b.setTrailer("Root", "1 0 R");
    std::string bytes = b.build();
    PDFValue none;
    MemStream stream(bytes.data(), 0, int(bytes.size()), none, false);
    XRefTable x(&stream, false, nullptr);
    PDFValue v;
    x.fetch(1, 0, &v);
    uint8_t digest[20];
    tavro::ComputeObjectDigest(v, &x, digest);
    v.clear();
    return std::string(reinterpret_cast<char *>(digest), 20);
}

TEST(XPDObj, DigestIgnoresKeyOrderAndFollowsCycles) {
    EXPECT_EQ(Digest("<< /A 1 /B (x) /C [1 2] >>"), Digest("<< /C [1 2] /B (x) /A 1 >>"));
    EXPECT_NE(Digest("<< /A 1 >>"), Digest("<< /A 2 >>"));
    EXPECT_EQ(Digest("[1.00004]"), Digest("[1.00001]"));
    // Integers past 32 bits (read as reals) stay apart.
    EXPECT_NE(Digest("[4294967292]"), Digest("[4294967293]"));
    EXPECT_NE(Digest("[-4294967292]"), Digest("[-4294967293]"));
    // A cycle through object 2 back to object 1 ends.
    EXPECT_EQ(Digest("<< /Kid 2 0 R >>"), Digest("<< /Kid 2 0 R >>"));
    EXPECT_NE(Digest("<< /Kid 2 0 R >>"), Digest("<< /Kid null >>"));
}

TEST(XPDObj, DigestOfDeeplyNestedValuesNeedsNoRecursion) {
    std::string deep;
    for (int i = 0; i < 400; ++i) deep += "[";
    for (int i = 0; i < 400; ++i) deep += "]";
    EXPECT_EQ(Digest(deep.c_str()).size(), 20u);
}

}  // namespace
