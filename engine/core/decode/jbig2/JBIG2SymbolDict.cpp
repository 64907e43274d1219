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

// What the stages of one symbol dictionary segment share: its header, the
// symbols it sees and the code tables and code length they are decoded
// with.
struct JBIG2Stream::SymbolDictDecode {
    bool huff = false, refAgg = false;
    int huffDH = 0, huffDW = 0;
    bool huffBMSize = false, huffAggInst = false;
    bool contextUsed = false, contextRetained = false;
    int templ = 0, refTempl = 0;
    int atx[4] = {0, 0, 0, 0}, aty[4] = {0, 0, 0, 0};
    int refAtx[2] = {0, 0}, refAty[2] = {0, 0};
    uint32_t numExSyms = 0, numNewSyms = 0;
    std::vector<JBIG2SymbolDict *> inputDicts;
    std::vector<const JBIG2HuffLine *> codeTables;
    uint32_t numSyms = 0;
    NewSymbols syms;
    int symCodeLen = 0;
    const JBIG2HuffLine *tabDH = nullptr, *tabDW = nullptr, *tabBMSize = nullptr, *tabAggInst = nullptr;
};

bool JBIG2Stream::symbolDictError(const char *msg) {
    EmitEngineError(errSyntaxError, errPos(), msg);
    return false;
}

bool JBIG2Stream::readSymbolDictHeader(SymbolDictDecode &d) {
    uint32_t flags;
    if (!readUWord(&flags)) {
        eofError();
        return false;
    }
    d.huff = flags & 1;
    d.refAgg = (flags >> 1) & 1;
    d.huffDH = static_cast<int>((flags >> 2) & 3);
    d.huffDW = static_cast<int>((flags >> 4) & 3);
    d.huffBMSize = (flags >> 6) & 1;
    d.huffAggInst = (flags >> 7) & 1;
    d.contextUsed = (flags >> 8) & 1;
    d.contextRetained = (flags >> 9) & 1;
    d.templ = static_cast<int>((flags >> 10) & 3);
    d.refTempl = static_cast<int>((flags >> 12) & 1);
    if (!d.huff) {
        const int n = d.templ == 0 ? 4 : 1;
        for (int i = 0; i < n; ++i) {
            if (!readSByte(&d.atx[i]) || !readSByte(&d.aty[i])) {
                eofError();
                return false;
            }
        }
    }
    if (d.refAgg && d.refTempl == 0) {
        for (int i = 0; i < 2; ++i) {
            if (!readSByte(&d.refAtx[i]) || !readSByte(&d.refAty[i])) {
                eofError();
                return false;
            }
        }
    }
    if (!readULong(&d.numExSyms) || !readULong(&d.numNewSyms)) {
        eofError();
        return false;
    }
    return true;
}

