#include "core/DecryptStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <string>

#include "core/MemStream.h"
#include "crypto/AESCipher.h"
#include "crypto/CryptoUtil.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"

namespace {

using tavro::test::CommandLine;
using tavro::test::RunTool;
using tavro::test::TempDir;

std::unique_ptr<Stream> Mem(const std::string &bytes) {
    char *copy = static_cast<char *>(std::malloc(bytes.size() + 1));
    std::memcpy(copy, bytes.data(), bytes.size());
    return std::make_unique<MemStream>(copy, 0, int(bytes.size()), PDFValue(), true);
}

// Gives at most `step` bytes per readBlock, as a slow source might.
class Trickle : public FilterStream {
public:
    Trickle(std::unique_ptr<Stream> source, int stepA) : FilterStream(std::move(source)), step(stepA) {}
    std::unique_ptr<Stream> duplicate() override { return std::make_unique<Trickle>(str->duplicate(), step); }
    int getKind() override { return StreamKind::Memory; }
    void rewind() override { str->rewind(); }
    int readByte() override { return str->readByte(); }
    int peekByte() override { return str->peekByte(); }
    int readBlock(char *buffer, int count) override { return str->readBlock(buffer, std::min(count, step)); }

private:
    int step;
};

std::string ReadAll(Stream *s) {
    s->rewind();
    std::string out;
    char chunk[1000];
    int n;
    while ((n = s->readBlock(chunk, int(sizeof chunk))) > 0) out.append(chunk, size_t(n));
    return out;
}

std::string ReadBytewise(Stream *s) {
    s->rewind();
    std::string out;
    for (int c; (c = s->peekByte()) >= 0;) {
        EXPECT_EQ(c, s->readByte());
        out += char(c);
    }
    EXPECT_EQ(-1, s->readByte());
    return out;
}

// Compares long byte strings without printing them whole.
testing::AssertionResult Same(const std::string &expect, const std::string &got) {
    if (expect == got) return testing::AssertionSuccess();
    size_t i = 0;
    while (i < expect.size() && i < got.size() && expect[i] == got[i]) ++i;
    return testing::AssertionFailure() << "expected " << expect.size() << " bytes, got " << got.size()
                                       << ", first difference at " << i;
}

std::string Decrypt(const std::string &data, const std::string &fileKey, int alg, int num, int gen, int step = 0) {
    std::unique_ptr<Stream> src = Mem(data);
    if (step > 0) src = std::make_unique<Trickle>(std::move(src), step);
    DecryptStream ds(std::move(src), reinterpret_cast<const uint8_t *>(fileKey.data()), alg, int(fileKey.size()), num,
                     gen);
    std::string all = ReadAll(&ds);
    EXPECT_EQ(all, ReadBytewise(&ds));
    return all;
}

std::string Pattern(size_t n, int seed = 1) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 31 + size_t(seed) * 7 + (i >> 8)) & 0xff);
    return s;
}

const uint8_t *U8(const std::string &s) { return reinterpret_cast<const uint8_t *>(s.data()); }

// The object key as ISO 32000-1 algorithm 1 states it, spelled out here.
std::string ObjectKey(const std::string &fileKey, const std::string &numGenBytes, bool aes) {
    std::string material = fileKey + numGenBytes + (aes ? "sAlT" : "");
    uint8_t digest[16];
    MD5Digest(U8(material), int(material.size()), digest);
    return std::string(reinterpret_cast<char *>(digest), std::min<size_t>(fileKey.size() + 5, 16));
}

std::string Rc4(const std::string &key, const std::string &data) {
    EncRc4State st;
    EncRc4SetKey(&st, U8(key), int32_t(key.size()));
    std::string out(data.size(), '\0');
    EncRc4Crypt(&st, reinterpret_cast<uint8_t *>(out.data()), U8(data), int32_t(data.size()));
    return out;
}

// Vector followed by the CBC cipher text; `padded` adds the pad bytes, else
// data must be whole blocks and is enciphered as it is.
std::string AesSeal(const std::string &key, const std::string &data, bool padded = true) {
    const std::string iv = Pattern(16, 77);
    CAESCipher aes;
    EXPECT_EQ(0, aes.Init(1, 0, U8(key), key.size() == 16 ? 0 : 2, U8(iv)));
    std::string out(data.size() + 16, '\0');
    uint8_t *o = reinterpret_cast<uint8_t *>(out.data());
    const uint8_t *in = data.empty() ? nullptr : U8(data);
    int n = padded ? aes.EncryptPadded(data.empty() ? U8(iv) : in, int(data.size()), o)
                   : aes.EncryptBlocks(in, int(data.size()), o);
    out.resize(size_t(std::max(n, 0)));
    return iv + out;
}

