#include "core/decode/jbig2/JBIG2Stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/EngineError.h"
#include "core/Memory.h"

namespace {

constexpr uint32_t kUnknownLength = 0xffffffffu;
// More unread data than this at a segment's end means the segment lengths
// are not to be trusted.
constexpr int64_t kMaxLeftOver = 65536;

bool IsRegionType(uint32_t type) { return (type >= 4 && type <= 7) || (type >= 20 && type <= 43); }

// Sets pixels [a, b) of a row.
void SetRun(uint8_t *row, int a, int b) {
    if (a >= b) return;
    int i = a >> 3;
    const int last = (b - 1) >> 3;
    const uint8_t first = static_cast<uint8_t>(0xff >> (a & 7));
    const uint8_t end = static_cast<uint8_t>(0xff << (7 - ((b - 1) & 7)));
    if (i == last) {
        row[i] |= first & end;
        return;
    }
    row[i++] |= first;
    if (last > i) memset(row + i, 0xff, static_cast<size_t>(last - i));
    row[last] |= end;
}

// The context of the typical-prediction pseudo-pixel per template.
constexpr uint32_t kGenericSltp[4] = {0x9b25, 0x0795, 0x00e5, 0x0195};
// The refinement's pseudo-pixel shares the context in which only the
// reference pixel under the current one is set: bit 8 of template 0's
// context, bit 7 of template 1's (see decodeRefinementBitmap).
constexpr uint32_t kRefinementSltp[2] = {0x100, 0x080};

// Decoding work per row beyond its pixels or bytes (tall, narrow bitmaps
// are mostly this).
constexpr int64_t kRowWork = 32;

// Byte-wise decoding with the templates' nominal adaptive pixels, where the
// pixels of each row above form one run of the context: the rows above are
// read a byte at a time into registers, whose bits give each pixel's runs
// by a shift and a mask. Per template: the pixels of the row itself (left
// of x, lowest bits), then the run of row y - 1 (rightmost pixel x + r1, n1
// pixels from bit s1) and that of row y - 2 (x + r2, n2 pixels from bit s2;
// none for template 3). The context bits are those of the pixel-wise
// decoder (below) with the adaptive pixels where the nominal ones lie.
struct GenericLayout {
    uint32_t ownMask;
    int r1, n1, s1;
    int r2, n2, s2;  // n2 0: no row y - 2
};
constexpr GenericLayout kGenericLayout[4] = {
    {15, 3, 7, 4, 2, 5, 11},
    {7, 3, 6, 3, 2, 4, 9},
    {3, 2, 5, 2, 1, 3, 7},
    {15, 2, 6, 4, 0, 0, 0},
};
constexpr int kNominalAT[4][8] = {
    {3, -1, -3, -1, 2, -2, -2, -2},
    {3, -1},
    {2, -1},
    {2, -1},
};

template <int Templ>
bool HasNominalAT(const int *atx, const int *aty) {
    const int nAT = Templ == 0 ? 4 : 1;
    for (int i = 0; i < nAT; ++i)
        if (atx[i] != kNominalAT[Templ][2 * i] || aty[i] != kNominalAT[Templ][2 * i + 1]) return false;
    return true;
}

// Byte k of a row (0 past its end or for no row).
inline uint32_t RowByte(const uint8_t *row, int line, int k) { return row && k < line ? row[k] : 0; }

// Row y of bm, which is 0 on entry, from the rows above it.
template <int Templ>
void DecodeGenericRowByBytes(JBIG2ArithReader &dec, JBIG2ArithStats *stats, JBIG2Bitmap *bm, int y) {
    constexpr GenericLayout L = kGenericLayout[Templ];
    const int w = bm->getWidth(), line = bm->getLineSize();
    uint8_t *row = bm->getRow(y);
    const uint8_t *up1 = y >= 1 ? bm->getRow(y - 1) : nullptr;
    const uint8_t *up2 = L.n2 && y >= 2 ? bm->getRow(y - 2) : nullptr;
    // After byte j + 1 is shifted in, pixel p of a row above is bit
    // 8 j + 15 - p: the run ending at x + r, x = 8 j + i, starts at bit
    // 15 - i - r.
    uint32_t reg1 = RowByte(up1, line, 0), reg2 = RowByte(up2, line, 0);
    uint32_t own = 0;  // the row so far, bit 0 the pixel left of x
    JBIG2ArithReader::Regs regs = dec.regs();
    for (int j = 0; j < line; ++j) {
        reg1 = (reg1 << 8) | RowByte(up1, line, j + 1);
        if (L.n2) reg2 = (reg2 << 8) | RowByte(up2, line, j + 1);
        const int n = std::min(8, w - 8 * j);
        uint32_t out = 0;
        for (int i = 0; i < n; ++i) {
            uint32_t cx = (own & L.ownMask) | (((reg1 >> (15 - i - L.r1)) & ((1u << L.n1) - 1)) << L.s1);
            if (L.n2) cx |= ((reg2 >> (15 - i - L.r2)) & ((1u << L.n2) - 1)) << L.s2;
            const uint32_t bit = static_cast<uint32_t>(dec.readBit(regs, cx, stats));
            own = (own << 1) | bit;
            out = (out << 1) | bit;
        }
        row[j] = static_cast<uint8_t>(out << (8 - n));
    }
    dec.setRegs(regs);
}

// False when spendRow refused a row (the rows after it stay 0); a row that
// typical prediction copies costs a byte copy, a decoded one each pixel.
template <int Templ, typename SpendRow>
bool DecodeGenericRows(JBIG2ArithReader &dec, JBIG2ArithStats *stats, JBIG2Bitmap *bm, bool tpgdOn,
                       const JBIG2Bitmap *skip, const int *atx, const int *aty, SpendRow &&spendRow) {
    using tavro::JBIG2PixelCursor;
    const int w = bm->getWidth();
    const int h = bm->getHeight();
    const int nAT = Templ == 0 ? 4 : 1;
    // Row y-1 window: 5 pixels (4 for template 2) ending right of x; row
    // y-2: 3 pixels (4 for template 1) ending right of x.
    const int w1Start = Templ == 3 ? -3 : -2;
    const int w1Pre = Templ == 2 ? 3 : 4;
    const uint32_t w1Mask = Templ == 2 ? 15 : 31;
    const int w2Pre = Templ == 1 ? 3 : 2;
    const uint32_t w2Mask = Templ == 1 ? 15 : 7;
    int ltp = 0;
    const int64_t copyCost = bm->getLineSize() / JBIG2Stream::kCopyBytesPerUnit + kRowWork;
    const int64_t rowCost = w + kRowWork;
    const bool byBytes = !skip && HasNominalAT<Templ>(atx, aty);
    for (int y = 0; y < h; ++y) {
        uint8_t *row = bm->getRow(y);
        if (tpgdOn) {
            ltp ^= dec.readBit(kGenericSltp[Templ], stats);
            if (!spendRow(ltp ? copyCost : rowCost)) return false;
            if (ltp) {
                if (y > 0) memcpy(row, row - bm->getLineSize(), static_cast<size_t>(bm->getLineSize()));
                continue;
            }
        }
        if (!tpgdOn && !spendRow(rowCost)) return false;
        if (byBytes) {
            DecodeGenericRowByBytes<Templ>(dec, stats, bm, y);
            continue;
        }
        JBIG2PixelCursor c1 = bm->rowCursor(w1Start, y - 1);
        uint32_t w1 = 0;
        for (int i = 0; i < w1Pre; ++i) w1 = (w1 << 1) | static_cast<uint32_t>(c1.next());
        JBIG2PixelCursor c2;
        uint32_t w2 = 0;
        if (Templ != 3) {
            c2 = bm->rowCursor(-1, y - 2);
            for (int i = 0; i < w2Pre; ++i) w2 = (w2 << 1) | static_cast<uint32_t>(c2.next());
        }
        JBIG2PixelCursor atc[4];
        for (int i = 0; i < nAT; ++i)
            if (aty[i] < 0) atc[i] = bm->rowCursor(atx[i], static_cast<int64_t>(y) + aty[i]);
        uint32_t w0 = 0;  // the row so far, bit 0 the pixel left of x
        for (int x = 0; x < w; ++x) {
            w1 = ((w1 << 1) | static_cast<uint32_t>(c1.next())) & w1Mask;
            if (Templ != 3) w2 = ((w2 << 1) | static_cast<uint32_t>(c2.next())) & w2Mask;
            uint32_t a[4] = {0, 0, 0, 0};
            for (int i = 0; i < nAT; ++i) {
                if (aty[i] < 0)
                    a[i] = static_cast<uint32_t>(atc[i].next());
                else if (aty[i] == 0 && atx[i] < 0 && atx[i] >= -32)
                    a[i] = (w0 >> (-atx[i] - 1)) & 1;
                else
                    a[i] = static_cast<uint32_t>(bm->pixelAt(static_cast<int64_t>(x) + atx[i], y + aty[i]));
            }
            uint32_t cx;
            if (Templ == 0)
                cx = (w0 & 15) | (a[0] << 4) | (w1 << 5) | (a[1] << 10) | (a[2] << 11) | (w2 << 12) | (a[3] << 15);
            else if (Templ == 1)
                cx = (w0 & 7) | (a[0] << 3) | (w1 << 4) | (w2 << 9);
            else if (Templ == 2)
                cx = (w0 & 3) | (a[0] << 2) | (w1 << 3) | (w2 << 7);
            else
                cx = (w0 & 15) | (a[0] << 4) | (w1 << 5);
            int bit = 0;
            if (!skip || !skip->pixelAt(x, y)) bit = dec.readBit(cx, stats);
            if (bit) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            w0 = (w0 << 1) | static_cast<uint32_t>(bit);
        }
    }
    return true;
}

// Row y of a refinement (0 on entry) with the nominal adaptive pixels of
// template 0 (none for template 1), a byte at a time as the generic rows:
// the row above and the reference's rows ry - 1, ry and ry + 1 (shifted by
// refDX) go through registers, from which each pixel's three-pixel windows
// (left of, at and right of it) are a shift and a mask. ltp is the typical
// prediction's state.
template <int Templ>
void DecodeRefinementRowByBytes(JBIG2ArithReader &dec, JBIG2ArithStats *stats, JBIG2Bitmap *bm, const JBIG2Bitmap *ref,
                                int y, int64_t ry, int64_t refDX, bool ltp) {
    const int w = bm->getWidth(), line = bm->getLineSize();
    uint8_t *row = bm->getRow(y);
    const uint8_t *up = y >= 1 ? bm->getRow(y - 1) : nullptr;
    auto refRow = [&](int64_t r) -> const uint8_t * {
        return r >= 0 && r < ref->getHeight() ? ref->getRow(static_cast<int>(r)) : nullptr;
    };
    const uint8_t *refRows[3] = {refRow(ry - 1), refRow(ry), refRow(ry + 1)};
    // Byte k of a reference row as it lies under the new bitmap's columns;
    // the one left of column 0 (k = -1) holds the reference's pixels there
    // when refDX is negative.
    auto refByte = [&](const uint8_t *r, int k) -> uint32_t {
        return r ? ref->getByteAt(r, 8 * static_cast<int64_t>(k) - refDX) : 0;
    };
    auto refStart = [&](const uint8_t *r) { return (refByte(r, -1) << 8) | refByte(r, 0); };
    uint32_t n = RowByte(up, line, 0), m = refStart(refRows[0]), z = refStart(refRows[1]), p = refStart(refRows[2]);
    uint32_t prev = 0;
    JBIG2ArithReader::Regs regs = dec.regs();
    for (int j = 0; j < line; ++j) {
        n = (n << 8) | RowByte(up, line, j + 1);
        m = (m << 8) | refByte(refRows[0], j + 1);
        z = (z << 8) | refByte(refRows[1], j + 1);
        p = (p << 8) | refByte(refRows[2], j + 1);
        const int count = std::min(8, w - 8 * j);
        uint32_t out = 0;
        for (int i = 0; i < count; ++i) {
            // Bit 0 of each window is the pixel right of x = 8 j + i.
            const int sh = 14 - i;
            const uint32_t wm = (m >> sh) & 7, wz = (z >> sh) & 7, wp = (p >> sh) & 7;
            uint32_t bit;
            if (ltp && ((wm == 0 && wz == 0 && wp == 0) || (wm == 7 && wz == 7 && wp == 7))) {
                bit = wz & 1;
            } else {
                const uint32_t wn = (n >> sh) & 7;
                const uint32_t cx = Templ == 0
                                        ? prev | (wn << 1) | (wp << 4) | (wz << 7) | (wm << 10)
                                        : prev | (wn << 1) | ((wp & 3) << 4) | (wz << 6) | (((wm >> 1) & 1) << 9);
                bit = static_cast<uint32_t>(dec.readBit(regs, cx, stats));
            }
            prev = bit;
            out = (out << 1) | bit;
        }
        row[j] = static_cast<uint8_t>(out << (8 - count));
    }
    dec.setRegs(regs);
}

}  // namespace