bool JBIG2Stream::collectSymbolDictInputs(SymbolDictDecode &d, const std::vector<uint32_t> &refSegs) {
    // The input symbols and the user code tables, in the order referred to.
    int64_t numInputSyms = 0;
    for (uint32_t ref : refSegs) {
        JBIG2Segment *seg = lookupSegment(ref);
        if (!seg) continue;
        if (seg->getKind() == jbig2SegSymbolDict) {
            auto *dict = static_cast<JBIG2SymbolDict *>(seg);
            numInputSyms += dict->getSize();
            if (numInputSyms > 0x7fffffff) return symbolDictError("Too many input symbols in JBIG2 symbol dictionary");
            d.inputDicts.push_back(dict);
        } else if (seg->getKind() == jbig2SegCodeTable) {
            d.codeTables.push_back(static_cast<JBIG2CodeTable *>(seg)->getLines());
        }
    }
    if (numInputSyms + d.numNewSyms > 0x7fffffff)
        return symbolDictError("Too many input symbols in JBIG2 symbol dictionary");
    d.numSyms = static_cast<uint32_t>(numInputSyms + d.numNewSyms);

    NewSymbols &syms = d.syms;
    syms.numInput = static_cast<uint32_t>(numInputSyms);
    syms.numNew = d.numNewSyms;
    syms.all = static_cast<JBIG2Bitmap **>(tavro::TryAllocArray(d.numSyms, sizeof(JBIG2Bitmap *)));
    if (!syms.all) return symbolDictError("Too many input symbols in JBIG2 symbol dictionary");
    {
        uint32_t k = 0;
        for (JBIG2SymbolDict *dict : d.inputDicts)
            for (uint32_t i = 0; i < dict->getSize(); ++i) syms.all[k++] = dict->getBitmap(i);
    }
    if (d.huff && !d.refAgg) {
        syms.widths = static_cast<uint32_t *>(tavro::TryAllocArray(d.numNewSyms, sizeof(uint32_t)));
        if (!syms.widths) return symbolDictError("Too many input symbols in JBIG2 symbol dictionary");
    }
    d.symCodeLen = CodeLength(d.numSyms, d.huff);
    if (!d.huff) return true;
    size_t nextTable = 0;
    auto userTable = [&]() -> const JBIG2HuffLine * {
        return nextTable < d.codeTables.size() ? d.codeTables[nextTable++] : nullptr;
    };
    d.tabDH = d.huffDH == 0 ? JBIG2StandardTable(4) : d.huffDH == 1 ? JBIG2StandardTable(5) : userTable();
    d.tabDW = d.huffDW == 0 ? JBIG2StandardTable(2) : d.huffDW == 1 ? JBIG2StandardTable(3) : userTable();
    d.tabBMSize = d.huffBMSize ? userTable() : JBIG2StandardTable(1);
    d.tabAggInst = d.huffAggInst ? userTable() : JBIG2StandardTable(1);
    if (!d.tabDH || !d.tabDW || !d.tabBMSize || !d.tabAggInst)
        return symbolDictError("Missing code table in JBIG2 symbol dictionary");
    huffDecoder.reset();
    return true;
}

bool JBIG2Stream::startSymbolDictContexts(SymbolDictDecode &d) {
    // Contexts kept by the last dictionary referred to.
    const JBIG2SymbolDict *retained = d.contextUsed && !d.inputDicts.empty() ? d.inputDicts.back() : nullptr;
    if (!d.huff) {
        if (!resetGenericStats(d.templ)) return symbolDictError("Too many input symbols in JBIG2 symbol dictionary");
        if (retained && retained->getGenericRegionStats())
            genericRegionStats.copyFrom(*retained->getGenericRegionStats());
        for (JBIG2ArithStats *s : {&iadhStats, &iadwStats, &iaexStats, &iaaiStats, &iadtStats, &iaitStats, &iafsStats,
                                   &iadsStats, &iardxStats, &iardyStats, &iardwStats, &iardhStats, &iariStats})
            s->reset();
        if (d.symCodeLen > 30 || !iaidStats.resize(1 << d.symCodeLen))
            return symbolDictError("Too many input symbols in JBIG2 symbol dictionary");
        startArith();
    }
    if (d.refAgg) {
        if (!resetRefinementStats(d.refTempl))
            return symbolDictError("Too many input symbols in JBIG2 symbol dictionary");
        if (retained && retained->getRefinementRegionStats())
            refinementRegionStats.copyFrom(*retained->getRefinementRegionStats());
    }
    return true;
}

bool JBIG2Stream::readSymbolDictInt(SymbolDictDecode &d, const JBIG2HuffLine *table, JBIG2ArithStats *stats,
                                    int32_t *v) {
    return d.huff ? huffDecoder.readInt(table, v) : arithDecoder.readInt(stats, v);
}

