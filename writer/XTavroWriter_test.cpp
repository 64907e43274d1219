#include "writer/XTavroWriter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <memory>
#include <regex>
#include <string>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "support/Corpus.h"
#include "support/Deflate.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/FilterTestEncoders.h"
#include "support/engine/StreamTestSupport.h"
#include "writer/XBuffer.h"
#include "writer/XPDEncrypt.h"

using namespace tavro::test;
using tavro::ScopedValue;
using XRefForm = PdfBuilder::XRefForm;

namespace {

struct Options {
    bool compact = false;
    bool xrefStream = false;
    bool objectStreams = false;
    bool renumber = false;
    int compressPlain = 0;
};

void Apply(XTavroWriter &w, const Options &o) {
    w.compact = o.compact;
    w.useXRefStream = o.xrefStream;
    w.useObjectStreams = o.objectStreams;
    w.renumber = o.renumber;
    w.compressPlainStreams = o.compressPlain;
}

Options Compacting() {
    Options o;
    o.compact = o.xrefStream = o.objectStreams = o.renumber = true;
    return o;
}

std::unique_ptr<EngineDocument> Open(const std::string &path, const char *password = nullptr) {
    const tavro::DynStringPtr pw = password ? tavro::MakeDynString(password) : nullptr;
    auto doc = std::make_unique<EngineDocument>(DynString::fromCStr(path.c_str()), pw.get(), pw.get(), nullptr);
    return doc;
}

// Rewrites the file at in to out; gives the writer's result.
int Rewrite(const std::string &in, const std::string &out, const Options &o = Options(),
            const char *password = nullptr) {
    XTavroWriter w;
    int r = w.AttachDocument(Open(in, password).release());
    if (r != xwOk) return r;
    Apply(w, o);
    return w.WriteToFile(out.c_str());
}

std::string Read(const std::string &path) {
    std::string s;
    ReadFileBytes(path, &s);
    return s;
}

// qpdf's complaints about a file (empty when it is clean).
std::string QpdfProblems(const std::string &path, const std::string &password = "") {
    std::string out;
    const std::string pw = password.empty() ? "" : " " + ShellQuote("--password=" + password);
    const int status = RunTool("qpdf --check" + pw + " " + ShellQuote(path) + " 2>&1", &out);
    if (status == 0 && out.find("WARNING") == std::string::npos) return "";
    return out;
}

// Every object's value as our engine reads it, as text.
std::string ObjectText(EngineDocument *doc, int num) {
    ScopedValue v;
    doc->getXRef()->fetch(num, 0, &v);
    if (v->isString()) return v->getString()->toStdString();
    if (v->isInt()) return std::to_string(v->getInt());
    if (v->isStream()) return ReadAll(v->getStream());
    if (v->isName()) return v->getName();
    return v->getTypeName();
}

PDFValue Str(const std::string &s) {
    PDFValue v;
    v.initString(DynString::fromBytes(s.data(), int(s.size())));
    return v;
}

PdfBuilder SampleDocument(XRefForm form, bool compressed) {
    PdfBuilder b;
    b.setXRefForm(form);
    b.addPageTree(2, "BT /F1 12 Tf 72 700 Td (Hello) Tj ET");
    b.addObjectAt(7, 0, "(a string \\(with\\) escapes \\351)");
    b.addStreamAt(8, 0, "/Custom true", std::string("binary\0\xff data", 13), true);
    if (compressed) {
        b.addCompressedObjectAt(9, "<< /InStream 42 /Name /X#20Y >>");
        b.addCompressedObjectAt(10, "[1 2 3]");
    } else {
        b.addObjectAt(9, 0, "<< /InStream 42 /Name /X#20Y >>");
        b.addObjectAt(10, 0, "[1 2 3]");
    }
    b.setTrailer("Info", "9 0 R");
    return b;
}

struct Form {
    const char *name;
    XRefForm form;
    bool compressed;
    bool damaged;
};

const Form kForms[] = {
    {"classic", XRefForm::Table, false, false},        {"xref stream", XRefForm::Stream, false, false},
    {"object streams", XRefForm::Stream, true, false}, {"hybrid", XRefForm::Hybrid, true, false},
    {"damaged offsets", XRefForm::Table, false, true},
};

TEST(XTavroWriterReference, RewritesEveryFormIntoAFileOthersAccept) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    for (const Form &f : kForms) {
        PdfBuilder b = SampleDocument(f.form, f.compressed);
        if (f.damaged) b.corruptXrefOffsets(5);
        const std::string in = dir.writeFile("in.pdf", b.build());
        for (bool compacting : {false, true}) {
            const std::string out = dir.file("out.pdf");
            ASSERT_EQ(Rewrite(in, out, compacting ? Compacting() : Options()), xwOk) << f.name;
            EXPECT_EQ(QpdfProblems(out), "") << f.name << compacting;
            auto src = Open(in);
            auto doc = Open(out);
            ASSERT_TRUE(doc->isOk()) << f.name;
            EXPECT_FALSE(doc->getXRef()->isRebuilt()) << f.name;
            EXPECT_EQ(doc->getPageCount(), 2);
            if (!compacting) {
                // Numbers are kept: every object reads the same.
                for (int num : {7, 8, 9, 10})
                    EXPECT_EQ(ObjectText(doc.get(), num), ObjectText(src.get(), num)) << f.name << num;
                const std::string bytes = Read(out);
                EXPECT_EQ(bytes.find("/Prev"), std::string::npos);
                EXPECT_EQ(bytes.find("/XRefStm"), std::string::npos);
                EXPECT_NE(bytes.find("/Info 9 0 R"), std::string::npos) << f.name;
            }
        }
    }
}

