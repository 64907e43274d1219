#pragma once
// Test-only: makes JBIG2 data for the decoder tests. An MQ arithmetic
// encoder with the generic and refinement region contexts, MMR data from
// libtiff's G4 coder (tiffcp), segment headers assembled by hand, and a
// cross-check through jbig2dec. Header only; no engine code includes it.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/engine/TiffTestEncoder.h"

namespace tavro::test::jbig2 {

// One byte per pixel, 1 = black; pixels outside read 0.
struct TestBitmap {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    TestBitmap() = default;
    TestBitmap(int width, int height, int fill = 0)
        : w(width), h(height), px(static_cast<size_t>(width) * height, static_cast<uint8_t>(fill)) {}
    int at(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? 0 : px[size_t(y) * w + x]; }
    void set(int x, int y, int v) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = static_cast<uint8_t>(v);
    }
    bool operator==(const TestBitmap &o) const { return w == o.w && h == o.h && px == o.px; }
    // Packed rows, most significant bit first, 1 = black.
    std::string packed() const {
        const int line = (w + 7) / 8;
        std::string s(size_t(line) * h, '\0');
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (at(x, y)) s[size_t(y) * line + x / 8] |= static_cast<char>(0x80 >> (x % 8));
        return s;
    }
    static TestBitmap fromPacked(int width, int height, const std::string &bytes, bool invert) {
        TestBitmap b(width, height);
        const int line = (width + 7) / 8;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                size_t i = size_t(y) * line + x / 8;
                if (i >= bytes.size()) continue;
                int bit = (static_cast<uint8_t>(bytes[i]) >> (7 - x % 8)) & 1;
                b.set(x, y, invert ? !bit : bit);
            }
        return b;
    }
};

// Text blocks, a few ruled lines, noise and solid areas: many contexts,
// typical rows (blank and repeated) and long runs.
inline TestBitmap MakeTestImage(int w, int h, uint32_t seed) {
    TestBitmap b(w, h);
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xffff;
    };
    for (int y = 0; y < h; ++y) {
        const int band = (y / 7) % 5;
        if (band == 4) continue;  // blank rows
        if (band == 3 && y > 0 && y % 7 != 0) {
            for (int x = 0; x < w; ++x) b.set(x, y, b.at(x, y - 1));  // repeated rows
            continue;
        }
        for (int x = 0; x < w; ++x) {
            int v;
            if (band == 0)
                v = ((x / 3 + y / 2) % 4 == 0) || next() % 23 == 0;
            else if (band == 1)
                v = (x % 17) < 9 && (y % 7) != 6;
            else
                v = next() % 3 == 0;
            b.set(x, y, v);
        }
    }
    return b;
}

// ------------------------------------------------------------ MQ coder

using Stats = std::vector<uint8_t>;

// The MQ coder, the statistics passed per decision.
class MQCoder {
public:
    MQCoder() { out.push_back(0); }