// ------------------------------------------------------------- lifecycle

JBIG2Stream::JBIG2Stream(std::unique_ptr<Stream> source, PDFValue globals)
    : FilterStream(std::move(source)), globalsStream(globals) {}

JBIG2Stream::~JBIG2Stream() {
    freeSegments();
    globalsStream.clear();
}

std::unique_ptr<Stream> JBIG2Stream::duplicate() {
    PDFValue globals;
    globalsStream.copyTo(&globals);
    return std::make_unique<JBIG2Stream>(str->duplicate(), globals);
}

DynString *JBIG2Stream::makePSFilterText(int level, const char *indent) { return nullptr; }

void JBIG2Stream::freeSegments() {
    pageBitmap.reset();
    segments.clear();
    globalSegments.clear();
    curSegments = nullptr;
    curStr = nullptr;
    dataPtr = dataEnd = nullptr;
}

void JBIG2Stream::rewind() {
    freeSegments();
    pageW = pageH = curPageH = 0;
    pageDefPixel = pageDefCombOp = 0;
    workUsed = workBytesBefore = 0;
    workOut = false;

    auto useStream = [this](Stream *s) {
        curStr = s;
        arithDecoder.setStream(s);
        huffDecoder.setStream(s);
        mmrDecoder.setStream(s);
    };
    if (globalsStream.isStream()) {
        Stream *g = globalsStream.getStream();
        curSegments = &globalSegments;
        useStream(g);
        g->rewind();
        readSegments();
        g->close();
    }
    curSegments = &segments;
    useStream(str.get());
    str->rewind();
    readSegments();
    useStream(nullptr);

    if (pageBitmap) {
        dataPtr = pageBitmap->getDataPtr();
        dataEnd = dataPtr + pageBitmap->getDataSize();
    }
}