TEST(XTavroWriterReference, TableSubsectionsNumbersAndOrder) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /X 5 3 R >>");
    b.addObjectAt(5, 3, "(five)");
    b.setTrailer("Root", "1 0 R");
    const std::string in = dir.writeFile("in.pdf", b.build());
    XTavroWriter w;
    ASSERT_EQ(w.AttachDocument(Open(in).release()), xwOk);
    XPDObj *fresh = w.NewObject();
    PDFValue v;
    fresh->SetValue(*v.initInt(77));
    ASSERT_EQ(w.WriteToFile(dir.file("out.pdf").c_str()), xwOk);
    const std::string out = Read(dir.file("out.pdf"));
    EXPECT_NE(out.find("xref\n0 4\n0000000000 65535 f\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n5 2\n"), std::string::npos) << out;       // 5, and the new object 6
    EXPECT_NE(out.find("5 0 obj\n(five)"), std::string::npos);      // generation 0
    EXPECT_NE(out.find("6 0 obj\n77\nendobj"), std::string::npos);  // unreferenced, still written
    EXPECT_LT(out.find("6 0 obj"), out.find("1 0 obj"));            // new objects first, then file order
    EXPECT_LT(out.find("1 0 obj"), out.find("5 0 obj"));
    EXPECT_NE(out.find("/Size 7"), std::string::npos);
    EXPECT_EQ(out.substr(0, 9), "%PDF-1.7\n");

    XTavroWriter dense;
    ASSERT_EQ(dense.AttachDocument(Open(in).release()), xwOk);
    dense.renumber = true;
    ASSERT_EQ(dense.WriteToFile(dir.file("dense.pdf").c_str()), xwOk);
    const std::string d = Read(dir.file("dense.pdf"));
    EXPECT_NE(d.find("xref\n0 5\n"), std::string::npos);
    EXPECT_NE(d.find("/Size 5"), std::string::npos);
    EXPECT_NE(d.find("/X 4 0 R"), std::string::npos);
    EXPECT_EQ(QpdfProblems(dir.file("dense.pdf")), "");
}

TEST(XTavroWriter, EditsShowThroughTheTableAndSurviveTheSave) {
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", SampleDocument(XRefForm::Table, false).build());
    XTavroWriter w;
    ASSERT_EQ(w.AttachDocument(Open(in).release()), xwOk);
    XRefTable *x = w.getDocument()->getXRef();
    // Changed: object 7 becomes another string; new: object 11 referenced from 10.
    XPDObj *seven = w.EditObject(7, 0);
    ASSERT_NE(seven, nullptr);
    seven->SetValue(Str("changed"));
    XPDObj *added = w.NewObject();
    added->SetValue(Str("added"));
    XPDObj *list = w.EditObject(10, 0);
    PDFValue ref;
    list->value.arrayAppend(*ref.initXPDObj(added));
    EXPECT_EQ(ObjectText(w.getDocument(), 7), "changed");
    ScopedValue arr, last;
    x->fetch(10, 0, &arr);
    arr->arrayGetResolved(3, &last);
    ASSERT_TRUE(last->isString());
    EXPECT_EQ(last->getString()->toStdString(), "added");
    // Deleted: reads as null at once.
    EXPECT_EQ(w.DeleteObjectByNumber(9, 0), 1);
    EXPECT_EQ(ObjectText(w.getDocument(), 9), "null");
    ASSERT_EQ(w.WriteToFile(dir.file("out.pdf").c_str()), xwOk);
    auto doc = Open(dir.file("out.pdf"));
    EXPECT_EQ(ObjectText(doc.get(), 7), "changed");
    EXPECT_EQ(ObjectText(doc.get(), 9), "null");
    const std::string out = Read(dir.file("out.pdf"));
    EXPECT_EQ(out.find("/Info"), std::string::npos);  // its object was deleted
    EXPECT_NE(out.find("[1 2 3 11 0 R]"), std::string::npos);
}

// Names of the files in a folder.
std::vector<std::string> Listing(const std::string &folder) {
    std::vector<std::string> names;
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *e = readdir(d)) {
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        }
        closedir(d);
    }
    return names;
}

