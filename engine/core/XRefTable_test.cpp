#include "core/XRefTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/MemStream.h"
#include "core/PendingEdits.h"
#include "core/RefKeyedCache.h"
#include "core/Stream.h"
#include "core/XPDObjBase.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/TestPendingEdits.h"

using tavro::ScopedValue;
using tavro::test::PdfBuilder;
using XRefForm = tavro::test::PdfBuilder::XRefForm;

namespace {

using ErrorLog = tavro::test::EngineMessages;

// A table over PDF bytes held in memory.
class Doc {
public:
    explicit Doc(std::string pdf, bool rebuild = false) : bytes(std::move(pdf)) {
        PDFValue none;
        stream = new MemStream(bytes.data(), 0, int(bytes.size()), none, false);
        xref = new XRefTable(stream, rebuild, folder.path().c_str());
    }
    ~Doc() {
        delete xref;
        delete stream;
    }
    // The table, reconstructed when reading it failed (as the document does).
    static Doc *openOrRebuild(const std::string &pdf) {
        Doc *d = new Doc(pdf);
        if (d->xref->isOk()) return d;
        delete d;
        return new Doc(pdf, true);
    }
    int fetchInt(int num, int gen = 0) {
        ScopedValue v;
        xref->fetch(num, gen, &v);
        return v->isInt() ? v->getInt() : -1;
    }
    std::string fetchName(int num, const char *key, int gen = 0) {
        ScopedValue v, n;
        xref->fetch(num, gen, &v);
        if (v->isDict()) v->dictGetResolved(key, &n);
        return n->isName() ? n->getName() : "";
    }
    std::string streamData(int num) {
        ScopedValue v;
        xref->fetch(num, 0, &v);
        if (!v->isStream()) return "<not a stream>";
        Stream *s = v->getStream();
        s->rewind();
        std::string out;
        for (int c; (c = s->readByte()) >= 0;) out.push_back(char(c));
        s->close();
        return out;
    }

