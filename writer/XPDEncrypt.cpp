#include "writer/XPDEncrypt.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/CachedBlockStream.h"
#include "core/CryptPrimitives.h"
#include "core/DynStringPtr.h"
#include "core/HexDigit.h"
#include "core/SecurityHandler.h"
#include "core/Stream.h"
#include "crypto/AESCipher.h"
#include "crypto/CryptoUtil.h"
#include "writer/AESEncoders.h"
#include "writer/XBuffer.h"
#include "writer/XPDObj.h"

namespace {

const uint8_t *const kPasswordPad = tavro::kStandardPasswordPad;
constexpr int kCopyBlock = 40960;
constexpr int kMaxPassword = 127;
constexpr int kMd5Rounds = 50;

void PadPassword(const std::string &password, uint8_t *out) {
    tavro::PadStandardPassword(reinterpret_cast<const uint8_t *>(password.data()), int(password.size()), out);
}

// The 19 further RC4 passes of revision 3 on, with the key XOR 1 .. 19.
void Rc4Passes(const uint8_t *key, int keyLength, uint8_t *data, int length) {
    uint8_t round[16];
    for (int i = 1; i <= 19; ++i) {
        for (int j = 0; j < keyLength; ++j) round[j] = uint8_t(key[j] ^ i);
        tavro::Rc4InPlace(round, keyLength, data, length);
    }
}

void RandomBytes(uint8_t *out, int n) {
    uint8_t block[16];
    for (int done = 0; done < n; done += 16) {
        EncRandomId(block);
        std::memcpy(out + done, block, size_t(std::min(16, n - done)));
    }
}

// The password as the revision hashes it: SASLprep for AES-256, the
// PDFDocEncoding form before; cut to 127 bytes.
std::string PreparePassword(int revision, const char *password) {
    if (!password || !*password) return std::string();
    const tavro::DynStringList candidates = tavro::PasswordCandidates(revision, tavro::MakeDynString(password).get());
    std::string result = !candidates.empty() ? candidates[0]->toStdString() : std::string(password);
    if (result.size() > size_t(kMaxPassword)) result.resize(size_t(kMaxPassword));
    return result;
}

void Aes256Blocks(const uint8_t *key, int mode, const uint8_t *in, int length, uint8_t *out) {
    CAESCipher aes;
    aes.Init(mode, CAESCipher::DirEncrypt, key, CAESCipher::Key256, nullptr);
    aes.EncryptBlocks(in, length, out);
}

}  // namespace

XPDEncrypt::XPDEncrypt() { Setup(128, kDefaultPermissions, nullptr, nullptr, encRC4, true); }

XPDEncrypt::~XPDEncrypt() { std::memset(fileKey, 0, sizeof fileKey); }

void XPDEncrypt::MakeFileId() {
    EncRandomId(fileId);
    SetFileId(fileId);
}

void XPDEncrypt::SetFileId(const uint8_t *id) {
    std::memmove(fileId, id, 16);
    const std::string hex = tavro::HexText(fileId, 16);
    std::memcpy(fileIdHex, hex.c_str(), hex.size() + 1);
}

void XPDEncrypt::Setup(int keyBits, int32_t p, const char *ownerPassword, const char *userPassword, int algorithmA,
                       bool makeFileId) {
    keyLength = std::clamp(keyBits / 8, 1, 32);
    permissions = p;
    algorithm = algorithmA;
    if (keyLength == 5 && p < 256) {
        version = 1;
        revision = 2;
    } else {
        version = 2;
        revision = 3;
    }
    if (algorithm == encAES256) {
        version = 5;
        revision = aes256Revision;
        keyLength = 32;
    } else if (algorithm == encAES128) {
        version = revision = 4;
        keyLength = 16;
    } else if (keyLength > 16) {
        keyLength = 16;
    }
    if (revision >= 3) permissions = int32_t(uint32_t(p) | 0xFFFFF000u);
    encryptMetadata = true;
    if (makeFileId) MakeFileId();

    std::string user = PreparePassword(revision, userPassword);
    std::string owner = PreparePassword(revision, ownerPassword);
    if (owner.empty()) {
        if (!user.empty()) {
            owner = user;
        } else {
            // Nobody may open with owner rights when no owner password is given.
            uint8_t random[16];
            EncRandomId(random);
            owner = tavro::HexText(random, 16);
        }
    }
    const auto *o = reinterpret_cast<const uint8_t *>(owner.data());
    const auto *u = reinterpret_cast<const uint8_t *>(user.data());
    if (revision >= 5) {
        computeAes256Entries(o, int(owner.size()), u, int(user.size()));
    } else {
        computeRc4Entries(o, int(owner.size()), u, int(user.size()));
    }
    std::fill(owner.begin(), owner.end(), 0);
    std::fill(user.begin(), user.end(), 0);
}

