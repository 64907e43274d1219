#include "document/EngineDocument.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/DynStringPtr.h"
#include "core/FileStream.h"
#include "core/PasswordPrompt.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/Rc4Security.h"
#include "support/engine/StreamTestSupport.h"

using tavro::test::EngineMessages;
using tavro::test::OpenPdfBytes;
using tavro::test::OpenPdfFile;
using tavro::test::PdfBuilder;
using tavro::test::TempDir;

namespace {

const char kDamaged[] = "PDF file is damaged - attempting to reconstruct xref table...";

// Counts prompts and answers each with the next scripted text (none: cancel).
class ScriptedPrompt {
public:
    explicit ScriptedPrompt(std::vector<std::optional<std::u16string>> a) : answers(std::move(a)) {
        tavro::SetPasswordPromptHook(&ScriptedPrompt::answer, this);
    }
    ~ScriptedPrompt() { tavro::SetPasswordPromptHook(nullptr, nullptr); }
    int calls = 0;

private:
    static bool answer(void *data, const std::u16string &, std::u16string *password) {
        auto *self = static_cast<ScriptedPrompt *>(data);
        const size_t i = size_t(self->calls++);
        if (i >= self->answers.size() || !self->answers[i]) return false;
        *password = *self->answers[i];
        return true;
    }
    std::vector<std::optional<std::u16string>> answers;
};

TEST(EngineDocumentHeader, JunkMissingHeaderAndVersions) {
    const std::string good = PdfBuilder::minimalDocument(2, "0 0 m 10 10 l S");
    struct Case {
        const char *name;
        std::string bytes;
        double version;
        const char *warning;  // or null
    } cases[] = {
        // Offsets stay those of the data after the header.
        {"junk before header", std::string(100, 'x') + good, 1.7, nullptr},
        {"no header",
         [&] {
             std::string b = good;
             b.replace(0, 5, "%XYZ-");
             return b;
         }(),
         0, "May not be a PDF file (continuing anyway)"},
        {"version 2.0",
         [] {
             PdfBuilder b;
             b.setVersion("2.0");
             b.addPageTree(1, "");
             return b.build();
         }(),
         2.0, "PDF version 2.0 -- pellix supports version 1.7 (continuing anyway)"},
        {"version token not a number",
         [&] {
             std::string b = good;
             b.replace(5, 3, "abc");
             return b;
         }(),
         0, "PDF version abc -- pellix supports version 1.7 (continuing anyway)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineMessages msgs;
        auto doc = OpenPdfBytes(c.bytes);
        ASSERT_TRUE(doc->isOk()) << msgs.joined();
        EXPECT_EQ(doc->getErrorCode(), 0);
        EXPECT_DOUBLE_EQ(doc->getPDFVersion(), c.version);
        EXPECT_FALSE(doc->getXRef()->isRebuilt()) << msgs.joined();
        EXPECT_FALSE(msgs.has(kDamaged));
        if (c.warning) {
            EXPECT_EQ(msgs.count(c.warning), 1) << msgs.joined();
        } else {
            EXPECT_TRUE(msgs.all().empty()) << msgs.joined();
        }
        EXPECT_GE(doc->getPageCount(), 1);
    }
}

TEST(EngineDocumentHeader, HeaderFoundAfterJunkMovesTheStart) {
    auto doc = OpenPdfBytes(std::string(100, '\n') + PdfBuilder::minimalDocument(1, ""));
    ASSERT_TRUE(doc->isOk());
    EXPECT_EQ(doc->getBaseStream()->getStart(), 100);
}

TEST(EngineDocumentOpen, DamagedXrefIsReconstructed) {
    PdfBuilder b;
    b.addPageTree(3, "");
    b.corruptXrefOffsets(7);
    EngineMessages msgs;
    auto doc = OpenPdfBytes(b.build());
    ASSERT_TRUE(doc->isOk()) << msgs.joined();
    EXPECT_TRUE(doc->getXRef()->isRebuilt());
    EXPECT_EQ(doc->getPageCount(), 3);
    EXPECT_EQ(msgs.count(kDamaged), 1) << msgs.joined();
}

TEST(EngineDocumentOpen, ErrorCodes) {
    TempDir dir;
    {
        EngineMessages msgs;
        const std::string path = dir.file("missing.pdf");
        EngineDocument doc(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
        EXPECT_FALSE(doc.isOk());
        EXPECT_EQ(doc.getErrorCode(), docErrOpenFile);
        EXPECT_TRUE(msgs.has("Couldn't open file '" + path + "'")) << msgs.joined();
        EXPECT_EQ(doc.getCatalog(), nullptr);
    }
    {
        EngineMessages msgs;
        auto doc = OpenPdfFile(dir, "This is a plain text file, not a PDF.\n");
        EXPECT_FALSE(doc->isOk());
        EXPECT_EQ(doc->getErrorCode(), docErrXRef);
        EXPECT_TRUE(msgs.has("Couldn't read xref table")) << msgs.joined();
    }
    {
        // Retried once with reconstruction, then given up.
        PdfBuilder b;
        const int root = b.addObject("42");
        b.setTrailer("Root", std::to_string(root) + " 0 R");
        EngineMessages msgs;
        auto doc = OpenPdfBytes(b.build());
        EXPECT_FALSE(doc->isOk());
        EXPECT_EQ(doc->getErrorCode(), docErrCatalog);
        EXPECT_EQ(msgs.count("Couldn't read page catalog"), 2) << msgs.joined();
        EXPECT_EQ(msgs.count(kDamaged), 1);
        EXPECT_TRUE(msgs.has("Catalog object is wrong type (integer)"));
    }
}

TEST(EngineDocumentOpen, FileIdentifiersAndStreamName) {
    PdfBuilder b;
    b.addPageTree(1, "");
    b.setTrailer("ID", "[<0102ff> (second)]");
    auto doc = OpenPdfBytes(b.build());
    ASSERT_TRUE(doc->isOk());
    ASSERT_NE(doc->getFileId1(), nullptr);
    EXPECT_EQ(doc->getFileId1()->toStdString(), std::string("\x01\x02\xff"));
    ASSERT_NE(doc->getFileId2(), nullptr);
    EXPECT_EQ(doc->getFileId2()->toStdString(), "second");
    EXPECT_EQ(doc->getFileName(), nullptr);
}

// The encrypted fixtures come from qpdf (the reference tool).
class EngineDocumentEncryptedReference : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_TOOL("qpdf");
        const std::string plain = dir.writeFile("plain.pdf", PdfBuilder::minimalDocument(2, "0 0 m 5 5 l S"));
        for (const char *bits : {"128", "256"}) {
            std::string out;
            const std::string path = dir.file(std::string("enc") + bits + ".pdf");
            ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine({"qpdf", "--allow-weak-crypto", "--encrypt",
                                                                     "userpw", "ownerpw", bits, "--", plain, path}) +
                                               " 2>&1",
                                           &out),
                      0)
                << out;
            paths.push_back(path);
        }
    }
    std::unique_ptr<EngineDocument> open(const std::string &path, const char *password) {
        const tavro::DynStringPtr pw(password ? DynString::fromCStr(password) : nullptr);
        auto doc = std::make_unique<EngineDocument>(DynString::fromCStr(path.c_str()), pw.get(), pw.get(), nullptr);
        return doc;
    }
    TempDir dir;
    std::vector<std::string> paths;
};

