#pragma once
// The JBIG2Decode filter: the embedded JBIG2 segments of one page, after
// those of the JBIG2Globals stream, are decoded whole at each rewind into
// the page bitmap, which is then served inverted (PDF's 0 is black).
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Stream.h"
#include "core/decode/jbig2/JBIG2ArithmeticDecoder.h"
#include "core/decode/jbig2/JBIG2Bitmap.h"
#include "core/decode/jbig2/JBIG2HuffmanDecoder.h"
#include "core/decode/jbig2/JBIG2MMRDecoder.h"

// A user Huffman table from a code-table segment.
class JBIG2CodeTable : public JBIG2Segment {
public:
    // lines ends with an end line.
    JBIG2CodeTable(uint32_t segNumA, std::unique_ptr<JBIG2HuffLine[]> linesA)
        : JBIG2Segment(segNumA), lines(std::move(linesA)) {}
    int getKind() override { return jbig2SegCodeTable; }
    const JBIG2HuffLine *getLines() const { return lines.get(); }

private:
    std::unique_ptr<JBIG2HuffLine[]> lines;
};

class JBIG2Stream : public FilterStream {
public:
    // Decoding work (about one unit per pixel decoded) the stream may do:
    // a small allowance plus a share per byte of data read.
    static constexpr int64_t kWorkAllowance = int64_t(1) << 20;
    static constexpr int64_t kWorkPerByte = int64_t(1) << 14;
    // Bytes of fresh memory a row copy or fill writes in the time one pixel
    // is decoded.
    static constexpr int64_t kCopyBytesPerUnit = 64;

    // Takes over globals (only a stream value is used).
    JBIG2Stream(std::unique_ptr<Stream> source, PDFValue globals);
    ~JBIG2Stream() override;
    std::unique_ptr<Stream> duplicate() override;
    int getKind() override { return StreamKind::JBIG2; }
    void rewind() override;
    void close() override;
    int readByte() override;
    int peekByte() override;
    int readBlock(char *buffer, int count) override;
    DynString *makePSFilterText(int level, const char *indent) override;
    bool isBinaryData(bool last = true) override { return true; }

    // The global segments first, then the page's, each in order.
    JBIG2Segment *lookupSegment(uint32_t segNum);
    // Takes the first segment with that number out (null when none).
    std::unique_ptr<JBIG2Segment> dropSegment(uint32_t segNum);

    // The page as decoded at the last rewind (null without a page).
    const JBIG2Bitmap *getPageBitmap() const { return pageBitmap.get(); }
    uint32_t getPageWidth() const { return pageW; }
    uint32_t getPageHeight() const { return pageH; }