TEST(DecryptStream, ObjectKeyTakesLowBytesOfNumberAndGeneration) {
    const std::string plain = "Some stream data, a little longer than one line.";
    struct Case {
        size_t keyLen;
        int num, gen;
        std::string numGen;
    } cases[] = {
        {5, 0x1234567, 0x10005, std::string("\x67\x45\x23\x05\x00", 5)},  // 10-byte object key
        {16, 12, 3, std::string("\x0c\x00\x00\x03\x00", 5)},              // capped at 16 bytes
        {7, 0x7FFFFFFF, 0xFFFF, std::string("\xff\xff\xff\xff\xff", 5)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keyLen);
        const std::string fileKey = Pattern(c.keyLen, 3);
        const std::string rc4Key = ObjectKey(fileKey, c.numGen, false);
        EXPECT_EQ(std::min<size_t>(c.keyLen + 5, 16), rc4Key.size());
        EXPECT_TRUE(Same(plain, Decrypt(Rc4(rc4Key, plain), fileKey, DecryptStream::AlgRC4, c.num, c.gen)));
        // A different number that agrees in its low three bytes gives the same key.
        EXPECT_TRUE(Same(plain, Decrypt(Rc4(rc4Key, plain), fileKey, DecryptStream::AlgRC4, c.num ^ 0x5000000, c.gen)));
    }
    const std::string fileKey = Pattern(16, 4);
    const std::string aesKey = ObjectKey(fileKey, std::string("\x67\x45\x23\x05\x00", 5), true);
    EXPECT_TRUE(Same(plain, Decrypt(AesSeal(aesKey, plain), fileKey, DecryptStream::AlgAES128, 0x1234567, 0x10005)));
    // AES-256 uses the file key itself.
    const std::string key256 = Pattern(32, 5);
    EXPECT_TRUE(Same(plain, Decrypt(AesSeal(key256, plain), key256, DecryptStream::AlgAES256, 9, 0)));
}

TEST(DecryptStream, LongDataAcrossChunksAndShortReads) {
    const std::string key128 = Pattern(16, 8), key256 = Pattern(32, 9);
    const std::string objKey = ObjectKey(key128, std::string("\x05\x00\x00\x00\x00", 5), true);
    // Cipher text after the vector of 4080, 4096, 4112 and more bytes puts the
    // last block at the end of a full chunk, and right after one.
    for (size_t len : {0, 1, 4079, 4080, 4095, 4096, 8191, 10000}) {
        SCOPED_TRACE(len);
        const std::string plain = Pattern(len, int(len));
        const std::string sealed = AesSeal(objKey, plain);
        EXPECT_TRUE(Same(plain, Decrypt(sealed, key128, DecryptStream::AlgAES128, 5, 0)));
        EXPECT_TRUE(Same(plain, Decrypt(sealed, key128, DecryptStream::AlgAES128, 5, 0, 7)));
        EXPECT_TRUE(Same(plain, Decrypt(AesSeal(key256, plain), key256, DecryptStream::AlgAES256, 5, 0, 1000)));
        const std::string rc4Key = ObjectKey(key128, std::string("\x05\x00\x00\x00\x00", 5), false);
        EXPECT_TRUE(Same(plain, Decrypt(Rc4(rc4Key, plain), key128, DecryptStream::AlgRC4, 5, 0, 13)));
    }
}

TEST(DecryptStream, AesEdgeCases) {
    const std::string key = Pattern(32, 2);
    const auto dec = [&](const std::string &data) { return Decrypt(data, key, DecryptStream::AlgAES256, 1, 0); };

    // Vector plus one block of pad bytes 0x10: the empty string.
    const std::string empty = AesSeal(key, "");
    ASSERT_EQ(32u, empty.size());
    EXPECT_EQ("", dec(empty));

    // 20 bytes after the vector: the first block only, the 4 extra bytes ignored.
    EXPECT_EQ("hello", dec(AesSeal(key, "hello") + "WXYZ"));

    // Too short for the vector, or for a block after it: nothing.
    EXPECT_EQ("", dec(""));
    EXPECT_EQ("", dec(Pattern(10)));
    EXPECT_EQ("", dec(Pattern(16)));
    EXPECT_EQ("", dec(Pattern(31)));
}