TEST_F(EngineDocumentEncryptedReference, PasswordsAndPrompt) {
    for (const std::string &path : paths) {
        SCOPED_TRACE(path);
        for (const char *pw : {"userpw", "ownerpw"}) {
            auto doc = open(path, pw);
            ASSERT_TRUE(doc->isOk()) << pw;
            EXPECT_TRUE(doc->getXRef()->isEncrypted());
            EXPECT_EQ(doc->getPageCount(), 2);
            EXPECT_NE(doc->getSecurityHandler(), nullptr);
        }
        {
            // Wrong password, then the prompt is cancelled: no retry.
            ScriptedPrompt prompt({std::nullopt});
            EngineMessages msgs;
            auto doc = open(path, "wrong");
            EXPECT_FALSE(doc->isOk());
            EXPECT_EQ(doc->getErrorCode(), docErrEncrypted);
            EXPECT_EQ(prompt.calls, 1);
            EXPECT_FALSE(msgs.has(kDamaged)) << msgs.joined();
            EXPECT_TRUE(msgs.has("Incorrect password"));
        }
        {
            // Three wrong answers at the prompt.
            ScriptedPrompt prompt({u"a", u"b", u"c", u"userpw"});
            auto doc = open(path, nullptr);
            EXPECT_EQ(doc->getErrorCode(), docErrEncrypted);
            EXPECT_EQ(prompt.calls, 3);
        }
        {
            ScriptedPrompt prompt({u"nope", u"userpw"});
            auto doc = open(path, nullptr);
            EXPECT_TRUE(doc->isOk());
            EXPECT_EQ(prompt.calls, 2);
        }
    }
}