void XPDEncrypt::computeRc4Entries(const uint8_t *owner, int ownerLength, const uint8_t *user, int userLength) {
    const std::string ownerText(reinterpret_cast<const char *>(owner), size_t(ownerLength));
    const std::string userText(reinterpret_cast<const char *>(user), size_t(userLength));
    uint8_t padded[32];
    uint8_t digest[16];
    // O: the padded user password under a key from the owner password.
    PadPassword(ownerText, padded);
    MD5Digest(padded, 32, digest);
    if (revision >= 3) {
        for (int i = 0; i < kMd5Rounds; ++i) MD5Digest(digest, 16, digest);
    }
    PadPassword(userText, ownerEntry);
    tavro::Rc4InPlace(digest, keyLength, ownerEntry, 32);
    if (revision >= 3) Rc4Passes(digest, keyLength, ownerEntry, 32);

    // The file key.
    std::vector<uint8_t> input(32);
    PadPassword(userText, input.data());
    input.insert(input.end(), ownerEntry, ownerEntry + 32);
    const uint32_t pBits = uint32_t(permissions);
    for (int i = 0; i < 4; ++i) input.push_back(uint8_t(pBits >> (8 * i)));
    input.insert(input.end(), fileId, fileId + 16);
    if (revision >= 4 && !encryptMetadata) input.insert(input.end(), 4, 0xff);
    MD5Digest(input.data(), int(input.size()), digest);
    if (revision >= 3) {
        for (int i = 0; i < kMd5Rounds; ++i) MD5Digest(digest, keyLength, digest);
    }
    std::memcpy(fileKey, digest, size_t(keyLength));

    // U.
    if (revision == 2) {
        std::memcpy(userEntry, kPasswordPad, 32);
        tavro::Rc4InPlace(fileKey, keyLength, userEntry, 32);
    } else {
        std::vector<uint8_t> check(kPasswordPad, kPasswordPad + 32);
        check.insert(check.end(), fileId, fileId + 16);
        MD5Digest(check.data(), int(check.size()), userEntry);
        tavro::Rc4InPlace(fileKey, keyLength, userEntry, 16);
        Rc4Passes(fileKey, keyLength, userEntry, 16);
        RandomBytes(userEntry + 16, 16);
    }
}

void XPDEncrypt::passwordHash(const uint8_t *password, int length, const uint8_t *salt, const uint8_t *u,
                              uint8_t *out) const {
    if (revision == 6) {
        ComputeRev6Hash(password, length, salt, u, out);
        return;
    }
    std::vector<uint8_t> input(password, password + length);
    input.insert(input.end(), salt, salt + 8);
    if (u) input.insert(input.end(), u, u + 48);
    ComputeSHA256(input.data(), int(input.size()), out);
}

void XPDEncrypt::computeAes256Entries(const uint8_t *owner, int ownerLength, const uint8_t *user, int userLength) {
    RandomBytes(fileKey, 32);
    uint8_t hash[32];
    // U: hash, validation salt, key salt; UE: the file key under the key salt's hash.
    RandomBytes(userEntry + 32, 16);
    passwordHash(user, userLength, userEntry + 32, nullptr, hash);
    std::memcpy(userEntry, hash, 32);
    passwordHash(user, userLength, userEntry + 40, nullptr, hash);
    Aes256Blocks(hash, CAESCipher::ModeCBC, fileKey, 32, userEncEntry);
    // O and OE the same way, over the 48 bytes of U.
    RandomBytes(ownerEntry + 32, 16);
    passwordHash(owner, ownerLength, ownerEntry + 32, userEntry, hash);
    std::memcpy(ownerEntry, hash, 32);
    passwordHash(owner, ownerLength, ownerEntry + 40, userEntry, hash);
    Aes256Blocks(hash, CAESCipher::ModeCBC, fileKey, 32, ownerEncEntry);
    // Perms.
    uint8_t perms[16];
    const uint32_t pBits = uint32_t(permissions);
    for (int i = 0; i < 4; ++i) perms[i] = uint8_t(pBits >> (8 * i));
    std::memset(perms + 4, 0xff, 4);
    perms[8] = encryptMetadata ? 'T' : 'F';
    perms[9] = 'a';
    perms[10] = 'd';
    perms[11] = 'b';
    RandomBytes(perms + 12, 4);
    Aes256Blocks(fileKey, CAESCipher::ModeECB, perms, 16, permsEntry);
    std::memset(hash, 0, sizeof hash);
}

void XPDEncrypt::SetFileKey(const char *hex, int algorithmA) {
    int n = 0;
    int high = -1;
    for (const char *p = hex ? hex : ""; *p && n < 32; ++p) {
        const int d = tavro::HexDigitValue(*p);
        if (d < 0) continue;
        if (high < 0) {
            high = d;
        } else {
            fileKey[n++] = uint8_t(high << 4 | d);
            high = -1;
        }
    }
    keyLength = n;
    algorithm = algorithmA;
}

