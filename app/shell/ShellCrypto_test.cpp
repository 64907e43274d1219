#include "shell/ShellCrypto.h"

#include <gtest/gtest.h>

namespace {

TEST(ShellCrypto, RoundTripsWithAesKeysAndRefusesOthers) {
    const std::vector<uint8_t> data = {'t', 'o', 'k', 'e', 'n', 0, 0xFF};
    for (size_t size : {16u, 32u}) {
        std::vector<uint8_t> key(size, 0x5A);
        std::string text = EncryptStringToText(key, data);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_EQ(DecryptStringFromText(key, text), data);
        // Another key of the same size does not give the data back.
        std::vector<uint8_t> other(size, 0x11);
        EXPECT_NE(DecryptStringFromText(other, text), data);
    }
    for (size_t size : {0u, 15u, 24u, 33u}) {
        std::vector<uint8_t> key(size, 1);
        EXPECT_EQ(EncryptStringToText(key, data), "") << size;
        EXPECT_TRUE(DecryptStringFromText(key, "00").empty()) << size;
    }
    const std::vector<uint8_t> key(16, 7);
    EXPECT_TRUE(DecryptStringFromText(key, "not hex").empty());
    EXPECT_TRUE(DecryptStringFromText(key, "").empty());
    EXPECT_TRUE(DecryptStringFromText(key, "ABC").empty());
}

}  // namespace
