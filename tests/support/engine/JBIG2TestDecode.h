#pragma once
// Test-only: JBIG2 data decoded through our JBIG2Decode filter, and pages
// checked against the expected bitmap and jbig2dec's (header only: users
// link the engine).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/Stream.h"
#include "core/decode/jbig2/JBIG2Stream.h"
#include "support/Fixtures.h"
#include "support/engine/JBIG2TestEncoder.h"
#include "support/engine/StreamTestSupport.h"

namespace tavro::test::jbig2 {

struct DecodedPage {
    bool page = false;
    TestBitmap bitmap;
    std::string bytes;  // what the filter served
};

// Decodes through the filter factory; inspect sees the filter after the
// rewind, before it is closed.
template <class F>
DecodedPage DecodeOurs(const std::string &page, const std::string &globals, F inspect) {
    std::unique_ptr<Stream> s = MakeJBIG2Filter(page, globals);
    auto *j = dynamic_cast<JBIG2Stream *>(s.get());
    DecodedPage r;
    if (!j) return r;
    s->rewind();
    for (int c; (c = s->readByte()) >= 0;) r.bytes.push_back(static_cast<char>(c));
    if (const JBIG2Bitmap *bm = j->getPageBitmap()) {
        r.page = true;
        r.bitmap = TestBitmap::fromPacked(bm->getWidth(), bm->getHeight(), r.bytes, true);
    }
    inspect(j);
    s->close();
    return r;
}

inline DecodedPage DecodeOurs(const std::string &page, const std::string &globals = {}) {
    return DecodeOurs(page, globals, [](JBIG2Stream *) {});
}

// Where two bitmaps differ first, for failure output.
inline std::string FirstDifference(const TestBitmap &a, const TestBitmap &b) {
    if (a.w != b.w || a.h != b.h)
        return "size " + std::to_string(a.w) + "x" + std::to_string(a.h) + " vs " + std::to_string(b.w) + "x" +
               std::to_string(b.h);
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
            if (a.at(x, y) != b.at(x, y)) return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return "none";
}

// Our page and (with crossCheck: the test requires jbig2dec) jbig2dec's
// both equal the expected bitmap. JB2DUMP in the environment prints a page
// jbig2dec gets wrong beside the expected one.
inline void ExpectPage(const std::string &page, const std::string &globals, const TestBitmap &expected,
                       const std::string &what, bool crossCheck = true) {
    DecodedPage ours = DecodeOurs(page, globals);
    ASSERT_TRUE(ours.page) << what;
    EXPECT_TRUE(ours.bitmap == expected) << what << ": ours differs at " << FirstDifference(ours.bitmap, expected);
    if (!crossCheck) return;
    TestBitmap theirs;
    std::string log;
    ASSERT_TRUE(DecodeWithJbig2dec(globals, page, &theirs, &log)) << what << ": " << log;
    EXPECT_TRUE(theirs == expected) << what << ": jbig2dec differs at " << FirstDifference(theirs, expected) << "\n"
                                    << log;
    if (getenv("JB2DUMP") && !(theirs == expected)) {
        for (int y = 0; y < expected.h; ++y) {
            std::string a, b;
            for (int x = 0; x < expected.w; ++x) {
                a += expected.at(x, y) ? '#' : '.';
                b += theirs.at(x, y) ? '#' : '.';
            }
            fprintf(stderr, "%s  %s\n", a.c_str(), b.c_str());
        }
    }
}

}  // namespace tavro::test::jbig2
