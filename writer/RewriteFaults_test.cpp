// Files that real and deliberately odd producers write, read and rewritten
// three ways (plain, compacted, as an incremental update): each output must
// open here and in the reference tools with the input's page count, draw its
// first page as the input does, keep its passwords, and show the edit.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/DamagedFiles.h"
#include "support/engine/Rc4Security.h"
#include "support/engine/StreamTestSupport.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/XTavroWriter.h"

using namespace tavro::test;
using tavro::ScopedValue;
using XRefForm = PdfBuilder::XRefForm;

namespace {

enum class Mode { Plain, Compact, Update, Decrypt };

const char *ModeName(Mode m) {
    switch (m) {
        case Mode::Plain: return "plain";
        case Mode::Compact: return "compact";
        case Mode::Update: return "update";
        case Mode::Decrypt: return "decrypt";
    }
    return "";
}

std::unique_ptr<EngineDocument> Open(const std::string &path, const std::string &password) {
    const tavro::DynStringPtr pw = password.empty() ? nullptr : tavro::MakeDynString(password.c_str());
    auto doc = std::make_unique<EngineDocument>(DynString::fromCStr(path.c_str()), pw.get(), pw.get(), nullptr);
    return doc;
}

std::string Read(const std::string &path) {
    std::string s;
    ReadFileBytes(path, &s);
    return s;
}

// The value every update sets on the catalog.
constexpr const char *kEditKey = "TavroEdit";
constexpr const char *kEditText = "edited";

// Writes in to out in the given mode; gives the writer's result.
int Produce(Mode mode, const std::string &in, const std::string &out, const std::string &password) {
    if (mode == Mode::Update) {
        auto w = std::make_unique<XTavroIncrementalWriter>(int32_t(Read(in).size()));
        int r = w->AttachDocument(Open(in, password).release());
        if (r != xwOk) return r;
        XRefTable *x = w->getDocument()->getXRef();
        XPDObj *catalog = w->EditObject(x->getRootNum(), x->getRootGen());
        if (!catalog || !catalog->value.isDict()) return -1;
        catalog->value.getDict()->set(kEditKey, tavro::StringValue(kEditText, 6));
        return w->SaveToFile(out.c_str());
    }
    XTavroWriter w;
    int r = w.AttachDocument(Open(in, password).release());
    if (r != xwOk) return r;
    if (mode == Mode::Decrypt) w.RemoveSecurity();
    if (mode == Mode::Compact) {
        w.compact = w.useXRefStream = w.useObjectStreams = w.renumber = true;
        w.compressPlainStreams = 1;
    }
    return w.WriteToFile(out.c_str());
}

std::string PasswordArg(const char *flag, const std::string &password) {
    return password.empty() ? "" : std::string(flag) + ShellQuote(password) + " ";
}

// qpdf's complaints (empty when clean).
std::string QpdfProblems(const std::string &path, const std::string &password) {
    std::string out;
    const int status =
        RunTool("qpdf --check " + PasswordArg("--password=", password) + ShellQuote(path) + " 2>&1", &out);
    return status == 0 && out.find("WARNING") == std::string::npos ? "" : out;
}

// How badly qpdf judges a file: its warnings, or 1000 when it fails.
int QpdfSeverity(const std::string &path, const std::string &password) {
    constexpr int kFailed = 1000;
    std::string out;
    const int status =
        RunTool("qpdf --check " + PasswordArg("--password=", password) + ShellQuote(path) + " 2>&1", &out);
    if (status != 0 && status != 3) return kFailed;
    int warnings = 0;
    for (size_t at = out.find("WARNING"); at != std::string::npos; at = out.find("WARNING", at + 1)) ++warnings;
    return warnings;
}

// The page count mutool reports, -1 when it cannot open the file.
int MutoolPages(const std::string &path, const std::string &password) {
    std::string out;
    if (RunTool("mutool info " + PasswordArg("-p ", password) + ShellQuote(path) + " 2>/dev/null", &out) != 0)
        return -1;
    const size_t at = out.find("Pages: ");
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 7);
}

// Page 1 drawn by mutool at 50 dpi in gray; empty when it fails.
std::string MutoolPage1(const TempDir &dir, const std::string &path, const std::string &password) {
    const std::string image = dir.file("page.pgm");
    std::string out;
    RunTool("rm -f " + ShellQuote(image) + "; mutool draw -q -r 50 -c gray " + PasswordArg("-p ", password) + "-o " +
                ShellQuote(image) + " " + ShellQuote(path) + " 1 2>&1",
            &out);
    return Read(image);
}