TEST(XTavroWriter, FailedSavesLeaveTheTargetAsItWas) {
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", SampleDocument(XRefForm::Table, false).build());
    const std::string original = Read(in);
    // A missing folder.
    EXPECT_EQ(Rewrite(in, dir.file("missing/out.pdf")), xwCannotOpen);

    // Stopped by the progress callback, here at the first object.
    {
        XTavroWriter w;
        ASSERT_EQ(w.AttachDocument(Open(in).release()), xwOk);
        int calls = 0;
        w.SetProgress([](void *data, int32_t index, int32_t) { return ++*static_cast<int *>(data) > 1 ? 0 : 1; },
                      &calls);
        EXPECT_EQ(w.WriteToFile(in.c_str()), xwStopped);
        EXPECT_EQ(Read(in), original);
    }
    // A write failing half-way (a disk full): the file-size limit makes
    // writes fail in a child process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{600, 600};
        setrlimit(RLIMIT_FSIZE, &limit);
        XTavroWriter w;
        w.AttachDocument(Open(in).release());
        _exit(w.WriteToFile(in.c_str()));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), xwWriteFailed);
    EXPECT_EQ(Read(in), original);
    // No temporary file is left behind.
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"in.pdf"});

    // Writing over the file the document still reads from.
    XTavroWriter w;
    ASSERT_EQ(w.AttachDocument(Open(in).release()), xwOk);
    w.EditObject(7, 0)->SetValue(Str("again"));
    ASSERT_EQ(w.WriteToFile(in.c_str()), xwOk);
    EXPECT_EQ(ObjectText(w.getDocument(), 8), ObjectText(Open(in).get(), 8));
    EXPECT_EQ(ObjectText(Open(in).get(), 7), "again");
}

TEST(XTavroWriter, OutputBufferStatusEndsTheSave) {
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", SampleDocument(XRefForm::Table, false).build());
    XTavroWriter w;
    ASSERT_EQ(w.AttachDocument(Open(in).release()), xwOk);
    int budget = 300;
    auto outOwner = std::make_unique<XBuffer>();
    XBuffer *out = outOwner.get();
    out->InitCallback(XBufferSink{[](void *c, const uint8_t *, int32_t n) {
                                      int *left = static_cast<int *>(c);
                                      const int take = std::min(n, *left);
                                      *left -= take;
                                      return take;
                                  },
                                  nullptr, &budget});
    w.SetOutput(std::move(outOwner));
    EXPECT_EQ(w.Write(), xwWriteFailed);
}

// ---------------------------------------------------------------------------
// Compaction

struct QpdfObjects {
    std::vector<int> objStmSizes;  // N of each object stream, in file order
    std::string json;
};

QpdfObjects ObjectStreams(const std::string &path) {
    QpdfObjects r;
    RunTool("qpdf --json --json-key=qpdf " + ShellQuote(path) + " 2>&1", &r.json);
    static const std::regex n(R"re("/N":\s*(\d+)[^}]*"/Type":\s*"/ObjStm")re");
    for (std::sregex_iterator it(r.json.begin(), r.json.end(), n), end; it != end; ++it)
        r.objStmSizes.push_back(std::stoi((*it)[1].str()));
    return r;
}