bool JBIG2Stream::decodeAggregateSymbol(SymbolDictDecode &d, int w, int h, std::unique_ptr<JBIG2Bitmap> *bm) {
    const uint32_t known = d.syms.numInput + d.syms.decoded;
    int32_t refAggNum;
    if (!readSymbolDictInt(d, d.tabAggInst, &iaaiStats, &refAggNum) || refAggNum <= 0)
        return symbolDictError("Invalid symbol ID in JBIG2 symbol dictionary");
    if (refAggNum != 1) {
        *bm = decodeTextBitmap(d.huff, true, w, h, static_cast<uint32_t>(refAggNum), 1, known, nullptr, d.symCodeLen,
                               d.syms.all, false, 1, 0, 0, jbig2CombOr, JBIG2StandardTable(6), JBIG2StandardTable(8),
                               JBIG2StandardTable(11), JBIG2StandardTable(15), JBIG2StandardTable(15),
                               JBIG2StandardTable(15), JBIG2StandardTable(15), JBIG2StandardTable(1), d.refTempl,
                               d.refAtx, d.refAty);
        return true;
    }
    uint32_t symId;
    int32_t rdx = 0, rdy = 0, bmSize = 0;
    if (d.huff) {
        symId = huffDecoder.readBits(d.symCodeLen);
        if (!huffDecoder.readInt(JBIG2StandardTable(15), &rdx) || !huffDecoder.readInt(JBIG2StandardTable(15), &rdy) ||
            !huffDecoder.readInt(JBIG2StandardTable(1), &bmSize)) {
            eofError();
            return false;
        }
    } else {
        symId = arithDecoder.readSymbolId(d.symCodeLen, &iaidStats);
        arithDecoder.readInt(&iardxStats, &rdx);
        arithDecoder.readInt(&iardyStats, &rdy);
    }
    if (symId >= known) return symbolDictError("Invalid symbol ID in JBIG2 symbol dictionary");
    *bm = decodeRefinedSymbol(d.huff, bmSize, w, h, d.refTempl, d.syms.all[symId], rdx, rdy, d.refAtx, d.refAty);
    return true;
}

bool JBIG2Stream::decodeCollectiveBitmap(SymbolDictDecode &d, uint32_t classFirst, int64_t totalWidth,
                                         int64_t symHeight) {
    NewSymbols &syms = d.syms;
    if (totalWidth == 0 || !tavro::JBIG2BitmapSizeOK(totalWidth, symHeight))
        return symbolDictError("Invalid height class width in JBIG2 symbol dictionary");
    int32_t bmSize;
    if (!huffDecoder.readInt(d.tabBMSize, &bmSize) || bmSize < 0) {
        eofError();
        return false;
    }
    huffDecoder.reset();
    const int w = static_cast<int>(totalWidth), h = static_cast<int>(symHeight);
    std::unique_ptr<JBIG2Bitmap> collective;
    if (bmSize == 0) {
        collective = std::make_unique<JBIG2Bitmap>(0, w, h);
        if (!collective->isOk()) {
            return symbolDictError("Invalid height class width in JBIG2 symbol dictionary");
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
        if (!collective) return symbolDictError("Invalid height class width in JBIG2 symbol dictionary");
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
            return symbolDictError("Invalid height class width in JBIG2 symbol dictionary");
        }
        syms.all[syms.numInput + i] = bm.release();
    }
    return true;
}

bool JBIG2Stream::decodeHeightClass(SymbolDictDecode &d, int64_t symHeight) {
    NewSymbols &syms = d.syms;
    int64_t symWidth = 0;
    int64_t totalWidth = 0;
    const uint32_t classFirst = syms.decoded;
    for (;;) {
        int32_t dw;
        if (!readSymbolDictInt(d, d.tabDW, &iadwStats, &dw)) break;
        symWidth += dw;
        if (symWidth <= 0 || symWidth > 0xffffffffLL)
            return symbolDictError("Bad delta-height value in JBIG2 symbol dictionary");
        if (syms.decoded >= d.numNewSyms) return symbolDictError("Too many symbols in JBIG2 symbol dictionary");
        if (!spendWork(64 + symWidth / 8 * symHeight)) {
            eofError();
            return false;
        }
        totalWidth += symWidth;
        if (d.huff && !d.refAgg) {
            syms.widths[syms.decoded - classFirst] = static_cast<uint32_t>(symWidth);
            // Set from the collective bitmap after the class; null until
            // then, so a failure before that frees nothing unset.
            syms.all[syms.numInput + syms.decoded++] = nullptr;
            continue;
        }
        if (!tavro::JBIG2BitmapSizeOK(symWidth, symHeight))
            return symbolDictError("Bad delta-height value in JBIG2 symbol dictionary");
        const int w = static_cast<int>(symWidth), h = static_cast<int>(symHeight);
        std::unique_ptr<JBIG2Bitmap> bm;
        if (!d.refAgg) {
            bm = decodeGenericBitmap(false, w, h, d.templ, false, false, nullptr, d.atx, d.aty, 0);
        } else if (!decodeAggregateSymbol(d, w, h, &bm)) {
            return false;
        }
        if (!bm) return symbolDictError("Bad delta-height value in JBIG2 symbol dictionary");
        // The table owns the new symbols (see NewSymbols).
        syms.all[syms.numInput + syms.decoded++] = bm.release();
    }
    // A Huffman class without refinement comes as one bitmap.
    if (d.huff && !d.refAgg) return decodeCollectiveBitmap(d, classFirst, totalWidth, symHeight);
    return true;
}