// Mean absolute difference of two PGM files of the same size (255 when
// they differ in size or either is missing).
double Difference(const std::string &a, const std::string &b) {
    if (a.empty() || a.size() != b.size()) return 255;
    // Both have the same header: the pixels are the tail after it.
    const size_t header = a.find("255\n");
    if (header == std::string::npos || a.compare(0, header, b, 0, header) != 0) return 255;
    double sum = 0;
    size_t n = 0;
    for (size_t i = header + 4; i < a.size(); ++i, ++n) sum += std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i])));
    return n ? sum / double(n) : 0;
}

// A value of the catalog as mutool shows it.
std::string MutoolCatalogValue(const std::string &path, const std::string &password, const char *key) {
    std::string out;
    RunTool("mutool show " + PasswordArg("-p ", password) + ShellQuote(path) + " trailer/Root/" + key + " 2>/dev/null",
            &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

struct FaultFile {
    const char *name;
    std::string bytes;
    std::string password;
    // Further checks on an output, read by our engine.
    std::function<void(Mode, EngineDocument *, const std::string &bytes)> check;
    std::vector<Mode> modes = {Mode::Plain, Mode::Compact, Mode::Update};
    // An encrypted fixture's owner password; with password as the user's,
    // each must open the outputs in the reference tools as what it is.
    std::string owner = {};
};

// Whether qpdf takes password as the document's user or owner password.
bool QpdfTakesPassword(const std::string &path, const std::string &password, const char *kind) {
    std::string out;
    RunTool("qpdf --show-encryption " + PasswordArg("--password=", password) + ShellQuote(path) + " 2>/dev/null", &out);
    return out.find(std::string("Supplied password is ") + kind + " password") != std::string::npos;
}

// Checks one fixture through every mode.
void CheckRewrites(const FaultFile &f) {
    SCOPED_TRACE(f.name);
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", f.bytes);
    auto source = Open(in, f.password);
    ASSERT_TRUE(source->isOk());
    const int pages = source->getPageCount();
    source.reset();
    const bool sourceClean = QpdfProblems(in, f.password).empty();
    const int toolPages = MutoolPages(in, f.password);
    const std::string image = MutoolPage1(dir, in, f.password);
    // The encrypted fixtures open elsewhere with their user password.
    if (!f.owner.empty()) {
        EXPECT_GE(toolPages, 1);
    }
    for (Mode mode : f.modes) {
        SCOPED_TRACE(ModeName(mode));
        const std::string out = dir.file(std::string(ModeName(mode)) + ".pdf");
        ASSERT_EQ(Produce(mode, in, out, f.password), xwOk);
        const std::string password = mode == Mode::Decrypt ? "" : f.password;
        auto doc = Open(out, password);
        ASSERT_TRUE(doc->isOk());
        EXPECT_EQ(doc->getPageCount(), pages);
        const std::string bytes = Read(out);
        if (f.check) f.check(mode, doc.get(), bytes);
        if (mode == Mode::Update) {
            ScopedValue catalog, edit;
            doc->getXRef()->fetch(doc->getXRef()->getRootNum(), doc->getXRef()->getRootGen(), &catalog);
            catalog->dictGetResolved(kEditKey, &edit);
            EXPECT_TRUE(edit->isString() && edit->getString()->toStdString() == kEditText);
        }
        if (sourceClean) {
            EXPECT_EQ(QpdfProblems(out, password), "");
        } else {
            EXPECT_LE(QpdfSeverity(out, password), QpdfSeverity(in, f.password));
        }
        if (toolPages >= 0) {
            EXPECT_EQ(MutoolPages(out, password), toolPages);
            EXPECT_LE(Difference(MutoolPage1(dir, out, password), image), 1.0);
        }
        if (mode == Mode::Update) {
            EXPECT_EQ(MutoolCatalogValue(out, password, kEditKey), "(edited)");
        }
        if (!f.owner.empty() && mode != Mode::Decrypt) {
            EXPECT_TRUE(QpdfTakesPassword(out, f.password, "user"));
            EXPECT_TRUE(QpdfTakesPassword(out, f.owner, "owner"));
            EXPECT_EQ(MutoolPages(out, f.owner), toolPages);
            // Without a password the outputs stay closed.
            EXPECT_EQ(MutoolPages(out, ""), -1);
        }
    }
}

// Page content that draws: a black bar and a word.
constexpr const char *kContent = "0 g 10 10 180 30 re f BT /F1 24 Tf 20 100 Td (Hello) Tj ET";
constexpr const char *kFont = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

// ---------------------------------------------------------------------------
// Object numbers far apart

TEST(RewriteFaultsReference, ObjectNumbersFarApartAndNoTable) {
    REQUIRE_TOOL("mutool", "qpdf");
    // Objects 1-3 and 2147483647, no cross-reference data at all.
    const std::string bytes = "%PDF-1.4\n"
                              "1 0 obj<</Type/Catalog/Pages 2 0 R/Far 2147483647 0 R>>endobj\n"
                              "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                              "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n"
                              "2147483647 0 obj(far)endobj\n"
                              "trailer<</Root 1 0 R>>\n%%EOF\n";
    CheckRewrites({"far numbers", bytes, "", [](Mode, EngineDocument *doc, const std::string &) {
                       ScopedValue catalog, far;
                       doc->getXRef()->fetch(doc->getXRef()->getRootNum(), doc->getXRef()->getRootGen(), &catalog);
                       catalog->dictGetResolved("Far", &far);
                       EXPECT_TRUE(far->isString() && far->getString()->toStdString() == "far");
                   }});
}

// A catalog entry as our engine reads it: a string's text, else the
// value's type name; numbers through CatalogNumber.
std::string CatalogText(EngineDocument *doc, const char *key) {
    ScopedValue catalog, v;
    doc->getXRef()->fetch(doc->getXRef()->getRootNum(), doc->getXRef()->getRootGen(), &catalog);
    catalog->dictGetResolved(key, &v);
    return v->isString() ? v->getString()->toStdString() : v->getTypeName();
}

double CatalogNumber(EngineDocument *doc, const char *key) {
    ScopedValue catalog, v;
    doc->getXRef()->fetch(doc->getXRef()->getRootNum(), doc->getXRef()->getRootGen(), &catalog);
    catalog->dictGetResolved(key, &v);
    return v->isNumber() ? v->getNum() : -1;
}

// A one-page document drawing kContent with kFont as /F1 at object 5;
// catalog entries may be added.
PdfBuilder OnePage(const std::string &catalogExtra = "") {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + ">>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R"
                  " /Resources << /Font << /F1 5 0 R >> >> >>");
    b.addStreamAt(4, 0, "", kContent);
    b.addObjectAt(5, 0, kFont);
    b.setTrailer("Root", "1 0 R");
    return b;
}

// ---------------------------------------------------------------------------
// Numbers an earlier revision gave its cross-reference stream

// Page 1's font F1 is still the Helvetica object of the fixture.
void PageFontIsHelvetica(Mode, EngineDocument *doc, const std::string &) {
    const ObjRef *ref = doc->getCatalog()->getPageRef(1);
    ASSERT_NE(ref, nullptr);
    ScopedValue page, res, fonts, f1, base;
    doc->getXRef()->fetch(ref->num, ref->gen, &page);
    page->dictGetResolved("Resources", &res);
    res->dictGetResolved("Font", &fonts);
    fonts->dictGetResolved("F1", &f1);
    ASSERT_TRUE(f1->isDict());
    f1->dictGetResolved("BaseFont", &base);
    EXPECT_TRUE(base->isName("Helvetica"));
}

TEST(RewriteFaultsReference, NumberOfAnOlderCrossReferenceStream) {
    REQUIRE_TOOL("mutool", "qpdf");
    // The first revision's cross-reference stream is object 6; the update
    // gives 6 to the page's font.
    PdfBuilder b = OnePage();
    b.setXRefForm(XRefForm::Stream);
    b.beginUpdate();
    b.setXRefForm(XRefForm::Table);
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R"
                  " /Resources << /Font << /F1 7 0 R >> >> >>");
    b.addObjectAt(7, 0, kFont);
    // The builder numbers its stream 8: it is made 7 (same length, same
    // offsets), so the older stream's header names the font's number.
    b.replaceAll("\n8 0 obj\n<< /Type /XRef", "\n7 0 obj\n<< /Type /XRef");
    CheckRewrites({"older xref stream number", b.build(), "", PageFontIsHelvetica});
}