    void encode(Stats &st, uint32_t cx, int bit) {
        static const uint32_t qe[47] = {0x5601, 0x3401, 0x1801, 0x0AC1, 0x0521, 0x0221, 0x5601, 0x5401, 0x4801, 0x3801,
                                        0x3001, 0x2401, 0x1C01, 0x1601, 0x5601, 0x5401, 0x5101, 0x4801, 0x3801, 0x3401,
                                        0x3001, 0x2801, 0x2401, 0x2201, 0x1C01, 0x1801, 0x1601, 0x1401, 0x1201, 0x1101,
                                        0x0AC1, 0x09C1, 0x08A1, 0x0521, 0x0441, 0x02A1, 0x0221, 0x0141, 0x0111, 0x0085,
                                        0x0049, 0x0025, 0x0015, 0x0009, 0x0005, 0x0001, 0x5601};
        static const uint8_t nmps[47] = {1,  2,  3,  4,  5,  38, 7,  8,  9,  10, 11, 12, 13, 29, 15, 16,
                                         17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                                         33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 45, 46};
        static const uint8_t nlps[47] = {1,  6,  9,  12, 29, 33, 6,  14, 14, 14, 17, 18, 20, 21, 14, 14,
                                         15, 16, 17, 18, 19, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                                         30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 46};
        if (st.size() <= cx) st.resize(cx + 1, 0);
        uint8_t &s = st[cx];
        int index = s >> 1, mps = s & 1;
        const uint32_t q = qe[index];
        a -= q;
        if (bit == mps) {
            if (a & 0x8000) {
                c += q;
                return;
            }
            if (a < q)
                a = q;
            else
                c += q;
            index = nmps[index];
        } else {
            if (a < q)
                c += q;
            else
                a = q;
            if (index == 0 || index == 6 || index == 14) mps = 1 - mps;
            index = nlps[index];
        }
        s = static_cast<uint8_t>((index << 1) | mps);
        do {
            a <<= 1;
            c <<= 1;
            if (--ct == 0) byteOut();
        } while (!(a & 0x8000));
    }

    // The integer procedure; oob codes the out-of-band value.
    void encodeInt(Stats &st, int32_t v, bool oob = false) {
        uint32_t prev = 1;
        auto bit = [&](int b) {
            encode(st, prev, b);
            prev = prev < 256 ? (prev << 1) | b : (((prev << 1) | b) & 511) | 256;
        };
        const uint32_t m = oob ? 0 : (v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v));
        bit(oob || v < 0);
        static const struct {
            uint32_t limit;
            int prefix, bits;
            uint32_t offset;
        } ranges[] = {{4, 0, 2, 0},    {20, 1, 4, 4},      {84, 2, 6, 20},
                      {340, 3, 8, 84}, {4436, 4, 12, 340}, {0xffffffff, 5, 32, 4436}};
        for (const auto &r : ranges) {
            if (m < r.limit || r.prefix == 5) {
                for (int i = 0; i < r.prefix; ++i) bit(1);
                if (r.prefix < 5) bit(0);
                for (int i = r.bits - 1; i >= 0; --i) bit(((m - r.offset) >> i) & 1);
                return;
            }
        }
    }
    void encodeOOB(Stats &st) { encodeInt(st, 0, true); }

    void encodeIAID(Stats &st, int codeLen, uint32_t id) {
        uint32_t p = 1;
        for (int i = codeLen - 1; i >= 0; --i) {
            const int b = (id >> i) & 1;
            encode(st, p, b);
            p = (p << 1) | static_cast<uint32_t>(b);
        }
    }

    // The coded bytes, ended by the 0xFF 0xAC marker.
    std::string finish() {
        const uint32_t tempc = c + a;
        c |= 0xffff;
        if (c >= tempc) c -= 0x8000;
        c <<= ct;
        byteOut();
        c <<= ct;
        byteOut();
        if (out.back() != 0xff) out.push_back(0xff);
        out.push_back(0xac);
        return std::string(out.begin() + 1, out.end());
    }

private:
    void byteOut() {
        uint8_t &b = out.back();
        if (b == 0xff) {
            out.push_back(static_cast<uint8_t>(c >> 20));
            c &= 0xfffff;
            ct = 7;
        } else if (c < 0x8000000) {
            out.push_back(static_cast<uint8_t>(c >> 19));
            c &= 0x7ffff;
            ct = 8;
        } else {
            ++b;
            if (b == 0xff) {
                c &= 0x7ffffff;
                out.push_back(static_cast<uint8_t>(c >> 20));
                c &= 0xfffff;
                ct = 7;
            } else {
                out.push_back(static_cast<uint8_t>(c >> 19));
                c &= 0x7ffff;
                ct = 8;
            }
        }
    }

    std::vector<uint8_t> out;
    uint32_t a = 0x8000, c = 0;
    int ct = 12;
};

