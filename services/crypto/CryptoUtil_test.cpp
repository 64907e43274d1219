#include "crypto/CryptoUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/Hex.h"

namespace {

using tavro::test::FromHex;
using Bytes = std::vector<uint8_t>;

Bytes Rc4(const Bytes &key, const Bytes &in) {
    EncRc4State st;
    EncRc4SetKey(&st, key.data(), int32_t(key.size()));
    Bytes out(in.size());
    EncRc4Crypt(&st, out.data(), in.data(), int32_t(in.size()));
    return out;
}

Bytes Text(const char *s) { return Bytes(s, s + std::strlen(s)); }

TEST(EncRc4, KnownVectors) {
    EXPECT_EQ(FromHex("bbf316e8d940af0ad3"), Rc4(Text("Key"), Text("Plaintext")));
    EXPECT_EQ(FromHex("1021bf0420"), Rc4(Text("Wiki"), Text("pedia")));
    EXPECT_EQ(FromHex("45a01f645fc35b383552544b9bf5"), Rc4(Text("Secret"), Text("Attack at dawn")));
    // RFC 6229, 40-bit key 0x0102030405: keystream at offsets 0 and 240.
    Bytes stream = Rc4(FromHex("0102030405"), Bytes(256, 0));
    EXPECT_EQ(FromHex("b2396305f03dc027ccc3524a0a1118a8"), Bytes(stream.begin(), stream.begin() + 16));
    EXPECT_EQ(FromHex("28cb1132c96ce286421dcaadb8b69eae"), Bytes(stream.begin() + 240, stream.end()));
}

TEST(EncRc4, SplitCallsAndInPlaceContinueOneKeystream) {
    const Bytes key = Text("split key"), plain(1000, 0x5A);
    const Bytes whole = Rc4(key, plain);
    EncRc4State st;
    EncRc4SetKey(&st, key.data(), int32_t(key.size()));
    EXPECT_EQ(0, st.x);
    EXPECT_EQ(0, st.y);
    Bytes buf = plain;
    EncRc4Crypt(&st, buf.data(), buf.data(), 1);
    EncRc4Crypt(&st, buf.data() + 1, buf.data() + 1, 0);
    EncRc4Crypt(&st, buf.data() + 1, buf.data() + 1, 600);
    EncRc4Crypt(&st, buf.data() + 601, buf.data() + 601, 399);
    EXPECT_EQ(whole, buf);
}

TEST(EncRc4, LongKeyUsesItsFirst256Bytes) {
    Bytes longKey(300);
    for (size_t i = 0; i < longKey.size(); ++i) longKey[i] = uint8_t(i * 7 + 1);
    const Bytes cut(longKey.begin(), longKey.begin() + 256), plain(64, 1);
    EXPECT_EQ(Rc4(cut, plain), Rc4(longKey, plain));
}

TEST(EncRandomId, FillsSixteenFreshBytes) {
    uint8_t a[17], b[17];
    a[16] = b[16] = 0xC3;
    EXPECT_EQ(0, EncRandomId(a));
    EXPECT_EQ(0, EncRandomId(b));
    EXPECT_NE(0, std::memcmp(a, b, 16));
    EXPECT_EQ(0xC3, a[16]);  // exactly 16 bytes
}

}  // namespace