TEST(RewriteFaultsReference, NumberOfAnOlderObjectStream) {
    REQUIRE_TOOL("mutool", "qpdf");
    // The first revision keeps the catalog, the page tree and the font in
    // object stream 7; the update writes them plainly and gives 7 to the
    // page's font.
    PdfBuilder b;
    b.setXRefForm(XRefForm::Stream);
    b.compressStructures(false);
    b.addCompressedObjectAt(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addCompressedObjectAt(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R"
                  " /Resources << /Font << /F1 5 0 R >> >> >>");
    b.addStreamAt(4, 0, "", kContent);
    b.addCompressedObjectAt(5, kFont);
    b.setTrailer("Root", "1 0 R");
    b.beginUpdate();
    b.setXRefForm(XRefForm::Table);
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R"
                  " /Resources << /Font << /F1 7 0 R >> >> >>");
    b.addObjectAt(5, 0, kFont);
    b.addObjectAt(7, 0, kFont);
    // The builder numbers the object stream 8: it is made 7 in its header
    // and in the older rows of its members (type 2, stream, index).
    b.replaceAll("\n8 0 obj\n<< /Type /ObjStm", "\n7 0 obj\n<< /Type /ObjStm");
    for (char index = 0; index < 3; ++index)
        b.replaceAll(std::string("\x02\x00\x00\x00\x08\x00", 6) + index,
                     std::string("\x02\x00\x00\x00\x07\x00", 6) + index);
    const std::string bytes = b.build();
    ASSERT_NE(bytes.find("\n7 0 obj\n<< /Type /ObjStm"), std::string::npos);
    ASSERT_NE(bytes.find(std::string("\x02\x00\x00\x00\x07\x00\x02", 7)), std::string::npos);
    ASSERT_EQ(bytes.find(std::string("\x02\x00\x00\x00\x08\x00", 6)), std::string::npos);
    CheckRewrites({"older object stream number", bytes, "", PageFontIsHelvetica});
}