// Reads the Encrypt dictionary of a file before any key is set.
class PlainDocument : public tavro::SecuredDocument {
public:
    explicit PlainDocument(const std::string &path) {
        PDFValue none;
        none.initNull();
        stream =
            FileStream::fromNamedFile(fopen(path.c_str(), "rb"), DynString::fromCStr(path.c_str()), none).release();
        xref = new XRefTable(stream, false, nullptr);
    }
    ~PlainDocument() override {
        delete xref;
        delete stream;
    }
    XRefTable *getXRef() override { return xref; }
    const DynString *getFileName() override { return stream->getFileName(); }
    FileStream *stream;
    XRefTable *xref;
};

TEST_F(EngineDocumentEncryptedReference, HandlerOfEarlierOpeningIsReused) {
    // The renderer keeps the handler of the first opening and hands it to
    // the next opening of the same file, which then does not ask again.
    PlainDocument first(paths[0]);
    tavro::ScopedValue encrypt;
    first.xref->getTrailerDict()->dictGetResolved("Encrypt", &encrypt);
    std::unique_ptr<SecurityHandler> owned = SecurityHandler::create(&first, &encrypt.get());
    ASSERT_NE(owned, nullptr);
    SecurityHandler *handler = owned.get();
    const tavro::DynStringPtr pw(DynString::fromCStr("userpw"));
    ASSERT_TRUE(handler->authenticate(pw.get(), pw.get()));
    ScriptedPrompt prompt({});
    // The document takes the handler over.
    EngineDocument second(DynString::fromCStr(paths[0].c_str()), std::move(owned), nullptr);
    EXPECT_TRUE(second.isOk());
    EXPECT_TRUE(second.getXRef()->isEncrypted());
    EXPECT_EQ(prompt.calls, 0);
    EXPECT_EQ(second.getSecurityHandler(), handler);
    // Strings come out deciphered with the handler's key.
    EXPECT_EQ(second.getPageCount(), 2);
}

// The data of a stream object, or "<not a stream>".
std::string StreamText(XRefTable *xref, int num) {
    tavro::ScopedValue v;
    xref->fetch(num, 0, &v);
    return v->isStream() ? tavro::test::ReadAll(v->getStream()) : "<not a stream>";
}

