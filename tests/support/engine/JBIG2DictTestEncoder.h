#pragma once
// Test-only: makes the JBIG2 data of symbol and pattern dictionaries, text
// and halftone regions for the decoder tests: an MQ coder with one context
// table per coding procedure, a Huffman bit writer over the decoder's code
// tables, and the segment data. Header only; no engine code includes it.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/decode/jbig2/JBIG2HuffmanDecoder.h"
#include "support/engine/JBIG2TestEncoder.h"

namespace tavro::test::jbig2 {

// The context tables of one arithmetic coded segment.
struct ArithContexts {
    Stats gb, gr, iadh, iadw, iaex, iaai, iadt, iait, iafs, iads, iardx, iardy, iardw, iardh, iari, iaid;
};

// Huffman codes written most significant bit first.
class BitWriter {
public:
    void put(uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            acc = static_cast<uint8_t>((acc << 1) | ((v >> i) & 1));
            if (++bits == 8) flush();
        }
    }
    void align() {
        if (bits) put(0, 8 - bits);
    }
    void bytes(const std::string &b) {
        align();
        out += b;
    }
    // v with a table of the decoder (codes assigned).
    void huff(const JBIG2HuffLine *t, int32_t v) {
        for (; t->rangeLen != jbig2HuffEnd; ++t) {
            if (t->rangeLen == jbig2HuffOOB) continue;
            if (t->rangeLen == jbig2HuffLower) {
                if (v <= t->val) {
                    put(t->code, t->prefixLen);
                    put(static_cast<uint32_t>(t->val - v), 32);
                    return;
                }
                continue;
            }
            const int64_t lo = t->val, hi = lo + (int64_t(1) << t->rangeLen);
            if (v >= lo && v < hi) {
                put(t->code, t->prefixLen);
                if (t->rangeLen) put(static_cast<uint32_t>(v - lo), t->rangeLen);
                return;
            }
        }
        ADD_FAILURE() << "value " << v << " not in table";
    }
    void oob(const JBIG2HuffLine *t) {
        for (; t->rangeLen != jbig2HuffEnd; ++t)
            if (t->rangeLen == jbig2HuffOOB) {
                put(t->code, t->prefixLen);
                return;
            }
        ADD_FAILURE() << "table has no out-of-band line";
    }
    std::string finish() {
        align();
        return out;
    }

private:
    void flush() {
        out.push_back(static_cast<char>(acc));
        acc = 0;
        bits = 0;
    }
    std::string out;
    uint8_t acc = 0;
    int bits = 0;
};

inline const JBIG2HuffLine *Table(int n) { return JBIG2StandardTable(n); }

inline int CodeLen(size_t numSyms, bool huff) {
    int len = 0;
    while ((size_t(1) << len) < numSyms) ++len;
    return numSyms <= 1 ? (huff ? 1 : 0) : len;
}

// Generic coding into a shared coder; skipped pixels are not coded.
inline void EncodeGenericInto(MQCoder &enc, Stats &st, const TestBitmap &b, int templ, const AT &at,
                              const TestBitmap *skip = nullptr) {
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x)
            if (!skip || !skip->at(x, y)) enc.encode(st, GenericContext(b, x, y, templ, at), b.at(x, y));
}