TEST(XTavroWriterReference, CompactionPacksByPageAndDropsUnreachedObjects) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    PdfBuilder b;
    std::string extra;
    for (int i = 0; i < 250; ++i) extra += std::to_string(100 + i) + " 0 R ";
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /Extra [" + extra + "] /Metadata 20 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 5 0 R /P1 30 0 R >>");
    b.addObjectAt(4, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 6 0 R /P2 31 0 R >>");
    b.addObjectAt(5, 0, "<< /Length 7 0 R >>\nstream\n0 0 m 1 1 l S q Q q Q\nendstream");
    b.addObjectAt(7, 0, "22");
    b.addStreamAt(6, 0, "", std::string(16, ' '));
    b.addStreamAt(20, 0, "/Type /Metadata /Subtype /XML", std::string(40, ' '));
    b.addObjectAt(30, 0, "(page one)");
    b.addObjectAt(31, 0, "(page two)");
    b.addObjectAt(40, 0, "(nobody refers to me)");
    for (int i = 0; i < 250; ++i) b.addObjectAt(100 + i, 0, "(" + std::to_string(i) + ")");
    b.setTrailer("Root", "1 0 R");
    const std::string in = dir.writeFile("in.pdf", b.build());
    const std::string out = dir.file("out.pdf");

    XTavroWriter w;
    ASSERT_EQ(w.AttachDocument(Open(in).release()), xwOk);
    Apply(w, Compacting());
    w.compressPlainStreams = 1;
    XPDObj *lonely = w.NewObject();
    lonely->SetValue(Str("new and unreferenced"));
    ASSERT_EQ(w.WriteToFile(out.c_str()), xwOk);
    EXPECT_EQ(QpdfProblems(out), "");
    const std::string bytes = Read(out);
    EXPECT_EQ(bytes.find("nobody refers to me"), std::string::npos);
    // The new object comes first, as a plain object.
    EXPECT_NE(bytes.find("1 0 obj\n(new and unreferenced)"), std::string::npos);
    // Catalog, pages, Metadata and the Length object are plain objects.
    // The page tree node and the 250 strings fill streams of 100; page
    // one's string closes the third at page one's object, page two's
    // string gets a stream of its own.
    const QpdfObjects objs = ObjectStreams(out);
    EXPECT_EQ(objs.objStmSizes, (std::vector<int>{100, 100, 52, 1})) << objs.json.substr(0, 2000);
    auto doc = Open(out);
    ASSERT_TRUE(doc->isOk());
    XRefTable *x = doc->getXRef();
    int plain = 0;
    for (int num = 1; num <= x->getLastObjNum(); ++num) plain += x->getEntry(num)->type == xrefUncompressed;
    // new object, catalog, 2 pages, 2 contents, Length, Metadata, 4 object
    // streams, the cross-reference stream
    EXPECT_EQ(plain, 13);
    ScopedValue page1;
    doc->getCatalog()->getPage(1);
    const ObjRef *p1 = doc->getCatalog()->getPageRef(1);
    x->fetch(p1->num, p1->gen, &page1);
    EXPECT_EQ(x->getEntry(p1->num)->type, xrefUncompressed);
    // The 16-byte plain stream stays as it is; the 22-byte one is compressed.
    EXPECT_NE(bytes.find("/Length 16>>\nstream\r\n                \r\n"), std::string::npos);
    EXPECT_NE(bytes.find(std::string(40, ' ')), std::string::npos);  // Metadata stays plain
    ScopedValue contents, filter;
    page1->dictGetResolved("Contents", &contents);
    contents->getStream()->getDict()->getRaw("Filter", &filter);
    EXPECT_TRUE(filter->isName("FlateDecode"));
    EXPECT_EQ(ReadAll(contents->getStream()), "0 0 m 1 1 l S q Q q Q\n");
    // Field widths follow the values: offsets below 64 KiB take 2 bytes,
    // indices up to 99 one.
    EXPECT_NE(bytes.find("/W[1 2 1]"), std::string::npos);
}

// A plain rewrite that compresses plain streams also writes those in text
// encodings, LZW and run lengths (alone or before Flate) as Flate of what
// they decode to; image codecs, and data that does not decode cleanly,
// stay as the source has them.
TEST(XTavroWriterReference, WeakFiltersBecomeFlateAndTheRestStays) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    std::string text;
    for (int i = 0; i < 30; ++i) text += "BT /F1 12 Tf 20 " + std::to_string(20 + 5 * i) + " Td (words) Tj ET\n";
    auto hex = [](const std::string &data) {
        static const char kDigits[] = "0123456789abcdef";
        std::string out;
        for (unsigned char c : data) out += {kDigits[c >> 4], kDigits[c & 15]};
        return out + ">";
    };
    auto runLength = [](const std::string &data) {
        std::string out;
        for (size_t i = 0; i < data.size(); i += 128) {
            const std::string run = data.substr(i, 128);
            out += char(run.size() - 1) + run;
        }
        return out + char(128);
    };
    struct Case {
        int num;
        const char *filter;
        std::string data;
        const char *written;  // the filter written, null for Flate alone
    };
    const Case cases[] = {
        {10, "/ASCII85Decode", Ascii85(text), nullptr},
        {11, "/AHx", hex(text), nullptr},
        {12, "/LZWDecode", LzwEncoder().encode(text), nullptr},
        {13, "/RunLengthDecode", runLength(text), nullptr},
        {14, "[/ASCII85Decode /FlateDecode]", Ascii85(Deflate(text)), nullptr},
        {15, "[/ASCII85Decode /DCTDecode]", Ascii85("not a picture but kept"), "[/ASCII85Decode /DCTDecode]"},
        {16, "/LZWDecode", std::string(40, '\xff'), "/LZWDecode"},
    };
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    std::string contents;
    for (const Case &c : cases) {
        if (c.num <= 14) contents += std::to_string(c.num) + " 0 R ";
        b.addStreamAt(c.num, 0, std::string("/Filter ") + c.filter, c.data);
    }
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents [" + contents +
                      "] /Resources << /Font << /F1 5 0 R >> >> /Keep [15 0 R 16 0 R] >>");
    b.addObjectAt(5, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.setTrailer("Root", "1 0 R");
    const std::string in = dir.writeFile("in.pdf", b.build());
    const std::string out = dir.file("out.pdf");
    Options plain;
    plain.compressPlain = 1;
    ASSERT_EQ(Rewrite(in, out, plain), xwOk);
    // qpdf finds fault only with the two streams the source has broken.
    const std::string problems = QpdfProblems(out);
    for (size_t at = problems.find("WARNING"); at != std::string::npos; at = problems.find("WARNING", at + 1)) {
        const std::string line = problems.substr(at, problems.find('\n', at) - at);
        EXPECT_TRUE(line.find("object 15 0") != std::string::npos || line.find("object 16 0") != std::string::npos ||
                    line.find("without filtering") != std::string::npos)
            << line;
    }
    auto doc = Open(out);
    ASSERT_TRUE(doc->isOk());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        ScopedValue v, filter;
        doc->getXRef()->fetch(c.num, 0, &v);
        ASSERT_TRUE(v->isStream());
        v->getStream()->getDict()->getRaw("Filter", &filter);
        std::string written;
        if (filter->isName()) written = std::string("/") + filter->getName();
        for (int i = 0; filter->isArray() && i < filter->arrayGetLength(); ++i) {
            ScopedValue f;
            filter->arrayGetRaw(i, &f);
            written += (i ? " /" : "[/") + std::string(f->getName()) + (i + 1 == filter->arrayGetLength() ? "]" : "");
        }
        EXPECT_EQ(written, c.written ? c.written : "/FlateDecode");
        if (c.num <= 14) {
            EXPECT_EQ(ObjectText(doc.get(), c.num), text);
        } else {
            EXPECT_NE(Read(out).find(c.data), std::string::npos) << "kept byte for byte";
        }
    }
    EXPECT_LT(Read(out).size(), Read(in).size() / 2);
}