bool JBIG2Stream::readExportedSymbols(SymbolDictDecode &d, std::vector<uint32_t> *exported) {
    // Runs alternately not exported and exported.
    uint32_t i = 0;
    bool ex = false;
    // Useful runs alternate with at most one empty run before them.
    int64_t runsLeft = 2 * static_cast<int64_t>(d.numSyms) + 2;
    while (i < d.numSyms) {
        int32_t run;
        bool got = d.huff ? huffDecoder.readInt(JBIG2StandardTable(1), &run) : arithDecoder.readInt(&iaexStats, &run);
        if (!got || run < 0 || static_cast<uint32_t>(run) > d.numSyms - i || --runsLeft < 0 ||
            (ex && exported->size() + static_cast<uint32_t>(run) > d.numExSyms))
            return symbolDictError("Too many exported symbols in JBIG2 symbol dictionary");
        if (ex)
            for (uint32_t k = 0; k < static_cast<uint32_t>(run); ++k) exported->push_back(i + k);
        i += static_cast<uint32_t>(run);
        ex = !ex;
    }
    if (exported->size() < d.numExSyms) return symbolDictError("Too few symbols in JBIG2 symbol dictionary");
    return true;
}

bool JBIG2Stream::addExportedSymbols(SymbolDictDecode &d, uint32_t segNum, const std::vector<uint32_t> &exported) {
    auto dict = std::make_unique<JBIG2SymbolDict>(segNum, d.numExSyms);
    if (!dict->isOk()) return symbolDictError("Too many exported symbols in JBIG2 symbol dictionary");
    for (uint32_t k = 0; k < d.numExSyms; ++k) {
        const uint32_t idx = exported[k];
        std::unique_ptr<JBIG2Bitmap> bm;
        if (idx < d.syms.numInput) {
            bm = std::make_unique<JBIG2Bitmap>(*d.syms.all[idx]);
        } else {
            // A new symbol moves from the table into the dictionary.
            bm.reset(d.syms.all[idx]);
            d.syms.all[idx] = nullptr;
        }
        if (!bm->isOk()) return symbolDictError("Too many exported symbols in JBIG2 symbol dictionary");
        bm->setSegNum(0);
        dict->setBitmap(k, std::move(bm));
    }
    if (!d.huff && d.contextRetained) {
        dict->setGenericRegionStats(genericRegionStats.copy());
        if (d.refAgg) dict->setRefinementRegionStats(refinementRegionStats.copy());
    }
    addSegment(std::move(dict));
    return true;
}

bool JBIG2Stream::readSymbolDictSeg(uint32_t segNum, uint32_t length, const std::vector<uint32_t> &refSegs) {
    (void)length;
    SymbolDictDecode d;
    if (!readSymbolDictHeader(d) || !collectSymbolDictInputs(d, refSegs) || !startSymbolDictContexts(d)) return false;
    // Height classes.
    int64_t symHeight = 0;
    while (d.syms.decoded < d.numNewSyms) {
        if (!spendWork(64)) {
            eofError();
            return false;
        }
        int32_t dh;
        if (!readSymbolDictInt(d, d.tabDH, &iadhStats, &dh))
            return symbolDictError("Bad delta-height value in JBIG2 symbol dictionary");
        symHeight += dh;
        if (symHeight <= 0 || symHeight > 0xffffffffLL)
            return symbolDictError("Bad delta-height value in JBIG2 symbol dictionary");
        if (!decodeHeightClass(d, symHeight)) return false;
    }
    std::vector<uint32_t> exported;
    return readExportedSymbols(d, &exported) && addExportedSymbols(d, segNum, exported);
}