// Refinement of ref into b, ref shifted by (dx, dy); at holds the two
// adaptive pixels of template 0.
inline void EncodeRefinementInto(MQCoder &enc, Stats &st, const TestBitmap &b, const TestBitmap &ref, int templ,
                                 const AT &at, int dx, int dy) {
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x) {
            auto n = [&](int i, int j) { return static_cast<uint32_t>(b.at(x + i, y + j)); };
            auto r = [&](int i, int j) { return static_cast<uint32_t>(ref.at(x - dx + i, y - dy + j)); };
            uint32_t cx;
            if (templ == 0)
                cx = n(-1, 0) | n(1, -1) << 1 | n(0, -1) << 2 | n(at.v[0], at.v[1]) << 3 | r(1, 1) << 4 | r(0, 1) << 5 |
                     r(-1, 1) << 6 | r(1, 0) << 7 | r(0, 0) << 8 | r(-1, 0) << 9 | r(1, -1) << 10 | r(0, -1) << 11 |
                     r(at.v[2], at.v[3]) << 12;
            else
                cx = n(-1, 0) | n(1, -1) << 1 | n(0, -1) << 2 | n(-1, -1) << 3 | r(1, 1) << 4 | r(0, 1) << 5 |
                     r(1, 0) << 6 | r(0, 0) << 7 | r(-1, 0) << 8 | r(0, -1) << 9;
            enc.encode(st, cx, b.at(x, y));
        }
}

// ------------------------------------------------------------ symbols

// Symbols of a new dictionary, in coding order: height classes in
// increasing height.
struct DictOptions {
    bool huff = false;
    int templ = 0;
    AT at = DefaultAT(0);
    bool mmrClasses = false;        // Huffman: classes coded with MMR
    bool retain = false;            // keep the contexts
    bool useRetained = false;       // start from the referred dictionary's contexts
    std::vector<bool> exportFlags;  // over input + new symbols; empty: all new ones
};

// Arithmetic or Huffman symbol dictionary data without refinement.
inline std::string SymbolDictData(const std::vector<TestBitmap> &syms, size_t numInput, const DictOptions &o) {
    std::vector<bool> ex = o.exportFlags;
    if (ex.empty()) {
        ex.assign(numInput + syms.size(), false);
        for (size_t i = numInput; i < ex.size(); ++i) ex[i] = true;
    }
    size_t numEx = 0;
    for (bool e : ex) numEx += e;
    std::string d;
    // Huffman width differences from table B.3, which has negative ones.
    uint32_t flags = (o.huff ? 1 | 0x10 : 0) | (o.useRetained ? 0x100 : 0) | (o.retain ? 0x200 : 0) |
                     (static_cast<uint32_t>(o.templ) << 10);
    PutBE(d, flags, 2);
    if (!o.huff)
        for (int i = 0; i < (o.templ == 0 ? 8 : 2); ++i) d.push_back(static_cast<char>(o.at.v[i]));
    PutBE(d, static_cast<uint32_t>(numEx), 4);
    PutBE(d, static_cast<uint32_t>(syms.size()), 4);

    // Runs of export flags, starting with not exported.
    std::vector<int32_t> runs;
    {
        bool cur = false;
        int32_t run = 0;
        for (bool e : ex) {
            if (e != cur) {
                runs.push_back(run);
                run = 0;
                cur = e;
            }
            ++run;
        }
        runs.push_back(run);
    }
    if (o.huff) {
        BitWriter bw;
        size_t i = 0;
        int lastH = 0;
        while (i < syms.size()) {
            size_t j = i;
            while (j < syms.size() && syms[j].h == syms[i].h) ++j;
            bw.huff(Table(4), syms[i].h - lastH);
            lastH = syms[i].h;
            int lastW = 0, total = 0;
            for (size_t k = i; k < j; ++k) {
                bw.huff(Table(3), syms[k].w - lastW);
                lastW = syms[k].w;
                total += syms[k].w;
            }
            bw.oob(Table(3));
            TestBitmap coll(total, syms[i].h);
            int x0 = 0;
            for (size_t k = i; k < j; ++k) {
                for (int y = 0; y < syms[k].h; ++y)
                    for (int x = 0; x < syms[k].w; ++x) coll.set(x0 + x, y, syms[k].at(x, y));
                x0 += syms[k].w;
            }
            if (o.mmrClasses) {
                const std::string mmr = EncodeMMR(coll);
                bw.huff(Table(1), static_cast<int32_t>(mmr.size()));
                bw.bytes(mmr);
            } else {
                bw.huff(Table(1), 0);
                bw.bytes(coll.packed());
            }
            i = j;
        }
        for (int32_t r : runs) bw.huff(Table(1), r);
        return d + bw.finish();
    }
    MQCoder enc;
    ArithContexts cx;
    size_t i = 0;
    int lastH = 0;
    while (i < syms.size()) {
        size_t j = i;
        while (j < syms.size() && syms[j].h == syms[i].h) ++j;
        enc.encodeInt(cx.iadh, syms[i].h - lastH);
        lastH = syms[i].h;
        int lastW = 0;
        for (size_t k = i; k < j; ++k) {
            enc.encodeInt(cx.iadw, syms[k].w - lastW);
            lastW = syms[k].w;
            EncodeGenericInto(enc, cx.gb, syms[k], o.templ, o.at);
        }
        enc.encodeOOB(cx.iadw);
        i = j;
    }
    for (int32_t r : runs) enc.encodeInt(cx.iaex, r);
    return d + enc.finish();
}

