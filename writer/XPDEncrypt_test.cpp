#include "writer/XPDEncrypt.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/CachedBlockStream.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/SecurityHandler.h"
#include "support/engine/StreamTestSupport.h"
#include "writer/XBuffer.h"

using namespace tavro::test;

namespace {

TEST(XPDEncrypt, VersionsRevisionsAndPermissions) {
    struct Case {
        int bits, algorithm, version, revision, keyLength;
        int32_t p, writtenP;
    };
    const Case cases[] = {
        {40, encRC4, 1, 2, 5, -3904, -3904},
        {40, encRC4, 1, 2, 5, 255, 255},
        {40, encRC4, 2, 3, 5, 256, int32_t(0xFFFFF100)},
        {128, encRC4, 2, 3, 16, -3904, -3904},
        {128, encAES128, 4, 4, 16, -4, -4},
        {256, encAES256, 5, 6, 32, -4, -4},
    };
    for (const Case &c : cases) {
        XPDEncrypt e;
        e.Setup(c.bits, c.p, "owner", "user", c.algorithm, true);
        EXPECT_EQ(e.getVersion(), c.version) << c.bits;
        EXPECT_EQ(e.getRevision(), c.revision) << c.bits;
        EXPECT_EQ(e.getKeyLength(), c.keyLength);
        EXPECT_EQ(e.getPermissions(), c.writtenP);
    }
    XPDEncrypt r5;
    r5.SetAes256Revision(5);
    r5.Setup(256, -4, "o", "u", encAES256, true);
    EXPECT_EQ(r5.getRevision(), 5);

    XPDEncrypt key;
    key.SetFileKey(std::string(80, 'a').c_str(), encAES256);
    EXPECT_EQ(key.getKeyLength(), 32);
    EXPECT_EQ(key.getFileKey()[31], 0xaa);
}

DynString *Bytes(const uint8_t *p, int n) { return DynString::fromBytes(p, n); }

// The engine's password check accepts what Setup computed, with the file
// key Setup made; gives the owner flag or -1 when the password fails.
int Check(const XPDEncrypt &e, const char *owner, const char *user) {
    // The engine checks a revision 4 dictionary with the revision 3 rules.
    const int revision = e.getRevision() == 4 ? 3 : e.getRevision();
    const int entryLength = revision >= 5 ? 48 : 32;
    PDFValue dict = e.MakeEncryptDict(nullptr);
    tavro::ScopedValue oe, ue;
    dict.dictGetRaw("OE", &oe);
    dict.dictGetRaw("UE", &ue);
    const tavro::DynStringPtr o(Bytes(e.getOwnerEntry(), entryLength));
    const tavro::DynStringPtr u(Bytes(e.getUserEntry(), entryLength));
    const tavro::DynStringPtr id(Bytes(e.getFileId(), 16));
    auto prepared = [&](const char *pw) -> tavro::DynStringPtr {
        if (!pw) return nullptr;
        tavro::DynStringList c = tavro::PasswordCandidates(revision, tavro::MakeDynString(pw).get());
        return std::move(c[0]);
    };
    const tavro::DynStringPtr ownerPw = prepared(owner);
    const tavro::DynStringPtr userPw = prepared(user);
    uint8_t key[32];
    int32_t ownerOk = 0;
    const bool ok =
        CheckStandardPasswords(revision, e.getKeyLength(), o.get(), u.get(), oe->isString() ? oe->getString() : nullptr,
                               ue->isString() ? ue->getString() : nullptr, e.getPermissions(), id.get(), ownerPw.get(),
                               userPw.get(), key, true, &ownerOk);
    EXPECT_TRUE(!ok || std::string(reinterpret_cast<char *>(key), size_t(e.getKeyLength())) ==
                           std::string(reinterpret_cast<const char *>(e.getFileKey()), size_t(e.getKeyLength())));
    dict.clear();
    return ok ? ownerOk : -1;
}

TEST(XPDEncrypt, PasswordsOpenAsGiven) {
    for (int algorithm : {encRC4, encAES128, encAES256}) {
        const int bits = algorithm == encAES256 ? 256 : 128;
        XPDEncrypt both;
        both.Setup(bits, -4, "Öwner", "üser", algorithm, true);
        EXPECT_EQ(Check(both, "Öwner", nullptr), 1) << algorithm;
        EXPECT_EQ(Check(both, nullptr, "üser"), 0) << algorithm;
        EXPECT_EQ(Check(both, "wrong", "wrong"), -1) << algorithm;
        // Only a user password: it is the owner password too.
        XPDEncrypt userOnly;
        userOnly.Setup(bits, -4, nullptr, "secret", algorithm, true);
        EXPECT_EQ(Check(userOnly, "secret", nullptr), 1) << algorithm;
        EXPECT_EQ(Check(userOnly, nullptr, ""), -1) << algorithm;
        // Only an owner password: opens without a password, with limits.
        XPDEncrypt ownerOnly;
        ownerOnly.Setup(bits, -3904, "boss", nullptr, algorithm, true);
        EXPECT_EQ(Check(ownerOnly, nullptr, ""), 0) << algorithm;
        EXPECT_EQ(Check(ownerOnly, "boss", nullptr), 1) << algorithm;
        // Neither: opens freely, and nobody gets owner rights with an empty one.
        XPDEncrypt neither;
        neither.Setup(bits, -3904, nullptr, nullptr, algorithm, true);
        EXPECT_EQ(Check(neither, "", ""), 0) << algorithm;
    }
}

TEST(XPDEncrypt, StringAndStreamSizes) {
    XPDEncrypt aes;
    aes.Setup(128, -4, "o", "u", encAES128, true);
    XBuffer b;
    b.InitMemory(0, 0);
    b.PutData("hello", 5);
    EXPECT_EQ(aes.EncryptString(&b, 3, 0), 32);
    EXPECT_EQ(b.getLength(), 32);

    XPDEncrypt rc4;
    rc4.Setup(40, -4, "o", "u", encRC4, true);
    b.Rewind();
    b.PutData("hello", 5);
    EXPECT_EQ(rc4.EncryptString(&b, 3, 0), 5);
    EXPECT_NE(std::string(reinterpret_cast<char *>(b.getData()), 5), "hello");

    PDFValue none;
    for (size_t n : {0u, 15u, 16u, 1000u}) {
        std::unique_ptr<Stream> source(MakeMemStream(std::string(n, 'z')));
        for (XPDEncrypt *e : {&aes, &rc4}) {
            none.initNull();
            CachedBlockStream target(nullptr, 0, nullptr, none, 0, 4, 1024);
            const int expected = e == &rc4 ? int(n) : int(16 + n / 16 * 16 + 16);
            EXPECT_EQ(e->EncryptStream(source.get(), 4, 0, &target), expected) << n;
        }
    }
}

}  // namespace