void JBIG2Stream::close() {
    freeSegments();
    FilterStream::close();
}

int JBIG2Stream::readByte() { return dataPtr < dataEnd ? (*dataPtr++ ^ 0xff) : -1; }

int JBIG2Stream::peekByte() { return dataPtr < dataEnd ? (*dataPtr ^ 0xff) : -1; }

int JBIG2Stream::readBlock(char *buffer, int count) {
    if (count <= 0 || dataPtr >= dataEnd) return 0;
    int n = dataEnd - dataPtr < count ? static_cast<int>(dataEnd - dataPtr) : count;
    for (int i = 0; i < n; ++i) buffer[i] = static_cast<char>(dataPtr[i] ^ 0xff);
    dataPtr += n;
    return n;
}

// ------------------------------------------------------------ segments

JBIG2Segment *JBIG2Stream::lookupSegment(uint32_t segNum) {
    for (SegmentList *list : {&globalSegments, &segments}) {
        for (const std::unique_ptr<JBIG2Segment> &seg : *list)
            if (seg->getSegNum() == segNum) return seg.get();
    }
    return nullptr;
}

std::unique_ptr<JBIG2Segment> JBIG2Stream::dropSegment(uint32_t segNum) {
    for (SegmentList *list : {&globalSegments, &segments}) {
        for (auto it = list->begin(); it != list->end(); ++it) {
            if ((*it)->getSegNum() == segNum) {
                std::unique_ptr<JBIG2Segment> seg = std::move(*it);
                list->erase(it);
                return seg;
            }
        }
    }
    return nullptr;
}