// A last block whose pad bytes are wrong is delivered as deciphered: the
// chunk holds good data that must not be lost.
TEST(DecryptStream, BadPaddingKeepsTheLastChunk) {
    const std::string key = Pattern(32, 6);
    for (size_t len : {16, 48, 4096, 6000}) {
        for (int lastByte : {0x00, 0x11, 0xff}) {
            SCOPED_TRACE(testing::Message() << len << " bytes ending in " << lastByte);
            std::string plain = Pattern(len, 1);
            plain.back() = char(lastByte);
            EXPECT_TRUE(Same(plain, Decrypt(AesSeal(key, plain, false), key, DecryptStream::AlgAES256, 1, 0)));
        }
    }
    // Pad bytes that disagree.
    std::string plain = Pattern(32);
    std::memset(&plain[28], 4, 4);
    plain[29] = 3;
    EXPECT_TRUE(Same(plain, Decrypt(AesSeal(key, plain, false), key, DecryptStream::AlgAES256, 1, 0)));
}

TEST(DecryptStream, RewindAndDuplicateStartOver) {
    const std::string key = Pattern(16, 11), plain = Pattern(9000, 3);
    const std::string rc4Data = Rc4(ObjectKey(key, std::string("\x02\x00\x00\x00\x00", 5), false), plain);
    const std::string aesData = AesSeal(ObjectKey(key, std::string("\x02\x00\x00\x00\x00", 5), true), plain);
    struct {
        int alg;
        const std::string &data;
    } cases[] = {{DecryptStream::AlgRC4, rc4Data}, {DecryptStream::AlgAES128, aesData}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.alg);
        DecryptStream ds(Mem(c.data), U8(key), c.alg, 16, 2, 0);
        ds.rewind();
        char half[5000];
        ASSERT_EQ(5000, ds.readBlock(half, 5000));
        EXPECT_EQ(plain.substr(0, 5000), std::string(half, 5000));

        std::unique_ptr<Stream> dup(ds.duplicate());
        ASSERT_TRUE(dup);
        EXPECT_EQ(StreamKind::Memory, dup->getKind());
        EXPECT_TRUE(Same(plain, ReadAll(dup.get())));

        // The rest, then a rewind restarts the cipher.
        EXPECT_EQ(4000, ds.readBlock(half, 5000));
        EXPECT_EQ(plain.substr(5000), std::string(half, 4000));
        EXPECT_EQ(-1, ds.peekByte());
        EXPECT_TRUE(Same(plain, ReadAll(&ds)));
        EXPECT_EQ(&ds, ds.getUndecodedStream());
    }
}

TEST(DecryptStream, OtherAlgorithmsPassThrough) {
    const std::string data = Pattern(5000);
    EXPECT_TRUE(Same(data, Decrypt(data, Pattern(16), 7, 1, 0)));
}