// ---------------------------------------------------------------------------
// Encryption

// A one-page document enciphered with Rc4Security: the content stream and
// an Info title; encryptEntry is the trailer's /Encrypt value (a direct
// dictionary or a reference to object 9, which then holds dictionaryText).
std::string EncryptedOnePage(const Rc4Security &sec, const std::string &encryptEntry, const std::string &object9,
                             bool withId, bool stringsPlain = false) {
    PdfBuilder b = OnePage();
    b.addStreamAt(4, 0, "", sec.crypt(4, 0, kContent));
    b.addObjectAt(6, 0, "<< /Title " + (stringsPlain ? "(Secret title)" : sec.string(6, 0, "Secret title")) + " >>");
    if (!object9.empty()) b.addObjectAt(9, 0, object9);
    b.setTrailer("Info", "6 0 R");
    b.setTrailer("Encrypt", encryptEntry);
    if (withId) b.setTrailer("ID", sec.idEntry());
    return b.build();
}

// The passwords of the encrypted fixtures.
constexpr const char *kUser = "user";
constexpr const char *kOwner = "owner";

// An encrypted fixture: opened with the user password, checked with both.
FaultFile Encrypted(FaultFile f) {
    f.password = kUser;
    f.owner = kOwner;
    return f;
}

// The Info title as our engine reads it.
void ExpectTitle(EngineDocument *doc) {
    ScopedValue info, title;
    doc->getXRef()->getTrailerDict()->dictGetResolved("Info", &info);
    info->dictGetResolved("Title", &title);
    EXPECT_TRUE(title->isString() && title->getString()->toStdString() == "Secret title");
}

TEST(RewriteFaultsReference, EncryptionDictionaryInTheTrailer) {
    REQUIRE_TOOL("mutool", "qpdf");
    const Rc4Security sec("0123456789abcdef", -4, true, kUser);
    const std::string direct = sec.dictionary("StdCF", "StdCF", "", "-4");
    CheckRewrites(Encrypted({"direct Encrypt",
                             EncryptedOnePage(sec, direct, "", true),
                             "",
                             [](Mode mode, EngineDocument *doc, const std::string &bytes) {
                                 ExpectTitle(doc);
                                 EXPECT_EQ(doc->getXRef()->isEncrypted(), mode != Mode::Decrypt);
                                 if (mode == Mode::Decrypt) {
                                     EXPECT_EQ(bytes.find("/Encrypt"), std::string::npos);
                                 }
                             },
                             {Mode::Plain, Mode::Compact, Mode::Update, Mode::Decrypt}}));
}

