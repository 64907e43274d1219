// Text regions: symbol instances placed strip by strip, optionally refined.
#include <cstdlib>
#include <vector>

#include "core/EngineError.h"
#include "core/Memory.h"
#include "core/decode/jbig2/JBIG2Stream.h"
#include "core/decode/jbig2/JBIG2SymbolDict.h"

namespace {

// Coordinates stay far inside int64 whatever the decoded differences.
constexpr int64_t kCoordLimit = int64_t(1) << 40;

int64_t ClampCoord(int64_t v) { return v < -kCoordLimit ? -kCoordLimit : v > kCoordLimit ? kCoordLimit : v; }

int TextCodeLength(uint32_t numSyms, bool huff) {
    int len = 0;
    while (len < 32 && (uint64_t(1) << len) < numSyms) ++len;
    if (numSyms <= 1) len = huff ? 1 : 0;
    return len;
}

}  // namespace

bool JBIG2Stream::spendWork(int64_t units) {
    // Damaged or hostile data can announce far more pixels, symbols,
    // instances or cells than its bytes could code; the work allowed is in
    // proportion to the bytes actually consumed, over the whole stream.
    const int64_t used = workBytesBefore + byteCounter + arithDecoder.getByteCount() + huffDecoder.getByteCount() +
                         mmrDecoder.getByteCount();
    workUsed += units;
    if (workUsed > kWorkAllowance + used * kWorkPerByte) workOut = true;
    return !workOut;
}

bool JBIG2Stream::spendFill(int64_t width, int64_t height) {
    const bool wasOut = workOut;
    if (spendWork(1 + (width + 7) / 8 * height / kCopyBytesPerUnit)) return true;
    if (!wasOut) eofError();
    return false;
}

std::unique_ptr<JBIG2Bitmap> JBIG2Stream::decodeRefinedSymbol(bool huff, int32_t bmSize, int w, int h, int templ,
                                                              const JBIG2Bitmap *ref, int64_t refDX, int64_t refDY,
                                                              const int *atx, const int *aty) {
    int64_t before = 0;
    if (huff) {
        // The refinement's arithmetic data takes bmSize whole bytes.
        huffDecoder.reset();
        if (bmSize < 0) return nullptr;
        before = arithDecoder.getByteCount();
        arithDecoder.setLimit(bmSize);
        arithDecoder.start();
    }
    std::unique_ptr<JBIG2Bitmap> bm;
    if (ref && w > 0 && h > 0 && refDX >= INT32_MIN && refDX <= INT32_MAX && refDY >= INT32_MIN && refDY <= INT32_MAX &&
        spendWork(64 + static_cast<int64_t>(w) / 8 * h))
        bm =
            decodeRefinementBitmap(w, h, templ, false, ref, static_cast<int>(refDX), static_cast<int>(refDY), atx, aty);
    if (huff) {
        for (int64_t left = bmSize - (arithDecoder.getByteCount() - before); left > 0; --left) {
            uint32_t b;
            if (!readUByte(&b)) break;
        }
    }
    return bm;
}