void JBIG2Stream::addSegment(std::unique_ptr<JBIG2Segment> seg) { curSegments->push_back(std::move(seg)); }

int64_t JBIG2Stream::errPos() { return curStr ? curStr->getPos() : -1; }

void JBIG2Stream::eofError() { EmitEngineError(errSyntaxError, errPos(), "Unexpected EOF in JBIG2 stream"); }

int64_t JBIG2Stream::remainingData() const {
    if (segDataLength < 0) return -1;
    return segDataLength > byteCounter ? segDataLength - byteCounter : 0;
}

bool JBIG2Stream::skipSegmentData(uint32_t length) {
    int64_t left = static_cast<int64_t>(length) - byteCounter;
    while (left > 0) {
        const int want = left > (1 << 20) ? (1 << 20) : static_cast<int>(left);
        const int n = curStr->skipBytes(want);
        if (n > 0) {
            byteCounter += n;
            left -= n;
        }
        if (n < want) return false;
    }
    return true;
}

void JBIG2Stream::readSegments() {
    for (;;) {
        uint32_t segNum, flags, refFlags;
        if (!readULong(&segNum)) return;
        if (!readUByte(&flags) || !readUByte(&refFlags)) {
            eofError();
            return;
        }
        const uint32_t type = flags & 0x3f;
        uint32_t nRefs = refFlags >> 5;
        bool ok = true;
        if (nRefs == 7) {
            uint32_t b1 = 0, b2 = 0, b3 = 0;
            ok = readUByte(&b1) && readUByte(&b2) && readUByte(&b3);
            nRefs = ((refFlags << 24) | (b1 << 16) | (b2 << 8) | b3) & 0x1fffffff;
            // The retention flags are not used.
            for (uint32_t i = 0; ok && i < (nRefs + 8) / 8; ++i) ok = readUByte(&b1);
        }
        // Grows with the data actually read, never sized from the count.
        std::vector<uint32_t> refSegs;
        for (uint32_t i = 0; ok && i < nRefs; ++i) {
            uint32_t ref = 0;
            if (segNum <= 256)
                ok = readUByte(&ref);
            else if (segNum <= 65536)
                ok = readUWord(&ref);
            else
                ok = readULong(&ref);
            refSegs.push_back(ref);
        }
        uint32_t page, length = 0;
        if (ok) ok = (flags & 0x40) ? readULong(&page) : readUByte(&page);
        if (ok) ok = readULong(&length);
        if (!ok) {
            eofError();
            return;
        }
        if (IsRegionType(type) && !pageBitmap) {
            EmitEngineError(errSyntaxError, errPos(),
                            "First JBIG2 segment associated with a page must be a page information segment");
            return;
        }

        byteCounter = 0;
        segDataLength = length == kUnknownLength ? -1 : static_cast<int64_t>(length);
        arithDecoder.resetByteCount();
        huffDecoder.resetByteCount();
        mmrDecoder.resetByteCount();
        arithDecoder.setLimit(-1);
        huffDecoder.setLimit(-1);
        mmrDecoder.setLimit(-1);

        switch (type) {
            case 36:
            case 38:
            case 39: parseGenericRegion(segNum, type != 36, type == 39, length); break;
            case 40:
            case 42:
            case 43: parseRefinementRegion(segNum, type != 40, refSegs); break;
            case 48: readPageInfo(); break;
            case 50:  // end of stripe
            case 51:  // end of file
            case 52:  // profiles
            case 62:  // extension
                if (!skipSegmentData(length)) {
                    eofError();
                    return;
                }
                break;
            case 53: readCodeTableSeg(segNum, length); break;
            case 0:
                if (!readSymbolDictSeg(segNum, length, refSegs)) return;
                break;
            case 4:
            case 6:
            case 7: parseTextRegion(segNum, type != 4, refSegs); break;
            case 16: readPatternDictSeg(segNum, length); break;
            case 20:
            case 22:
            case 23: parseHalftoneRegion(segNum, type != 20, refSegs); break;
            default:
                EmitEngineError(errSyntaxError, errPos(), "Unknown segment type in JBIG2 stream");
                if (!skipSegmentData(length)) {
                    eofError();
                    return;
                }
                break;
        }

        if (workOut) return;
        if (!(type == 38 && length == kUnknownLength)) {
            const int64_t used =
                byteCounter + arithDecoder.getByteCount() + huffDecoder.getByteCount() + mmrDecoder.getByteCount();
            if (used > length || static_cast<int64_t>(length) - used > kMaxLeftOver) {
                EmitEngineError(errSyntaxError, errPos(), "Invalid segment length in JBIG2 stream");
                return;
            }
            const int left = static_cast<int>(length - used);
            if (left > 0) curStr->skipBytes(left);
        }
        workBytesBefore +=
            byteCounter + arithDecoder.getByteCount() + huffDecoder.getByteCount() + mmrDecoder.getByteCount();
        if (type == 51) return;
    }
}

// ---------------------------------------------------------------- page