TEST(RewriteFaultsReference, EncryptedWithoutIdentifier) {
    REQUIRE_TOOL("mutool", "qpdf");
    // The key was made over an empty identifier and the file has no /ID.
    const Rc4Security sec("", -4, true, kUser);
    CheckRewrites(Encrypted({"no ID", EncryptedOnePage(sec, "9 0 R", sec.dictionary("StdCF", "StdCF", "", "-4"), false),
                             "", [](Mode, EngineDocument *doc, const std::string &) {
                                 ExpectTitle(doc);
                                 EXPECT_TRUE(doc->getXRef()->isEncrypted());
                             }}));
}

TEST(RewriteFaultsReference, EncryptionDictionaryWithIndirectParts) {
    REQUIRE_TOOL("mutool", "qpdf");
    const Rc4Security sec("0123456789abcdef", -4, true, kUser);
    std::string dict = sec.dictionary("StdCF", "StdCF", "", "-4");
    const std::string filters = "/CF << /StdCF << /CFM /V2 /Length 16 >> >>";
    dict.replace(dict.find(filters), filters.size(), "/CF 10 0 R");
    // Object 10, the crypt filters, goes in as one more object.
    PdfBuilder b = OnePage();
    b.addStreamAt(4, 0, "", sec.crypt(4, 0, kContent));
    b.addObjectAt(6, 0, "<< /Title " + sec.string(6, 0, "Secret title") + " >>");
    b.addObjectAt(9, 0, dict);
    b.addObjectAt(10, 0, "<< /StdCF << /CFM /V2 /Length 16 >> >>");
    b.setTrailer("Info", "6 0 R");
    b.setTrailer("Encrypt", "9 0 R");
    b.setTrailer("ID", sec.idEntry());
    CheckRewrites(Encrypted({"indirect CF", b.build(), "", [](Mode, EngineDocument *doc, const std::string &) {
                                 ExpectTitle(doc);
                                 EXPECT_TRUE(doc->getXRef()->isEncrypted());
                             }}));
}

constexpr const char *kAttached = "attached bytes";

// A one-page document with an attachment (file specification 7, embedded
// file 8), each kind enciphered with the filter named for it (Identity:
// in the clear; attachments follow the streams without eff).
std::string AttachedOnePage(const Rc4Security &sec, const std::string &stmF, const std::string &strF,
                            const std::string &eff) {
    auto stream = [&](int num, const std::string &plain, const std::string &filter) {
        return filter == "Identity" ? plain : sec.crypt(num, 0, plain);
    };
    auto string = [&](int num, const std::string &plain) {
        return strF == "Identity" ? "(" + plain + ")" : sec.string(num, 0, plain);
    };
    PdfBuilder b = OnePage("/Names << /EmbeddedFiles << /Names [" + string(1, "a.txt") + " 7 0 R] >> >> ");
    b.addStreamAt(4, 0, "", stream(4, kContent, stmF));
    b.addObjectAt(6, 0, "<< /Title " + string(6, "Secret title") + " >>");
    b.addObjectAt(7, 0, "<< /Type /Filespec /F " + string(7, "a.txt") + " /EF << /F 8 0 R >> >>");
    b.addStreamAt(8, 0, "/Type /EmbeddedFile", stream(8, kAttached, eff.empty() ? stmF : eff));
    b.addObjectAt(9, 0, sec.dictionary(stmF, strF, eff, "-4"));
    b.setTrailer("Info", "6 0 R");
    b.setTrailer("Encrypt", "9 0 R");
    b.setTrailer("ID", sec.idEntry());
    return b.build();
}

// The attachment's bytes as our engine reads them.
std::string AttachmentBytes(EngineDocument *doc) {
    ScopedValue catalog, names, files, list, spec, ef, file;
    doc->getXRef()->fetch(doc->getXRef()->getRootNum(), doc->getXRef()->getRootGen(), &catalog);
    catalog->dictGetResolved("Names", &names);
    names->dictGetResolved("EmbeddedFiles", &files);
    files->dictGetResolved("Names", &list);
    if (!list->isArray() || list->arrayGetLength() < 2) return "";
    list->arrayGetResolved(1, &spec);
    spec->dictGetResolved("EF", &ef);
    ef->dictGetResolved("F", &file);
    return file->isStream() ? ReadAll(file->getStream()) : "";
}