void JBIG2Stream::parseTextRegion(uint32_t segNum, bool imm, const std::vector<uint32_t> &refSegs) {
    uint32_t w, h, x, y, flags;
    uint8_t segInfoFlags;
    if (!readRegionInfo(&w, &h, &x, &y, &segInfoFlags, "Bad size in JBIG2 text region segment")) return;
    if (!readUWord(&flags)) {
        eofError();
        return;
    }
    const bool huff = flags & 1;
    const bool refine = (flags >> 1) & 1;
    const uint32_t logStrips = (flags >> 2) & 3;
    const int refCorner = static_cast<int>((flags >> 4) & 3);
    const bool transposed = (flags >> 6) & 1;
    const int combOp = static_cast<int>((flags >> 7) & 3);
    const int defPixel = static_cast<int>((flags >> 9) & 1);
    int sOffset = static_cast<int>((flags >> 10) & 0x1f);
    if (sOffset & 0x10) sOffset -= 0x20;
    const int templ = static_cast<int>((flags >> 15) & 1);

    uint32_t huffFlags = 0;
    if (huff && !readUWord(&huffFlags)) {
        eofError();
        return;
    }
    int atx[2] = {0, 0}, aty[2] = {0, 0};
    if (refine && templ == 0) {
        for (int i = 0; i < 2; ++i) {
            if (!readSByte(&atx[i]) || !readSByte(&aty[i])) {
                eofError();
                return;
            }
        }
    }
    uint32_t numInstances;
    if (!readULong(&numInstances)) {
        eofError();
        return;
    }

    // Symbols and user code tables of the referred-to segments.
    int64_t numSyms = 0;
    std::vector<JBIG2SymbolDict *> dicts;
    std::vector<const JBIG2HuffLine *> codeTables;
    for (uint32_t ref : refSegs) {
        JBIG2Segment *seg = lookupSegment(ref);
        if (!seg) {
            EmitEngineError(errSyntaxError, errPos(), "Invalid segment reference in JBIG2 text region");
            return;
        }
        if (seg->getKind() == jbig2SegSymbolDict) {
            auto *dict = static_cast<JBIG2SymbolDict *>(seg);
            numSyms += dict->getSize();
            dicts.push_back(dict);
        } else if (seg->getKind() == jbig2SegCodeTable) {
            codeTables.push_back(static_cast<JBIG2CodeTable *>(seg)->getLines());
        }
    }
    // The same dictionary may be referred to many times over.
    JBIG2Bitmap **syms = numSyms > 0x7fffffff
                             ? nullptr
                             : static_cast<JBIG2Bitmap **>(tavro::TryAllocArray(numSyms, sizeof(JBIG2Bitmap *)));
    if (!syms) {
        EmitEngineError(errSyntaxError, errPos(), "Invalid segment reference in JBIG2 text region");
        return;
    }
    {
        int64_t k = 0;
        for (JBIG2SymbolDict *dict : dicts)
            for (uint32_t i = 0; i < dict->getSize(); ++i) syms[k++] = dict->getBitmap(i);
    }
    const int symCodeLen = TextCodeLength(static_cast<uint32_t>(numSyms), huff);

    const JBIG2HuffLine *tabFS = nullptr, *tabDS = nullptr, *tabDT = nullptr, *tabRDW = nullptr, *tabRDH = nullptr,
                        *tabRDX = nullptr, *tabRDY = nullptr, *tabRSize = nullptr;
    JBIG2HuffLine *symCodeTab = nullptr;
    if (huff) {
        size_t nextTable = 0;
        bool missing = false;
        auto pick = [&](uint32_t sel, std::initializer_list<int> standard) -> const JBIG2HuffLine * {
            if (sel < standard.size()) return JBIG2StandardTable(standard.begin()[sel]);
            if (nextTable < codeTables.size()) return codeTables[nextTable++];
            missing = true;
            return nullptr;
        };
        tabFS = pick(huffFlags & 3, {6, 7});
        tabDS = pick((huffFlags >> 2) & 3, {8, 9, 10});
        tabDT = pick((huffFlags >> 4) & 3, {11, 12, 13});
        tabRDW = pick((huffFlags >> 6) & 3, {14, 15});
        tabRDH = pick((huffFlags >> 8) & 3, {14, 15});
        tabRDX = pick((huffFlags >> 10) & 3, {14, 15});
        tabRDY = pick((huffFlags >> 12) & 3, {14, 15});
        tabRSize = pick((huffFlags >> 14) & 1, {1});
        if (missing) {
            free(syms);
            EmitEngineError(errSyntaxError, errPos(), "Missing code table in JBIG2 text region");
            return;
        }
        huffDecoder.reset();
        symCodeTab = readSymbolCodeTable(static_cast<uint32_t>(numSyms));
        huffDecoder.reset();
        if (!symCodeTab) {
            free(syms);
            EmitEngineError(errSyntaxError, errPos(), "Invalid segment reference in JBIG2 text region");
            return;
        }
    } else {
        for (JBIG2ArithStats *s : {&iadhStats, &iadwStats, &iaexStats, &iaaiStats, &iadtStats, &iaitStats, &iafsStats,
                                   &iadsStats, &iardxStats, &iardyStats, &iardwStats, &iardhStats, &iariStats})
            s->reset();
        if (symCodeLen > 30 || !iaidStats.resize(1 << symCodeLen)) {
            free(syms);
            EmitEngineError(errSyntaxError, errPos(), "Invalid segment reference in JBIG2 text region");
            return;
        }
        startArith();
    }
    if (refine && !resetRefinementStats(templ)) {
        free(syms);
        free(symCodeTab);
        EmitEngineError(errSyntaxError, errPos(), "Bad size in JBIG2 text region segment");
        return;
    }

    std::unique_ptr<JBIG2Bitmap> bm = decodeTextBitmap(
        huff, refine, static_cast<int>(w), static_cast<int>(h), numInstances, 1u << logStrips,
        static_cast<uint32_t>(numSyms), symCodeTab, symCodeLen, syms, transposed, refCorner, sOffset, defPixel, combOp,
        tabFS, tabDS, tabDT, tabRDW, tabRDH, tabRDX, tabRDY, tabRSize, templ, atx, aty);
    free(syms);
    free(symCodeTab);
    if (!bm) {
        EmitEngineError(errSyntaxError, errPos(), "Bad size in JBIG2 text region segment");
        return;
    }
    if (imm) {
        placeRegion(bm.get(), static_cast<int32_t>(x), static_cast<int32_t>(y), segInfoFlags & 7);
    } else {
        bm->setSegNum(segNum);
        addSegment(std::move(bm));
    }
}