TEST(EngineDocumentCryptFilters, EachKindOfDataUsesItsOwnFilter) {
    struct Case {
        const char *name;
        const char *stmF, *strF, *eff, *p;
        bool streams, strings, files;  // enciphered in the file
    } cases[] = {
        {"P written unsigned", "StdCF", "StdCF", "", "4294967292", true, true, true},
        {"streams only", "StdCF", "Identity", "", "-4", true, false, true},
        {"strings only", "Identity", "StdCF", "", "-4", false, true, false},
        {"attachments only", "Identity", "Identity", "StdCF", "-4", false, false, true},
    };
    const std::string content = "BT /F1 12 Tf (hello) Tj ET";
    const std::string attached = "attached bytes";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const tavro::test::Rc4Security sec("0123456789abcdef", -4);
        PdfBuilder b;
        b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
        b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R >>");
        b.addStreamAt(4, 0, "", c.streams ? sec.crypt(4, 0, content) : content);
        b.addStreamAt(5, 0, "/Type /EmbeddedFile", c.files ? sec.crypt(5, 0, attached) : attached);
        b.addObjectAt(6, 0, "<< /Title " + (c.strings ? sec.string(6, 0, "Quarterly") : "(Quarterly)") + " >>");
        b.addObjectAt(7, 0, sec.dictionary(c.stmF, c.strF, c.eff, c.p));
        b.setTrailer("Root", "1 0 R");
        b.setTrailer("Info", "6 0 R");
        b.setTrailer("Encrypt", "7 0 R");
        b.setTrailer("ID", sec.idEntry());
        EngineMessages msgs;
        auto doc = OpenPdfBytes(b.build());
        ASSERT_TRUE(doc->isOk()) << msgs.joined();
        XRefTable *xref = doc->getXRef();
        EXPECT_TRUE(xref->isEncrypted());
        EXPECT_EQ(xref->getPermissionFlags(), -4);
        EXPECT_EQ(doc->getPageCount(), 1);
        EXPECT_EQ(StreamText(xref, 4), content);
        EXPECT_EQ(StreamText(xref, 5), attached);
        tavro::ScopedValue info, title;
        xref->fetch(6, 0, &info);
        info->dictGetResolved("Title", &title);
        ASSERT_TRUE(title->isString());
        EXPECT_EQ(title->getString()->toStdString(), "Quarterly");
    }
}

// With EncryptMetadata false the metadata stream is stored in the clear
// while the other streams stay enciphered.
TEST(EngineDocumentEncryptedFile, MetadataLeftInTheClear) {
    const std::string content = "BT /F1 12 Tf (hello) Tj ET";
    const std::string xmp = "<?xpacket begin=''?><x:xmpmeta/>";
    for (bool metadataEncrypted : {true, false}) {
        SCOPED_TRACE(metadataEncrypted);
        const tavro::test::Rc4Security sec("0123456789abcdef", -4, metadataEncrypted);
        PdfBuilder b;
        b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /Metadata 5 0 R >>");
        b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R >>");
        b.addStreamAt(4, 0, "", sec.crypt(4, 0, content));
        b.addStreamAt(5, 0, "/Type /Metadata /Subtype /XML", metadataEncrypted ? sec.crypt(5, 0, xmp) : xmp);
        b.addObjectAt(7, 0, sec.dictionary("StdCF", "StdCF", "", "-4"));
        b.setTrailer("Root", "1 0 R");
        b.setTrailer("Encrypt", "7 0 R");
        b.setTrailer("ID", sec.idEntry());
        auto doc = OpenPdfBytes(b.build());
        ASSERT_TRUE(doc->isOk());
        EXPECT_EQ(StreamText(doc->getXRef(), 4), content);
        EXPECT_EQ(StreamText(doc->getXRef(), 5), xmp);
    }
}