TEST(XTavroWriterReference, LargeOffsetsWidenTheCrossReferenceStream) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    PdfBuilder b;
    b.addPageTree(1, "BT ET");
    b.addStreamAt(9, 0, "/Filter /FlateDecode", Deflate(std::string(1, 'x')));
    b.addObjectAt(10, 0, "<< /Big 11 0 R >>");
    std::string big(70000, 'q');
    b.addStreamAt(11, 0, "", big);
    b.addObjectAt(12, 0, "(after the big stream)");
    b.setTrailer("Extra", "10 0 R");
    b.setTrailer("Later", "12 0 R");
    const std::string in = dir.writeFile("in.pdf", b.build());
    Options o;
    o.xrefStream = true;
    ASSERT_EQ(Rewrite(in, dir.file("out.pdf"), o), xwOk);
    const std::string bytes = Read(dir.file("out.pdf"));
    EXPECT_NE(bytes.find("/W[1 3 1]"), std::string::npos);
    EXPECT_EQ(QpdfProblems(dir.file("out.pdf")), "");
}

// The bytes of a file from at to its end.
std::string TailFrom(const std::string &path, int64_t at) {
    std::string s;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return s;
    if (fseeko(f, off_t(at), SEEK_SET) == 0) {
        char block[4096];
        for (size_t n; (n = fread(block, 1, sizeof block, f)) > 0;) s.append(block, n);
    }
    fclose(f);
    return s;
}

TEST(XTavroWriter, OffsetsPastFourGibibytes) {
    // The output starts far into a sparse file, so every offset the writer
    // takes is beyond 32 bits without writing gigabytes.
    struct Case {
        const char *name;
        int64_t far;
        bool streamAsked;
        bool stream;
        const char *width;
    };
    const Case kCases[] = {
        {"table", int64_t(5) << 30, false, false, ""},
        {"stream", int64_t(5) << 30, true, true, "/W[1 5 "},
        // Ten digits do not hold the offsets: a stream in place of the table.
        {"beyond ten digits", 10000000000LL, false, true, "/W[1 5 "},
    };
    TempDir dir;
    PdfBuilder b;
    b.addPageTree(1, "BT ET");
    const std::string in = dir.writeFile("in.pdf", b.build());
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        const int64_t kFar = c.far;
        const std::string out = dir.file("out.pdf");
        XTavroWriter w;
        ASSERT_EQ(w.AttachDocument(Open(in).release()), xwOk);
        w.useXRefStream = c.streamAsked;
        FILE *f = fopen(out.c_str(), "w+b");
        ASSERT_NE(f, nullptr);
        auto bufferOwner = std::make_unique<XBuffer>();
        XBuffer *buffer = bufferOwner.get();
        buffer->InitFileHandle(f, true);
        w.SetOutput(std::move(bufferOwner));
        if (buffer->Seek(kFar) != kFar) GTEST_SKIP() << "no sparse files here";
        ASSERT_EQ(w.Write(), xwOk);
        w.SetOutput(nullptr);
        const std::string tail = TailFrom(out, kFar);
        unlink(out.c_str());
        ASSERT_EQ(tail.compare(0, 5, "%PDF-"), 0);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(tail, m, std::regex("startxref\n(\\d+)\n%%EOF\n$")));
        const int64_t xref = std::stoll(m[1]);
        ASSERT_GT(xref, kFar);
        const std::string section = tail.substr(size_t(xref - kFar));
        if (!c.stream) {
            ASSERT_EQ(section.compare(0, 5, "xref\n"), 0);
            // Every row names where its object starts.
            const std::regex row("(\\d{10}) 00000 n\r\n");
            int rows = 0;
            for (auto it = std::sregex_iterator(section.begin(), section.end(), row); it != std::sregex_iterator();
                 ++it) {
                const int64_t at = std::stoll((*it)[1]);
                ASSERT_GT(at, kFar);
                EXPECT_TRUE(std::regex_search(tail.substr(size_t(at - kFar), 20), std::regex("^\\d+ 0 obj")));
                ++rows;
            }
            EXPECT_GE(rows, 3);
        } else {
            EXPECT_TRUE(std::regex_search(section, std::regex("^\\d+ 0 obj\n")));
            EXPECT_NE(section.find(c.width), std::string::npos);
        }
    }
}