bool JBIG2Stream::readPageInfo() {
    uint32_t w, h, xRes, yRes, flags, striping;
    if (!readULong(&w) || !readULong(&h) || !readULong(&xRes) || !readULong(&yRes) || !readUByte(&flags) ||
        !readUWord(&striping)) {
        eofError();
        return false;
    }
    // A striped page of unknown height starts as one stripe.
    const uint32_t initH = h == 0xffffffffu ? (striping & 0x7fff) : h;
    if (w == 0 || h == 0 || !tavro::JBIG2BitmapSizeOK(w, initH)) {
        EmitEngineError(errSyntaxError, errPos(), "Bad page size in JBIG2 stream");
        return false;
    }
    auto bm = std::make_unique<JBIG2Bitmap>(0, static_cast<int>(w), static_cast<int>(initH));
    if (!bm->isOk()) {
        EmitEngineError(errSyntaxError, errPos(), "Bad page size in JBIG2 stream");
        return false;
    }
    pageBitmap = std::move(bm);
    pageW = w;
    pageH = h;
    curPageH = initH;
    pageDefPixel = (flags >> 2) & 1;
    pageDefCombOp = (flags >> 3) & 3;
    if (pageDefPixel) pageBitmap->fillOne();
    return true;
}

void JBIG2Stream::growPageFor(int64_t bottom) {
    if (pageBitmap && pageH == 0xffffffffu && bottom > curPageH) {
        if (spendFill(pageW, bottom - curPageH) && pageBitmap->growHeight(bottom, pageDefPixel))
            curPageH = static_cast<uint32_t>(pageBitmap->getHeight());
    }
}

void JBIG2Stream::placeRegion(const JBIG2Bitmap *bitmap, int64_t x, int64_t y, int combOp) {
    // A region cut short by the work bound is dropped: merging it would
    // cost what its data never paid for.
    if (!pageBitmap || !bitmap || workOut) return;
    growPageFor(y + bitmap->getHeight());
    pageBitmap->merge(bitmap, x, y, combOp);
}

// ---------------------------------------------------------- code table

void JBIG2Stream::readCodeTableSeg(uint32_t segNum, uint32_t length) {
    uint32_t flags;
    int32_t low, high;
    if (!readUByte(&flags) || !readLong(&low) || !readLong(&high)) {
        eofError();
        return;
    }
    const bool oob = flags & 1;
    const int prefixBits = static_cast<int>((flags >> 1) & 7) + 1;
    const int rangeBits = static_cast<int>((flags >> 4) & 7) + 1;
    const int64_t avail = remainingData();
    huffDecoder.reset();
    huffDecoder.setLimit(avail);
    std::vector<JBIG2HuffLine> lines;
    int64_t val = low;
    while (val < high) {
        // Lines read past the data (which reads as 1 bits) end the table.
        const int64_t bitsUsed = static_cast<int64_t>(lines.size()) * (prefixBits + rangeBits);
        if (bitsUsed > huffDecoder.getByteCount() * 8) {
            eofError();
            return;
        }
        const int prefixLen = static_cast<int>(huffDecoder.readBits(prefixBits));
        const int rangeLen = static_cast<int>(huffDecoder.readBits(rangeBits));
        lines.push_back({static_cast<int32_t>(val), prefixLen, rangeLen, 0});
        val += int64_t(1) << (rangeLen < 32 ? rangeLen : 32);
    }
    const int lowerLen = static_cast<int>(huffDecoder.readBits(prefixBits));
    lines.push_back({static_cast<int32_t>(static_cast<uint32_t>(low) - 1u), lowerLen, jbig2HuffLower, 0});
    const int upperLen = static_cast<int>(huffDecoder.readBits(prefixBits));
    lines.push_back({high, upperLen, 32, 0});
    if (oob) {
        const int oobLen = static_cast<int>(huffDecoder.readBits(prefixBits));
        lines.push_back({0, oobLen, jbig2HuffOOB, 0});
    }
    auto table = std::make_unique<JBIG2HuffLine[]>(lines.size() + 1);
    std::copy(lines.begin(), lines.end(), table.get());
    AssignHuffmanCodes(table.get(), static_cast<int>(lines.size()));
    addSegment(std::make_unique<JBIG2CodeTable>(segNum, std::move(table)));
    (void)length;
}

// -------------------------------------------------------------- regions

bool JBIG2Stream::readRegionInfo(uint32_t *w, uint32_t *h, uint32_t *x, uint32_t *y, uint8_t *flags,
                                 const char *badSize) {
    uint32_t f;
    if (!readULong(w) || !readULong(h) || !readULong(x) || !readULong(y) || !readUByte(&f)) {
        eofError();
        return false;
    }
    *flags = static_cast<uint8_t>(f);
    // Every region becomes a bitmap of its size, so the bitmap's bound holds.
    if (!tavro::JBIG2BitmapSizeOK(*w, *h)) {
        EmitEngineError(errSyntaxError, errPos(), badSize);
        return false;
    }
    return true;
}

bool JBIG2Stream::resetGenericStats(int templ) {
    const int size = templ == 0 ? 1 << 16 : templ == 1 ? 1 << 13 : 1 << 10;
    return genericRegionStats.resize(size);
}

bool JBIG2Stream::resetRefinementStats(int templ) {
    return refinementRegionStats.resize(templ == 0 ? 1 << 13 : 1 << 10);
}

void JBIG2Stream::startArith() {
    arithDecoder.setLimit(remainingData());
    arithDecoder.start();
}