TEST(EngineDocumentReopen, ComparesPathsExactly) {
    TempDir dir;
    const std::string bytes = PdfBuilder::minimalDocument(2, "");
    auto doc = OpenPdfFile(dir, bytes, "a.pdf");
    ASSERT_TRUE(doc->isOk());
    const std::string original = doc->getFileName()->toStdString();

    EXPECT_EQ(doc->reopenFile(nullptr), 0);
    EXPECT_EQ(doc->reopenFile(""), 0);
    EXPECT_EQ(doc->reopenFile(original.c_str()), 0);
    EXPECT_EQ(doc->getFileName()->toStdString(), original);
    // Letter case matters: "A.pdf" is another (here missing) file.
    EXPECT_EQ(doc->reopenFile(dir.file("A.pdf").c_str()), 1);
    EXPECT_EQ(doc->getFileName()->toStdString(), original);

    const std::string copy = dir.writeFile("A.pdf", bytes);
    EXPECT_EQ(doc->reopenFile(copy.c_str()), 0);
    EXPECT_EQ(doc->getFileName()->toStdString(), copy);
    EXPECT_EQ(doc->getBaseStream()->getFileName()->toStdString(), copy);
    // Objects are read from the new file.
    dir.writeFile("a.pdf", "gone");
    tavro::ScopedValue root;
    doc->getXRef()->fetch(doc->getXRef()->getRootNum(), doc->getXRef()->getRootGen(), &root);
    EXPECT_TRUE(root->isDict());
}

TEST(EngineDocumentGeo, MeasuresAndMapScale) {
    PdfBuilder b;
    const int meta =
        b.addStream("/Type /Metadata /Subtype /XML", "<x:xmpmeta><geo:OnMapScale> 25000</geo:OnMapScale></x:xmpmeta>");
    const int pages = b.addObject("");
    const int p1 = b.addObject("<< /Type /Page /Parent " + std::to_string(pages) +
                               " 0 R /VP [<< /Type /Viewport /BBox [1 2 3 4] /Measure << /Subtype /GEO /GPTS [1 2 "
                               "3 4 5 6 7 (x)] >> >>] >>");
    const int p2 = b.addObject("<< /Type /Page /Parent " + std::to_string(pages) +
                               " 0 R /VP [<< /BBox [1 2 3] /Measure << /GPTS [1 2] >> >>] >>");
    b.addObjectAt(pages, 0,
                  "<< /Type /Pages /Count 2 /Kids [" + std::to_string(p1) + " 0 R " + std::to_string(p2) + " 0 R] >>");
    const int cat = b.addObject("<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R /Metadata " +
                                std::to_string(meta) + " 0 R >>");
    b.setTrailer("Root", std::to_string(cat) + " 0 R");
    auto doc = OpenPdfBytes(b.build());
    ASSERT_TRUE(doc->isOk());

    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(doc->getMeasureBBox(1, &x0, &y0, &x1, &y1));
    EXPECT_EQ(x0 + 10 * y0 + 100 * x1 + 1000 * y1, 1 + 20 + 300 + 4000);
    EXPECT_FALSE(doc->getMeasureBBox(2, &x0, &y0, &x1, &y1));
    double pts[8];
    ASSERT_TRUE(doc->getGeoPoints(1, pts));
    EXPECT_EQ(pts[6], 7);
    EXPECT_EQ(pts[7], 0);  // not a number
    EXPECT_FALSE(doc->getGeoPoints(2, pts));
    EXPECT_EQ(doc->getGeoKind(1), 1);
    EXPECT_EQ(doc->getGeoKind(2), 1);  // a GPTS array of any length
    EXPECT_EQ(doc->getGeoKind(3), 2);  // no such page: the metadata decides
    EXPECT_EQ(doc->getMapScale(), 25000);
}

// The corpus files open exactly as the corpus expectations list them: a
// file that stops opening fails here, and so does a listed one that starts
// to (the list would then hide a later fault).
TEST(EngineDocumentCorpus, FilesOpenAsListed) {
    REQUIRE_CORPUS();
    const std::vector<std::string> files = tavro::test::CorpusPdfFiles();
    int opened = 0;
    for (const std::string &path : files) {
        EngineMessages quiet;
        EngineDocument doc(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
        EXPECT_EQ(doc.isOk(), tavro::test::CorpusFileShouldOpen(path)) << path;
        opened += doc.isOk();
    }
    EXPECT_GT(opened, 0);
}

}  // namespace
