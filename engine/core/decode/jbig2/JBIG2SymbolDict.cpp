#include "core/decode/jbig2/JBIG2SymbolDict.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/EngineError.h"
#include "core/Memory.h"
#include "core/decode/jbig2/JBIG2Stream.h"

namespace {

// The symbols decoded so far (owned) and the symbol table that text
// regions and refinements of this dictionary see: the input symbols, then
// the new ones.
struct NewSymbols {
    JBIG2Bitmap **all = nullptr;  // input + new, new ones owned
    uint32_t numInput = 0;
    uint32_t numNew = 0;
    uint32_t decoded = 0;
    uint32_t *widths = nullptr;  // the widths of a Huffman class

    ~NewSymbols() {
        if (all)
            for (uint32_t i = 0; i < decoded; ++i) delete all[numInput + i];
        free(all);
        free(widths);
    }
};

int CodeLength(uint32_t numSyms, bool huff) {
    int len = 0;
    while (len < 32 && (uint64_t(1) << len) < numSyms) ++len;
    if (numSyms <= 1) len = huff ? 1 : 0;
    return len;
}

}  // namespace

bool JBIG2Stream::readSymbolDictSeg(uint32_t segNum, uint32_t length, const std::vector<uint32_t> &refSegs) {
    (void)length;
    auto fail = [this](const char *msg) {
        EmitEngineError(errSyntaxError, errPos(), msg);
        return false;
    };
    uint32_t flags;
    if (!readUWord(&flags)) {
        eofError();
        return false;
    }
    const bool huff = flags & 1;
    const bool refAgg = (flags >> 1) & 1;
    const int huffDH = static_cast<int>((flags >> 2) & 3);
    const int huffDW = static_cast<int>((flags >> 4) & 3);
    const bool huffBMSize = (flags >> 6) & 1;
    const bool huffAggInst = (flags >> 7) & 1;
    const bool contextUsed = (flags >> 8) & 1;
    const bool contextRetained = (flags >> 9) & 1;
    const int templ = static_cast<int>((flags >> 10) & 3);
    const int refTempl = static_cast<int>((flags >> 12) & 1);

    int atx[4] = {0, 0, 0, 0}, aty[4] = {0, 0, 0, 0};
    int refAtx[2] = {0, 0}, refAty[2] = {0, 0};
    if (!huff) {
        const int n = templ == 0 ? 4 : 1;
        for (int i = 0; i < n; ++i) {
            if (!readSByte(&atx[i]) || !readSByte(&aty[i])) {
                eofError();
                return false;
            }
        }
    }
    if (refAgg && refTempl == 0) {
        for (int i = 0; i < 2; ++i) {
            if (!readSByte(&refAtx[i]) || !readSByte(&refAty[i])) {
                eofError();
                return false;
            }
        }
    }
    uint32_t numExSyms, numNewSyms;
    if (!readULong(&numExSyms) || !readULong(&numNewSyms)) {
        eofError();
        return false;
    }

    // The input symbols and the user code tables, in the order referred to.
    int64_t numInputSyms = 0;
    std::vector<JBIG2SymbolDict *> inputDicts;
    std::vector<const JBIG2HuffLine *> codeTables;
    for (uint32_t ref : refSegs) {
        JBIG2Segment *seg = lookupSegment(ref);
        if (!seg) continue;
        if (seg->getKind() == jbig2SegSymbolDict) {
            auto *dict = static_cast<JBIG2SymbolDict *>(seg);
            numInputSyms += dict->getSize();
            if (numInputSyms > 0x7fffffff) return fail("Too many input symbols in JBIG2 symbol dictionary");
            inputDicts.push_back(dict);
        } else if (seg->getKind() == jbig2SegCodeTable) {
            codeTables.push_back(static_cast<JBIG2CodeTable *>(seg)->getLines());
        }
    }
    if (numInputSyms + numNewSyms > 0x7fffffff) return fail("Too many input symbols in JBIG2 symbol dictionary");
    const uint32_t numSyms = static_cast<uint32_t>(numInputSyms + numNewSyms);

    NewSymbols syms;
    syms.numInput = static_cast<uint32_t>(numInputSyms);
    syms.numNew = numNewSyms;
    syms.all = static_cast<JBIG2Bitmap **>(tavro::TryAllocArray(numSyms, sizeof(JBIG2Bitmap *)));
    if (!syms.all) return fail("Too many input symbols in JBIG2 symbol dictionary");
    {
        uint32_t k = 0;
        for (JBIG2SymbolDict *dict : inputDicts)
            for (uint32_t i = 0; i < dict->getSize(); ++i) syms.all[k++] = dict->getBitmap(i);
    }
    if (huff && !refAgg) {
        syms.widths = static_cast<uint32_t *>(tavro::TryAllocArray(numNewSyms, sizeof(uint32_t)));
        if (!syms.widths) return fail("Too many input symbols in JBIG2 symbol dictionary");
    }

    const int symCodeLen = CodeLength(numSyms, huff);
    const JBIG2HuffLine *tabDH = nullptr, *tabDW = nullptr, *tabBMSize = nullptr, *tabAggInst = nullptr;
    if (huff) {
        size_t nextTable = 0;
        auto userTable = [&]() -> const JBIG2HuffLine * {
            return nextTable < codeTables.size() ? codeTables[nextTable++] : nullptr;
        };
        tabDH = huffDH == 0 ? JBIG2StandardTable(4) : huffDH == 1 ? JBIG2StandardTable(5) : userTable();
        tabDW = huffDW == 0 ? JBIG2StandardTable(2) : huffDW == 1 ? JBIG2StandardTable(3) : userTable();
        tabBMSize = huffBMSize ? userTable() : JBIG2StandardTable(1);
        tabAggInst = huffAggInst ? userTable() : JBIG2StandardTable(1);
        if (!tabDH || !tabDW || !tabBMSize || !tabAggInst) return fail("Missing code table in JBIG2 symbol dictionary");
        huffDecoder.reset();
    }

    // Contexts kept by the last dictionary referred to.
    const JBIG2SymbolDict *retained = contextUsed && !inputDicts.empty() ? inputDicts.back() : nullptr;
    if (!huff) {
        if (!resetGenericStats(templ)) return fail("Too many input symbols in JBIG2 symbol dictionary");
        if (retained && retained->getGenericRegionStats())
            genericRegionStats.copyFrom(*retained->getGenericRegionStats());
        for (JBIG2ArithStats *s : {&iadhStats, &iadwStats, &iaexStats, &iaaiStats, &iadtStats, &iaitStats, &iafsStats,
                                   &iadsStats, &iardxStats, &iardyStats, &iardwStats, &iardhStats, &iariStats})
            s->reset();
        if (symCodeLen > 30 || !iaidStats.resize(1 << symCodeLen))
            return fail("Too many input symbols in JBIG2 symbol dictionary");
        startArith();
    }
    if (refAgg) {
        if (!resetRefinementStats(refTempl)) return fail("Too many input symbols in JBIG2 symbol dictionary");
        if (retained && retained->getRefinementRegionStats())
            refinementRegionStats.copyFrom(*retained->getRefinementRegionStats());
    }

    auto readInt = [&](const JBIG2HuffLine *table, JBIG2ArithStats *stats, int32_t *v) {
        return huff ? huffDecoder.readInt(table, v) : arithDecoder.readInt(stats, v);
    };

    // Height classes.
    int64_t symHeight = 0;
    while (syms.decoded < numNewSyms) {
        if (!spendWork(64)) {
            eofError();
            return false;
        }
        int32_t dh;
        if (!readInt(tabDH, &iadhStats, &dh)) return fail("Bad delta-height value in JBIG2 symbol dictionary");
        symHeight += dh;
        if (symHeight <= 0 || symHeight > 0xffffffffLL)
            return fail("Bad delta-height value in JBIG2 symbol dictionary");
        int64_t symWidth = 0;
        int64_t totalWidth = 0;
        const uint32_t classFirst = syms.decoded;
        for (;;) {
            int32_t dw;
            if (!readInt(tabDW, &iadwStats, &dw)) break;
            symWidth += dw;
            if (symWidth <= 0 || symWidth > 0xffffffffLL)
                return fail("Bad delta-height value in JBIG2 symbol dictionary");
            if (syms.decoded >= numNewSyms) return fail("Too many symbols in JBIG2 symbol dictionary");
            if (!spendWork(64 + symWidth / 8 * symHeight)) {
                eofError();
                return false;
            }
            totalWidth += symWidth;
            if (huff && !refAgg) {
                syms.widths[syms.decoded - classFirst] = static_cast<uint32_t>(symWidth);
                // Set from the collective bitmap after the class; null until
                // then, so a failure before that frees nothing unset.
                syms.all[syms.numInput + syms.decoded++] = nullptr;
                continue;
            }
            if (!tavro::JBIG2BitmapSizeOK(symWidth, symHeight))
                return fail("Bad delta-height value in JBIG2 symbol dictionary");
            const int w = static_cast<int>(symWidth), h = static_cast<int>(symHeight);
            const uint32_t known = syms.numInput + syms.decoded;
            std::unique_ptr<JBIG2Bitmap> bm;
            if (!refAgg) {
                bm = decodeGenericBitmap(false, w, h, templ, false, false, nullptr, atx, aty, 0);
            } else {
                int32_t refAggNum;
                if (!readInt(tabAggInst, &iaaiStats, &refAggNum) || refAggNum <= 0)
                    return fail("Invalid symbol ID in JBIG2 symbol dictionary");
                if (refAggNum == 1) {
                    uint32_t symId;
                    int32_t rdx = 0, rdy = 0, bmSize = 0;
                    if (huff) {
                        symId = huffDecoder.readBits(symCodeLen);
                        if (!huffDecoder.readInt(JBIG2StandardTable(15), &rdx) ||
                            !huffDecoder.readInt(JBIG2StandardTable(15), &rdy) ||
                            !huffDecoder.readInt(JBIG2StandardTable(1), &bmSize)) {
                            eofError();
                            return false;
                        }
                    } else {
                        symId = arithDecoder.readSymbolId(symCodeLen, &iaidStats);
                        arithDecoder.readInt(&iardxStats, &rdx);
                        arithDecoder.readInt(&iardyStats, &rdy);
                    }
                    if (symId >= known) return fail("Invalid symbol ID in JBIG2 symbol dictionary");
                    bm = decodeRefinedSymbol(huff, bmSize, w, h, refTempl, syms.all[symId], rdx, rdy, refAtx, refAty);
                } else {
                    bm = decodeTextBitmap(huff, true, w, h, static_cast<uint32_t>(refAggNum), 1, known, nullptr,
                                          symCodeLen, syms.all, false, 1, 0, 0, jbig2CombOr, JBIG2StandardTable(6),
                                          JBIG2StandardTable(8), JBIG2StandardTable(11), JBIG2StandardTable(15),
                                          JBIG2StandardTable(15), JBIG2StandardTable(15), JBIG2StandardTable(15),
                                          JBIG2StandardTable(1), refTempl, refAtx, refAty);
                }
            }
            if (!bm) return fail("Bad delta-height value in JBIG2 symbol dictionary");
            // The table owns the new symbols (see NewSymbols).
            syms.all[syms.numInput + syms.decoded++] = bm.release();
        }

        // A Huffman class without refinement comes as one bitmap.
        if (huff && !refAgg) {
            if (totalWidth == 0 || !tavro::JBIG2BitmapSizeOK(totalWidth, symHeight))
                return fail("Invalid height class width in JBIG2 symbol dictionary");
            int32_t bmSize;
            if (!huffDecoder.readInt(tabBMSize, &bmSize) || bmSize < 0) {
                eofError();
                return false;
            }
            huffDecoder.reset();
            const int w = static_cast<int>(totalWidth), h = static_cast<int>(symHeight);
            std::unique_ptr<JBIG2Bitmap> collective;
            if (bmSize == 0) {
                collective = std::make_unique<JBIG2Bitmap>(0, w, h);
                if (!collective->isOk()) {
                    return fail("Invalid height class width in JBIG2 symbol dictionary");
                }
                const int line = collective->getLineSize();
                const uint8_t lastMask = static_cast<uint8_t>(0xff << ((8 - (w & 7)) & 7));
                bool ok = true;
                for (int y = 0; y < h && ok; ++y) {
                    uint8_t *row = collective->getRow(y);
                    for (int i = 0; i < line; ++i) {
                        uint32_t b;
                        if (!readUByte(&b)) {
                            ok = false;
                            break;
                        }
                        row[i] = static_cast<uint8_t>(b);
                    }
                    row[line - 1] &= lastMask;
                }
                if (!ok) {
                    eofError();
                    return false;
                }
            } else {
                collective = decodeGenericBitmap(true, w, h, 0, false, false, nullptr, nullptr, nullptr, bmSize);
                if (!collective) return fail("Invalid height class width in JBIG2 symbol dictionary");
            }
            int64_t x = 0;
            for (uint32_t i = classFirst; i < syms.decoded; ++i) {
                const uint32_t sw = syms.widths[i - classFirst];
                std::unique_ptr<JBIG2Bitmap> bm = collective->copyRect(x, 0, static_cast<int>(sw), h);
                x += sw;
                if (!bm) {
                    // Later symbols of the class stay unset; drop them all.
                    for (uint32_t k = i; k < syms.decoded; ++k) syms.all[syms.numInput + k] = nullptr;
                    syms.decoded = i;
                    return fail("Invalid height class width in JBIG2 symbol dictionary");
                }
                syms.all[syms.numInput + i] = bm.release();
            }
        }
    }

    // Exported symbols: runs alternately not exported and exported.
    std::vector<uint32_t> exported;
    {
        uint32_t i = 0;
        bool ex = false;
        // Useful runs alternate with at most one empty run before them.
        int64_t runsLeft = 2 * static_cast<int64_t>(numSyms) + 2;
        while (i < numSyms) {
            int32_t run;
            bool got = huff ? huffDecoder.readInt(JBIG2StandardTable(1), &run) : arithDecoder.readInt(&iaexStats, &run);
            if (!got || run < 0 || static_cast<uint32_t>(run) > numSyms - i || --runsLeft < 0 ||
                (ex && exported.size() + static_cast<uint32_t>(run) > numExSyms))
                return fail("Too many exported symbols in JBIG2 symbol dictionary");
            if (ex)
                for (uint32_t k = 0; k < static_cast<uint32_t>(run); ++k) exported.push_back(i + k);
            i += static_cast<uint32_t>(run);
            ex = !ex;
        }
    }
    if (exported.size() < numExSyms) return fail("Too few symbols in JBIG2 symbol dictionary");

    auto dict = std::make_unique<JBIG2SymbolDict>(segNum, numExSyms);
    if (!dict->isOk()) return fail("Too many exported symbols in JBIG2 symbol dictionary");
    for (uint32_t k = 0; k < numExSyms; ++k) {
        const uint32_t idx = exported[k];
        std::unique_ptr<JBIG2Bitmap> bm;
        if (idx < syms.numInput) {
            bm = std::make_unique<JBIG2Bitmap>(*syms.all[idx]);
        } else {
            // A new symbol moves from the table into the dictionary.
            bm.reset(syms.all[idx]);
            syms.all[idx] = nullptr;
        }
        if (!bm->isOk()) return fail("Too many exported symbols in JBIG2 symbol dictionary");
        bm->setSegNum(0);
        dict->setBitmap(k, std::move(bm));
    }
    if (!huff && contextRetained) {
        dict->setGenericRegionStats(genericRegionStats.copy());
        if (refAgg) dict->setRefinementRegionStats(refinementRegionStats.copy());
    }
    addSegment(std::move(dict));
    return true;
}