TEST(XTavroWriterReference, LinearizationIsDropped) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    const std::string plain = dir.writeFile("plain.pdf", SampleDocument(XRefForm::Table, false).build());
    std::string out;
    ASSERT_EQ(RunTool(CommandLine({"qpdf", "--linearize", plain, dir.file("lin.pdf")}) + " 2>&1", &out), 0) << out;
    ASSERT_EQ(Rewrite(dir.file("lin.pdf"), dir.file("out.pdf")), xwOk);
    EXPECT_EQ(Read(dir.file("out.pdf")).find("/Linearized"), std::string::npos);
    EXPECT_EQ(QpdfProblems(dir.file("out.pdf")), "");
    RunTool(CommandLine({"qpdf", "--check-linearization", dir.file("out.pdf")}) + " 2>&1", &out);
    EXPECT_NE(out.find("not linearized"), std::string::npos) << out;
}

// ---------------------------------------------------------------------------
// Security

struct Algorithm {
    const char *name;
    int algorithm;
    int bits;
    const char *qpdfArgs;  // key length and options for qpdf --encrypt
};

const Algorithm kAlgorithms[] = {
    {"rc4-40", encRC4, 40, "40"},
    {"rc4-128", encRC4, 128, "128 --use-aes=n"},
    {"aes-128", encAES128, 128, "128 --use-aes=y"},
    {"aes-256", encAES256, 256, "256"},
};

// A sample with a stream large enough to be enciphered through a block file.
std::string SecuritySample() {
    PdfBuilder b = SampleDocument(XRefForm::Table, false);
    std::string big(1100000, 0);
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 31 % 253);
    b.addStreamAt(12, 0, "", big);
    b.addObjectAt(13, 0, "<< /Big 12 0 R /Note (note \\ text) >>");
    b.setTrailer("Extra", "13 0 R");
    return b.build();
}

// The document opens with the password and holds the source's strings and streams.
void ExpectSameContent(const std::string &path, const char *password, EngineDocument *source) {
    auto doc = Open(path, password);
    ASSERT_TRUE(doc->isOk()) << path << " " << (password ? password : "(none)");
    XRefTable *x = source->getXRef();
    for (int num = 1; num <= x->getLastObjNum(); ++num) {
        const XRefEntry *e = x->getEntry(num);
        if (e->type == xrefFree || (e->flags & (int32_t(xrefHoldsObjStm) | int32_t(xrefIsXRefStream)))) continue;
        ScopedValue v;
        x->fetch(num, e->type == xrefCompressed ? 0 : e->gen, &v);
        if (v->isDict() && v->getDict()->hasKey("Filter") && v->getDict()->hasKey("O")) continue;  // Encrypt
        const std::string got = ObjectText(doc.get(), num);
        const std::string want = ObjectText(source, num);
        EXPECT_TRUE(got == want) << num << ": " << got.substr(0, 60) << " / " << want.substr(0, 60);
    }
}

TEST(XTavroWriterReference, AnEncryptEntryOfAnUnencryptedDocumentNamesNoObjectToDrop) {
    REQUIRE_TOOL("qpdf");
    // The trailer's /Encrypt names the page's content stream, which is no
    // encryption dictionary: the document opens unencrypted, and the
    // rewrite keeps the stream.
    PdfBuilder b;
    b.addPageTree(1, "0 g 10 10 100 100 re f");
    b.setTrailer("Encrypt", "4 0 R");
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", b.build());
    auto source = Open(in);
    if (!source->isOk()) GTEST_SKIP() << "a document with a bogus /Encrypt does not open";
    ASSERT_FALSE(source->getXRef()->isEncrypted());
    for (bool compacting : {false, true}) {
        const std::string out = dir.file("out.pdf");
        ASSERT_EQ(Rewrite(in, out, compacting ? Compacting() : Options()), xwOk);
        auto doc = Open(out);
        ASSERT_TRUE(doc->isOk()) << compacting;
        EXPECT_EQ(doc->getPageCount(), 1) << compacting;
        EXPECT_EQ(Read(out).find("/Encrypt"), std::string::npos);
        ScopedValue page, contents;
        ASSERT_NE(doc->getCatalog()->getPageRef(1), nullptr);
        doc->getXRef()->fetch(doc->getCatalog()->getPageRef(1)->num, doc->getCatalog()->getPageRef(1)->gen, &page);
        page->dictGetResolved("Contents", &contents);
        ASSERT_TRUE(contents->isStream()) << compacting;
        EXPECT_EQ(ReadAll(contents->getStream()), "0 g 10 10 100 100 re f");
        EXPECT_EQ(QpdfProblems(out), "") << compacting;
    }
}