    void parseGenericRegion(uint32_t segNum, bool imm, bool lossless, uint32_t length);
    void parseRefinementRegion(uint32_t segNum, bool imm, const std::vector<uint32_t> &refSegs);
    std::unique_ptr<JBIG2Bitmap> decodeGenericBitmap(bool mmr, int w, int h, int templ, bool tpgdOn, bool useSkip,
                                                     const JBIG2Bitmap *skip, const int *atx, const int *aty,
                                                     int64_t mmrDataLength);
    std::unique_ptr<JBIG2Bitmap> decodeRefinementBitmap(int w, int h, int templ, bool tpgrOn,
                                                        const JBIG2Bitmap *refBitmap, int refDX, int refDY,
                                                        const int *atx, const int *aty);
    void placeRegion(const JBIG2Bitmap *bitmap, int64_t x, int64_t y, int combOp);
    void parseTextRegion(uint32_t segNum, bool imm, const std::vector<uint32_t> &refSegs);
    void parseHalftoneRegion(uint32_t segNum, bool imm, const std::vector<uint32_t> &refSegs);
    // symCodeTab null: symbol numbers are symCodeLen bits (Huffman).
    std::unique_ptr<JBIG2Bitmap>
    decodeTextBitmap(bool huff, bool refine, int w, int h, uint32_t numInstances, uint32_t strips, uint32_t numSyms,
                     const JBIG2HuffLine *symCodeTab, int symCodeLen, JBIG2Bitmap **syms, bool transposed,
                     int refCorner, int sOffset, int defPixel, int combOp, const JBIG2HuffLine *huffFSTable,
                     const JBIG2HuffLine *huffDSTable, const JBIG2HuffLine *huffDTTable,
                     const JBIG2HuffLine *huffRDWTable, const JBIG2HuffLine *huffRDHTable,
                     const JBIG2HuffLine *huffRDXTable, const JBIG2HuffLine *huffRDYTable,
                     const JBIG2HuffLine *huffRSizeTable, int templ, const int *atx, const int *aty);

private:
    void freeSegments();
    void readSegments();
    bool readPageInfo();
    void readCodeTableSeg(uint32_t segNum, uint32_t length);
    // False when the dictionary failed (parsing stops).
    bool readSymbolDictSeg(uint32_t segNum, uint32_t length, const std::vector<uint32_t> &refSegs);
    // The stages of a symbol dictionary segment (JBIG2SymbolDict.cpp); each
    // false, reported, when the dictionary fails.
    struct SymbolDictDecode;
    bool symbolDictError(const char *msg);
    bool readSymbolDictHeader(SymbolDictDecode &d);
    bool collectSymbolDictInputs(SymbolDictDecode &d, const std::vector<uint32_t> &refSegs);
    bool startSymbolDictContexts(SymbolDictDecode &d);
    bool readSymbolDictInt(SymbolDictDecode &d, const JBIG2HuffLine *table, JBIG2ArithStats *stats, int32_t *v);
    // One symbol refined from another or aggregated from several into bm
    // (null when that decoding failed); false, reported, on a bad symbol
    // or the end of the data.
    bool decodeAggregateSymbol(SymbolDictDecode &d, int w, int h, std::unique_ptr<JBIG2Bitmap> *bm);
    bool decodeHeightClass(SymbolDictDecode &d, int64_t symHeight);
    // A Huffman height class without refinement, cut from one bitmap.
    bool decodeCollectiveBitmap(SymbolDictDecode &d, uint32_t classFirst, int64_t totalWidth, int64_t symHeight);
    bool readExportedSymbols(SymbolDictDecode &d, std::vector<uint32_t> *exported);
    bool addExportedSymbols(SymbolDictDecode &d, uint32_t segNum, const std::vector<uint32_t> &exported);
    void readPatternDictSeg(uint32_t segNum, uint32_t length);
    // The symbol code lengths of a Huffman text region (null when the table
    // cannot be allocated); freed with free().
    JBIG2HuffLine *readSymbolCodeTable(uint32_t numSyms);
    // A refinement of ref; with Huffman its arithmetic data is the next
    // bmSize bytes, which are consumed whole.
    std::unique_ptr<JBIG2Bitmap> decodeRefinedSymbol(bool huff, int32_t bmSize, int w, int h, int templ,
                                                     const JBIG2Bitmap *ref, int64_t refDX, int64_t refDY,
                                                     const int *atx, const int *aty);
    // Counts decoding work (about one unit per pixel decoded) against what
    // the bytes consumed so far allow: a small allowance plus a share per
    // byte. False, for good, once that is exhausted.
    bool spendWork(int64_t units);
    // The work of filling rows of a bitmap of that width; reports the end
    // of the data when it is refused.
    bool spendFill(int64_t width, int64_t height);
    // A segment type whose decoder this filter does not have: its data is
    // skipped whole. False when the data ends early.
    bool skipSegmentData(uint32_t length);
    // The region segment information field. False, reported, when the data
    // ends first or when the region is empty or larger than a bitmap may be
    // (badSize names the segment in that message).
    bool readRegionInfo(uint32_t *w, uint32_t *h, uint32_t *x, uint32_t *y, uint8_t *flags, const char *badSize);
    bool resetGenericStats(int templ);
    bool resetRefinementStats(int templ);
    void startArith();
    void growPageFor(int64_t bottom);
    void addSegment(std::unique_ptr<JBIG2Segment> seg);
    int64_t remainingData() const;
    void eofError();

    void decodeGenericArith(JBIG2Bitmap *bm, int templ, bool tpgdOn, const JBIG2Bitmap *skip, const int *atx,
                            const int *aty);
    void decodeGenericMmr(JBIG2Bitmap *bm, int64_t mmrDataLength);

    bool readUByte(uint32_t *x);
    bool readSByte(int *x);
    bool readUWord(uint32_t *x);
    bool readULong(uint32_t *x);
    bool readLong(int32_t *x);
    int64_t errPos();

    PDFValue globalsStream;
    uint32_t pageW = 0;
    uint32_t pageH = 0;
    uint32_t curPageH = 0;
    int pageDefPixel = 0;
    int pageDefCombOp = 0;
    std::unique_ptr<JBIG2Bitmap> pageBitmap;
    using SegmentList = std::vector<std::unique_ptr<JBIG2Segment>>;
    SegmentList segments;
    SegmentList globalSegments;
    SegmentList *curSegments = nullptr;
    Stream *curStr = nullptr;
    const uint8_t *dataPtr = nullptr;
    const uint8_t *dataEnd = nullptr;
    int64_t byteCounter = 0;
    // The current segment's data length (-1 when open).
    int64_t segDataLength = -1;
    JBIG2ArithReader arithDecoder;
    JBIG2ArithStats genericRegionStats{2};
    JBIG2ArithStats refinementRegionStats{2};
    // The integer procedures of the text and symbol decoding.
    JBIG2ArithStats iadhStats{512};
    JBIG2ArithStats iadwStats{512};
    JBIG2ArithStats iaexStats{512};
    JBIG2ArithStats iaaiStats{512};
    JBIG2ArithStats iadtStats{512};
    JBIG2ArithStats iaitStats{512};
    JBIG2ArithStats iafsStats{512};
    JBIG2ArithStats iadsStats{512};
    JBIG2ArithStats iardxStats{512};
    JBIG2ArithStats iardyStats{512};
    JBIG2ArithStats iardwStats{512};
    JBIG2ArithStats iardhStats{512};
    JBIG2ArithStats iariStats{512};
    JBIG2ArithStats iaidStats{2};
    JBIG2HuffReader huffDecoder;
    JBIG2MmrReader mmrDecoder;
    // Work done since the rewind, the bytes of the segments before the
    // current one, and whether the allowance ran out (parsing stops).
    int64_t workUsed = 0;
    int64_t workBytesBefore = 0;
    bool workOut = false;
};