// Files encrypted by qpdf. The file key and the object numbers come from
// qpdf itself, the encrypted bytes of the content stream and of the
// document's title string from the file.
class QpdfEncryptedReference : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_TOOL("qpdf");
        ASSERT_TRUE(dir.valid());
        for (int i = 0; i < 400; ++i)
            content +=
                std::to_string(i) + " " + std::to_string(i * 3 % 700) + " m " + std::to_string(i + 5) + " 100 l S\n";
        tavro::test::PdfBuilder b;
        b.addPageTree(1, content);
        const int info = b.addObject("<< /Title (" + std::string(kTitle) + ") >>");
        b.setTrailer("Info", std::to_string(info) + " 0 R");
        plainPath = dir.writeFile("plain.pdf", b.build());
        ASSERT_FALSE(plainPath.empty());
    }

    struct Encrypted {
        std::string file;     // bytes of the encrypted file
        std::string key;      // the file key
        int contentNum = -1;  // object numbers in the encrypted file
        int infoNum = -1;
    };

    std::string Run(const std::string &cmd) {
        std::string out;
        EXPECT_EQ(0, RunTool(cmd, &out)) << cmd << "\n" << out;
        return out;
    }

    bool Encrypt(const std::vector<std::string> &how, Encrypted *e) {
        const std::string path = dir.file("enc.pdf");
        std::string cmd = CommandLine({"qpdf", "--allow-weak-crypto", "--compress-streams=n",
                                       "--object-streams=disable", "--encrypt", "user", "owner"});
        for (const std::string &a : how) cmd += " " + tavro::test::ShellQuote(a);
        cmd += " " + CommandLine({"--", plainPath, path});
        Run(cmd + " 2>&1");
        std::smatch m;
        const std::string shown =
            Run(CommandLine({"qpdf", "--show-encryption-key", "--show-encryption", "--password=user", path}));
        if (!std::regex_search(shown, m, std::regex("Encryption key = ([0-9a-f]+)"))) return false;
        e->key = Unhex(m[1]);
        const std::string pages = Run(CommandLine({"qpdf", "--show-pages", "--password=user", path}));
        if (!std::regex_search(pages, m, std::regex("content:\\s+(\\d+) 0 R"))) return false;
        e->contentNum = std::stoi(m[1]);
        const std::string trailer = Run(CommandLine({"qpdf", "--show-object=trailer", "--password=user", path}));
        if (!std::regex_search(trailer, m, std::regex("/Info (\\d+) 0 R"))) return false;
        e->infoNum = std::stoi(m[1]);
        return dir.readFile("enc.pdf", &e->file);
    }

    // The stream data of an object exactly as the file holds it (qpdf shows
    // only deciphered data).
    static std::string RawStream(const Encrypted &e, int num) {
        std::smatch m;
        const std::regex obj("\n" + std::to_string(num) + " 0 obj\\s*<<([\\s\\S]*?)>>\\s*stream\r?\n");
        if (!std::regex_search(e.file, m, obj)) return "";
        std::smatch len;
        const std::string dict = m[1];
        if (!std::regex_search(dict, len, std::regex("/Length (\\d+)"))) return "";
        const size_t start = size_t(m.position(0) + m.length(0));
        return e.file.substr(start, std::stoul(len[1]));
    }

    // The title of the info object as written in the file; qpdf writes
    // encrypted strings in hex.
    static std::string RawTitle(const Encrypted &e) {
        std::smatch m;
        const std::regex obj("\n" + std::to_string(e.infoNum) + " 0 obj\\s*<<\\s*/Title\\s*<([0-9a-fA-F\\s]*)>");
        if (!std::regex_search(e.file, m, obj)) return "";
        return Unhex(m[1]);
    }

    static std::string Unhex(const std::string &hex) {
        std::string digits, out;
        for (char c : hex)
            if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
        for (size_t i = 0; i + 1 < digits.size(); i += 2) out += char(std::stoi(digits.substr(i, 2), nullptr, 16));
        return out;
    }

    void Check(const std::vector<std::string> &how, int alg, size_t keyLen) {
        Encrypted e;
        ASSERT_TRUE(Encrypt(how, &e));
        ASSERT_EQ(keyLen, e.key.size());
        const std::string raw = RawStream(e, e.contentNum);
        ASSERT_FALSE(raw.empty());
        EXPECT_FALSE(content == raw);
        EXPECT_TRUE(Same(content, Decrypt(raw, e.key, alg, e.contentNum, 0)));
        const std::string title = RawTitle(e);
        ASSERT_FALSE(title.empty());
        EXPECT_EQ(kTitle, Decrypt(title, e.key, alg, e.infoNum, 0));
    }

    static constexpr const char *kTitle = "A title that is kept secret";
    TempDir dir;
    std::string plainPath;
    std::string content;
};

TEST_F(QpdfEncryptedReference, Rc4With40BitKey) { Check({"40"}, DecryptStream::AlgRC4, 5); }
TEST_F(QpdfEncryptedReference, Rc4With128BitKey) { Check({"128", "--use-aes=n"}, DecryptStream::AlgRC4, 16); }
TEST_F(QpdfEncryptedReference, AesV2) { Check({"128", "--use-aes=y"}, DecryptStream::AlgAES128, 16); }
TEST_F(QpdfEncryptedReference, AesV3) { Check({"256"}, DecryptStream::AlgAES256, 32); }

}  // namespace