TEST(XTavroWriterReference, NewEncryptionOpensWithEachPasswordElsewhere) {
    REQUIRE_TOOL("qpdf", "mutool");
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", SecuritySample());
    auto source = Open(in);
    struct Passwords {
        const char *user;
        const char *owner;
    };
    const Passwords cases[] = {{"üser", "Öwner"}, {"only-user", nullptr}, {nullptr, "only-owner"}};
    for (const Algorithm &a : kAlgorithms) {
        for (const Passwords &p : cases) {
            XTavroWriter w;
            ASSERT_EQ(w.AttachDocument(Open(in).release()), xwOk);
            auto security = std::make_unique<XPDEncrypt>();
            security->Setup(a.bits, -4, p.owner, p.user, a.algorithm, true);
            w.InstallSecurity(std::move(security));
            const std::string out = dir.file("enc.pdf");
            ASSERT_EQ(w.WriteToFile(out.c_str()), xwOk) << a.name;
            const std::string userPw = p.user ? p.user : "";
            for (const char *pw : {p.user, p.owner}) {
                if (pw) ExpectSameContent(out, pw, source.get());
            }
            if (!p.user) ExpectSameContent(out, nullptr, source.get());
            EXPECT_EQ(QpdfProblems(out, userPw), "") << a.name;
            std::string info;
            RunTool("qpdf --show-encryption " +
                        ShellQuote("--password=" + std::string(p.owner ? p.owner : userPw.c_str())) + " " +
                        ShellQuote(out) + " 2>&1",
                    &info);
            EXPECT_NE(info.find("Supplied password is owner password"), std::string::npos) << a.name << info;
            if (a.algorithm == encAES256) {
                EXPECT_NE(info.find("R = 6"), std::string::npos) << info;
            }
            std::string shown;
            const int status = RunTool(CommandLine({"mutool", "show", "-p", userPw, out, "7"}) + " 2>&1", &shown);
            EXPECT_EQ(status, 0) << shown;
            // The deciphered bytes, shown in hex (the string holds a byte above 0x7F).
            EXPECT_NE(shown.find("<6120737472696E6720287769746829206573636170657320E9>"), std::string::npos)
                << a.name << shown;
        }
    }
}

TEST(XTavroWriterReference, EncryptedSourceKeepsItsPasswordsOrIsDecrypted) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    const std::string plain = dir.writeFile("plain.pdf", SecuritySample());
    for (const Algorithm &a : kAlgorithms) {
        const std::string in = dir.file("in.pdf");
        std::string out;
        ASSERT_EQ(RunTool("qpdf --allow-weak-crypto --encrypt u o " + std::string(a.qpdfArgs) + " -- " +
                              ShellQuote(plain) + " " + ShellQuote(in) + " 2>&1",
                          &out),
                  0)
            << out;
        // qpdf numbers the objects anew: the encrypted file, opened, is the reference.
        auto encrypted = Open(in, "u");
        ASSERT_TRUE(encrypted->isOk());
        EngineDocument *reference = encrypted.get();
        for (bool compacting : {false, true}) {
            // Numbers kept, so that objects compare one by one.
            Options packed = Compacting();
            packed.renumber = false;
            const std::string kept = dir.file("kept.pdf");
            ASSERT_EQ(Rewrite(in, kept, compacting ? packed : Options(), "o"), xwOk) << a.name;
            EXPECT_EQ(QpdfProblems(kept, "u"), "") << a.name << compacting;
            ExpectSameContent(kept, "u", reference);
            ExpectSameContent(kept, "o", reference);
            EXPECT_FALSE(Open(kept)->isOk()) << a.name;  // still needs its password
        }
        // Written plain on request.
        XTavroWriter w;
        ASSERT_EQ(w.AttachDocument(Open(in, "u").release()), xwOk);
        w.RemoveSecurity();
        const std::string decrypted = dir.file("plain-out.pdf");
        ASSERT_EQ(w.WriteToFile(decrypted.c_str()), xwOk);
        EXPECT_EQ(QpdfProblems(decrypted), "") << a.name;
        ExpectSameContent(decrypted, nullptr, reference);
        EXPECT_FALSE(Open(decrypted)->getXRef()->isEncrypted());
        EXPECT_EQ(Read(decrypted).find("/Encrypt"), std::string::npos);
    }
}

// ---------------------------------------------------------------------------
// Files made by other programs

// Page count, boxes and rotation as our engine reads them.
std::string PageSummary(EngineDocument *doc) {
    std::string s = std::to_string(doc->getPageCount());
    for (int i = 1; i <= doc->getPageCount(); ++i) {
        const DocPage *page = doc->getCatalog()->getPage(i);
        char line[160];
        const double *m = page->getMediaBox();
        const double *c = page->getCropBox();
        snprintf(line, sizeof line, "|%.2f %.2f %.2f %.2f/%.2f %.2f %.2f %.2f r%d", m[0], m[1], m[2], m[3], c[0], c[1],
                 c[2], c[3], page->getRotate());
        s += line;
    }
    return s;
}

