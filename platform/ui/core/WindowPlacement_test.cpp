#include "ui/core/WindowPlacement.h"

#include <gtest/gtest.h>

#include "ui/core/MemoryProfile.h"
#include "ui/core/Services.h"

namespace {

using plat::WindowPlacement;

TEST(WindowPlacement, FortyFourLittleEndianBytesRoundTrip) {
    WindowPlacement p;
    p.left = 10, p.top = -20, p.right = 610, p.bottom = 480;
    const std::vector<uint8_t> bytes = plat::EncodeWindowPlacement(p);
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(bytes[0], 44);
    EXPECT_EQ(bytes[8], 1);  // shown normally
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 32, bytes.begin() + 36)),
              (std::vector<uint8_t>{0xEC, 0xFF, 0xFF, 0xFF}));
    const auto back = plat::DecodeWindowPlacement(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->top, -20);
    EXPECT_EQ(back->right, 610);

    std::vector<uint8_t> shortened(bytes.begin(), bytes.end() - 1), wrongLength = bytes, empty = bytes;
    wrongLength[0] = 40;
    empty[36] = empty[28];  // right = left
    empty[37] = empty[29], empty[38] = empty[30], empty[39] = empty[31];
    for (const auto *bad : {&shortened, &wrongLength, &empty}) EXPECT_FALSE(plat::DecodeWindowPlacement(*bad));
}

TEST(WindowPlacement, StoredUnderTheDialogsName) {
    plat::MemoryProfile profile;
    plat::Services s;
    s.profile = &profile;
    plat::ScopedServices scope(s);
    EXPECT_FALSE(plat::LoadDialogPlacement("PreferencePropertyGrid"));
    WindowPlacement p;
    p.right = 300, p.bottom = 200;
    plat::SaveDialogPlacement("PreferencePropertyGrid", p);
    EXPECT_EQ(plat::LoadDialogPlacement("PreferencePropertyGrid")->right, 300);
}

}  // namespace