// ---------------------------------------------------------- text regions

struct TextInstance {
    int stripT = 0;  // a multiple of the strip size
    int tOff = 0;    // within the strip
    int s = 0;       // where the symbol's S edge goes
    uint32_t id = 0;
    bool refine = false;
    int rdw = 0, rdh = 0, rdx = 0, rdy = 0;
    TestBitmap refined;  // what the refinement gives
};

struct TextOptions {
    bool huff = false;
    bool refine = false;
    int logStrips = 0;
    int refCorner = 1;  // 0 bottom left, 1 top left, 2 bottom right, 3 top right
    bool transposed = false;
    int combOp = 0;
    int defPixel = 0;
    int sOffset = 0;
    int rTempl = 0;
    AT rat = {{-1, -1, -1, -1, 0, 0, 0, 0}};
    // Huffman: the symbol code lengths (empty: all of the fixed length).
    std::vector<int> codeLengths;
};

// Where the region places an instance, and the bitmap it places.
inline void PlaceInstance(TestBitmap &region, const TestBitmap &sym, int s, int t, const TextOptions &o) {
    const bool bottom = o.refCorner == 0 || o.refCorner == 2, right = o.refCorner >= 2;
    int x, y;
    if (!o.transposed) {
        x = s;
        y = bottom ? t - (sym.h - 1) : t;
    } else {
        y = s;
        x = right ? t - (sym.w - 1) : t;
    }
    for (int j = 0; j < sym.h; ++j)
        for (int i = 0; i < sym.w; ++i) {
            const int d = region.at(x + i, y + j), v = sym.at(i, j);
            const int r = o.combOp == 0 ? d | v : o.combOp == 1 ? d & v : o.combOp == 2 ? d ^ v : !(d ^ v);
            region.set(x + i, y + j, r);
        }
}

// The region a text region of these instances decodes to.
inline TestBitmap ExpectedText(int w, int h, const std::vector<TestBitmap> &syms, const std::vector<TextInstance> &inst,
                               const TextOptions &o) {
    TestBitmap region(w, h, o.defPixel);
    for (const TextInstance &in : inst)
        if (in.id < syms.size())
            PlaceInstance(region, in.refine ? in.refined : syms[in.id], in.s, in.stripT + in.tOff, o);
    return region;
}