TEST(RewriteFaultsReference, CryptFiltersPerKind) {
    REQUIRE_TOOL("mutool", "qpdf");
    struct Case {
        const char *name;
        const char *stmF, *strF, *eff;
    };
    const Case kCases[] = {
        {"identity strings", "StdCF", "Identity", ""},
        {"attachments only", "Identity", "Identity", "StdCF"},
        {"plain attachments", "StdCF", "StdCF", "Identity"},
    };
    const Rc4Security sec("0123456789abcdef", -4, true, kUser);
    for (const Case &c : kCases) {
        const bool plainStrings = std::string(c.strF) == "Identity";
        const bool plainStreams = std::string(c.stmF) == "Identity";
        const bool plainAttachment = std::string(*c.eff ? c.eff : c.stmF) == "Identity";
        CheckRewrites(Encrypted({c.name, AttachedOnePage(sec, c.stmF, c.strF, c.eff), "",
                                 [&](Mode mode, EngineDocument *doc, const std::string &bytes) {
                                     ExpectTitle(doc);
                                     EXPECT_EQ(AttachmentBytes(doc), kAttached);
                                     // Compacted, objects and streams are packed and compressed.
                                     if (mode == Mode::Compact) return;
                                     EXPECT_EQ(bytes.find("(Secret title)") != std::string::npos, plainStrings);
                                     EXPECT_EQ(bytes.find(kContent) != std::string::npos, plainStreams);
                                     EXPECT_EQ(bytes.find(kAttached) != std::string::npos, plainAttachment);
                                 }}));
    }
}

TEST(RewriteFaultsReference, PermissionsBeyondThirtyTwoBitsStayIntegers) {
    REQUIRE_TOOL("mutool", "qpdf");
    // /P written as its unsigned 32-bit value, as some producers do.
    const Rc4Security sec("0123456789abcdef", -4, true, kUser);
    CheckRewrites(Encrypted({"unsigned P",
                             EncryptedOnePage(sec, "9 0 R", sec.dictionary("StdCF", "StdCF", "", "4294967292"), true),
                             "", [](Mode mode, EngineDocument *doc, const std::string &bytes) {
                                 ExpectTitle(doc);
                                 EXPECT_EQ(bytes.find("4294967292.0"), std::string::npos);
                             }}));
}

// ---------------------------------------------------------------------------
// Values

TEST(RewriteFaultsReference, MissingValuesReadAsNull) {
    REQUIRE_TOOL("mutool", "qpdf");
    PdfBuilder b = OnePage("/Empty 6 0 R /Open << /K 1 /Something >> /Last 7 0 R /Trailing ");
    b.addObjectAt(6, 0, "");
    b.addObjectAt(7, 0, "(last)");
    // "/Trailing >>": the key has no value.
    CheckRewrites({"missing values", b.build(), "", [](Mode, EngineDocument *doc, const std::string &bytes) {
                       EXPECT_EQ(CatalogText(doc, "Empty"), "null");
                       EXPECT_EQ(CatalogText(doc, "Pages"), "dictionary");
                       EXPECT_EQ(CatalogText(doc, "Last"), "last");
                       EXPECT_EQ(bytes.find(" endobj\n"), std::string::npos);
                   }});
    // The same in an object stream, where a keyword would end the stream's
    // objects for other readers.
    PdfBuilder packed;
    packed.setXRefForm(XRefForm::Stream);
    packed.addCompressedObjectAt(1, "<< /Type /Catalog /Pages 2 0 R /Open << /K 1 /Something >> /Last 7 0 R >>");
    packed.addCompressedObjectAt(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    packed.addObjectAt(3, 0,
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R"
                       " /Resources << /Font << /F1 5 0 R >> >> >>");
    packed.addStreamAt(4, 0, "", kContent);
    packed.addCompressedObjectAt(5, kFont);
    packed.addCompressedObjectAt(7, "(last)");
    packed.setTrailer("Root", "1 0 R");
    CheckRewrites({"missing values, packed", packed.build(), "", [](Mode, EngineDocument *doc, const std::string &) {
                       EXPECT_EQ(CatalogText(doc, "Last"), "last");
                   }});
}

TEST(RewriteFaultsReference, StaleGenerationReadsAsNull) {
    REQUIRE_TOOL("mutool", "qpdf");
    // The content is object 4 generation 1; the catalog names it first with
    // the old generation.
    PdfBuilder b = OnePage("/Stale 4 0 R ");
    b.addStreamAt(4, 1, "", kContent);
    b.replaceAll("/Contents 4 0 R", "/Contents 4 1 R");
    CheckRewrites({"stale generation", b.build(), "", [](Mode, EngineDocument *doc, const std::string &) {
                       EXPECT_EQ(CatalogText(doc, "Stale"), "null");
                   }});
}

TEST(RewriteFaultsReference, NumbersKeepTheirValue) {
    REQUIRE_TOOL("mutool", "qpdf");
    PdfBuilder b = OnePage("/Tiny 0.000001 /Wide 4294967292 /Whole 12.0 /Fine 0.123456789 ");
    CheckRewrites({"numbers", b.build(), "", [](Mode, EngineDocument *doc, const std::string &bytes) {
                       EXPECT_DOUBLE_EQ(CatalogNumber(doc, "Tiny"), 0.000001);
                       EXPECT_DOUBLE_EQ(CatalogNumber(doc, "Wide"), 4294967292.0);
                       EXPECT_DOUBLE_EQ(CatalogNumber(doc, "Fine"), 0.123456789);
                       EXPECT_EQ(bytes.find("4294967292.0"), std::string::npos);
                   }});
}

TEST(RewriteFaultsReference, NameWithALoneHashDigit) {
    REQUIRE_TOOL("mutool", "qpdf");
    // "/Im#1 7 0 R": the image keeps its name and its reference.
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R"
                  " /Resources << /XObject << /Im#1 7 0 R >> >> >>");
    b.addStreamAt(4, 0, "", "q 180 0 0 180 10 10 cm /Im#1 Do Q");
    b.addStreamAt(7, 0, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  std::string("\x00\xff\xff\x00", 4));
    b.setTrailer("Root", "1 0 R");
    CheckRewrites({"name with #1", b.build(), "", nullptr});
}