void JBIG2Stream::parseGenericRegion(uint32_t segNum, bool imm, bool lossless, uint32_t length) {
    uint32_t w, h, x, y, flags;
    uint8_t segInfoFlags;
    if (!readRegionInfo(&w, &h, &x, &y, &segInfoFlags, "Bad bitmap size in JBIG2 generic region segment")) return;
    if (!readUByte(&flags)) {
        eofError();
        return;
    }
    const bool mmr = flags & 1;
    const int templ = static_cast<int>((flags >> 1) & 3);
    const bool tpgdOn = (flags >> 3) & 1;
    int atx[4] = {0, 0, 0, 0}, aty[4] = {0, 0, 0, 0};
    int64_t mmrLength = -1;
    if (mmr) {
        // With an open length the data is ended by its end-of-block code.
        if (length != kUnknownLength && length >= 18) mmrLength = static_cast<int64_t>(length) - 18;
    } else {
        const int n = templ == 0 ? 4 : 1;
        for (int i = 0; i < n; ++i) {
            if (!readSByte(&atx[i]) || !readSByte(&aty[i])) {
                eofError();
                return;
            }
        }
        if (!resetGenericStats(templ)) {
            EmitEngineError(errSyntaxError, errPos(), "Bad bitmap size in JBIG2 generic region segment");
            return;
        }
        startArith();
    }
    std::unique_ptr<JBIG2Bitmap> bm = decodeGenericBitmap(mmr, static_cast<int>(w), static_cast<int>(h), templ, tpgdOn,
                                                          false, nullptr, atx, aty, mmrLength);
    if (!bm) {
        EmitEngineError(errSyntaxError, errPos(), "Bad bitmap size in JBIG2 generic region segment");
        return;
    }
    if (imm) {
        if (!lossless && length == kUnknownLength) {
            uint32_t rows;
            readULong(&rows);  // the row count is not needed
        }
        placeRegion(bm.get(), x, y, segInfoFlags & 7);
    } else {
        bm->setSegNum(segNum);
        addSegment(std::move(bm));
    }
}

std::unique_ptr<JBIG2Bitmap> JBIG2Stream::decodeGenericBitmap(bool mmr, int w, int h, int templ, bool tpgdOn,
                                                              bool useSkip, const JBIG2Bitmap *skip, const int *atx,
                                                              const int *aty, int64_t mmrDataLength) {
    if (mmr && w > 0x7ffffffd) {
        EmitEngineError(errSyntaxError, errPos(), "Bad width in JBIG2 generic bitmap");
        return nullptr;
    }
    auto bm = std::make_unique<JBIG2Bitmap>(0, w, h);
    if (!bm->isOk()) return nullptr;
    if (mmr)
        decodeGenericMmr(bm.get(), mmrDataLength);
    else
        decodeGenericArith(bm.get(), templ, tpgdOn, useSkip ? skip : nullptr, atx, aty);
    return bm;
}

void JBIG2Stream::decodeGenericArith(JBIG2Bitmap *bm, int templ, bool tpgdOn, const JBIG2Bitmap *skip, const int *atx,
                                     const int *aty) {
    const int need = templ == 0 ? 1 << 16 : templ == 1 ? 1 << 13 : 1 << 10;
    if (genericRegionStats.getContextCount() < need) return;
    auto spendRow = [this](int64_t units) { return spendWork(units); };
    bool done;
    switch (templ) {
        case 0:
            done = DecodeGenericRows<0>(arithDecoder, &genericRegionStats, bm, tpgdOn, skip, atx, aty, spendRow);
            break;
        case 1:
            done = DecodeGenericRows<1>(arithDecoder, &genericRegionStats, bm, tpgdOn, skip, atx, aty, spendRow);
            break;
        case 2:
            done = DecodeGenericRows<2>(arithDecoder, &genericRegionStats, bm, tpgdOn, skip, atx, aty, spendRow);
            break;
        default:
            done = DecodeGenericRows<3>(arithDecoder, &genericRegionStats, bm, tpgdOn, skip, atx, aty, spendRow);
            break;
    }
    if (!done) eofError();
}

