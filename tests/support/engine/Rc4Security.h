#pragma once

// Enciphers fixture objects with the standard security's 128-bit RC4
// (revision 4 dictionaries with V2 crypt filters, revision 3 keys), for
// documents whose encryption dictionary the test states itself: mixed
// crypt filters, attachment-only encryption, unusual permission values.
// The owner password is "owner"; the user password is empty unless given,
// so the documents open without one.
// Header only over the engine's RC4 and MD5: the engine's tests include it.

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/CryptPrimitives.h"

namespace tavro::test {

class Rc4Security {
public:
    static constexpr int kKeyLength = 16;

    // fileId: the first element of the trailer's ID (raw bytes); p: the
    // permission bits as the key computation uses them; metadata: whether
    // metadata streams are enciphered (EncryptMetadata); userPassword: the
    // password that opens the document for a user.
    Rc4Security(std::string fileId, int32_t p, bool metadata = true, const std::string &userPassword = "")
        : id(std::move(fileId)), perms(p), metadataEncrypted(metadata) {
        // Owner key from the owner password "owner".
        uint8_t ownerKey[16];
        Md5Rounds(Padded("owner"), ownerKey);
        owner = Rc4Rounds(ownerKey, Padded(userPassword));
        // File key: padded user password, O, P (least significant byte
        // first) and the identifier.
        std::string in = Padded(userPassword) + owner;
        for (int i = 0; i < 4; ++i) in.push_back(char((uint32_t(perms) >> (8 * i)) & 0xff));
        in += id;
        if (!metadataEncrypted) in.append(4, '\xff');
        Md5Rounds(in, fileKey);
        uint8_t check[16];
        const std::string seed = kPad + id;
        MD5Digest(reinterpret_cast<const uint8_t *>(seed.data()), int(seed.size()), check);
        user = Rc4Rounds(fileKey, std::string(reinterpret_cast<char *>(check), 16)) + std::string(16, '\0');
    }

    // The Encrypt dictionary with the given filter names ("StdCF" or
    // "Identity"); p is written as given, so it may differ in form from the
    // number the keys were made with.
    std::string dictionary(const std::string &stmF, const std::string &strF, const std::string &eff,
                           const std::string &p) const {
        std::string d = "<< /Filter /Standard /V 4 /R 4 /Length 128 /CF << /StdCF << /CFM /V2 /Length 16 >> >>";
        d += " /StmF /" + stmF + " /StrF /" + strF;
        if (!eff.empty()) d += " /EFF /" + eff;
        if (!metadataEncrypted) d += " /EncryptMetadata false";
        return d + " /O " + Hex(owner) + " /U " + Hex(user) + " /P " + p + " >>";
    }
    std::string idEntry() const { return "[" + Hex(id) + " " + Hex(id) + "]"; }

    // The bytes of object (num, gen) enciphered.
    std::string crypt(int num, int gen, const std::string &plain) const {
        std::string in(reinterpret_cast<const char *>(fileKey), kKeyLength);
        for (int i = 0; i < 3; ++i) in.push_back(char((num >> (8 * i)) & 0xff));
        for (int i = 0; i < 2; ++i) in.push_back(char((gen >> (8 * i)) & 0xff));
        uint8_t objectKey[16];
        MD5Digest(reinterpret_cast<const uint8_t *>(in.data()), int(in.size()), objectKey);
        return Rc4(objectKey, plain);
    }
    // An enciphered string of object (num, gen) as a hexadecimal literal.
    std::string string(int num, int gen, const std::string &plain) const { return Hex(crypt(num, gen, plain)); }

    static std::string Hex(const std::string &bytes) {
        std::string h = "<";
        char b[3];
        for (unsigned char c : bytes) {
            std::snprintf(b, sizeof b, "%02x", c);
            h += b;
        }
        return h + ">";
    }

private:
    static constexpr const char *kPadBytes = "\x28\xbf\x4e\x5e\x4e\x75\x8a\x41\x64\x00\x4e\x56\xff\xfa\x01\x08"
                                             "\x2e\x2e\x00\xb6\xd0\x68\x3e\x80\x2f\x0c\xa9\xfe\x64\x53\x69\x7a";
    inline static const std::string kPad{kPadBytes, 32};

    static std::string Padded(const std::string &password) { return (password + kPad).substr(0, 32); }
    // MD5, then 50 more rounds over the 16-byte digest.
    static void Md5Rounds(const std::string &in, uint8_t *out) {
        MD5Digest(reinterpret_cast<const uint8_t *>(in.data()), int(in.size()), out);
        for (int i = 0; i < 50; ++i) MD5Digest(out, kKeyLength, out);
    }
    static std::string Rc4(const uint8_t *key, const std::string &in) {
        tavro::Rc4State state;
        Rc4Init(key, kKeyLength, state.perm);
        state.x = state.y = 0;
        std::string out(in.size(), '\0');
        Rc4CryptBuffer(&state, reinterpret_cast<uint8_t *>(out.data()), reinterpret_cast<const uint8_t *>(in.data()),
                       int(in.size()));
        return out;
    }
    // RC4 under the key, then under the key XOR 1 .. XOR 19.
    static std::string Rc4Rounds(const uint8_t *key, std::string data) {
        for (int round = 0; round < 20; ++round) {
            uint8_t k[kKeyLength];
            for (int i = 0; i < kKeyLength; ++i) k[i] = uint8_t(key[i] ^ round);
            data = Rc4(k, data);
        }
        return data;
    }

    std::string id;
    int32_t perms;
    bool metadataEncrypted;
    std::string owner, user;
    uint8_t fileKey[kKeyLength] = {};
};

}  // namespace tavro::test
