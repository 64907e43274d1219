#include "core/SecurityHandler.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/FileStream.h"
#include "core/PDFValue.h"
#include "core/PasswordPrompt.h"
#include "core/ResourceText.h"
#include "core/Stream.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/EngineMessages.h"

using tavro::ScopedValue;
using tavro::test::PdfBuilder;

namespace {

using ErrorLog = tavro::test::EngineMessages;

// Answers the password prompt from a script; an empty optional cancels.
class ScriptedPrompt {
public:
    explicit ScriptedPrompt(std::vector<std::optional<std::u16string>> a) : answers(a.begin(), a.end()) {
        tavro::SetPasswordPromptHook(&ScriptedPrompt::answer, this);
    }
    ~ScriptedPrompt() { tavro::SetPasswordPromptHook(nullptr, nullptr); }
    int calls = 0;
    std::u16string lastFileName;

private:
    static bool answer(void *data, const std::u16string &fileName, std::u16string *password) {
        auto *self = static_cast<ScriptedPrompt *>(data);
        ++self->calls;
        self->lastFileName = fileName;
        if (self->answers.empty() || !self->answers.front()) return false;
        *password = *self->answers.front();
        self->answers.pop_front();
        return true;
    }
    std::deque<std::optional<std::u16string>> answers;
};

// The document side of a handler: a table over a file.
class TestDocument : public tavro::SecuredDocument {
public:
    explicit TestDocument(const std::string &path) : name(DynString::fromCStr(path.c_str())) {
        FILE *f = fopen(path.c_str(), "rb");
        PDFValue none;
        stream = new FileStream(f, none);
        file = f;
        xref = new XRefTable(stream, false, nullptr);
    }
    TestDocument() : name(nullptr) {}
    ~TestDocument() override {
        encrypt.clear();
        delete xref;
        delete stream;
        if (file) fclose(file);
    }
    XRefTable *getXRef() override { return xref; }
    const DynString *getFileName() override { return name.get(); }

    // The Encrypt dictionary, as the engine document looks it up.
    PDFValue *encryptDict() {
        encrypt.clear();
        xref->getTrailerDict()->dictGetResolved("Encrypt", &encrypt);
        return &encrypt;
    }