    tavro::test::TempDir folder;
    std::string bytes;
    MemStream *stream;
    XRefTable *xref;
};

// A document of integer objects: object i holds 100 + i.
std::string IntDocument(XRefForm form, int count, bool compressed = false) {
    PdfBuilder b;
    b.setXRefForm(form);
    const int root = b.addObject("<< /Type /Catalog >>");
    b.setTrailer("Root", std::to_string(root) + " 0 R");
    for (int i = 2; i <= count; ++i) {
        if (compressed)
            b.addCompressedObjectAt(i, std::to_string(100 + i));
        else
            b.addObjectAt(i, 0, std::to_string(100 + i));
    }
    return b.build();
}

TEST(XRefTable, ReadsEachFormAndFetchesEveryObject) {
    struct Case {
        const char *name;
        XRefForm form;
        bool compressed;
    } cases[] = {
        {"table", XRefForm::Table, false},
        {"stream", XRefForm::Stream, false},
        {"object streams", XRefForm::Stream, true},
        {"hybrid", XRefForm::Hybrid, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Doc d(IntDocument(c.form, 30, c.compressed));
        ASSERT_TRUE(d.xref->isOk());
        EXPECT_FALSE(d.xref->isRebuilt());
        EXPECT_EQ(d.xref->getRoot(), (ObjRef{1, 0}));
        EXPECT_EQ(d.fetchName(1, "Type"), "Catalog");
        for (int i = 2; i <= 30; ++i) EXPECT_EQ(d.fetchInt(i), 100 + i) << i;
        EXPECT_TRUE(d.xref->getTrailerDict()->isDict());
        EXPECT_EQ(d.xref->isTrailerStream(), c.form == XRefForm::Stream);
        // The trailer resolves through the table.
        EXPECT_EQ(d.xref->getTrailerDict()->getDict()->getXRef(), d.xref);
    }
}

TEST(XRefTable, MarksObjectAndCrossReferenceStreams) {
    PdfBuilder b;
    b.setXRefForm(XRefForm::Stream);
    b.addObject("<< /Type /Catalog >>");
    b.setTrailer("Root", "1 0 R");
    b.addCompressedObjectAt(2, "(two)");
    Doc d(b.build());
    ASSERT_TRUE(d.xref->isOk());
    const XRefEntry *two = d.xref->getEntry(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->type, xrefCompressed);
    const XRefEntry *container = d.xref->getEntry(two->offset);
    ASSERT_NE(container, nullptr);
    EXPECT_TRUE(container->flags & xrefHoldsObjStm);
    bool sawXRefStream = false;
    for (int i = 0; i <= d.xref->getLastObjNum(); ++i)
        sawXRefStream |= (d.xref->getEntry(i)->flags & xrefIsXRefStream) != 0;
    EXPECT_TRUE(sawXRefStream);
}

TEST(XRefTable, NewestSectionWinsAlongPrev) {
    for (XRefForm form : {XRefForm::Table, XRefForm::Stream}) {
        PdfBuilder b;
        b.setXRefForm(form);
        b.addObject("<< /Type /Catalog >>");
        b.setTrailer("Root", "1 0 R");
        b.addObjectAt(2, 0, "1");
        b.addObjectAt(3, 0, "3");
        b.beginUpdate();
        b.addObjectAt(2, 0, "2");
        b.freeObject(3, 1);
        Doc d(b.build());
        ASSERT_TRUE(d.xref->isOk());
        EXPECT_EQ(d.fetchInt(2), 2);
        ScopedValue three;
        d.xref->fetch(3, 0, &three);
        EXPECT_TRUE(three->isNull());
        EXPECT_EQ(d.xref->getLastSectionOffset(), b.startXRef());
    }
}

// Two sections whose Prev entries name each other.
std::string PrevLoopDocument(XRefForm form) {
    long prev = 0;
    std::string pdf;
    for (int round = 0; round < 4; ++round) {
        PdfBuilder b;
        b.setXRefForm(form);
        b.addObject("<< /Type /Catalog >>");
        b.setTrailer("Root", "1 0 R");
        b.addObjectAt(2, 0, "102");
        if (prev) b.setTrailer("Prev", std::to_string(prev));
        b.beginUpdate();
        b.addObjectAt(3, 0, "103");
        pdf = b.build();
        if (b.startXRef() == prev) break;
        prev = b.startXRef();
    }
    return pdf;
}

TEST(XRefTable, PrevLoopEndsWithOneWarning) {
    for (XRefForm form : {XRefForm::Table, XRefForm::Stream}) {
        ErrorLog log;
        Doc d(PrevLoopDocument(form));
        ASSERT_TRUE(d.xref->isOk());
        EXPECT_EQ(log.count("Infinite loop in xref table"), 1);
        EXPECT_EQ(d.fetchInt(2), 102);
        EXPECT_EQ(d.fetchInt(3), 103);
    }
}

TEST(XRefTable, DamagedFilesAreReconstructed) {
    struct Case {
        const char *name;
        std::function<void(PdfBuilder &)> damage;
        std::function<void(std::string &)> edit;
        bool tableOk;  // the first read still succeeds (offsets only wrong)
    } cases[] = {
        {"startxref points nowhere", [](PdfBuilder &b) { b.setStartXRef(5); }, nullptr, false},
        {"startxref beyond the file", [](PdfBuilder &b) { b.setStartXRef(999999); }, nullptr, false},
        {"table shifted", [](PdfBuilder &b) { b.setStartXRef(b.startXRef() + 3); }, nullptr, false},
        {"offsets shifted", [](PdfBuilder &b) { b.corruptXrefOffsets(3); }, nullptr, true},
        {"table cut", nullptr,
         [](std::string &pdf) {
             const size_t at = pdf.find("xref\n");
             pdf.replace(at + 5, 40, "0 8\n0000000000 65535 f \n00000");
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder b;
        b.addObject("<< /Type /Catalog >>");
        b.setTrailer("Root", "1 0 R");
        for (int i = 2; i <= 7; ++i) b.addObjectAt(i, 0, std::to_string(100 + i));
        b.addStreamAt(8, 0, "", "stream data", true);
        b.build();
        if (c.damage) c.damage(b);
        std::string pdf = b.build();
        if (c.edit) c.edit(pdf);

        Doc first(pdf);
        EXPECT_EQ(first.xref->isOk(), c.tableOk);
        if (!c.tableOk) {
            EXPECT_EQ(first.xref->getErrorCode(), 3);
        }

        ErrorLog log;
        Doc d(pdf, true);
        ASSERT_TRUE(d.xref->isOk());
        EXPECT_TRUE(d.xref->isRebuilt());
        EXPECT_EQ(d.xref->getRoot(), (ObjRef{1, 0}));
        EXPECT_EQ(d.fetchName(1, "Type"), "Catalog");
        for (int i = 2; i <= 7; ++i) EXPECT_EQ(d.fetchInt(i), 100 + i);
        EXPECT_EQ(d.streamData(8), "stream data");
    }
}

TEST(XRefTable, ReconstructionRules) {
    // The later of two headers of one object wins; a trailer without Root is
    // not taken; stream ends are recorded.
    std::string pdf = "%PDF-1.4\n"
                      "1 0 obj << /Type /Catalog >> endobj\n"
                      "12 0 obj (first) endobj\n"
                      "3 0 obj << /Length 99 >> stream\nabc\nendstream endobj\n"
                      "12 0 obj (second) endobj\n"
                      "trailer << /Root 1 0 R >>\n"
                      "trailer << /Size 3 >>\n";
    Doc d(pdf, true);
    ASSERT_TRUE(d.xref->isOk());
    ScopedValue twelve;
    d.xref->fetch(12, 0, &twelve);
    ASSERT_TRUE(twelve->isString());
    EXPECT_EQ(twelve->getString()->toStdString(), "second");
    EXPECT_EQ(d.xref->getRoot(), (ObjRef{1, 0}));
    // The wrong Length is repaired from the recorded end.
    EXPECT_EQ(d.streamData(3), "abc\n");
    int64_t end = 0;
    const int64_t data = int64_t(pdf.find("abc"));
    ASSERT_TRUE(d.xref->findStreamEnd(data, &end));
    EXPECT_EQ(end, int64_t(pdf.find("endstream")));
    EXPECT_FALSE(d.xref->findStreamEnd(end + 1, &end));

    ErrorLog log;
    Doc none("%PDF-1.4\n1 0 obj 5 endobj\ntrailer << /Size 2 >>\n", true);
    EXPECT_FALSE(none.xref->isOk());
    EXPECT_EQ(none.xref->getErrorCode(), 3);
    EXPECT_EQ(log.count("Couldn't find trailer dictionary"), 1);
}

TEST(XRefTable, ReconstructionRecoversMissingTrailersAndCompressedObjects) {
    struct Case {
        const char *name;
        XRefForm form;
        bool compressed;  // objects 2..5 in an object stream
        std::function<void(PdfBuilder &)> damage;
        bool trailerIsStream;
    } cases[] = {
        {"no trailer keyword, a cross-reference stream", XRefForm::Stream, false,
         [](PdfBuilder &b) { b.setStartXRef(7); }, true},
        {"pages in object streams", XRefForm::Stream, true, [](PdfBuilder &b) { b.setStartXRef(7); }, true},
        {"no trailer at all, a plain catalog", XRefForm::Stream, false, [](PdfBuilder &b) { b.dropXref(); }, false},
        {"no trailer at all, objects compressed", XRefForm::Stream, true, [](PdfBuilder &b) { b.dropXref(); }, false},
        {"junk between trailer and its dictionary", XRefForm::Table, false,
         [](PdfBuilder &b) {
             b.setStartXRef(7);
             b.replaceAll("trailer\n<<", "trailer\n%junk\n)) 12 >\n<<");
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder b;
        b.setXRefForm(c.form);
        b.setTrailer("Root", "1 0 R");
        b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
        for (int i = 2; i <= 5; ++i) {
            if (c.compressed)
                b.addCompressedObjectAt(i, std::to_string(100 + i));
            else
                b.addObjectAt(i, 0, std::to_string(100 + i));
        }
        c.damage(b);
        const std::string pdf = b.build();
        ASSERT_FALSE(Doc(pdf).xref->isOk());
        ErrorLog log;
        Doc d(pdf, true);
        ASSERT_TRUE(d.xref->isOk()) << log.joined();
        EXPECT_EQ(d.xref->getRoot(), (ObjRef{1, 0}));
        EXPECT_EQ(d.xref->isTrailerStream(), c.trailerIsStream);
        EXPECT_EQ(d.fetchName(1, "Type"), "Catalog");
        for (int i = 2; i <= 5; ++i) EXPECT_EQ(d.fetchInt(i), 100 + i);
        EXPECT_EQ(log.count("Couldn't find trailer dictionary"), 0);
    }

    // Of a compressed and a plain copy of one object, the later in the file
    // wins; the last catalog is the root.
    for (bool plainLast : {true, false}) {
        SCOPED_TRACE(plainLast ? "plain copy last" : "compressed copy last");
        PdfBuilder b;
        b.setXRefForm(XRefForm::Stream);
        b.addObjectAt(1, 0, "<< /Type /Catalog /Which 1 >>");
        if (!plainLast) b.addObjectAt(3, 0, "(plain)");
        b.addCompressedObjectAt(2, "<< /Type /Catalog /Which 2 >>");
        b.addCompressedObjectAt(3, "(compressed)");
        if (plainLast) {
            b.beginUpdate();
            b.addObjectAt(3, 0, "(plain)");
        }
        b.dropXref();
        Doc d(b.build(), true);
        ASSERT_TRUE(d.xref->isOk());
        EXPECT_EQ(d.xref->getRoot(), (ObjRef{2, 0}));
        ScopedValue three;
        d.xref->fetch(3, 0, &three);
        ASSERT_TRUE(three->isString());
        EXPECT_EQ(three->getString()->toStdString(), plainLast ? "plain" : "compressed");
    }
}

TEST(XRefTable, SubsectionNumberedFromOneIsReadFromZero) {
    const std::string head = "%PDF-1.4\n";
    const std::string obj1 = "1 0 obj << /Type /Catalog >> endobj\n";
    const std::string obj2 = "2 0 obj 42 endobj\n";
    char entries[200];
    std::snprintf(entries, sizeof entries, "xref\n1 3\n0000000000 65535 f \n%010zu 00000 n \n%010zu 00000 n \n",
                  head.size(), head.size() + obj1.size());
    const std::string body = head + obj1 + obj2;
    const std::string pdf =
        body + entries + "trailer << /Size 3 /Root 1 0 R >>\nstartxref\n" + std::to_string(body.size()) + "\n%%EOF\n";
    Doc d(pdf);
    ASSERT_TRUE(d.xref->isOk());
    EXPECT_EQ(d.xref->getEntry(0)->type, xrefFree);
    EXPECT_EQ(d.xref->getEntry(0)->gen, 65535);
    EXPECT_EQ(d.fetchName(1, "Type"), "Catalog");
    EXPECT_EQ(d.fetchInt(2), 42);
}

TEST(XRefTable, BadSectionsFailTheRead) {
    struct Case {
        const char *name;
        std::string from, to;
    } cases[] = {
        {"type 3 row", "", ""},
        {"entry with a bad keyword byte", " 00000 n \n", " 00000 x \n"},
        {"subsection first + count overflows", "xref\n0 5\n", "xref\n2147483000 9999\n"},
        {"huge subsection count", "xref\n0 5\n", "xref\n0 200000000\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string pdf;
        if (c.from.empty()) {
            // An uncompressed cross-reference stream whose second row has
            // type 3.
            PdfBuilder b;
            b.setXRefForm(XRefForm::Stream);
            b.compressStructures(false);
            b.addObject("<< /Type /Catalog >>");
            b.setTrailer("Root", "1 0 R");
            b.addObjectAt(2, 0, "102");
            pdf = b.build();
            const size_t data = pdf.find("stream\n", pdf.find("/Type /XRef")) + 7;
            ASSERT_EQ(pdf[data + 7], 1);
            pdf[data + 7] = 3;
        } else {
            pdf = IntDocument(XRefForm::Table, 4);
            const size_t at = pdf.find(c.from);
            ASSERT_NE(at, std::string::npos);
            pdf.replace(at, c.from.size(), c.to);
        }
        Doc d(pdf);
        EXPECT_FALSE(d.xref->isOk());
        EXPECT_EQ(d.xref->getErrorCode(), 3);
        // Reconstruction finds everything: the trailer, or in a file with
        // only cross-reference streams the dictionary of the stream.
        Doc r(pdf, true);
        ASSERT_TRUE(r.xref->isOk());
        EXPECT_EQ(r.fetchInt(2), 102);
    }
}

TEST(XRefTable, SparseObjectNumbersStaySparse) {
    // Object numbers far beyond what a small file could list, in each form
    // of cross-reference data and in reconstruction: the table holds the
    // entries present, not every number up to the highest.
    for (XRefForm form : {XRefForm::Table, XRefForm::Stream}) {
        SCOPED_TRACE(form == XRefForm::Table ? "table" : "stream");
        PdfBuilder b;
        b.setXRefForm(form);
        b.addObject("<< /Type /Catalog >>");
        b.setTrailer("Root", "1 0 R");
        b.addObjectAt(8801, 0, "8901");
        b.addObjectAt(2147483000, 0, "77");
        if (form == XRefForm::Stream) b.setTrailer("Size", "156342");
        Doc d(b.build());
        ASSERT_TRUE(d.xref->isOk());
        EXPECT_EQ(d.fetchInt(8801), 8901);
        EXPECT_EQ(d.fetchInt(2147483000), 77);
        EXPECT_EQ(d.fetchInt(5000), -1);
        EXPECT_GE(d.xref->getLastObjNum(), 2147483000);
        EXPECT_LE(d.xref->getEntryCount(), 5);
    }

    ErrorLog log;
    Doc r("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n2147483647 0 obj 5 endobj\n3 0 obj 103 endobj\n"
          "trailer << /Root 1 0 R >>\n",
          true);
    ASSERT_TRUE(r.xref->isOk());
    EXPECT_EQ(log.count("Bad object number"), 0);
    EXPECT_EQ(r.fetchInt(3), 103);
    EXPECT_EQ(r.fetchInt(2147483647), 5);
    EXPECT_EQ(r.xref->getEntryCount(), 3);
}

TEST(XRefTable, EntriesNotBackedByDataAreBoundedByTheLength) {
    // Rows of zero width take no bytes: two billion of them would be made
    // from nothing, so the read fails instead of filling memory.
    PdfBuilder b;
    b.setXRefForm(XRefForm::Stream);
    b.compressStructures(false);
    b.addObject("<< /Type /Catalog >>");
    b.setTrailer("Root", "1 0 R");
    b.setXRefWidths(0, 0, 0);
    b.replaceAll("/Index [", "/Index [0 2000000000 ");
    Doc d(b.build());
    EXPECT_FALSE(d.xref->isOk());
}

TEST(XRefTable, FetchChecksGenerationAndHeader) {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog >>");
    b.setTrailer("Root", "1 0 R");
    b.addObjectAt(2, 2, "202");
    b.addObjectAt(3, 0, "103");
    std::string pdf = b.build();
    Doc d(pdf);
    ASSERT_TRUE(d.xref->isOk());
    EXPECT_EQ(d.fetchInt(2, 2), 202);
    EXPECT_EQ(d.fetchInt(2, 0), -1);
    EXPECT_EQ(d.fetchInt(99), -1);
    EXPECT_EQ(d.fetchInt(-1), -1);

    // An entry pointing at another object's header gives null.
    pdf.replace(pdf.find("3 0 obj"), 7, "4 0 obj");
    Doc moved(pdf);
    EXPECT_EQ(moved.fetchInt(3), -1);
    // ... which fetchAtOffset still reads, header and all.
    ScopedValue v;
    moved.xref->fetchAtOffset(int32_t(pdf.find("4 0 obj")), &v);
    EXPECT_TRUE(v->isInt() && v->getInt() == 103);
    moved.xref->fetchAtOffset(1, &v);
    EXPECT_TRUE(v->isNull());
}

TEST(XRefTable, InvalidObjectStreamReference) {
    PdfBuilder b;
    b.setXRefForm(XRefForm::Stream);
    b.addObject("<< /Type /Catalog >>");
    b.setTrailer("Root", "1 0 R");
    b.addCompressedObjectAt(2, "(two)");
    Doc d(b.build());
    ASSERT_TRUE(d.xref->isOk());
    XRefEntry *two = d.xref->getEntry(2);
    two->offset = 1;  // the catalog, which is no object stream
    ScopedValue v;
    d.xref->fetch(2, 0, &v);
    EXPECT_TRUE(v->isNull());
    ErrorLog log;
    two->offset = 5000;
    d.xref->fetch(2, 0, &v);
    EXPECT_TRUE(v->isNull());
    EXPECT_EQ(log.count("Invalid object stream"), 1);
}

TEST(XRefTable, ObjectStreamsReadManyMembersThroughTheCache) {
    PdfBuilder b;
    b.setXRefForm(XRefForm::Stream);
    b.setObjectsPerStream(50);
    b.addObject("<< /Type /Catalog >>");
    b.setTrailer("Root", "1 0 R");
    for (int i = 2; i <= 3000; ++i) b.addCompressedObjectAt(i, "<< /N " + std::to_string(i) + " /Ref 1 0 R >>");
    Doc d(b.build());
    ASSERT_TRUE(d.xref->isOk());
    // More object streams than the store's 40, read twice in two orders.
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 2; k <= 3000; ++k) {
            const int i = pass ? 3002 - k : k;
            ScopedValue v, n, cat;
            d.xref->fetch(i, 0, &v);
            ASSERT_TRUE(v->isDict()) << i;
            v->dictGetResolved("N", &n);
            EXPECT_EQ(n->getInt(), i);
            // Members resolve their references through the table.
            v->dictGetResolved("Ref", &cat);
            EXPECT_TRUE(cat->isDict());
        }
    }
    // Every reader the document used is kept (their data is in the block
    // store), so none was built twice.
    EXPECT_EQ(d.xref->getObjStmCache()->getCount(), 60);
    // A member asked for with the wrong number is null.
    XRefEntry *e = d.xref->getEntry(5);
    e->gen += 1;
    EXPECT_EQ(d.fetchName(5, "N"), "");
}

TEST(XRefTable, IndirectLengthAndReferenceLoops) {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog >>");
    b.setTrailer("Root", "1 0 R");
    b.addObjectAt(2, 0, "<< /Length 3 0 R >>\nstream\nhello\nendstream");
    b.addObjectAt(3, 0, "6");
    // A stream whose Length is itself.
    b.addObjectAt(4, 0, "<< /Length 4 0 R >>\nstream\nloop\nendstream");
    Doc d(b.build());
    ASSERT_TRUE(d.xref->isOk());
    EXPECT_EQ(d.streamData(2), "hello\n");
    ScopedValue v;
    d.xref->fetch(4, 0, &v);  // ends, whatever it gives
}

TEST(XRefTable, EncryptionStateAndFolders) {
    Doc d(IntDocument(XRefForm::Table, 3));
    EXPECT_FALSE(d.xref->isEncrypted());
    EXPECT_EQ(d.xref->getPermissionFlags(), 0xfffc);
    uint8_t key[40];
    for (int i = 0; i < 40; ++i) key[i] = uint8_t(i);
    d.xref->setEncryption(-44, 1, key, 40, 5, 2);
    EXPECT_TRUE(d.xref->isEncrypted());
    EXPECT_EQ(d.xref->getPermissionFlags(), -44);
    EXPECT_EQ(d.xref->getOwnerPasswordOk(), 1);
    uint8_t out[32];
    int32_t alg = -1;
    EXPECT_EQ(d.xref->getFileKey(out, &alg), 32);
    EXPECT_EQ(alg, 2);
    EXPECT_EQ(out[31], 31);
    EXPECT_EQ(std::string(d.xref->getTempFolder()), d.folder.path());
}

// A writer holding values for some objects, counting the values it is
// asked for.
class TestWriter : public tavro::test::TestPendingEdits {
public:
    TestWriter() : TestPendingEdits(nullptr, 0) {}
    XPDObjBase *put(int num, int gen, int value) {
        auto *o = new XPDObjBase;
        o->srcNum = num;
        o->srcGen = gen;
        o->value.initInt(value);
        objects[{num, gen}] = o;
        return o;
    }
    PDFValue *GetObjectValue(int32_t num, int32_t gen, PDFValue *out) override {
        ++asked;
        return TestPendingEdits::GetObjectValue(num, gen, out);
    }

    int asked = 0;
};

TEST(XRefTable, WriterEditsShowThroughTheTable) {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Kid 2 0 R >>");
    b.setTrailer("Root", "1 0 R");
    for (int i = 2; i <= 5; ++i) b.addObjectAt(i, 0, std::to_string(100 + i));
    Doc d(b.build());
    ASSERT_TRUE(d.xref->isOk());
    TestWriter w;
    d.xref->setWriter(&w);

    // Deleted: null, also through a reference in another object.
    d.xref->getEntry(2)->flags |= xrefDeleted;
    EXPECT_EQ(d.fetchInt(2), -1);
    ScopedValue cat, kid;
    d.xref->fetch(1, 0, &cat);
    cat->dictGetResolved("Kid", &kid);
    EXPECT_TRUE(kid->isNull());

    // Changed: the writer's value.
    w.put(3, 0, 999);
    d.xref->getEntry(3)->flags |= xrefChanged;
    EXPECT_EQ(d.fetchInt(3), 999);
    // New (beyond the table, negative generation): asked of the writer.
    XPDObjBase *created = w.put(50, -1, 5000);
    EXPECT_EQ(d.fetchInt(50, -1), 5000);
    // Untouched objects come from the file without asking.
    const int asked = w.asked;
    EXPECT_EQ(d.fetchInt(4), 104);
    EXPECT_EQ(w.asked, asked);

    // References: the writer's objects as xpdobj values, the others as refs
    // with the table's generation.
    ScopedValue r;
    d.xref->makeRef(50, -1, &r);
    ASSERT_TRUE(r->isXPDObj());
    EXPECT_EQ(r->getXPDObj(), created);
    d.xref->makeRef(3, -1, &r);
    EXPECT_TRUE(r->isXPDObj());
    d.xref->makeRef(4, -1, &r);
    EXPECT_TRUE(r->isRef());
    EXPECT_EQ(r->getRef(), (ObjRef{4, 0}));
    d.xref->makeRef(51, -1, &r);
    EXPECT_TRUE(r->isNull());

    EXPECT_TRUE(IsObjectNumberFree(d.xref, 2, 0));
    EXPECT_FALSE(IsObjectNumberFree(d.xref, 4, 0));
    EXPECT_TRUE(IsObjectNumberFree(d.xref, 77, 0));
    EXPECT_TRUE(IsObjectNumberFree(d.xref, -3, 0));
    EXPECT_FALSE(IsObjectNumberFree(d.xref, 50, -1));
    EXPECT_TRUE(IsObjectNumberFree(d.xref, 51, -1));

    d.xref->setWriter(nullptr);
    EXPECT_EQ(d.fetchInt(3), 103);
}

}  // namespace