int XPDEncrypt::objectKey(int32_t num, int32_t gen, int32_t with, uint8_t *key) const {
    if (with == encAES256) {
        std::memcpy(key, fileKey, size_t(keyLength));
        return keyLength;
    }
    uint8_t input[32 + 9];
    std::memcpy(input, fileKey, size_t(keyLength));
    int n = keyLength;
    input[n++] = uint8_t(num);
    input[n++] = uint8_t(num >> 8);
    input[n++] = uint8_t(num >> 16);
    input[n++] = uint8_t(gen);
    input[n++] = uint8_t(gen >> 8);
    if (with == encAES128) {
        std::memcpy(input + n, "sAlT", 4);
        n += 4;
    }
    uint8_t digest[16];
    MD5Digest(input, n, digest);
    const int length = with == encAES128 ? 16 : std::min(keyLength + 5, 16);
    std::memcpy(key, digest, size_t(length));
    return length;
}

int32_t XPDEncrypt::EncryptString(XBuffer *buffer, int32_t num, int32_t gen, int32_t with) {
    uint8_t key[32];
    const int n = buffer->getLength();
    if (with == encRC4) {
        const int length = objectKey(num, gen, with, key);
        if (n > 0) tavro::Rc4InPlace(key, length, buffer->getData(), n);
        return n;
    }
    if (with != encAES128 && with != encAES256) return n;
    const int length = objectKey(num, gen, with, key);
    uint8_t iv[16];
    EncRandomId(iv);
    std::vector<uint8_t> out(size_t(n) / 16 * 16 + 16);
    CAESCipher aes;
    aes.Init(CAESCipher::ModeCBC, CAESCipher::DirEncrypt, key, length == 32 ? CAESCipher::Key256 : CAESCipher::Key128,
             iv);
    const int produced = aes.EncryptPadded(n > 0 ? buffer->getData() : iv, n, out.data());
    buffer->Rewind();
    buffer->PutData(iv, 16);
    if (produced > 0) buffer->PutData(out.data(), produced);
    return buffer->getLength();
}

int32_t XPDEncrypt::EncryptStream(Stream *source, int32_t num, int32_t gen, CachedBlockStream *target, int32_t with) {
    uint8_t key[32];
    const int length = objectKey(num, gen, with, key);
    std::vector<char> block(kCopyBlock);
    if (with == encRC4) {
        tavro::Rc4State state;
        Rc4Init(key, length, state.perm);
        state.x = state.y = 0;
        source->rewind();
        for (int n; (n = source->readBlock(block.data(), kCopyBlock)) > 0;) {
            Rc4CryptBuffer(&state, reinterpret_cast<uint8_t *>(block.data()),
                           reinterpret_cast<const uint8_t *>(block.data()), n);
            target->write(block.data(), n);
        }
        source->close();
        return target->getLength();
    }
    if (with != encAES128 && with != encAES256) return 0;
    uint8_t iv[16];
    EncRandomId(iv);
    target->write(reinterpret_cast<const char *>(iv), 16);
    CAESEncrypter chain(std::make_unique<CBlockCacheWriter>(target), CAESCipher::ModeCBC, key, length, iv);
    chain.Begin();
    source->rewind();
    for (int n; (n = source->readBlock(block.data(), kCopyBlock)) > 0;)
        chain.Put(reinterpret_cast<const uint8_t *>(block.data()), n);
    source->close();
    chain.End();
    return target->getLength();
}

PDFValue XPDEncrypt::MakeEncryptDict(XRefTable *xref) const {
    PDFValue dict;
    dict.initDict(xref);
    PDFDict *d = dict.getDict();
    d->set("Filter", tavro::NameValue("Standard"));
    d->set("V", tavro::IntValue(version));
    d->set("R", tavro::IntValue(revision));
    d->set("Length", tavro::IntValue(keyLength * 8));
    d->set("P", tavro::IntValue(permissions));
    const int entryLength = revision >= 5 ? 48 : 32;
    d->set("O", tavro::StringValue(ownerEntry, entryLength));
    d->set("U", tavro::StringValue(userEntry, entryLength));
    if (version >= 4) {
        PDFValue filter;
        filter.initDict(xref);
        filter.getDict()->set("AuthEvent", tavro::NameValue("DocOpen"));
        filter.getDict()->set("CFM", tavro::NameValue(algorithm == encAES256 ? "AESV3" : "AESV2"));
        filter.getDict()->set("Length", tavro::IntValue(keyLength));
        PDFValue cf;
        cf.initDict(xref);
        cf.getDict()->set("StdCF", filter);
        d->set("CF", cf);
        d->set("StmF", tavro::NameValue("StdCF"));
        d->set("StrF", tavro::NameValue("StdCF"));
        PDFValue metadata;
        metadata.initBool(encryptMetadata);
        d->set("EncryptMetadata", metadata);
    }
    if (revision >= 5) {
        d->set("OE", tavro::StringValue(ownerEncEntry, 32));
        d->set("UE", tavro::StringValue(userEncEntry, 32));
        d->set("Perms", tavro::StringValue(permsEntry, 16));
    }
    return dict;
}