// A coder with one statistics table of its own, shared by the bit and
// integer procedures.
class MQEncoder {
public:
    explicit MQEncoder(size_t contexts) : stats(contexts, 0) {}
    void encode(uint32_t cx, int bit) { coder.encode(stats, cx, bit); }
    void encodeInt(int32_t v, bool oob = false) { coder.encodeInt(stats, v, oob); }
    std::string finish() { return coder.finish(); }

private:
    Stats stats;
    MQCoder coder;
};

// Adaptive pixel offsets (x, y pairs); the defaults per template.
struct AT {
    int8_t v[8];
};
inline AT DefaultAT(int templ) {
    if (templ == 0) return {{3, -1, -3, -1, 2, -2, -2, -2}};
    return {{static_cast<int8_t>(templ == 1 ? 3 : 2), -1, 0, 0, 0, 0, 0, 0}};
}

inline uint32_t GenericContext(const TestBitmap &b, int x, int y, int templ, const AT &at) {
    auto p = [&](int dx, int dy) { return static_cast<uint32_t>(b.at(x + dx, y + dy)); };
    auto a = [&](int i) { return p(at.v[2 * i], at.v[2 * i + 1]); };
    switch (templ) {
        case 0:
            return p(-1, 0) | p(-2, 0) << 1 | p(-3, 0) << 2 | p(-4, 0) << 3 | a(0) << 4 | p(2, -1) << 5 |
                   p(1, -1) << 6 | p(0, -1) << 7 | p(-1, -1) << 8 | p(-2, -1) << 9 | a(1) << 10 | a(2) << 11 |
                   p(1, -2) << 12 | p(0, -2) << 13 | p(-1, -2) << 14 | a(3) << 15;
        case 1:
            return p(-1, 0) | p(-2, 0) << 1 | p(-3, 0) << 2 | a(0) << 3 | p(2, -1) << 4 | p(1, -1) << 5 |
                   p(0, -1) << 6 | p(-1, -1) << 7 | p(-2, -1) << 8 | p(2, -2) << 9 | p(1, -2) << 10 | p(0, -2) << 11 |
                   p(-1, -2) << 12;
        case 2:
            return p(-1, 0) | p(-2, 0) << 1 | a(0) << 2 | p(1, -1) << 3 | p(0, -1) << 4 | p(-1, -1) << 5 |
                   p(-2, -1) << 6 | p(1, -2) << 7 | p(0, -2) << 8 | p(-1, -2) << 9;
        default:
            return p(-1, 0) | p(-2, 0) << 1 | p(-3, 0) << 2 | p(-4, 0) << 3 | a(0) << 4 | p(1, -1) << 5 |
                   p(0, -1) << 6 | p(-1, -1) << 7 | p(-2, -1) << 8 | p(-3, -1) << 9;
    }
}

// The arithmetic-coded data of a generic region.
inline std::string EncodeGeneric(const TestBitmap &b, int templ, bool tpgd, const AT &at) {
    static const uint32_t sltp[4] = {0x9b25, 0x0795, 0x00e5, 0x0195};
    MQEncoder enc(size_t(1) << 16);
    int ltp = 0;
    for (int y = 0; y < b.h; ++y) {
        if (tpgd) {
            bool typical = true;
            for (int x = 0; x < b.w && typical; ++x) typical = b.at(x, y) == b.at(x, y - 1);
            enc.encode(sltp[templ], typical != ltp);
            ltp = typical;
            if (typical) continue;
        }
        for (int x = 0; x < b.w; ++x) enc.encode(GenericContext(b, x, y, templ, at), b.at(x, y));
    }
    return enc.finish();
}

