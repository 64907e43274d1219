// Encrypted, decrypted and compacted rewrites of files, read back by qpdf,
// mutool and the engine.
#include "editormodule/saveas/FileRewrite.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <memory>
#include <string>

#include "book/EngineStartup.h"
#include "core/DynStringPtr.h"
#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"

using namespace tavro;
using namespace tavro::test;

namespace {

class FileRewriteReference : public ::testing::Test {
protected:
    void SetUp() override { InitEngineGlobals(nullptr, nullptr); }
    void TearDown() override { ShutdownEngineGlobals(); }
    tavro::test::TempDir dir;
};

std::string ShowEncryption(const std::string &path, const std::string &password) {
    std::string out;
    RunTool(CommandLine({"qpdf", "--show-encryption", "--password=" + password, path}) + " 2>&1", &out);
    return out;
}

std::string EncryptDict(const std::string &path, const std::string &password) {
    std::string out;
    RunTool(CommandLine({"mutool", "show", "-p", password, path, "trailer/Encrypt"}) + " 2>&1", &out);
    return out;
}

std::string Bytes(const std::string &path) {
    std::string s;
    ReadFileBytes(path, &s);
    return s;
}

std::string TrailerIds(const std::string &path) {
    std::string out;
    RunTool(CommandLine({"mutool", "show", path, "trailer/ID"}) + " 2>/dev/null", &out);
    return out;
}

std::unique_ptr<EngineDocument> Open(const std::string &path) {
    return std::make_unique<EngineDocument>(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
}

}  // namespace

TEST(FileRewrite, PermissionsAndPasswordCuts) {
    EXPECT_EQ(SecurityPermissions(true, true, true), -1036);
    EXPECT_EQ(SecurityPermissions(false, false, false), -3392);
    const std::string korean = "\xea\xb0\x80";  // one three-byte character
    std::string long_;
    for (int i = 0; i < 50; ++i) long_ += korean;
    EXPECT_EQ(CutPassword(long_).size(), 126u) << "cut before a character that would cross 127 bytes";
    EXPECT_EQ(CutPassword("short"), "short");
}

TEST_F(FileRewriteReference, EachSecurityLevelOpensElsewhere) {
    REQUIRE_TOOL("qpdf", "mutool");
    const std::string source =
        dir.writeFile("in.pdf", PdfBuilder::minimalDocument(2, "BT /F1 12 Tf 72 700 Td (Hello) Tj ET"));
    SecurityChoice editOnly;
    editOnly.permissionsPassword = "edit5";
    editOnly.allowPrint = editOnly.allowCopy = editOnly.allowAnnots = true;
    SecurityChoice readOnly;
    readOnly.openPassword = "read5";
    SecurityChoice aes;
    aes.openPassword = "\xea\xb0\x80\xcc\xa3\xcc\x80";  // U+AC00 U+0323 U+0300, a Unicode corpus file's
    aes.permissionsPassword = "owner-pw";
    aes.level = kSecurityAes256;
    SecurityChoice aes128 = readOnly;
    aes128.level = kSecurityAes128;
    struct Case {
        const char *name;
        SecurityChoice choice;
        std::string openWith;  // what qpdf and mutool open it with
        const char *shows[4];
    } cases[] = {
        {"edit only", editOnly, "", {"R = 3", "P = -1036", "/V 2", "/Length 128"}},
        {"read only", readOnly, "read5", {"R = 3", "P = -3392", "/V 2", "/Length 128"}},
        {"aes-128", aes128, "read5", {"R = 4", "P = -3392", "/V 4", "/AESV2"}},
        {"aes-256", aes, aes.openPassword, {"R = 6", "P = -3392", "/V 5", "/Length 256"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.file(std::string(c.name) + ".pdf");
        ASSERT_EQ(SaveEncryptedFile(source, "", out, c.choice), kRewriteDone);
        std::string problems;
        EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", "--password=" + c.openWith, out}) + " 2>&1", &problems), 0)
            << problems;
        // qpdf shows R and P, mutool the dictionary's V and Length.
        const std::string shown = ShowEncryption(out, c.openWith) + EncryptDict(out, c.openWith);
        for (const char *s : c.shows) {
            if (!s) continue;
            EXPECT_NE(shown.find(s), std::string::npos) << s << "\n" << shown;
        }
        EXPECT_EQ(MutoolPageCount(out, c.openWith), 2);
        if (!c.openWith.empty()) {
            EXPECT_EQ(MutoolPageCount(out), -1) << "needs its password";
        }
    }
    const std::string aesBytes = Bytes(dir.file("aes-256.pdf"));
    EXPECT_NE(aesBytes.find("/OE"), std::string::npos);
    EXPECT_NE(aesBytes.find("/Perms"), std::string::npos);
}

TEST_F(FileRewriteReference, IdentifiersAndSecuredSources) {
    REQUIRE_TOOL("qpdf", "mutool");
    PdfBuilder b;
    b.addPageTree(1, "0 g 10 10 100 100 re f");
    b.setTrailer("ID", "[<00112233445566778899AABBCCDDEEFF><FFEEDDCCBBAA99887766554433221100>]");
    const std::string source = dir.writeFile("in.pdf", b.build());
    SecurityChoice keep;
    keep.openPassword = "read5";
    keep.newIdentifier = false;
    const std::string kept = dir.file("kept.pdf"), fresh = dir.file("fresh.pdf");
    ASSERT_EQ(SaveEncryptedFile(source, "", kept, keep), kRewriteDone);
    EXPECT_EQ(TrailerIds(kept), TrailerIds(source));
    keep.newIdentifier = true;
    ASSERT_EQ(SaveEncryptedFile(source, "", fresh, keep), kRewriteDone);
    EXPECT_NE(TrailerIds(fresh), TrailerIds(source));
    keep.openPassword.clear();
    EXPECT_EQ(SaveEncryptedFile(source, "", dir.file("none.pdf"), keep), kRewriteNoPassword);

    // A secured source: refused without its permissions password, whose
    // security is replaced or removed with it.
    const std::string secured = dir.writeFile("secured.pdf", QpdfEncrypted(dir.path(), Bytes(source), {"256"}));
    ASSERT_FALSE(Bytes(secured).empty());
    keep.openPassword = "again";
    const std::string target = dir.file("target.pdf");
    EXPECT_EQ(SaveEncryptedFile(secured, "", target, keep), kRewriteNeedsOwnerPassword);
    EXPECT_EQ(SaveDecryptedFile(secured, "", target), kRewriteNeedsOwnerPassword);
    std::string problemsOf;
    EXPECT_FALSE(ReadFileBytes(target, &problemsOf));
    ASSERT_EQ(SaveEncryptedFile(secured, "owner", target, keep), kRewriteDone);
    EXPECT_EQ(MutoolPageCount(target, "again"), 1);
    const std::string plain = dir.file("plain.pdf");
    ASSERT_EQ(SaveDecryptedFile(secured, "owner", plain), kRewriteDone);
    EXPECT_EQ(Bytes(plain).find("/Encrypt"), std::string::npos);
    EXPECT_EQ(QpdfProblems(plain), "");
    EXPECT_EQ(MutoolPageCount(plain), 1);
}

TEST_F(FileRewriteReference, CompactionDropsWhatNothingReachesAndForeignData) {
    REQUIRE_TOOL("qpdf", "mutool");
    PdfBuilder b;
    const int meta = b.addStream("/Type /Metadata /Subtype /XML", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
    const int pageMeta = b.addStream("/Type /Metadata /Subtype /XML", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
    const int oldContent = b.addStream("", "0 g 10 10 100 100 re f");
    const int page = b.addObject("");  // written below
    const int pages = b.addObject("<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
    const std::string pageBody = "<< /Type /Page /Parent " + std::to_string(pages) +
                                 " 0 R /MediaBox [0 0 200 200] /Metadata " + std::to_string(pageMeta) +
                                 " 0 R /PieceInfo << /Other << /Private 1 >> >> /Contents ";
    b.addObjectAt(page, 0, pageBody + std::to_string(oldContent) + " 0 R >>");
    const int catalog =
        b.addObject("<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R /Metadata " + std::to_string(meta) +
                    " 0 R /PieceInfo << /TavroNotes << /Data 1 >> /Foreign << /Data 2 >> >> >>");
    b.setTrailer("Root", std::to_string(catalog) + " 0 R");
    const int newContent = catalog + 1;
    b.beginUpdate();
    b.addStreamAt(newContent, 0, "", "1 0 0 rg 20 20 50 50 re f");
    b.addObjectAt(page, 0, pageBody + std::to_string(newContent) + " 0 R >>");
    const std::string source = dir.writeFile("in.pdf", b.build());
    const std::string out = dir.file("out.pdf");
    ASSERT_EQ(SaveCompactedFile(source, out), kRewriteDone);
    EXPECT_EQ(QpdfProblems(out), "");
    EXPECT_EQ(MutoolPageCount(out), 1);

    auto doc = Open(out);
    ASSERT_TRUE(doc->isOk());
    XRefTable *xref = doc->getXRef();
    ScopedValue old, v, pageContents, cat, catMeta, info;
    EXPECT_TRUE(xref->fetch(oldContent, 0, &old)->isNull()) << "the replaced content stream is gone";
    ASSERT_TRUE(xref->fetch(page, 0, &v)->isDict()) << "numbers are kept";
    EXPECT_FALSE(v->getDict()->hasKey("Metadata"));
    EXPECT_FALSE(v->getDict()->hasKey("PieceInfo"));
    EXPECT_EQ(v->dictGetRaw("Contents", &pageContents)->getRefNum(), newContent);
    ASSERT_TRUE(xref->fetch(catalog, 0, &cat)->isDict());
    EXPECT_EQ(cat->dictGetRaw("Metadata", &catMeta)->getRefNum(), meta);
    ASSERT_TRUE(cat->dictGetResolved("PieceInfo", &info)->isDict());
    EXPECT_TRUE(info->getDict()->hasKey("TavroNotes"));
    EXPECT_FALSE(info->getDict()->hasKey("Foreign"));
    EXPECT_NE(Bytes(out).find("/ObjStm"), std::string::npos);
    doc.reset();

    // Onto itself through a full disk: the source stays byte for byte.
    const std::string before = Bytes(source);
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    auto *previous = signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 200;  // a write past 200 bytes fails as on a full disk
    setrlimit(RLIMIT_FSIZE, &tiny);
    const int r = SaveCompactedFile(source, source);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(r, kRewriteWriteFailed);
    EXPECT_EQ(Bytes(source), before);
    EXPECT_EQ(SaveCompactedFile(source, source), kRewriteDone);
    EXPECT_EQ(QpdfProblems(source), "");
}