// The coded instances (without the region's header); arithmetic into enc
// and cx, or Huffman into bw (tables B.6, B.8, B.11, B.15, B.1 as the
// header selects them: selections 0, 0, 0, 1, 1, 1, 1, 0). Ids at or past
// syms.size() are coded as given and place nothing.
inline void EncodeTextInstances(MQCoder *enc, ArithContexts *cx, BitWriter *bw, const std::vector<TestBitmap> &syms,
                                size_t numSyms, const std::vector<TextInstance> &inst, const TextOptions &o,
                                const std::vector<uint32_t> &codes = {}, const std::vector<int> &lens = {}) {
    const int strips = 1 << o.logStrips;
    const int codeLen = CodeLen(numSyms, o.huff);
    auto putInt = [&](Stats *st, const JBIG2HuffLine *t, int32_t v) {
        if (enc)
            enc->encodeInt(*st, v);
        else
            bw->huff(t, v);
    };
    auto putOOB = [&](Stats *st, const JBIG2HuffLine *t) {
        if (enc)
            enc->encodeOOB(*st);
        else
            bw->oob(t);
    };
    // Strip T starts at -strips (table B.11 has no 0).
    putInt(&cx->iadt, Table(11), 1);
    int stripT = -strips, firstS = 0, curS = 0;
    for (size_t k = 0; k < inst.size(); ++k) {
        const TextInstance &in = inst[k];
        const bool newStrip = k == 0 || inst[k - 1].stripT != in.stripT;
        if (newStrip) {
            putInt(&cx->iadt, Table(11), (in.stripT - stripT) / strips);
            stripT = in.stripT;
            putInt(&cx->iafs, Table(6), in.s - firstS);
            firstS = in.s;
        } else {
            putInt(&cx->iads, Table(8), in.s - curS - o.sOffset);
        }
        curS = in.s;
        if (strips > 1) {
            if (enc)
                enc->encodeInt(cx->iait, in.tOff);
            else
                bw->put(static_cast<uint32_t>(in.tOff), o.logStrips);
        }
        if (enc)
            enc->encodeIAID(cx->iaid, codeLen, in.id);
        else if (!codes.empty())
            bw->put(codes[in.id], lens[in.id]);
        else
            bw->put(in.id, codeLen);
        if (in.id < syms.size()) {
            const TestBitmap &sym = syms[in.id];
            if (o.refine) {
                if (enc)
                    enc->encodeInt(cx->iari, in.refine);
                else
                    bw->put(in.refine, 1);
            }
            const TestBitmap &placed = in.refine ? in.refined : sym;
            if (in.refine) {
                putInt(&cx->iardw, Table(15), in.rdw);
                putInt(&cx->iardh, Table(15), in.rdh);
                putInt(&cx->iardx, Table(15), in.rdx);
                putInt(&cx->iardy, Table(15), in.rdy);
                const int dx = (in.rdw >> 1) + in.rdx, dy = (in.rdh >> 1) + in.rdy;
                if (enc) {
                    EncodeRefinementInto(*enc, cx->gr, in.refined, sym, o.rTempl, o.rat, dx, dy);
                } else {
                    MQCoder r;
                    EncodeRefinementInto(r, cx->gr, in.refined, sym, o.rTempl, o.rat, dx, dy);
                    const std::string data = r.finish();
                    bw->huff(Table(1), static_cast<int32_t>(data.size()));
                    bw->bytes(data);
                }
            }
            curS += (o.transposed ? placed.h : placed.w) - 1;
        }
        if (k + 1 == inst.size() || inst[k + 1].stripT != in.stripT) putOOB(&cx->iads, Table(8));
    }
}