// The arithmetic-coded data of a refinement of ref into b (reference
// offsets 0).
inline std::string EncodeRefinement(const TestBitmap &b, const TestBitmap &ref, int templ, bool tpgr, const AT &at) {
    MQEncoder enc(size_t(1) << 13);
    auto ctx = [&](int x, int y) {
        auto n = [&](int dx, int dy) { return static_cast<uint32_t>(b.at(x + dx, y + dy)); };
        auto r = [&](int dx, int dy) { return static_cast<uint32_t>(ref.at(x + dx, y + dy)); };
        if (templ == 0)
            return n(-1, 0) | n(1, -1) << 1 | n(0, -1) << 2 | n(at.v[0], at.v[1]) << 3 | r(1, 1) << 4 | r(0, 1) << 5 |
                   r(-1, 1) << 6 | r(1, 0) << 7 | r(0, 0) << 8 | r(-1, 0) << 9 | r(1, -1) << 10 | r(0, -1) << 11 |
                   r(at.v[2], at.v[3]) << 12;
        return n(-1, 0) | n(1, -1) << 1 | n(0, -1) << 2 | n(-1, -1) << 3 | r(1, 1) << 4 | r(0, 1) << 5 | r(1, 0) << 6 |
               r(0, 0) << 7 | r(-1, 0) << 8 | r(0, -1) << 9;
    };
    auto uniform = [&](int x, int y) {
        int v = ref.at(x, y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (ref.at(x + dx, y + dy) != v) return -1;
        return v;
    };
    int ltp = 0;
    for (int y = 0; y < b.h; ++y) {
        if (tpgr) {
            // A row is typical when every uniform neighbourhood predicts
            // its pixel correctly.
            bool typical = true;
            for (int x = 0; x < b.w && typical; ++x) {
                int u = uniform(x, y);
                typical = u < 0 || u == b.at(x, y);
            }
            // The context with only the reference pixel r(0, 0) set.
            enc.encode(templ == 0 ? 0x100 : 0x080, typical != ltp);
            ltp = typical;
        }
        for (int x = 0; x < b.w; ++x) {
            if (ltp && uniform(x, y) >= 0) continue;
            enc.encode(ctx(x, y), b.at(x, y));
        }
    }
    return enc.finish();
}

// --------------------------------------------------------- MMR by libtiff

// T.6 data of the bitmap (ended by EOFB), made by tiffcp -c g4; empty when
// tiffcp fails.
inline std::string EncodeMMR(const TestBitmap &b) { return EncodeFax(b.w, b.h, b.packed(), "g4"); }

// ------------------------------------------------------------ segments

inline void PutBE(std::string &s, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A segment: header (short or long referred-to form as the count needs,
// 1-byte page association) and data; length overrides the data length.
inline std::string Segment(uint32_t num, int type, const std::string &data, std::vector<uint32_t> refs = {},
                           int64_t length = -1, uint32_t page = 1) {
    std::string s;
    PutBE(s, num, 4);
    s.push_back(static_cast<char>(type & 0x3f));
    if (refs.size() <= 4) {
        s.push_back(static_cast<char>(refs.size() << 5));
    } else {
        PutBE(s, 0xe0000000u | static_cast<uint32_t>(refs.size()), 4);
        s.append((refs.size() + 8) / 8, '\0');
    }
    const int refBytes = num <= 256 ? 1 : num <= 65536 ? 2 : 4;
    for (uint32_t r : refs) PutBE(s, r, refBytes);
    s.push_back(static_cast<char>(page));
    PutBE(s, length >= 0 ? static_cast<uint32_t>(length) : static_cast<uint32_t>(data.size()), 4);
    return s + data;
}

// Page information; height 0xFFFFFFFF with maxStripe for a striped page.
inline std::string PageInfo(uint32_t w, uint32_t h, int defPixel = 0, int combOp = 0, int maxStripe = 0) {
    std::string d;
    PutBE(d, w, 4);
    PutBE(d, h, 4);
    PutBE(d, 0, 4);
    PutBE(d, 0, 4);
    // Regions may use their own operator (bit 6).
    d.push_back(static_cast<char>((defPixel << 2) | (combOp << 3) | 0x40));
    PutBE(d, maxStripe ? 0x8000u | static_cast<uint32_t>(maxStripe) : 0, 2);
    return d;
}

inline std::string RegionInfo(uint32_t w, uint32_t h, uint32_t x, uint32_t y, int op) {
    std::string d;
    PutBE(d, w, 4);
    PutBE(d, h, 4);
    PutBE(d, x, 4);
    PutBE(d, y, 4);
    d.push_back(static_cast<char>(op));
    return d;
}

// Generic region data coded arithmetically.
inline std::string GenericData(const TestBitmap &b, int x, int y, int op, int templ, bool tpgd, const AT &at) {
    std::string d = RegionInfo(b.w, b.h, x, y, op);
    d.push_back(static_cast<char>((templ << 1) | (tpgd ? 8 : 0)));
    const int n = templ == 0 ? 4 : 1;
    for (int i = 0; i < 2 * n; ++i) d.push_back(static_cast<char>(at.v[i]));
    return d + EncodeGeneric(b, templ, tpgd, at);
}

// Generic region data coded with MMR (empty when tiffcp fails).
inline std::string GenericMMRData(const TestBitmap &b, int x, int y, int op) {
    std::string mmr = EncodeMMR(b);
    if (mmr.empty()) return {};
    std::string d = RegionInfo(b.w, b.h, x, y, op);
    d.push_back(1);
    return d + mmr;
}

inline std::string RefinementData(const TestBitmap &b, const TestBitmap &ref, int x, int y, int op, int templ,
                                  bool tpgr, const AT &at) {
    std::string d = RegionInfo(b.w, b.h, x, y, op);
    d.push_back(static_cast<char>(templ | (tpgr ? 2 : 0)));
    if (templ == 0)
        for (int i = 0; i < 4; ++i) d.push_back(static_cast<char>(at.v[i]));
    return d + EncodeRefinement(b, ref, templ, tpgr, at);
}

inline std::string EndOfStripe(uint32_t row) {
    std::string d;
    PutBE(d, row, 4);
    return d;
}

// ------------------------------------------------------------ jbig2dec

// The page that jbig2dec decodes from embedded data (globals may be empty);
// false when it fails or gives no page.
inline bool DecodeWithJbig2dec(const std::string &globals, const std::string &page, TestBitmap *out,
                               std::string *log = nullptr) {
    TempDir dir;
    std::string pagePath = dir.writeFile("page.jb2", page), outPath = dir.file("out.pbm");
    std::string cmd = "jbig2dec -e -t pbm -o " + ShellQuote(outPath);
    if (!globals.empty()) cmd += " " + ShellQuote(dir.writeFile("globals.jb2", globals));
    cmd += " " + ShellQuote(pagePath) + " 2>&1";
    std::string text, pbm;
    RunTool(cmd, &text);
    if (log) *log = text;
    if (!ReadFileBytes(outPath, &pbm) || pbm.compare(0, 2, "P4") != 0) return false;
    // "P4", whitespace, width, whitespace, height, one whitespace byte.
    size_t pos = 2;
    int nums[2] = {0, 0};
    for (int &n : nums) {
        while (pos < pbm.size() && (isspace(static_cast<unsigned char>(pbm[pos])) || pbm[pos] == '#')) {
            if (pbm[pos] == '#')
                while (pos < pbm.size() && pbm[pos] != '\n') ++pos;
            else
                ++pos;
        }
        while (pos < pbm.size() && isdigit(static_cast<unsigned char>(pbm[pos]))) n = n * 10 + (pbm[pos++] - '0');
    }
    ++pos;
    if (nums[0] <= 0 || nums[1] <= 0 || pos > pbm.size()) return false;
    *out = TestBitmap::fromPacked(nums[0], nums[1], pbm.substr(pos), false);
    return true;
}

}  // namespace tavro::test::jbig2
