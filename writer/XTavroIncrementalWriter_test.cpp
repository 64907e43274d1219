#include "writer/XTavroIncrementalWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>

#include "core/DynString.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/StreamTestSupport.h"
#include "writer/XBuffer.h"

using namespace tavro::test;
using tavro::ScopedValue;
using XRefForm = PdfBuilder::XRefForm;

namespace {

std::unique_ptr<XTavroIncrementalWriter> Attach(const std::string &path) {
    auto *doc = new EngineDocument(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
    std::string bytes;
    ReadFileBytes(path, &bytes);
    auto w = std::make_unique<XTavroIncrementalWriter>(int32_t(bytes.size()));
    EXPECT_EQ(w->AttachDocument(doc), xwOk);
    return w;
}

std::string Text(EngineDocument *doc, int num) {
    ScopedValue v;
    doc->getXRef()->fetch(num, 0, &v);
    if (v->isString()) return v->getString()->toStdString();
    if (v->isStream()) return ReadAll(v->getStream());
    return v->getTypeName();
}

PDFValue Str(const char *s) {
    PDFValue v;
    v.initString(DynString::fromCStr(s));
    return v;
}

std::string QpdfProblems(const std::string &path) {
    std::string out;
    const int status = RunTool("qpdf --check " + ShellQuote(path) + " 2>&1", &out);
    return status == 0 && out.find("WARNING") == std::string::npos ? "" : out;
}

// Deleting objects is a change of its own: such an update is written and
// the objects stay gone when the file is read again.
TEST(XTavroIncrementalWriter, AnUpdateOfDeletionsAloneIsWritten) {
    TempDir dir;
    PdfBuilder b;
    b.addPageTree(1, "BT ET");
    b.addObjectAt(6, 0, "(gone)");
    b.addObjectAt(7, 0, "<< /Keep (me) >>");
    const std::string path = dir.writeFile("doc.pdf", b.build());
    {
        auto w = Attach(path);
        EXPECT_EQ(w->DeleteObjectByNumber(6, 0), 1);
        EXPECT_EQ(w->CountChangedObjects(), 1);
        ASSERT_EQ(w->SaveToFile(path.c_str()), xwOk);
    }
    auto reread = Attach(path);
    EXPECT_EQ(reread->CountChangedObjects(), 0) << "a freed object is no change any more";
    ScopedValue v;
    reread->getDocument()->getXRef()->fetch(6, 0, &v);
    EXPECT_TRUE(v->isNull());
    reread->getDocument()->getXRef()->fetch(7, 0, &v);
    EXPECT_TRUE(v->isDict());
}

TEST(XTavroIncrementalWriterReference, UpdatesKeepThePrefixAndStayInForce) {
    REQUIRE_TOOL("qpdf", "mutool");
    for (XRefForm form : {XRefForm::Table, XRefForm::Stream}) {
        TempDir dir;
        PdfBuilder b;
        b.setXRefForm(form);
        b.addPageTree(1, "BT ET");
        for (int i = 6; i <= 12; ++i) b.addObjectAt(i, 0, "(object " + std::to_string(i) + ")");
        b.addObjectAt(13, 0, "<< /List [6 0 R 7 0 R 8 0 R] >>");
        b.setTrailer("Extra", "13 0 R");
        const std::string path = dir.writeFile("doc.pdf", b.build());
        std::string before;
        ReadFileBytes(path, &before);

        // Save 1: change, add and delete.
        {
            auto w = Attach(path);
            EXPECT_EQ(w->CountChangedObjects(), 0);
            w->EditObject(6, 0)->SetValue(Str("changed"));
            XPDObj *added = w->NewObject();
            added->SetValue(Str("added"));
            XPDObj *list = w->EditObject(13, 0);
            PDFValue ref;
            list->value.dictGetRaw("List", &ref);
            PDFValue fresh;
            ref.arrayAppend(*fresh.initXPDObj(added));
            ref.clear();
            XPDObj *orphan = w->NewObject();
            orphan->SetValue(Str("nobody refers to me"));
            EXPECT_EQ(w->DeleteObjectByNumber(7, 0), 1);
            EXPECT_EQ(w->CountChangedObjects(), 5);
            ASSERT_EQ(w->SaveToFile(path.c_str()), xwOk);
        }
        std::string after;
        ReadFileBytes(path, &after);
        ASSERT_GT(after.size(), before.size());
        EXPECT_EQ(after.substr(0, before.size()), before);
        const std::string update = after.substr(before.size());
        EXPECT_EQ(update.find("nobody refers to me"), std::string::npos);
        EXPECT_EQ(update.find("(object 8)"), std::string::npos);  // untouched objects stay where they are
        EXPECT_NE(update.find("/Prev"), std::string::npos);
        if (form == XRefForm::Stream) {
            EXPECT_NE(update.find("/Type/XRef"), std::string::npos);
            EXPECT_EQ(update.find("\nxref\n"), std::string::npos);
        } else {
            // Entry 0 heads the free list, which holds object 7.
            EXPECT_NE(update.find("xref\n0 1\n0000000007 65535 f\r\n6 2\n"), std::string::npos) << update;
        }

        // Save 2 on the reopened file: redirect 8 to 9, delete 10.
        {
            auto w = Attach(path);
            EXPECT_EQ(Text(w->getDocument(), 6), "changed");
            EXPECT_EQ(w->RedirectObject(8, 0, 9, 0), 1);
            EXPECT_EQ(w->DeleteObjectByNumber(10, 0), 1);
            w->EditObject(11, 0)->SetValue(Str("eleven"));
            ASSERT_EQ(w->SaveToFile(path.c_str()), xwOk);
        }
        EXPECT_EQ(QpdfProblems(path), "");
        auto doc = std::make_unique<EngineDocument>(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
        ASSERT_TRUE(doc->isOk());
        EXPECT_FALSE(doc->getXRef()->isRebuilt());
        EXPECT_EQ(Text(doc.get(), 6), "changed");
        EXPECT_EQ(Text(doc.get(), 7), "null");  // a deleted object stays deleted
        EXPECT_EQ(Text(doc.get(), 10), "null");
        EXPECT_EQ(Text(doc.get(), 8), "null");
        EXPECT_EQ(Text(doc.get(), 11), "eleven");
        ScopedValue extra, list, last;
        doc->getXRef()->fetch(13, 0, &extra);
        extra->dictGetResolved("List", &list);
        ASSERT_TRUE(list->isArray());
        EXPECT_EQ(list->arrayGetLength(), 4);
        list->arrayGetResolved(3, &last);
        ASSERT_TRUE(last->isString());
        EXPECT_EQ(last->getString()->toStdString(), "added");
        std::string shown;
        EXPECT_EQ(RunTool(CommandLine({"mutool", "show", path, "6", "7"}) + " 2>&1", &shown), 0);
        EXPECT_NE(shown.find("changed"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("object 7"), std::string::npos) << shown;
        ScopedValue size;
        doc->getXRef()->getTrailerDict()->dictGetResolved("Size", &size);
        EXPECT_GE(size->getInt(), 14);
    }
}

TEST(XTavroIncrementalWriterReference, RefusesAFileChangedByAnotherProgram) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    const std::string path = dir.writeFile("doc.pdf", PdfBuilder::minimalDocument(1, "BT ET"));
    auto w = Attach(path);
    w->EditObject(1, 0);
    // Another program appends to the file.
    std::string bytes;
    ReadFileBytes(path, &bytes);
    WriteFileBytes(path, bytes + "% appended\n");
    EngineMessages messages;
    EXPECT_EQ(w->SaveToFile(path.c_str()), xwCannotOpen);
    std::string now;
    ReadFileBytes(path, &now);
    EXPECT_EQ(now, bytes + "% appended\n");
    // Saving into another file still works.
    EXPECT_EQ(w->SaveToFile(dir.file("copy.pdf").c_str()), xwOk);
    EXPECT_EQ(QpdfProblems(dir.file("copy.pdf")), "");
}

TEST(XTavroIncrementalWriterReference, NewObjectsOfAFileNumberedToTheTop) {
    REQUIRE_TOOL("mutool");
    // The file's last object is numbered 2^31 - 1: no number is left above
    // it, so new objects take numbers nothing uses.
    TempDir dir;
    const std::string path = dir.writeFile("far.pdf", "%PDF-1.4\n"
                                                      "1 0 obj<</Type/Catalog/Pages 2 0 R/Far 2147483647 0 R>>endobj\n"
                                                      "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                                                      "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n"
                                                      "2147483647 0 obj(far)endobj\n"
                                                      "trailer<</Root 1 0 R>>\n%%EOF\n");
    {
        auto w = Attach(path);
        XPDObj *catalog = w->EditObject(1, 0);
        ASSERT_NE(catalog, nullptr);
        for (const char *text : {"one", "two"}) {
            XPDObj *added = w->NewObject();
            added->SetValue(Str(text));
            PDFValue ref;
            catalog->value.getDict()->set(text, *ref.initXPDObj(added));
        }
        ASSERT_EQ(w->SaveToFile(path.c_str()), xwOk);
    }
    auto doc = std::make_unique<EngineDocument>(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
    ASSERT_TRUE(doc->isOk());
    ScopedValue catalog;
    doc->getXRef()->fetch(1, 0, &catalog);
    for (const char *key : {"Far", "one", "two"}) {
        ScopedValue v;
        catalog->dictGetResolved(key, &v);
        ASSERT_TRUE(v->isString()) << key;
        EXPECT_EQ(v->getString()->toStdString(), std::string(key) == "Far" ? "far" : key);
    }
    std::string shown;
    RunTool(CommandLine({"mutool", "show", path, "trailer/Root"}) + " 2>&1", &shown);
    EXPECT_NE(shown.find("/one"), std::string::npos) << shown;
}

}  // namespace

namespace {

// Files whose own sections cannot be read get an update that lists every
// object without /Prev; files with bytes in front of their header get
// offsets counted from the header, as their own are.
TEST(XTavroIncrementalWriterReference, UpdatesOfRebuiltAndShiftedFiles) {
    REQUIRE_TOOL("qpdf");
    for (bool shifted : {false, true}) {
        TempDir dir;
        PdfBuilder b;
        b.addPageTree(1, "BT ET");
        b.addObjectAt(6, 0, "(object 6)");
        if (!shifted) b.corruptXrefOffsets();
        const std::string bytes = (shifted ? std::string("JUNK BEFORE THE HEADER\n") : std::string()) + b.build();
        const std::string path = dir.writeFile("doc.pdf", bytes);
        auto w = Attach(path);
        EXPECT_EQ(w->getDocument()->getXRef()->isRebuilt(), !shifted);
        w->EditObject(6, 0)->SetValue(Str("changed"));
        const std::string out = dir.file("out.pdf");
        ASSERT_EQ(w->SaveToFile(out.c_str()), xwOk);
        std::string saved;
        ReadFileBytes(out, &saved);
        EXPECT_EQ(saved.compare(0, bytes.size(), bytes), 0);
        const std::string update = saved.substr(bytes.size());
        EXPECT_EQ(update.find("/Prev") == std::string::npos, !shifted) << update;
        auto reread = Attach(out);
        EXPECT_EQ(Text(reread->getDocument(), 6), "changed");
        EXPECT_EQ(QpdfProblems(out), "") << shifted;
    }
}

}  // namespace

namespace {

// The output of a writer whose output is a memory buffer.
std::string WriteToMemory(XTavroIncrementalWriter &w) {
    auto outOwner = std::make_unique<XBuffer>();
    XBuffer *out = outOwner.get();
    out->InitMemory(0, 0);
    w.SetOutput(std::move(outOwner));
    EXPECT_EQ(w.Write(), xwOk);
    std::string bytes(reinterpret_cast<const char *>(out->getData()), size_t(out->getLength()));
    w.SetOutput(nullptr);
    return bytes;
}

// An update written without a base length copies the file from its very
// start, bytes before the header included, and reads back.
TEST(XTavroIncrementalWriterReference, ACopiedBaseKeepsTheBytesBeforeTheHeader) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    PdfBuilder b;
    b.addPageTree(1, "BT ET");
    b.addObjectAt(6, 0, "(object 6)");
    const std::string bytes = "JUNK BEFORE THE HEADER\n" + b.build();
    const std::string path = dir.writeFile("doc.pdf", bytes);
    XTavroIncrementalWriter w(0);
    ASSERT_EQ(w.AttachDocument(new EngineDocument(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr)), xwOk);
    w.EditObject(6, 0)->SetValue(Str("changed"));
    const std::string saved = WriteToMemory(w);
    EXPECT_EQ(saved.compare(0, bytes.size(), bytes), 0);
    const std::string out = dir.writeFile("out.pdf", saved);
    auto reread = Attach(out);
    EXPECT_EQ(Text(reread->getDocument(), 6), "changed");
    EXPECT_EQ(reread->getDocument()->getPageCount(), 1);
    EXPECT_EQ(QpdfProblems(out), "");
}

// Offsets of an update after a base past 4 GiB keep every digit.
TEST(XTavroIncrementalWriter, OffsetsAfterABasePastFourGibibytes) {
    constexpr int64_t kFar = int64_t(5) << 30;
    for (XRefForm form : {XRefForm::Table, XRefForm::Stream}) {
        SCOPED_TRACE(form == XRefForm::Table ? "table" : "stream");
        TempDir dir;
        PdfBuilder b;
        b.setXRefForm(form);
        b.addPageTree(1, "BT ET");
        b.addObjectAt(6, 0, "(object 6)");
        const std::string path = dir.writeFile("doc.pdf", b.build());
        XTavroIncrementalWriter w(kFar);
        ASSERT_EQ(w.AttachDocument(new EngineDocument(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr)),
                  xwOk);
        w.EditObject(6, 0)->SetValue(Str("changed"));
        const std::string update = WriteToMemory(w);
        const size_t object = update.find("6 0 obj");
        ASSERT_NE(object, std::string::npos);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(update, m, std::regex("startxref\n(\\d+)\n%%EOF\n$")));
        const int64_t xref = std::stoll(m[1]);
        ASSERT_GT(xref, kFar);
        const std::string section = update.substr(size_t(xref - kFar));
        if (form == XRefForm::Table) {
            ASSERT_EQ(section.compare(0, 5, "xref\n"), 0);
            ASSERT_TRUE(std::regex_search(section, m, std::regex("\n6 1\n(\\d{10}) 00000 n\r\n")));
            EXPECT_EQ(std::stoll(m[1]), kFar + int64_t(object));
        } else {
            EXPECT_TRUE(std::regex_search(section, std::regex("^\\d+ 0 obj\n")));
            EXPECT_NE(section.find("/W[1 5 "), std::string::npos);
        }
    }
}

}  // namespace

namespace {

// An object kept in an object stream is deleted by writing it as null in
// its own place: a free entry for it reads as a broken table to readers
// that load the stream for its neighbours, also when a later section put a
// plain copy in the stream's copy's place. Whatever form the file's table
// takes, the object then reads as null and the neighbour stays.
TEST(XTavroIncrementalWriterReference, DeletesObjectsOfObjectStreams) {
    REQUIRE_TOOL("qpdf", "mutool");
    const struct {
        XRefForm form, updateForm;
        int plainCopyGen;  // -1: no update, the stream's copy is the current one
    } cases[] = {{XRefForm::Stream, XRefForm::Stream, -1},
                 {XRefForm::Hybrid, XRefForm::Hybrid, -1},
                 {XRefForm::Stream, XRefForm::Stream, 0},
                 {XRefForm::Hybrid, XRefForm::Table, 0},
                 {XRefForm::Stream, XRefForm::Table, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(int(c.form)) + " " + std::to_string(c.plainCopyGen));
        TempDir dir;
        PdfBuilder b;
        b.setXRefForm(c.form);
        b.addPageTree(1, "BT ET");
        b.addCompressedObjectAt(6, "(packed six)");
        b.addCompressedObjectAt(7, "<< /Keep (me) >>");
        b.setTrailer("Extra", "7 0 R");
        if (c.plainCopyGen >= 0) {
            b.beginUpdate();
            b.setXRefForm(c.updateForm);
            b.addObjectAt(6, c.plainCopyGen, "(plain six)");
        }
        const std::string path = dir.writeFile("doc.pdf", b.build());
        ASSERT_EQ(QpdfProblems(path), "");
        {
            auto w = Attach(path);
            EXPECT_EQ(w->DeleteObjectByNumber(6, std::max(c.plainCopyGen, 0)), 1);
            ASSERT_EQ(w->SaveToFile(path.c_str()), xwOk);
        }
        EXPECT_EQ(QpdfProblems(path), "");
        auto doc = std::make_unique<EngineDocument>(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
        ASSERT_TRUE(doc->isOk());
        EXPECT_FALSE(doc->getXRef()->isRebuilt());
        EXPECT_EQ(Text(doc.get(), 6), "null");
        EXPECT_EQ(Text(doc.get(), 7), "dictionary");
        std::string shown;
        EXPECT_EQ(RunTool(CommandLine({"mutool", "show", path, "6"}) + " 2>&1", &shown), 0);
        EXPECT_EQ(shown.find("packed six"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("plain six"), std::string::npos) << shown;
    }
}

// A freed plain object that no object stream holds gets its free entry
// with the next generation.
TEST(XTavroIncrementalWriterReference, FreesPlainObjectsWithTheNextGeneration) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    PdfBuilder b;
    b.setXRefForm(XRefForm::Stream);
    b.addPageTree(1, "BT ET");
    b.addCompressedObjectAt(7, "<< /Keep (me) >>");
    b.addObjectAt(6, 3, "(plain six)");
    b.setTrailer("Extra", "7 0 R");
    const std::string path = dir.writeFile("doc.pdf", b.build());
    {
        auto w = Attach(path);
        EXPECT_EQ(w->DeleteObjectByNumber(6, 3), 1);
        ASSERT_EQ(w->SaveToFile(path.c_str()), xwOk);
    }
    EXPECT_EQ(QpdfProblems(path), "");
    auto doc = std::make_unique<EngineDocument>(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
    ASSERT_TRUE(doc->isOk());
    const XRefEntry *e = doc->getXRef()->getEntry(6);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, xrefFree);
    EXPECT_EQ(e->gen, 4);
}

}  // namespace