// A text region segment's data over numSyms symbols (syms: those that the
// referred dictionaries give, in order).
inline std::string TextRegionData(int w, int h, int x, int y, int op, const std::vector<TestBitmap> &syms,
                                  size_t numSyms, const std::vector<TextInstance> &inst, const TextOptions &o) {
    std::string d = RegionInfo(w, h, x, y, op);
    const uint32_t so = static_cast<uint32_t>(o.sOffset) & 0x1f;
    const uint32_t flags = (o.huff ? 1 : 0) | (o.refine ? 2 : 0) | (static_cast<uint32_t>(o.logStrips) << 2) |
                           (static_cast<uint32_t>(o.refCorner) << 4) | (o.transposed ? 0x40 : 0) |
                           (static_cast<uint32_t>(o.combOp) << 7) | (static_cast<uint32_t>(o.defPixel) << 9) |
                           (so << 10) | (static_cast<uint32_t>(o.rTempl) << 15);
    PutBE(d, flags, 2);
    if (o.huff) PutBE(d, 0x0000 | (1 << 6) | (1 << 8) | (1 << 10) | (1 << 12), 2);  // RD* tables B.15
    if (o.refine && o.rTempl == 0)
        for (int i = 0; i < 4; ++i) d.push_back(static_cast<char>(o.rat.v[i]));
    PutBE(d, static_cast<uint32_t>(inst.size()), 4);
    ArithContexts cx;
    if (!o.huff) {
        MQCoder enc;
        EncodeTextInstances(&enc, &cx, nullptr, syms, numSyms, inst, o);
        return d + enc.finish();
    }
    // The symbol code lengths, coded with run codes that all have 6 bits.
    std::vector<int> lens = o.codeLengths;
    if (lens.empty()) lens.assign(numSyms, CodeLen(numSyms, true));
    std::vector<JBIG2HuffLine> run(36);
    for (int i = 0; i < 32; ++i) run[i] = {i, 6, 0, 0};
    run[32] = {0x103, 6, 2, 0};
    run[33] = {0x203, 6, 3, 0};
    run[34] = {0x20b, 6, 7, 0};
    AssignHuffmanCodes(run.data(), 35);
    BitWriter bw;
    for (int i = 0; i < 35; ++i) bw.put(6, 4);
    for (size_t i = 0; i < lens.size();) {
        size_t j = i;
        while (j < lens.size() && lens[j] == lens[i]) ++j;
        size_t n = j - i;
        if (lens[i] == 0 && n >= 3) {
            n = n > 138 ? 138 : n;
            bw.huff(run.data(), static_cast<int32_t>(0x200 + n));
        } else if (i > 0 && lens[i] == lens[i - 1] && n >= 3) {
            n = n > 6 ? 6 : n;
            bw.huff(run.data(), static_cast<int32_t>(0x100 + n));
        } else {
            n = 1;
            bw.huff(run.data(), lens[i]);
        }
        i += n;
    }
    bw.align();
    std::vector<JBIG2HuffLine> symTab(lens.size() + 1);
    for (size_t i = 0; i < lens.size(); ++i) symTab[i] = {static_cast<int32_t>(i), lens[i], 0, 0};
    AssignHuffmanCodes(symTab.data(), static_cast<int>(lens.size()));
    std::vector<uint32_t> codes(lens.size(), 0);
    for (size_t i = 0; symTab[i].rangeLen != jbig2HuffEnd; ++i) codes[symTab[i].val] = symTab[i].code;
    EncodeTextInstances(nullptr, &cx, &bw, syms, numSyms, inst, o, codes, lens);
    return d + bw.finish();
}

// ---------------------------------------------------------- halftones

inline std::string PatternDictData(const std::vector<TestBitmap> &pats, int templ) {
    const int pw = pats[0].w, ph = pats[0].h;
    std::string d;
    d.push_back(static_cast<char>(templ << 1));
    d.push_back(static_cast<char>(pw));
    d.push_back(static_cast<char>(ph));
    PutBE(d, static_cast<uint32_t>(pats.size() - 1), 4);
    TestBitmap coll(pw * static_cast<int>(pats.size()), ph);
    for (size_t i = 0; i < pats.size(); ++i)
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) coll.set(static_cast<int>(i) * pw + x, y, pats[i].at(x, y));
    AT at = {{static_cast<int8_t>(-pw), 0, -3, -1, 2, -2, -2, -2}};
    MQCoder enc;
    Stats st;
    EncodeGenericInto(enc, st, coll, templ, at);
    return d + enc.finish();
}