    tavro::DynStringPtr name;
    FILE *file = nullptr;
    BaseStream *stream = nullptr;
    XRefTable *xref = nullptr;
    PDFValue encrypt;
};

const char *kContent = "BT /F1 12 Tf 72 720 Td (secret page text) Tj ET";

// A one-page document with an Info title, encrypted by qpdf.
std::string EncryptedFile(const tavro::test::TempDir &dir, const std::string &name, const std::string &user,
                          const std::string &owner, const std::vector<std::string> &options,
                          bool objectStreams = false) {
    PdfBuilder b;
    b.addPageTree(1, kContent);
    const int info = b.addObject("<< /Title (Quarterly report) >>");
    b.setTrailer("Info", std::to_string(info) + " 0 R");
    const std::string plain = dir.writeFile(name + "-plain.pdf", b.build());
    const std::string out = dir.file(name + ".pdf");
    std::string cmd = std::string("qpdf --allow-weak-crypto ") + (objectStreams ? "--object-streams=generate " : "") +
                      "--encrypt " + tavro::test::ShellQuote(user) + " " + tavro::test::ShellQuote(owner);
    for (const std::string &o : options) cmd += " " + tavro::test::ShellQuote(o);
    cmd += " -- " + tavro::test::ShellQuote(plain) + " " + tavro::test::ShellQuote(out) + " 2>&1";
    std::string log;
    const int rc = tavro::test::RunTool(cmd, &log);
    EXPECT_TRUE(rc == 0 || rc == 3) << log;  // 3: warnings
    return out;
}

DynString *Str(const std::string &s) { return DynString::fromBytes(s.data(), int(s.size())); }

// The text of the Info title and the page's content, read through the table.
void ExpectReadable(XRefTable *xref) {
    ScopedValue info, title;
    xref->getTrailerDict()->dictGetResolved("Info", &info);
    ASSERT_TRUE(info->isDict());
    info->dictGetResolved("Title", &title);
    ASSERT_TRUE(title->isString());
    EXPECT_EQ(title->getString()->toStdString(), "Quarterly report");

    bool found = false;
    for (int i = 1; i <= xref->getLastObjNum() && !found; ++i) {
        ScopedValue v;
        xref->fetch(i, xref->getEntry(i)->type == xrefCompressed ? 0 : xref->getEntry(i)->gen, &v);
        if (!v->isStream()) continue;
        Stream *s = v->getStream();
        s->rewind();
        std::string data;
        for (int c; (c = s->readByte()) >= 0 && data.size() < 4096;) data.push_back(char(c));
        s->close();
        found = data.find("secret page text") != std::string::npos;
    }
    EXPECT_TRUE(found);
}

class QpdfFilesReference : public ::testing::Test {
protected:
    void SetUp() override { REQUIRE_TOOL("qpdf"); }
    tavro::test::TempDir dir;
};

TEST_F(QpdfFilesReference, OpenWithUserAndOwnerPasswords) {
    struct Case {
        const char *name;
        std::vector<std::string> options;
        int version, revision, algorithm, keyLength;
        bool objectStreams = false;
    } cases[] = {
        {"rc4-40", {"40", "--print=n", "--modify=n"}, 1, 2, 0, 5},
        {"rc4-128", {"128", "--use-aes=n", "--print=none", "--modify=none"}, 2, 3, 0, 16},
        {"rc4-128-v4", {"128", "--use-aes=n", "--force-V4", "--print=none", "--modify=none"}, 2, 3, 0, 16},
        {"aes-128", {"128", "--use-aes=y", "--print=none", "--modify=none"}, 2, 3, 1, 16},
        {"aes-256-r5", {"256", "--force-R5", "--print=none", "--modify=none"}, 5, 5, 2, 32},
        {"aes-256", {"256", "--print=none", "--modify=none"}, 5, 6, 2, 32},
        {"aes-256 object streams", {"256", "--print=none", "--modify=none"}, 5, 6, 2, 32, true},
        {"rc4-128 object streams", {"128", "--use-aes=n", "--print=none", "--modify=none"}, 2, 3, 0, 16, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = EncryptedFile(dir, c.name, "user-pw", "owner-pw", c.options, c.objectStreams);
        for (int asOwner = 0; asOwner < 2; ++asOwner) {
            SCOPED_TRACE(asOwner ? "owner" : "user");
            TestDocument doc(path);
            ASSERT_TRUE(doc.xref->isOk());
            std::unique_ptr<SecurityHandler> h = SecurityHandler::create(&doc, doc.encryptDict());
            ASSERT_NE(h, nullptr);
            EXPECT_FALSE(h->isUnencrypted());
            EXPECT_EQ(h->getFilterName()->toStdString(), "Standard");
            const tavro::DynStringPtr pw(Str(asOwner ? "owner-pw" : "user-pw"));
            ScriptedPrompt prompt({});
            ASSERT_TRUE(asOwner ? h->authenticate(pw.get(), nullptr) : h->authenticate(nullptr, pw.get()));
            EXPECT_EQ(prompt.calls, 0);
            EXPECT_EQ(h->getOwnerPasswordOk(), asOwner);
            EXPECT_EQ(h->getEncVersion(), c.version);
            EXPECT_EQ(static_cast<StandardSecurityHandler *>(h.get())->getEncRevision(), c.revision);
            EXPECT_EQ(h->getEncAlgorithm(), c.algorithm);
            EXPECT_EQ(h->getFileKeyLength(), c.keyLength);
            doc.xref->setEncryption(h->getPermissionFlags(), h->getOwnerPasswordOk(), h->getFileKey(),
                                    h->getFileKeyLength(), h->getEncVersion(), h->getEncAlgorithm());
            ExpectReadable(doc.xref);
            // The encryption dictionary reads the same once the table deciphers,
            // so a handler can be made again from an opened document.
            {
                std::unique_ptr<SecurityHandler> again = SecurityHandler::create(&doc, doc.encryptDict());
                ASSERT_NE(again, nullptr);
                const tavro::DynStringPtr pw2(Str(asOwner ? "owner-pw" : "user-pw"));
                EXPECT_TRUE(asOwner ? again->authenticate(pw2.get(), nullptr)
                                    : again->authenticate(nullptr, pw2.get()));
                again.reset();
            }
            // Printing and changing were refused; copying was not.
            EXPECT_EQ(h->getPermissionFlags() & 0x4, 0);
            EXPECT_EQ(h->mayPrint(), asOwner == 1);
            EXPECT_EQ(h->mayModify(), asOwner == 1);
            EXPECT_TRUE(h->mayCopy());
            h.reset();
        }
    }
}

TEST_F(QpdfFilesReference, WrongPasswordsAtThePrompt) {
    const std::string path = EncryptedFile(dir, "aes", "user-pw", "owner-pw", {"128", "--use-aes=y"});
    {
        ErrorLog log;
        TestDocument doc(path);
        std::unique_ptr<SecurityHandler> h = SecurityHandler::create(&doc, doc.encryptDict());
        ASSERT_NE(h, nullptr);
        ScriptedPrompt prompt({u"one", u"two", u"three", u"user-pw"});
        const tavro::DynStringPtr given(Str("wrong"));
        EXPECT_FALSE(h->authenticate(given.get(), given.get()));
        EXPECT_EQ(prompt.calls, 3);
        EXPECT_EQ(prompt.lastFileName, std::u16string(path.begin(), path.end()));
        EXPECT_EQ(log.count("Incorrect password"), 1);
        h.reset();
    }
    {
        // Cancelling stops at once with the same message.
        ErrorLog log;
        TestDocument doc(path);
        std::unique_ptr<SecurityHandler> h = SecurityHandler::create(&doc, doc.encryptDict());
        ScriptedPrompt prompt({std::nullopt, u"user-pw"});
        EXPECT_FALSE(h->authenticate(nullptr, nullptr));
        EXPECT_EQ(prompt.calls, 1);
        EXPECT_EQ(log.count("Incorrect password"), 1);
        h.reset();
    }
    {
        // The third answer opens it, as the owner (same text for both).
        TestDocument doc(path);
        std::unique_ptr<SecurityHandler> h = SecurityHandler::create(&doc, doc.encryptDict());
        ScriptedPrompt prompt({u"one", u"two", u"owner-pw"});
        EXPECT_TRUE(h->authenticate(nullptr, nullptr));
        EXPECT_EQ(prompt.calls, 3);
        EXPECT_EQ(h->getOwnerPasswordOk(), 1);
        h.reset();
    }
}

TEST_F(QpdfFilesReference, NonAsciiPasswords) {
    // "pässwörd" precomposed; typed decomposed it is the same password
    // after SASLprep.
    const std::string composed = "p\xc3\xa4ssw\xc3\xb6rd";
    const std::u16string decomposed = u"pa\u0308sswo\u0308rd";
    struct Case {
        const char *name;
        std::vector<std::string> options;
    } cases[] = {
        {"aes-256", {"256"}},
        {"aes-128", {"128", "--use-aes=y"}},
        {"rc4-40", {"40"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path =
            EncryptedFile(dir, std::string("utf-") + c.name, composed, "\xe2\x82\xac-owner", c.options);
        TestDocument doc(path);
        std::unique_ptr<SecurityHandler> h = SecurityHandler::create(&doc, doc.encryptDict());
        ASSERT_NE(h, nullptr);
        {
            ScriptedPrompt prompt({u"p\u00e4ssw\u00f6rd"});
            EXPECT_TRUE(h->authenticate(nullptr, nullptr));
            EXPECT_EQ(h->getOwnerPasswordOk(), 0);
        }
        if (std::string(c.name) == "aes-256") {
            ScriptedPrompt prompt({decomposed});
            EXPECT_TRUE(h->authenticate(nullptr, nullptr));
            ScriptedPrompt owner({u"\u20ac-owner"});
            EXPECT_TRUE(h->authenticate(nullptr, nullptr));
            EXPECT_EQ(h->getOwnerPasswordOk(), 1);
        }
        doc.xref->setEncryption(h->getPermissionFlags(), h->getOwnerPasswordOk(), h->getFileKey(),
                                h->getFileKeyLength(), h->getEncVersion(), h->getEncAlgorithm());
        ExpectReadable(doc.xref);
        h.reset();
    }
}

TEST_F(QpdfFilesReference, LongPasswordsAreCut) {
    // 32 bytes count below revision 5, 127 bytes from revision 5 on: a file
    // made with that many opens with any longer text that starts with them.
    struct Case {
        const char *bits;
        size_t kept;
    } cases[] = {{"128", 32}, {"256", 127}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bits);
        std::string typed;
        for (int i = 0; i < 200; ++i) typed.push_back(char('a' + i % 26));
        const std::string path =
            EncryptedFile(dir, std::string("long-") + c.bits, typed.substr(0, c.kept), "owner-pw", {c.bits});
        TestDocument doc(path);
        std::unique_ptr<SecurityHandler> h = SecurityHandler::create(&doc, doc.encryptDict());
        ASSERT_NE(h, nullptr);
        const tavro::DynStringPtr longer(Str(typed));
        EXPECT_TRUE(h->authenticate(nullptr, longer.get()));
        const tavro::DynStringPtr shorter(Str(typed.substr(0, c.kept - 1)));
        ScriptedPrompt prompt({});
        EXPECT_FALSE(h->authenticate(nullptr, shorter.get()));
        h.reset();
    }
}

TEST_F(QpdfFilesReference, EmptyOwnerPasswordGrantsOwnerAccess) {
    // (Below revision 5 an empty owner password is replaced by the user
    // password when the file is made, so only revision 6 shows this.)
    {
        const std::string path =
            EncryptedFile(dir, "empty-owner", "user-pw", "", {"256", "--print=none", "--allow-insecure"});
        TestDocument doc(path);
        std::unique_ptr<SecurityHandler> h = SecurityHandler::create(&doc, doc.encryptDict());
        ASSERT_NE(h, nullptr);
        const tavro::DynStringPtr pw(Str("user-pw"));
        EXPECT_TRUE(h->authenticate(nullptr, pw.get()));
        EXPECT_EQ(h->getOwnerPasswordOk(), 1);
        h.reset();
    }
    // An empty user password is no owner access when the owner password is
    // set.
    const std::string path = EncryptedFile(dir, "empty-user", "", "owner-pw", {"256", "--print=none"});
    TestDocument doc(path);
    std::unique_ptr<SecurityHandler> h = SecurityHandler::create(&doc, doc.encryptDict());
    const tavro::DynStringPtr empty(Str(""));
    EXPECT_TRUE(h->authenticate(empty.get(), empty.get()));
    EXPECT_EQ(h->getOwnerPasswordOk(), 0);
    h.reset();
}

// --- dictionaries built in memory

// An encryption dictionary built entry by entry.
class DictCase {
public:
    DictCase() { value.initDict(nullptr); }
    ~DictCase() { value.clear(); }
    void set(const char *key, PDFValue v) { value.getDict()->set(key, v); }
    void setString(const char *key, int length) {
        PDFValue v;
        v.initString(DynString::fromBytes(std::string(size_t(length), 'x').data(), length));
        set(key, v);
    }
    void setInt(const char *key, int i) {
        PDFValue v;
        v.initInt(i);
        set(key, v);
    }
    void setName(const char *key, const char *name) {
        PDFValue v;
        v.initName(name);
        set(key, v);
    }
    PDFValue value;
};

// A Standard dictionary with O and U of the revision's lengths.
DictCase *StandardDict(int v, int r) {
    auto *d = new DictCase();
    d->setName("Filter", "Standard");
    d->setInt("V", v);
    d->setInt("R", r);
    d->setInt("P", -4);
    d->setString("O", r >= 5 ? 48 : 32);
    d->setString("U", r >= 5 ? 48 : 32);
    if (r >= 5) {
        d->setString("OE", 32);
        d->setString("UE", 32);
    }
    return d;
}

void SetCryptFilter(DictCase *d, const char *stmF, const char *strF, const char *cfm, int length) {
    PDFValue cf, filter;
    cf.initDict(nullptr);
    filter.initDict(nullptr);
    PDFValue m;
    m.initName(cfm);
    filter.getDict()->set("CFM", m);
    if (length) {
        PDFValue l;
        l.initInt(length);
        filter.getDict()->set("Length", l);
    }
    cf.getDict()->set("StdCF", filter);
    d->set("CF", cf);
    d->setName("StmF", stmF);
    d->setName("StrF", strF);
}

std::string Utf8Of(const DynString *text) {
    const tavro::DynStringPtr u(TextStringToUtf8(text));
    std::string s = u->toStdString();
    return s;
}

TEST(StandardSecurityHandler, ReadsTheDictionary) {
    struct Case {
        const char *name;
        int v, r;
        const char *stmF, *strF, *cfm;
        int cfLength;
        int outerLength;  // 0: absent
        bool usable, unencrypted;
        int version, revision, algorithm, keyLength;
    } cases[] = {
        {"40-bit RC4 ignores Length", 1, 2, nullptr, nullptr, nullptr, 0, 128, true, false, 1, 2, 0, 5},
        {"128-bit RC4", 2, 3, nullptr, nullptr, nullptr, 0, 128, true, false, 2, 3, 0, 16},
        {"RC4 without Length", 2, 3, nullptr, nullptr, nullptr, 0, 0, true, false, 2, 3, 0, 5},
        {"AESV2 crypt filter", 4, 4, "StdCF", "StdCF", "AESV2", 16, 128, true, false, 2, 3, 1, 16},
        {"V2 crypt filter Length in bits is clamped", 4, 4, "StdCF", "StdCF", "V2", 128, 128, true, false, 2, 3, 0, 16},
        {"AESV3", 5, 6, "StdCF", "StdCF", "AESV3", 32, 256, true, false, 5, 6, 2, 32},
        {"AESV3 R5", 5, 5, "StdCF", "StdCF", "AESV3", 32, 256, true, false, 5, 5, 2, 32},
        {"identity filters", 4, 4, "Identity", "Identity", "AESV2", 16, 128, false, true, -1, -1, 0, 16},
        // Streams and strings with filters of their own: the first that
        // enciphers sets the cipher (an unknown name keeps it).
        {"different filters", 4, 4, "StdCF", "Other", "AESV2", 16, 128, true, false, 2, 3, 1, 16},
        {"strings only", 4, 4, "Identity", "StdCF", "V2", 16, 128, true, false, 2, 3, 0, 16},
        {"unknown CFM", 4, 4, "StdCF", "StdCF", "Fancy", 16, 128, false, false, 4, 4, 0, 16},
        {"unknown V", 3, 3, nullptr, nullptr, nullptr, 0, 128, false, false, 3, 3, 0, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ErrorLog log;
        DictCase *d = StandardDict(c.v, c.r);
        if (c.outerLength) d->setInt("Length", c.outerLength);
        if (c.cfm) SetCryptFilter(d, c.stmF, c.strF, c.cfm, c.cfLength);
        std::unique_ptr<SecurityHandler> h = SecurityHandler::create(nullptr, &d->value);
        ASSERT_NE(h, nullptr);
        auto *s = static_cast<StandardSecurityHandler *>(h.get());
        EXPECT_EQ(h->isUsable(), c.usable);
        EXPECT_EQ(h->isUnencrypted(), c.unencrypted);
        EXPECT_EQ(h->getEncVersion(), c.version);
        EXPECT_EQ(s->getEncRevision(), c.revision);
        EXPECT_EQ(h->getEncAlgorithm(), c.algorithm);
        if (c.usable) {
            EXPECT_EQ(h->getFileKeyLength(), c.keyLength);
            EXPECT_EQ(h->getErrorCode(), 0);
        }
        EXPECT_EQ(Utf8Of(h->getDisplayName()), "Standard Security(Password Security)");
        if (!c.usable && !c.unencrypted) {
            char expect[100];
            std::snprintf(expect, sizeof expect, "Unsupported version/revision (%d/%d) of Standard security handler",
                          c.version, c.revision);
            EXPECT_EQ(log.count(expect), 1);
            EXPECT_EQ(h->getErrorCode(), -1);
            std::snprintf(expect, sizeof expect, "Unsupported version/revision(%d/%d) of the standard security.",
                          c.version, c.revision);
            EXPECT_EQ(Utf8Of(h->getErrorText()), expect);
        }
        h.reset();
        delete d;
    }
}

TEST(StandardSecurityHandler, UnusableDictionariesFailWithoutPrompting) {
    struct Case {
        const char *name;
        int v, r, oLength;
        bool stringP;
        const char *message;
        const char *cfm = nullptr;
    } cases[] = {
        {"P of the wrong type", 2, 3, 32, true, "Weird encryption info"},
        {"revision 6 with short O and U", 5, 6, 32, false, "Invalid encryption key length"},
        {"revision 3 with long O", 2, 3, 48, false, "Invalid encryption key length"},
        {"unsupported revision", 1, 4, 32, false, "Unsupported version/revision (1/4) of Standard security handler"},
        {"revision 4 with an AESV3 filter", 4, 4, 32, false, "Invalid encryption key length", "AESV3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ErrorLog log;
        DictCase *d = StandardDict(c.v, c.r);
        d->setString("O", c.oLength);
        d->setString("U", c.oLength);
        if (c.stringP) d->setString("P", 4);
        if (c.cfm) SetCryptFilter(d, "StdCF", "StdCF", c.cfm, 32);
        std::unique_ptr<SecurityHandler> h = SecurityHandler::create(nullptr, &d->value);
        ASSERT_NE(h, nullptr);
        EXPECT_FALSE(h->isUsable());
        EXPECT_EQ(log.count(c.message), 1);
        EXPECT_EQ(h->getErrorCode(), -1);
        EXPECT_NE(Utf8Of(h->getErrorText()), "");
        ScriptedPrompt prompt({u"a", u"b", u"c"});
        EXPECT_FALSE(h->authenticate(nullptr, nullptr));
        EXPECT_EQ(prompt.calls, 0);
        EXPECT_EQ(log.count("Incorrect password"), 0);
        h.reset();
        delete d;
    }
}

TEST(SecurityHandler, CreateNeedsAKnownFilter) {
    ErrorLog log;
    DictCase none;
    EXPECT_EQ(SecurityHandler::create(nullptr, &none.value), nullptr);
    EXPECT_EQ(log.count("Missing or invalid 'Filter' entry in encryption dictionary"), 1);
    DictCase other;
    other.setName("Filter", "Adobe.PubSec");
    EXPECT_EQ(SecurityHandler::create(nullptr, &other.value), nullptr);
    EXPECT_EQ(log.count("Couldn't find the 'Adobe.PubSec' security handler"), 1);
}

TEST(SecurityHandler, PasswordCandidates) {
    struct Case {
        const char *name;
        int revision;
        std::string typed;
        std::vector<std::string> expect;
    } cases[] = {
        {"ASCII", 3, "abc", {"abc"}},
        {"PDFDocEncoding first", 3, "caf\xc3\xa9", {"caf\xe9", "caf\xc3\xa9"}},
        {"not in PDFDocEncoding", 4, "\xe4\xbd\xa0", {"\xe4\xbd\xa0"}},
        {"SASLprep maps a no-break space",
         6,
         "a\xc2\xa0"
         "b",
         {"a b", "a\xc2\xa0"
                 "b"}},
        {"SASLprep composes", 5, "a\xcc\x88", {"\xc3\xa4", "a\xcc\x88"}},
        {"not UTF-8", 6, "\xff\xfe", {"\xff\xfe"}},
        {"cut to 127 bytes", 6, std::string(200, 'x'), {std::string(127, 'x'), std::string(200, 'x')}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const tavro::DynStringPtr typed(Str(c.typed));
        const tavro::DynStringList out = tavro::PasswordCandidates(c.revision, typed.get());
        ASSERT_EQ(out.size(), c.expect.size());
        for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i]->toStdString(), c.expect[i]);
    }
}

TEST(SecurityHandler, PermissionQueriesOfTheBase) {
    // Without a document there is no access; the standard handler adds its
    // own rules for form filling and assembly.
    DictCase *d = StandardDict(2, 3);
    d->setInt("P", 0x100 | 0x400);
    std::unique_ptr<SecurityHandler> h = SecurityHandler::create(nullptr, &d->value);
    EXPECT_FALSE(h->mayPrint());
    EXPECT_FALSE(h->mayAnnotate());
    EXPECT_TRUE(h->mayFillForms());
    EXPECT_TRUE(h->mayAssemble());
    EXPECT_TRUE(h->maySave());
    EXPECT_TRUE(h->mayViewPage(3));
    EXPECT_EQ(h->onPrintBegin(nullptr, u"1-3", 1, 3, nullptr, 0, 1), 0);
    h.reset();
    delete d;
}

TEST(PasswordPrompt, FileLineShowsTheNameUnlessTemporary) {
    std::u16string line;
    EXPECT_TRUE(tavro::PasswordPromptFileLine(u"/home/ann/docs/report.pdf", u"/tmp/tavro-ann", u"%s", &line));
    EXPECT_EQ(line, u"report.pdf");
    EXPECT_TRUE(tavro::PasswordPromptFileLine(u"report.pdf", u"/tmp/tavro-ann", u"File: %s", &line));
    EXPECT_EQ(line, u"File: ");
    EXPECT_FALSE(tavro::PasswordPromptFileLine(u"/tmp/tavro-ann/1234/copy.pdf", u"/tmp/tavro-ann", u"%s", &line));
}

TEST(PasswordPrompt, HookAnswersAsUtf8) {
    std::string pw = "untouched";
    EXPECT_FALSE(PromptDocumentPassword("/x.pdf", &pw));  // no hook: cancelled
    EXPECT_EQ(pw, "untouched");
    ScriptedPrompt prompt({u"\u00e9t\u00e9 " + std::u16string(200, u'z'), std::nullopt});
    EXPECT_TRUE(PromptDocumentPassword("/docs/\xc3\xa9.pdf", &pw));
    EXPECT_EQ(pw, "\xc3\xa9t\xc3\xa9 " + std::string(200, 'z'));
    EXPECT_EQ(prompt.lastFileName, u"/docs/\u00e9.pdf");
    EXPECT_FALSE(PromptDocumentPassword(nullptr, &pw));
    EXPECT_EQ(prompt.lastFileName, u"");
}

}  // namespace