JBIG2HuffLine *JBIG2Stream::readSymbolCodeTable(uint32_t numSyms) {
    // The run codes: lengths 0 to 31, then "repeat the previous length
    // 3-6 times", "3-10 zero lengths" and "11-138 zero lengths", told apart
    // by the value ranges 0x103.., 0x203.. and 0x20b...
    JBIG2HuffLine runTab[36];
    for (int i = 0; i < 32; ++i) runTab[i] = {i, static_cast<int>(huffDecoder.readBits(4)), 0, 0};
    runTab[32] = {0x103, static_cast<int>(huffDecoder.readBits(4)), 2, 0};
    runTab[33] = {0x203, static_cast<int>(huffDecoder.readBits(4)), 3, 0};
    runTab[34] = {0x20b, static_cast<int>(huffDecoder.readBits(4)), 7, 0};
    AssignHuffmanCodes(runTab, 35);

    // Freed by the caller with free().
    auto *lines = static_cast<JBIG2HuffLine *>(tavro::TryAllocArray(int64_t(numSyms) + 1, sizeof(JBIG2HuffLine)));
    if (!lines) return nullptr;
    for (uint32_t i = 0; i < numSyms; ++i) lines[i] = {static_cast<int32_t>(i), 0, 0, 0};
    uint32_t i = 0;
    while (i < numSyms) {
        int32_t v;
        if (!huffDecoder.readInt(runTab, &v)) break;  // the remaining symbols have no code
        if (v > 0x200) {
            for (int32_t k = 0; k < v - 0x200 && i < numSyms; ++k) lines[i++].prefixLen = 0;
        } else if (v > 0x100) {
            const int prev = i > 0 ? lines[i - 1].prefixLen : 0;
            for (int32_t k = 0; k < v - 0x100 && i < numSyms; ++k) lines[i++].prefixLen = prev;
        } else {
            lines[i++].prefixLen = v;
        }
    }
    AssignHuffmanCodes(lines, static_cast<int>(numSyms));
    return lines;
}