struct HalftoneGrid {
    int gw = 0, gh = 0;
    int32_t gx = 0, gy = 0;  // 1/256 pixel
    int stepX = 256, stepY = 0;
    int templ = 0;
    bool skip = false;
    bool mmr = false;
    int combOp = 0;
    int defPixel = 0;
    std::vector<uint32_t> gray;  // gw * gh, row by row
    int cellX(int n, int m) const { return static_cast<int>((gx + int64_t(m) * stepY + int64_t(n) * stepX) >> 8); }
    int cellY(int n, int m) const { return static_cast<int>((gy + int64_t(m) * stepX - int64_t(n) * stepY) >> 8); }
};

inline TestBitmap ExpectedHalftone(int w, int h, const std::vector<TestBitmap> &pats, const HalftoneGrid &g) {
    TestBitmap r(w, h, g.defPixel);
    for (int m = 0; m < g.gh; ++m)
        for (int n = 0; n < g.gw; ++n) {
            const uint32_t v = g.gray[size_t(m) * g.gw + n];
            if (v >= pats.size()) continue;
            const TestBitmap &p = pats[v];
            for (int j = 0; j < p.h; ++j)
                for (int i = 0; i < p.w; ++i) {
                    const int x = g.cellX(n, m) + i, y = g.cellY(n, m) + j;
                    const int d = r.at(x, y), s = p.at(i, j);
                    const int op = g.combOp;
                    r.set(x, y, op == 0 ? d | s : op == 1 ? d & s : op == 2 ? d ^ s : op == 3 ? !(d ^ s) : s);
                }
        }
    return r;
}

// The skip bitmap the decoder computes; gray values of skipped cells must
// be 0 (they are not coded).
inline TestBitmap HalftoneSkip(int w, int h, int pw, int ph, const HalftoneGrid &g) {
    TestBitmap s(g.gw, g.gh);
    for (int m = 0; m < g.gh; ++m)
        for (int n = 0; n < g.gw; ++n) {
            const int x = g.cellX(n, m), y = g.cellY(n, m);
            s.set(n, m, x + pw <= 0 || x >= w || y + ph <= 0 || y >= h);
        }
    return s;
}

inline std::string HalftoneData(int w, int h, int x, int y, int op, size_t numPats, int pw, int ph,
                                const HalftoneGrid &g) {
    std::string d = RegionInfo(w, h, x, y, op);
    d.push_back(
        static_cast<char>((g.mmr ? 1 : 0) | (g.templ << 1) | (g.skip ? 8 : 0) | (g.combOp << 4) | (g.defPixel << 7)));
    PutBE(d, g.gw, 4);
    PutBE(d, g.gh, 4);
    PutBE(d, static_cast<uint32_t>(g.gx), 4);
    PutBE(d, static_cast<uint32_t>(g.gy), 4);
    PutBE(d, g.stepX, 2);
    PutBE(d, g.stepY, 2);
    int bpp = 0;
    while ((size_t(1) << bpp) < numPats) ++bpp;
    TestBitmap skip = g.skip ? HalftoneSkip(w, h, pw, ph, g) : TestBitmap(g.gw, g.gh);
    AT at = {{static_cast<int8_t>(g.templ <= 1 ? 3 : 2), -1, -3, -1, 2, -2, -2, -2}};
    MQCoder enc;
    Stats st;
    std::string planes;
    for (int j = bpp - 1; j >= 0; --j) {
        TestBitmap plane(g.gw, g.gh);
        for (int m = 0; m < g.gh; ++m)
            for (int n = 0; n < g.gw; ++n) {
                const uint32_t v = skip.at(n, m) ? 0 : g.gray[size_t(m) * g.gw + n];
                plane.set(n, m, ((v ^ (v >> 1)) >> j) & 1);
            }
        if (g.mmr)
            planes += EncodeMMR(plane);
        else
            EncodeGenericInto(enc, st, plane, g.templ, at, g.skip ? &skip : nullptr);
    }
    return d + (g.mmr ? planes : enc.finish());
}

}  // namespace tavro::test::jbig2
