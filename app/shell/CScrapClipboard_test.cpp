#include "shell/CScrapClipboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "support/TempDir.h"
#include "support/ui/TestUi.h"

namespace {

using tavro::test::TempDir;

plat::Bytes Block(double length, size_t fileBytes) {
    plat::Bytes b(CScrapClipboard::kHeaderSize + fileBytes, 'x');
    const double rect[4] = {1, 2, 3, 4};
    memcpy(b.data(), rect, sizeof rect);
    memcpy(b.data() + 32, &length, sizeof length);
    return b;
}

void Offer(plat::test::TestUi &ui, plat::Bytes block) {
    plat::ClipboardContents c;
    c.formats[CScrapClipboard::kFormat] = std::move(block);
    ui.clipboard.set(c);
}

TEST(ScrapClipboard, PutAndGetRoundTrip) {
    plat::test::TestUi ui;
    TempDir dir;
    const std::string fragment = dir.writeFile("frag.pdf", std::string("%PDF-1.4\n\0bytes", 15));
    const double rect[4] = {10.5, 20, 300, 400.25};
    ASSERT_TRUE(CScrapClipboard::Put(nullptr, rect, fragment));
    EXPECT_EQ(ui.clipboard.data("TAVRO_PRO")->size(), 40u + 15u);

    double back[4] = {};
    const std::string target = dir.file("paste.pdf");
    ASSERT_TRUE(CScrapClipboard::Get(nullptr, back, target));
    EXPECT_EQ(memcmp(back, rect, sizeof rect), 0);
    std::string bytes;
    ASSERT_TRUE(tavro::test::ReadFileBytes(target, &bytes));
    EXPECT_EQ(bytes, std::string("%PDF-1.4\n\0bytes", 15));

    EXPECT_FALSE(CScrapClipboard::Put(nullptr, rect, dir.file("missing.pdf")));
}

TEST(ScrapClipboard, MalformedItemsWriteNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *what;
        plat::Bytes block;
    } cases[] = {
        {"empty", {}},
        {"short header", plat::Bytes(39, 0)},
        {"negative", Block(-1, 8)},
        {"not a number", Block(std::nan(""), 8)},
        {"infinite", Block(inf, 8)},
        {"beyond the bytes", Block(9, 8)},
        {"huge", Block(1e300, 8)},
    };
    TempDir dir;
    for (Case &c : cases) {
        plat::test::TestUi ui;
        Offer(ui, c.block);
        double rect[4] = {-7, -7, -7, -7};
        const std::string target = dir.file(std::string(c.what) + ".pdf");
        EXPECT_FALSE(CScrapClipboard::Get(nullptr, rect, target)) << c.what;
        EXPECT_EQ(rect[0], -7) << c.what;
        EXPECT_NE(access(target.c_str(), F_OK), 0) << c.what;
    }
    // A length with a fraction is truncated; an exact one takes every byte.
    for (double length : {7.9, 8.0}) {
        plat::test::TestUi ui;
        Offer(ui, Block(length, 8));
        double rect[4];
        const std::string target = dir.file("ok.pdf");
        ASSERT_TRUE(CScrapClipboard::Get(nullptr, rect, target));
        std::string bytes;
        tavro::test::ReadFileBytes(target, &bytes);
        EXPECT_EQ(bytes.size(), size_t(length));
        EXPECT_EQ(rect[3], 4);
    }
    plat::test::TestUi none;
    double rect[4];
    EXPECT_FALSE(CScrapClipboard::Get(nullptr, rect, dir.file("none.pdf")));
}

}  // namespace