void JBIG2Stream::decodeGenericMmr(JBIG2Bitmap *bm, int64_t mmrDataLength) {
    const int w = bm->getWidth();
    const int h = bm->getHeight();
    // Changing elements of the reference and the coding row, each followed
    // by three copies of the width.
    const int64_t cap = static_cast<int64_t>(w) + 6;
    int *ref = static_cast<int *>(tavro::TryAllocArray(cap, sizeof(int)));
    int *cod = static_cast<int *>(tavro::TryAllocArray(cap, sizeof(int)));
    if (!ref || !cod) {
        free(ref);
        free(cod);
        EmitEngineError(errSyntaxError, errPos(), "Bad width in JBIG2 generic bitmap");
        return;
    }
    mmrDecoder.reset();
    mmrDecoder.setLimit(mmrDataLength);
    int nRef = 0;
    ref[0] = ref[1] = ref[2] = w;
    for (int y = 0; y < h; ++y) {
        // The codes of a row are bounded by its data; the row itself is
        // filled a byte at a time.
        if (!spendWork(bm->getLineSize() / kCopyBytesPerUnit + kRowWork)) {
            free(ref);
            free(cod);
            eofError();
            return;
        }
        int nc = 0;
        int64_t a0 = -1;
        int color = 0;
        int bi = 0;
        auto add = [&](int64_t v) {
            if (v > w) {
                EmitEngineError(errSyntaxError, errPos(), "JBIG2 MMR row is wrong length ({0:d})",
                                static_cast<int>(v > 0x7fffffff ? 0x7fffffff : v));
                v = w;
            } else if (v < 0) {
                EmitEngineError(errSyntaxError, errPos(), "Invalid JBIG2 MMR code");
                v = 0;
            }
            // Keep the row's changes in order, never behind a0.
            if (nc > 0 && v < cod[nc - 1]) v = cod[nc - 1];
            if (v < a0) v = a0;
            cod[nc++] = static_cast<int>(v);
            return v;
        };
        while (a0 < w && nc < w + 2) {
            const int mode = mmrDecoder.read2DMode();
            if (mode < 0) break;
            // b1: the first change of the row above right of a0 that
            // starts the opposite colour; b2 the one after it.
            while (bi > 0 && ref[bi - 1] > a0) --bi;
            while (bi < nRef && ref[bi] <= a0) ++bi;
            if ((bi & 1) != color) ++bi;
            const int64_t b1 = ref[bi];
            const int64_t b2 = ref[bi + 1];
            if (mode == jbig2MmrPass) {
                a0 = b2;
            } else if (mode == jbig2MmrHoriz) {
                int r1, r2;
                if (color == 0) {
                    r1 = mmrDecoder.readWhiteRun();
                    r2 = mmrDecoder.readBlackRun();
                } else {
                    r1 = mmrDecoder.readBlackRun();
                    r2 = mmrDecoder.readWhiteRun();
                }
                const int64_t start = a0 < 0 ? 0 : a0;
                const int64_t a1 = add(start + r1);
                a0 = add(a1 + r2);
            } else if (mode >= jbig2MmrVert0 && mode <= jbig2MmrVertL3) {
                static const int kDelta[] = {0, 1, 2, 3, -1, -2, -3};
                a0 = add(b1 + kDelta[mode - jbig2MmrVert0]);
                color ^= 1;
            } else {
                EmitEngineError(errSyntaxError, errPos(), "Illegal code in JBIG2 MMR bitmap data");
                break;
            }
        }
        uint8_t *row = bm->getRow(y);
        for (int i = 0; i < nc; i += 2) SetRun(row, cod[i], i + 1 < nc ? cod[i + 1] : w);
        cod[nc] = cod[nc + 1] = cod[nc + 2] = w;
        int *t = ref;
        ref = cod;
        cod = t;
        nRef = nc;
    }
    free(ref);
    free(cod);
    if (mmrDataLength < 0) {
        if (mmrDecoder.readBits(24) != 0x001001)
            EmitEngineError(errSyntaxError, errPos(), "Missing EOFB in JBIG2 MMR bitmap data");
    } else {
        mmrDecoder.skipTo(mmrDataLength);
    }
}

void JBIG2Stream::parseRefinementRegion(uint32_t segNum, bool imm, const std::vector<uint32_t> &refSegs) {
    uint32_t w, h, x, y, flags;
    uint8_t segInfoFlags;
    if (!readRegionInfo(&w, &h, &x, &y, &segInfoFlags, "Bad size in JBIG2 generic refinement region segment")) return;
    if (!readUByte(&flags)) {
        eofError();
        return;
    }
    const int templ = flags & 1;
    const bool tpgrOn = (flags >> 1) & 1;
    int atx[2] = {0, 0}, aty[2] = {0, 0};
    if (templ == 0) {
        for (int i = 0; i < 2; ++i) {
            if (!readSByte(&atx[i]) || !readSByte(&aty[i])) {
                eofError();
                return;
            }
        }
    }
    const int64_t rx = x, ry = y;
    if (refSegs.empty() || imm) growPageFor(ry + h);
    if (refSegs.size() > 1) {
        EmitEngineError(errSyntaxError, errPos(), "Bad reference in JBIG2 generic refinement segment");
        return;
    }
    // The reference: a copy of the page's rectangle, or the referred-to
    // bitmap, which the region uses up.
    std::unique_ptr<JBIG2Bitmap> pageRect;
    const JBIG2Bitmap *refBitmap;
    const bool pageCopy = refSegs.empty();
    if (pageCopy) {
        pageRect = pageBitmap->copyRect(rx, ry, static_cast<int>(w), static_cast<int>(h));
        refBitmap = pageRect.get();
        if (!refBitmap) {
            EmitEngineError(errSyntaxError, errPos(), "Bad size in JBIG2 generic refinement region segment");
            return;
        }
    } else {
        JBIG2Segment *seg = lookupSegment(refSegs[0]);
        if (!seg || seg->getKind() != jbig2SegBitmap) {
            EmitEngineError(errSyntaxError, errPos(), "Bad bitmap reference in JBIG2 generic refinement segment");
            return;
        }
        refBitmap = static_cast<JBIG2Bitmap *>(seg);
    }
    std::unique_ptr<JBIG2Bitmap> bm;
    if (resetRefinementStats(templ)) {
        startArith();
        bm = decodeRefinementBitmap(static_cast<int>(w), static_cast<int>(h), templ, tpgrOn, refBitmap, 0, 0, atx, aty);
    }
    if (!bm) {
        EmitEngineError(errSyntaxError, errPos(), "Bad size in JBIG2 generic refinement region segment");
    } else if (imm) {
        placeRegion(bm.get(), rx, ry, segInfoFlags & 7);
    } else {
        bm->setSegNum(segNum);
        addSegment(std::move(bm));
    }
    // The referred-to bitmap goes with its segment.
    if (!pageCopy) dropSegment(refSegs[0]);
}