// ---------------------------------------------------------------------------
// Reconstruction

TEST(RewriteFaultsReference, StreamEndWithoutLineEndAfterReconstruction) {
    REQUIRE_TOOL("mutool", "qpdf");
    // No table: the file is reconstructed. The content's data runs straight
    // into "endstream"; the next object holds a second stream. Its Length is
    // right, missing or too long: the data ends at that "endstream" each time.
    const std::string shortData = kContent;
    // Long enough for the "endstream" to straddle the search's 4096-byte reads.
    const std::string longData = shortData + std::string(4092 - shortData.size(), ' ');
    // Bytes of white space that start the line of "endstream" (the last
    // bytes of binary data) are data too.
    const std::string spacedData = shortData + "\n \t\f";
    const struct {
        const char *name;
        std::string length;
        const std::string &data;
    } cases[] = {
        {"white space before endstream", "/Length " + std::to_string(spacedData.size()), spacedData},
        {"right length", "/Length " + std::to_string(shortData.size()), shortData},
        {"no length", "", shortData},
        {"length too long", "/Length " + std::to_string(shortData.size() + 40), shortData},
        {"no length, long data", "", longData},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string &content = c.data;
        std::string bytes = "%PDF-1.4\n"
                            "1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                            "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                            "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Contents 4 0 R"
                            "/Resources<</Font<</F1 5 0 R>>>>/Extra 6 0 R>>endobj\n"
                            "4 0 obj<<" +
                            c.length + ">>stream\n" + content +
                            "endstream endobj\n"
                            "5 0 obj" +
                            kFont +
                            "endobj\n"
                            "6 0 obj<</Length 5>>stream\nfifth\nendstream\nendobj\n"
                            "trailer<</Root 1 0 R>>\n%%EOF\n";
        CheckRewrites({c.name, bytes, "", [&](Mode, EngineDocument *doc, const std::string &out) {
                           const ObjRef *ref = doc->getCatalog()->getPageRef(1);
                           ASSERT_NE(ref, nullptr);
                           ScopedValue page, s, extra;
                           doc->getXRef()->fetch(ref->num, ref->gen, &page);
                           page->dictGetResolved("Contents", &s);
                           ASSERT_TRUE(s->isStream());
                           EXPECT_EQ(ReadAll(s->getStream()), content);
                           page->dictGetResolved("Extra", &extra);
                           ASSERT_TRUE(extra->isStream());
                           EXPECT_EQ(ReadAll(extra->getStream()), "fifth");
                           EXPECT_LT(out.size(), 3 * bytes.size());
                       }});
    }
}