// Every page drawn by mutool at a low resolution, one image after another
// (some test files make it loop: it is given 20 seconds).
// Gives false when mutool did not finish.
bool Rendering(const TempDir &dir, const std::string &path, const std::string &password, std::string *all) {
    all->clear();
    if (tavro::test::MutoolLoopsOn(path)) return false;
    std::string out;
    const std::string pattern = dir.file("page%d.pnm");
    const int status = RunTool("rm -f " + ShellQuote(dir.path()) + "/page*.pnm; timeout 20 mutool draw -q " +
                                   (password.empty() ? "" : "-p " + ShellQuote(password) + " ") + "-r 20 -o " +
                                   ShellQuote(pattern) + " " + ShellQuote(path) + " > /dev/null 2>&1",
                               &out);
    all->clear();
    for (int i = 1;; ++i) {
        std::string page;
        if (!dir.readFile("page" + std::to_string(i) + ".pnm", &page)) break;
        *all += page;
    }
    return status != 124;
}

// Every file mutool opens keeps, after a rewrite, mutool's page count and
// its page 1 within a mean channel difference of 1 at 50 dpi.
constexpr int kPage1Dpi = 50;
constexpr double kPage1MeanLimit = 1.0;

class XTavroWriterCorpusReference : public ::testing::TestWithParam<int> {};

TEST_P(XTavroWriterCorpusReference, FilesRewriteCleanly) {
    REQUIRE_TOOL("qpdf", "mutool");
    REQUIRE_CORPUS();
    const std::vector<std::string> files = tavro::test::CorpusPdfShard(GetParam());
    TempDir dir;
    int rewritten = 0;
    for (const std::string &path : files) {
        const std::string password =
            path.find("libreoffice-writer-password") != std::string::npos ? "openpassword" : "";
        auto source = Open(path, password.empty() ? nullptr : password.c_str());
        // A file that should open and does not is a fault, not a skip.
        if (!source->isOk()) {
            EXPECT_FALSE(tavro::test::CorpusFileShouldOpen(path)) << path << " does not open";
            continue;
        }
        const std::string summary = PageSummary(source.get());
        const bool sourceClean = QpdfProblems(path, password).empty();
        std::string sourceImage, image;
        const bool renders = Rendering(dir, path, password, &sourceImage);
        // What mutool makes of the file: its page count and page 1 at 50 dpi.
        const int mutoolPages = MutoolPageCount(path, password);
        RgbImage sourcePage1;
        std::string error;
        // (Not when mutool loops on the file: Rendering then timed out.)
        const bool drawsPage1 =
            renders && mutoolPages > 0 && password.empty() && MutoolRenderRgb(path, 1, kPage1Dpi, &sourcePage1, &error);
        // A damaged file whose pages we recover beyond what mutool reads
        // (a lost page-tree node) is written whole: mutool then reads them.
        const bool repairedBeyondMutool = mutoolPages < source->getPageCount();
        for (bool compacting : {false, true}) {
            const std::string out = dir.file("out.pdf");
            ASSERT_EQ(Rewrite(path, out, compacting ? Compacting() : Options(),
                              password.empty() ? nullptr : password.c_str()),
                      xwOk)
                << path;
            auto doc = Open(out, password.empty() ? nullptr : password.c_str());
            ASSERT_TRUE(doc->isOk()) << path;
            EXPECT_EQ(PageSummary(doc.get()), summary) << path << compacting;
            if (sourceClean) {
                EXPECT_EQ(QpdfProblems(out, password), "") << path << compacting;
            }
            if (renders && !repairedBeyondMutool) {
                EXPECT_TRUE(Rendering(dir, out, password, &image) && image == sourceImage) << path << compacting;
            }
            if (repairedBeyondMutool) {
                EXPECT_EQ(MutoolPageCount(out, password), source->getPageCount()) << path << compacting;
            } else if (mutoolPages >= 0) {
                EXPECT_EQ(MutoolPageCount(out, password), mutoolPages) << path << compacting;
            }
            if (drawsPage1) {
                RgbImage page1;
                ASSERT_TRUE(MutoolRenderRgb(out, 1, kPage1Dpi, &page1, &error)) << path << compacting << error;
                const ImageDifference d = CompareImages(page1, sourcePage1, 255);
                EXPECT_TRUE(d.sameSize && d.mean <= kPage1MeanLimit) << path << compacting << " mean " << d.mean;
            }
        }
        ++rewritten;
    }
    // Over 40 of the corpus's 64 files rewrite, spread over the shards.
    EXPECT_GT(rewritten, 40 / tavro::test::kCorpusShards);
}
INSTANTIATE_TEST_SUITE_P(Shards, XTavroWriterCorpusReference, ::testing::Range(0, tavro::test::kCorpusShards));

}  // namespace