std::unique_ptr<JBIG2Bitmap> JBIG2Stream::decodeRefinementBitmap(int w, int h, int templ, bool tpgrOn,
                                                                 const JBIG2Bitmap *refBitmap, int refDX, int refDY,
                                                                 const int *atx, const int *aty) {
    using tavro::JBIG2PixelCursor;
    auto bm = std::make_unique<JBIG2Bitmap>(0, w, h);
    if (!bm->isOk()) return nullptr;
    if (refinementRegionStats.getContextCount() < (templ == 0 ? 1 << 13 : 1 << 10)) return bm;
    JBIG2ArithStats *stats = &refinementRegionStats;
    // Template 0's nominal adaptive pixels are both the one above left.
    const bool byBytes = templ == 1 || (atx[0] == -1 && aty[0] == -1 && atx[1] == -1 && aty[1] == -1);
    int ltp = 0;
    for (int y = 0; y < h; ++y) {
        if (!spendWork(w + kRowWork)) {
            eofError();
            return bm;
        }
        if (tpgrOn) ltp ^= arithDecoder.readBit(kRefinementSltp[templ], stats);
        uint8_t *row = bm->getRow(y);
        const int64_t ry = static_cast<int64_t>(y) - refDY;
        const int64_t rx0 = -static_cast<int64_t>(refDX);
        if (byBytes) {
            if (templ == 0)
                DecodeRefinementRowByBytes<0>(arithDecoder, stats, bm.get(), refBitmap, y, ry, refDX, ltp);
            else
                DecodeRefinementRowByBytes<1>(arithDecoder, stats, bm.get(), refBitmap, y, ry, refDX, ltp);
            continue;
        }
        // Three-pixel windows (left of, at and right of the pixel), bit 0
        // the rightmost: the row above in the new bitmap, and the rows
        // above, at and below in the reference.
        JBIG2PixelCursor cn = bm->rowCursor(-1, y - 1);
        JBIG2PixelCursor cm = refBitmap->rowCursor(rx0 - 1, ry - 1);
        JBIG2PixelCursor cz = refBitmap->rowCursor(rx0 - 1, ry);
        JBIG2PixelCursor cp = refBitmap->rowCursor(rx0 - 1, ry + 1);
        uint32_t wn = 0, wm = 0, wz = 0, wp = 0;
        for (int i = 0; i < 2; ++i) {
            wn = (wn << 1) | static_cast<uint32_t>(cn.next());
            wm = (wm << 1) | static_cast<uint32_t>(cm.next());
            wz = (wz << 1) | static_cast<uint32_t>(cz.next());
            wp = (wp << 1) | static_cast<uint32_t>(cp.next());
        }
        JBIG2PixelCursor a1, a2;
        if (templ == 0) {
            if (aty[0] < 0) a1 = bm->rowCursor(atx[0], static_cast<int64_t>(y) + aty[0]);
            a2 = refBitmap->rowCursor(rx0 + atx[1], ry + aty[1]);
        }
        int prev = 0;
        for (int x = 0; x < w; ++x) {
            wn = ((wn << 1) | static_cast<uint32_t>(cn.next())) & 7;
            wm = ((wm << 1) | static_cast<uint32_t>(cm.next())) & 7;
            wz = ((wz << 1) | static_cast<uint32_t>(cz.next())) & 7;
            wp = ((wp << 1) | static_cast<uint32_t>(cp.next())) & 7;
            uint32_t p1 = 0, p2 = 0;
            if (templ == 0) {
                p1 = aty[0] < 0 ? static_cast<uint32_t>(a1.next())
                                : static_cast<uint32_t>(bm->pixelAt(static_cast<int64_t>(x) + atx[0], y + aty[0]));
                p2 = static_cast<uint32_t>(a2.next());
            }
            int bit;
            if (ltp && ((wm == 0 && wz == 0 && wp == 0) || (wm == 7 && wz == 7 && wp == 7))) {
                // Typical prediction: a uniform neighbourhood in the
                // reference gives the pixel without decoding.
                bit = wz & 1 ? 1 : 0;
            } else {
                uint32_t cx;
                if (templ == 0)
                    cx = static_cast<uint32_t>(prev) | ((wn & 3) << 1) | (p1 << 3) | (wp << 4) | (wz << 7) |
                         ((wm & 3) << 10) | (p2 << 12);
                else
                    cx = static_cast<uint32_t>(prev) | (wn << 1) | ((wp & 3) << 4) | (wz << 6) | (((wm >> 1) & 1) << 9);
                bit = arithDecoder.readBit(cx, stats);
            }
            if (bit) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            prev = bit;
        }
    }
    return bm;
}

// --------------------------------------------------------- byte readers

bool JBIG2Stream::readUByte(uint32_t *x) {
    int c = curStr ? curStr->readByte() : -1;
    if (c < 0) return false;
    ++byteCounter;
    *x = static_cast<uint32_t>(c);
    return true;
}

bool JBIG2Stream::readSByte(int *x) {
    uint32_t c;
    if (!readUByte(&c)) return false;
    *x = c & 0x80 ? static_cast<int>(c) - 256 : static_cast<int>(c);
    return true;
}

bool JBIG2Stream::readUWord(uint32_t *x) {
    uint32_t a, b;
    if (!readUByte(&a) || !readUByte(&b)) return false;
    *x = (a << 8) | b;
    return true;
}

bool JBIG2Stream::readULong(uint32_t *x) {
    uint32_t a, b;
    if (!readUWord(&a) || !readUWord(&b)) return false;
    *x = (a << 16) | b;
    return true;
}

bool JBIG2Stream::readLong(int32_t *x) {
    uint32_t v;
    if (!readULong(&v)) return false;
    *x = static_cast<int32_t>(v);
    return true;
}