TEST(RewriteFaultsReference, CrossReferenceStreamFoundByReconstruction) {
    REQUIRE_TOOL("mutool", "qpdf");
    // startxref points nowhere: the scan finds the cross-reference stream,
    // which is structure, not an object to copy.
    PdfBuilder b = OnePage();
    b.setXRefForm(XRefForm::Stream);
    b.setStartXRef(12);
    CheckRewrites(
        {"reconstructed xref stream", b.build(), "", [](Mode mode, EngineDocument *doc, const std::string &out) {
             EXPECT_EQ(doc->getPageCount(), 1);
             if (mode == Mode::Plain) {
                 EXPECT_EQ(out.find("/XRef"), std::string::npos);
             }
         }});
}

TEST(RewriteFaultsReference, DeepPageTree) {
    REQUIRE_TOOL("mutool", "qpdf");
    // 300 levels of page tree nodes above the one page.
    PdfBuilder b;
    constexpr int kLevels = 300;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 10 0 R >>");
    for (int i = 0; i < kLevels; ++i) {
        const int num = 10 + i;
        const std::string parent = i == 0 ? "" : " /Parent " + std::to_string(num - 1) + " 0 R";
        b.addObjectAt(num, 0, "<< /Type /Pages /Kids [" + std::to_string(num + 1) + " 0 R] /Count 1" + parent + " >>");
    }
    b.addObjectAt(10 + kLevels, 0,
                  "<< /Type /Page /Parent " + std::to_string(9 + kLevels) +
                      " 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>");
    b.addStreamAt(4, 0, "", kContent);
    b.addObjectAt(5, 0, kFont);
    b.setTrailer("Root", "1 0 R");
    CheckRewrites({"deep page tree", b.build(), "",
                   [](Mode, EngineDocument *doc, const std::string &) { EXPECT_EQ(doc->getPageCount(), 1); }});
}

// A file that lost its top page-tree node (the other tools open it with no
// page): the rewrites and an update hold the rebuilt node, so they open
// everywhere with the pages in order.
TEST(RewriteFaultsReference, ALostPageTreeNodeIsWrittenRebuilt) {
    REQUIRE_TOOL("mutool", "qpdf");
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", LostPagesNodeDocument());
    for (Mode mode : {Mode::Plain, Mode::Compact, Mode::Update}) {
        SCOPED_TRACE(ModeName(mode));
        const std::string out = dir.file(std::string(ModeName(mode)) + ".pdf");
        ASSERT_EQ(Produce(mode, in, out, ""), xwOk);
        EXPECT_EQ(QpdfProblems(out, ""), "");
        EXPECT_EQ(MutoolPages(out, ""), 3);
        std::string text;
        RunTool("mutool draw -q -F txt " + ShellQuote(out) + " 2>/dev/null", &text);
        EXPECT_NE(text.find("First"), std::string::npos) << text;
        EXPECT_LT(text.find("First"), text.find("Second")) << text;
        EXPECT_LT(text.find("Second"), text.find("Third")) << text;
    }
}

// A file cut short inside a Flate stream: the rewrites write what decodes
// of it, so the output decodes cleanly and keeps the text that was there.
TEST(RewriteFaultsReference, AStreamCutShortIsWrittenAsWhatDecodes) {
    REQUIRE_TOOL("mutool", "qpdf");
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", CutShortDocument());
    for (Mode mode : {Mode::Plain, Mode::Compact}) {
        SCOPED_TRACE(ModeName(mode));
        const std::string out = dir.file(std::string(ModeName(mode)) + ".pdf");
        ASSERT_EQ(Produce(mode, in, out, ""), xwOk);
        EXPECT_EQ(QpdfProblems(out, ""), "");
        std::string text;
        RunTool("mutool draw -q -F txt " + ShellQuote(out) + " 2>/dev/null", &text);
        EXPECT_NE(text.find("Kept words"), std::string::npos) << text;
    }
}

TEST(RewriteFaultsReference, BytesBeforeTheHeaderStay) {
    REQUIRE_TOOL("mutool", "qpdf");
    const std::string prefix = "garbage before the header\n" + std::string(100, 'x') + "\n";
    const std::string bytes = prefix + OnePage().build();
    CheckRewrites({"leading bytes", bytes, "", [&](Mode mode, EngineDocument *, const std::string &out) {
                       if (mode == Mode::Update) {
                           EXPECT_EQ(out.compare(0, bytes.size(), bytes), 0);
                       }
                   }});
}

}  // namespace
