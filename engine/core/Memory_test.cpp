#include "core/Memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/EngineError.h"

namespace {

TEST(Memory, ZeroSizesGiveNull) {
    EXPECT_EQ(AllocMem(0), nullptr);
    EXPECT_EQ(AllocArray(0, 16), nullptr);
    EXPECT_EQ(AllocArray(0, -1), nullptr);
    void *p = AllocMem(10);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ReallocMem(p, 0), nullptr);
    p = AllocArray(3, 4);
    p = ReallocArray(p, 100, 4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ReallocArray(p, 0, 4), nullptr);
    p = ReallocMem(nullptr, 5);  // null pointer: plain allocation
    EXPECT_NE(p, nullptr);
    free(p);
}

TEST(Memory, DupCString) {
    char *a = DupCString("abc");
    EXPECT_STREQ(a, "abc");
    char *b = DupCString(nullptr);
    EXPECT_STREQ(b, "");
    free(a);
    free(b);
}

TEST(MemoryDeathTest, ImpossibleSizesAreFatal) {
    struct Case {
        std::function<void()> call;
        const char *message;
    } cases[] = {
        {[] { AllocMem(-1); }, "Invalid memory allocation size"},
        {[] { ReallocMem(nullptr, -5); }, "Invalid memory allocation size"},
        {[] { AllocArray(-1, 4); }, "Bogus memory allocation size"},
        {[] { AllocArray(0x20000000, 4); }, "Bogus memory allocation size"},
        {[] { AllocArray(1, 0x40000000); }, "Bogus memory allocation size"},
        {[] { AllocArray(4, 0); }, "Bogus memory allocation size"},
        {[] { ReallocArray(nullptr, 0x20000000, 4); }, "Bogus memory allocation size"},
        {[] { ReallocArray(nullptr, 1, 0); }, "Bogus memory allocation size"},
        {[] { AllocMem(1LL << 62); }, "Out of memory"},
        {[] { ReallocMem(nullptr, 1LL << 62); }, "Out of memory"},
        {[] { FatalMemError("boom"); }, "boom"},
    };
    for (const Case &c : cases)
        EXPECT_EXIT(c.call(), testing::ExitedWithCode(1), std::string(c.message) + "\n$") << c.message;
}

void printToStderr(void *data, int category, int64_t position, const char *message) {
    fprintf(stderr, "%s:%d:%lld:%s|", static_cast<const char *>(data), category, static_cast<long long>(position),
            message);
}

TEST(MemoryDeathTest, FatalErrorReportsThroughCallbackFirst) {
    EXPECT_EXIT(
        {
            static char tag[] = "cb";
            SetEngineErrorCallback(printToStderr, tag);
            AllocArray(-1, 4);
        },
        testing::ExitedWithCode(1), "cb:7:-1:Bogus memory allocation size\\|Bogus memory allocation size\n$");
}

TEST(Memory, InputSizeHelpers) {
    EXPECT_EQ(tavro::CheckedMul(3, 4), 12);
    EXPECT_EQ(tavro::CheckedMul(-1, 4), -1);
    EXPECT_EQ(tavro::CheckedMul(INT64_MAX / 2, 3), -1);

    EXPECT_TRUE(tavro::SizeFits(0, 4));
    EXPECT_TRUE(tavro::SizeFits(256, 4, 1024));
    EXPECT_FALSE(tavro::SizeFits(257, 4, 1024));
    EXPECT_FALSE(tavro::SizeFits(-1, 4));
    EXPECT_FALSE(tavro::SizeFits(4, 0));
    // The fatal allocator's own bound holds whatever the limit.
    EXPECT_TRUE(tavro::SizeFits(0x1ffffffe, 4, INT64_MAX));
    EXPECT_FALSE(tavro::SizeFits(0x1fffffff, 4, INT64_MAX));
    EXPECT_FALSE(tavro::SizeFits(INT64_MAX, INT64_MAX, INT64_MAX));

    EXPECT_EQ(tavro::TryAllocArray(-1, 4), nullptr);
    EXPECT_EQ(tavro::TryAllocArray(1 << 20, 1 << 20), nullptr);
    EXPECT_EQ(tavro::TryAllocArray(100, 4, 399), nullptr);
    for (int64_t count : {0, 100}) {
        void *p = tavro::TryAllocArray(count, 4, 400);
        EXPECT_NE(p, nullptr);
        free(p);
    }
}

struct Captured {
    int calls = 0;
    int category = -1;
    int64_t position = 0;
    std::string message;
};

void capture(void *data, int category, int64_t position, const char *message) {
    Captured *c = static_cast<Captured *>(data);
    ++c->calls;
    c->category = category;
    c->position = position;
    c->message = message;
}

TEST(EngineError, FormatsAndHandsToCallback) {
    Captured got;
    SetEngineErrorCallback(capture, &got);
    EmitEngineError(errSyntaxError, 1234, "Bad object {0:d} at '{1:s}'", 12, "x");
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(got.category, 1);
    EXPECT_EQ(got.position, 1234);
    EXPECT_EQ(got.message, "Bad object 12 at 'x'");
    void *data = nullptr;
    EXPECT_EQ(GetEngineErrorCallback(&data), capture);
    EXPECT_EQ(data, &got);

    // Without a callback the message is dropped.
    SetEngineErrorCallback(nullptr, nullptr);
    EmitEngineError(errIO, -1, "Couldn't open '{0:s}'", "f");
    EXPECT_EQ(got.calls, 1);
}

}  // namespace