std::unique_ptr<JBIG2Bitmap> JBIG2Stream::decodeTextBitmap(
    bool huff, bool refine, int w, int h, uint32_t numInstances, uint32_t strips, uint32_t numSyms,
    const JBIG2HuffLine *symCodeTab, int symCodeLen, JBIG2Bitmap **syms, bool transposed, int refCorner, int sOffset,
    int defPixel, int combOp, const JBIG2HuffLine *huffFSTable, const JBIG2HuffLine *huffDSTable,
    const JBIG2HuffLine *huffDTTable, const JBIG2HuffLine *huffRDWTable, const JBIG2HuffLine *huffRDHTable,
    const JBIG2HuffLine *huffRDXTable, const JBIG2HuffLine *huffRDYTable, const JBIG2HuffLine *huffRSizeTable,
    int templ, const int *atx, const int *aty) {
    auto bm = std::make_unique<JBIG2Bitmap>(0, w, h);
    if (!bm->isOk()) return nullptr;
    if (defPixel) bm->fillOne();
    if (numInstances == 0) return bm;
    int logStrips = 0;
    while ((1u << logStrips) < strips && logStrips < 3) ++logStrips;
    // Reference corners: 0 bottom left, 1 top left, 2 bottom right, 3 top
    // right.
    const bool bottom = refCorner == 0 || refCorner == 2;
    const bool right = refCorner >= 2;

    auto readInt = [&](const JBIG2HuffLine *table, JBIG2ArithStats *stats, int32_t *v) {
        return huff ? huffDecoder.readInt(table, v) : arithDecoder.readInt(stats, v);
    };

    int32_t dt;
    if (!readInt(huffDTTable, &iadtStats, &dt)) return bm;
    int64_t stripT = -static_cast<int64_t>(dt) * strips;
    int64_t firstS = 0;
    uint32_t inst = 0;
    while (inst < numInstances) {
        if (!readInt(huffDTTable, &iadtStats, &dt)) break;
        stripT = ClampCoord(stripT + static_cast<int64_t>(dt) * strips);
        int32_t ds;
        if (!readInt(huffFSTable, &iafsStats, &ds)) break;
        firstS = ClampCoord(firstS + ds);
        int64_t s = firstS;
        bool ended = false;
        while (inst < numInstances) {
            if (!spendWork(16)) {
                eofError();
                return bm;
            }
            int32_t tInStrip = 0;
            if (strips > 1) {
                if (huff)
                    tInStrip = static_cast<int32_t>(huffDecoder.readBits(logStrips));
                else if (!arithDecoder.readInt(&iaitStats, &tInStrip)) {
                    ended = true;
                    break;
                }
            }
            const int64_t t = ClampCoord(stripT + tInStrip);
            uint32_t symId;
            if (huff) {
                if (symCodeTab) {
                    int32_t v;
                    if (!huffDecoder.readInt(symCodeTab, &v)) {
                        ended = true;
                        break;
                    }
                    symId = static_cast<uint32_t>(v);
                } else {
                    symId = huffDecoder.readBits(symCodeLen);
                }
            } else {
                symId = arithDecoder.readSymbolId(symCodeLen, &iaidStats);
            }
            if (symId >= numSyms || !syms[symId]) {
                EmitEngineError(errSyntaxError, errPos(), "Invalid symbol number in JBIG2 text region");
            } else {
                int ri = 0;
                if (refine) {
                    if (huff) {
                        ri = huffDecoder.readBit();
                    } else {
                        int32_t v = 0;
                        arithDecoder.readInt(&iariStats, &v);
                        ri = v != 0;
                    }
                }
                const JBIG2Bitmap *sym = syms[symId];
                std::unique_ptr<JBIG2Bitmap> refined;
                if (ri) {
                    int32_t rdw = 0, rdh = 0, rdx = 0, rdy = 0, bmSize = 0;
                    bool ok = readInt(huffRDWTable, &iardwStats, &rdw) && readInt(huffRDHTable, &iardhStats, &rdh) &&
                              readInt(huffRDXTable, &iardxStats, &rdx) && readInt(huffRDYTable, &iardyStats, &rdy);
                    if (ok && huff) ok = huffDecoder.readInt(huffRSizeTable, &bmSize);
                    if (!ok) {
                        ended = true;
                        break;
                    }
                    const int64_t rw = static_cast<int64_t>(sym->getWidth()) + rdw;
                    const int64_t rh = static_cast<int64_t>(sym->getHeight()) + rdh;
                    const bool sizeOk = tavro::JBIG2BitmapSizeOK(rw, rh);
                    refined = decodeRefinedSymbol(
                        huff, bmSize, sizeOk ? static_cast<int>(rw) : 0, sizeOk ? static_cast<int>(rh) : 0, templ, sym,
                        (static_cast<int64_t>(rdw) >> 1) + rdx, (static_cast<int64_t>(rdh) >> 1) + rdy, atx, aty);
                    sym = refined.get();
                }
                if (sym) {
                    const int64_t sw = sym->getWidth(), sh = sym->getHeight();
                    if (!spendWork((sh < h ? sh : h) * (((sw < w ? sw : w) >> 3) + 1))) {
                        eofError();
                        return bm;
                    }
                    int64_t px, py;
                    if (!transposed) {
                        px = s;
                        py = bottom ? t - (sh - 1) : t;
                        s += sw - 1;
                    } else {
                        py = s;
                        px = right ? t - (sw - 1) : t;
                        s += sh - 1;
                    }
                    bm->merge(sym, px, py, combOp);
                }
            }
            ++inst;
            if (!readInt(huffDSTable, &iadsStats, &ds)) break;  // out-of-band: the strip is done
            s = ClampCoord(s + ds + sOffset);
        }
        if (ended) break;
    }
    return bm;
}
