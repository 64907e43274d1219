#include "core/decode/CCITTFaxStream.h"

#include <cstdlib>
#include <cstring>

#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/Memory.h"

struct tavro::CCITTCodeEntry {
    int16_t length;  // 0: no code
    int16_t value;
};

namespace {

constexpr int kEOF = -1;
constexpr int kNoCode = -2;  // the bits begin no code of the table
constexpr int kMaxColumns = 0x7ffffffc;
constexpr int kMaxErrors = 1000;

// Two-dimensional modes.
enum { kPass = 0, kHoriz, kVert0, kVertR1, kVertR2, kVertR3, kVertL1, kVertL2, kVertL3 };

struct CodeDef {
    const char *bits;
    int value;
};

// ITU-T T.4 tables 1 to 3: terminating and make-up codes of each colour,
// and the extended make-up codes both colours share.
const CodeDef kWhiteCodes[] = {
    {"00110101", 0},     {"000111", 1},       {"0111", 2},         {"1000", 3},         {"1011", 4},
    {"1100", 5},         {"1110", 6},         {"1111", 7},         {"10011", 8},        {"10100", 9},
    {"00111", 10},       {"01000", 11},       {"001000", 12},      {"000011", 13},      {"110100", 14},
    {"110101", 15},      {"101010", 16},      {"101011", 17},      {"0100111", 18},     {"0001100", 19},
    {"0001000", 20},     {"0010111", 21},     {"0000011", 22},     {"0000100", 23},     {"0101000", 24},
    {"0101011", 25},     {"0010011", 26},     {"0100100", 27},     {"0011000", 28},     {"00000010", 29},
    {"00000011", 30},    {"00011010", 31},    {"00011011", 32},    {"00010010", 33},    {"00010011", 34},
    {"00010100", 35},    {"00010101", 36},    {"00010110", 37},    {"00010111", 38},    {"00101000", 39},
    {"00101001", 40},    {"00101010", 41},    {"00101011", 42},    {"00101100", 43},    {"00101101", 44},
    {"00000100", 45},    {"00000101", 46},    {"00001010", 47},    {"00001011", 48},    {"01010010", 49},
    {"01010011", 50},    {"01010100", 51},    {"01010101", 52},    {"00100100", 53},    {"00100101", 54},
    {"01011000", 55},    {"01011001", 56},    {"01011010", 57},    {"01011011", 58},    {"01001010", 59},
    {"01001011", 60},    {"00110010", 61},    {"00110011", 62},    {"00110100", 63},    {"11011", 64},
    {"10010", 128},      {"010111", 192},     {"0110111", 256},    {"00110110", 320},   {"00110111", 384},
    {"01100100", 448},   {"01100101", 512},   {"01101000", 576},   {"01100111", 640},   {"011001100", 704},
    {"011001101", 768},  {"011010010", 832},  {"011010011", 896},  {"011010100", 960},  {"011010101", 1024},
    {"011010110", 1088}, {"011010111", 1152}, {"011011000", 1216}, {"011011001", 1280}, {"011011010", 1344},
    {"011011011", 1408}, {"010011000", 1472}, {"010011001", 1536}, {"010011010", 1600}, {"011000", 1664},
    {"010011011", 1728},
};

const CodeDef kBlackCodes[] = {
    {"0000110111", 0},
    {"010", 1},
    {"11", 2},
    {"10", 3},
    {"011", 4},
    {"0011", 5},
    {"0010", 6},
    {"00011", 7},
    {"000101", 8},
    {"000100", 9},
    {"0000100", 10},
    {"0000101", 11},
    {"0000111", 12},
    {"00000100", 13},
    {"00000111", 14},
    {"000011000", 15},
    {"0000010111", 16},
    {"0000011000", 17},
    {"0000001000", 18},
    {"00001100111", 19},
    {"00001101000", 20},
    {"00001101100", 21},
    {"00000110111", 22},
    {"00000101000", 23},
    {"00000010111", 24},
    {"00000011000", 25},
    {"000011001010", 26},
    {"000011001011", 27},
    {"000011001100", 28},
    {"000011001101", 29},
    {"000001101000", 30},
    {"000001101001", 31},
    {"000001101010", 32},
    {"000001101011", 33},
    {"000011010010", 34},
    {"000011010011", 35},
    {"000011010100", 36},
    {"000011010101", 37},
    {"000011010110", 38},
    {"000011010111", 39},
    {"000001101100", 40},
    {"000001101101", 41},
    {"000011011010", 42},
    {"000011011011", 43},
    {"000001010100", 44},
    {"000001010101", 45},
    {"000001010110", 46},
    {"000001010111", 47},
    {"000001100100", 48},
    {"000001100101", 49},
    {"000001010010", 50},
    {"000001010011", 51},
    {"000000100100", 52},
    {"000000110111", 53},
    {"000000111000", 54},
    {"000000100111", 55},
    {"000000101000", 56},
    {"000001011000", 57},
    {"000001011001", 58},
    {"000000101011", 59},
    {"000000101100", 60},
    {"000001011010", 61},
    {"000001100110", 62},
    {"000001100111", 63},
    {"0000001111", 64},
    {"000011001000", 128},
    {"000011001001", 192},
    {"000001011011", 256},
    {"000000110011", 320},
    {"000000110100", 384},
    {"000000110101", 448},
    {"0000001101100", 512},
    {"0000001101101", 576},
    {"0000001001010", 640},
    {"0000001001011", 704},
    {"0000001001100", 768},
    {"0000001001101", 832},
    {"0000001110010", 896},
    {"0000001110011", 960},
    {"0000001110100", 1024},
    {"0000001110101", 1088},
    {"0000001110110", 1152},
    {"0000001110111", 1216},
    {"0000001010010", 1280},
    {"0000001010011", 1344},
    {"0000001010100", 1408},
    {"0000001010101", 1472},
    {"0000001011010", 1536},
    {"0000001011011", 1600},
    {"0000001100100", 1664},
    {"0000001100101", 1728},
};

const CodeDef kExtendedCodes[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},  {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560},
};

// ITU-T T.4 table 4: the two-dimensional mode codes.
const CodeDef kTwoDimCodes[] = {
    {"0001", kPass},      {"001", kHoriz},  {"1", kVert0},       {"011", kVertR1},     {"000011", kVertR2},
    {"0000011", kVertR3}, {"010", kVertL1}, {"000010", kVertL2}, {"0000010", kVertL3},
};

using TableEntry = tavro::CCITTCodeEntry;

// Lookup tables indexed by the next 12 (white), 13 (black) or 7 (modes)
// bits: every index whose leading bits are a code holds that code.
struct CodeTables {
    TableEntry white[1 << 12];
    TableEntry black[1 << 13];
    TableEntry twoDim[1 << 7];

    static void fill(TableEntry *table, int width, const CodeDef *defs, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            int len = static_cast<int>(strlen(defs[i].bits));
            int code = 0;
            for (int b = 0; b < len; ++b) code = (code << 1) | (defs[i].bits[b] - '0');
            int first = code << (width - len);
            for (int j = 0; j < (1 << (width - len)); ++j)
                table[first + j] = {static_cast<int16_t>(len), static_cast<int16_t>(defs[i].value)};
        }
    }

    CodeTables() {
        memset(this, 0, sizeof *this);
        fill(white, 12, kWhiteCodes, sizeof kWhiteCodes / sizeof kWhiteCodes[0]);
        fill(white, 12, kExtendedCodes, sizeof kExtendedCodes / sizeof kExtendedCodes[0]);
        fill(black, 13, kBlackCodes, sizeof kBlackCodes / sizeof kBlackCodes[0]);
        fill(black, 13, kExtendedCodes, sizeof kExtendedCodes / sizeof kExtendedCodes[0]);
        fill(twoDim, 7, kTwoDimCodes, sizeof kTwoDimCodes / sizeof kTwoDimCodes[0]);
    }
};

const CodeTables &Tables() {
    static const CodeTables tables;
    return tables;
}

}  // namespace

CCITTFaxStream::CCITTFaxStream(std::unique_ptr<Stream> source, int k, bool eol, bool align, int cols, int rowCount,
                               bool eob, bool black1)
    : FilterStream(std::move(source)), encoding(k), endOfLine(eol), byteAlign(align), columns(cols), rows(rowCount),
      endOfBlock(eob), blackIs1(black1), outputMask(black1 ? 0xff : 0) {
    if (columns < 1)
        columns = 1;
    else if (columns > kMaxColumns)
        columns = kMaxColumns;
    // The column count comes from the stream dictionary: a width too large
    // to hold gives an empty stream instead of ending the process.
    codingLine = static_cast<int *>(tavro::TryAllocArray(int64_t(columns) + 1, sizeof(int)));
    refLine = static_cast<int *>(tavro::TryAllocArray(int64_t(columns) + 3, sizeof(int)));
    if (!codingLine || !refLine) {
        EmitEngineError(errSyntaxError, str->getPos(), "CCITTFax stream is too wide ({0:d} columns)", columns);
        free(codingLine);
        free(refLine);
        codingLine = refLine = nullptr;
    } else {
        codingLine[0] = columns;
    }
    outputBits = columns;
    Tables();
}

CCITTFaxStream::~CCITTFaxStream() {
    free(codingLine);
    free(refLine);
}

std::unique_ptr<Stream> CCITTFaxStream::duplicate() {
    return std::make_unique<CCITTFaxStream>(str->duplicate(), encoding, endOfLine, byteAlign, columns, rows, endOfBlock,
                                            blackIs1);
}

void CCITTFaxStream::rewind() {
    str->rewind();
    eof = codingLine == nullptr;
    row = 0;
    nextLine2D = encoding < 0;
    inputBuf = 0;
    inputBits = 0;
    a0i = 0;
    outIndex = 0;
    outputBits = columns;
    if (!codingLine) return;
    codingLine[0] = columns;

    int code;
    while ((code = lookBits(12)) == 0) eatBits(1);
    if (code == 0x001) {
        eatBits(12);
        endOfLine = true;
    }
    if (encoding > 0) {
        nextLine2D = !lookBits(1);
        eatBits(1);
    }
}

// ---------------------------------------------------------------- bits

int CCITTFaxStream::lookBits(int n) {
    while (inputBits < n) {
        int c = str->readByte();
        if (c < 0) {
            if (inputBits == 0) return kEOF;
            // The last bits, padded with zeros on the right.
            return static_cast<int>((inputBuf << (n - inputBits)) & ((1u << n) - 1));
        }
        inputBuf = (inputBuf << 8) | static_cast<uint32_t>(c);
        inputBits += 8;
    }
    return static_cast<int>((inputBuf >> (inputBits - n)) & ((1u << n) - 1));
}

void CCITTFaxStream::eatBits(int n) {
    inputBits -= n;
    if (inputBits < 0) inputBits = 0;
    // Keep only the bits still unread, so the buffer never overflows.
    inputBuf &= inputBits >= 32 ? ~0u : ((1u << inputBits) - 1);
}

// ---------------------------------------------------------------- codes

int CCITTFaxStream::readCode(const tavro::CCITTCodeEntry *table, int width, int *code) {
    if (endOfBlock) {
        *code = lookBits(width);
        if (*code == kEOF) return kEOF;
        if (table[*code].length > 0) {
            eatBits(table[*code].length);
            return table[*code].value;
        }
        return kNoCode;
    }
    // Growing reads never look past the code that ends the data.
    for (int n = 1; n <= width; ++n) {
        *code = lookBits(n);
        if (*code == kEOF) return kEOF;
        const TableEntry &e = table[*code << (width - n)];
        if (e.length == n) {
            eatBits(n);
            return e.value;
        }
    }
    return kNoCode;
}

int CCITTFaxStream::getWhiteCode() {
    int code = 0;
    const int value = readCode(Tables().white, 12, &code);
    if (value != kNoCode) return value == kEOF ? 1 : value;
    EmitEngineError(errSyntaxError, getPos(), "Bad white code ({0:04x}) in CCITTFax stream", code);
    countError();
    eatBits(1);
    return 1;
}

int CCITTFaxStream::getBlackCode() {
    int code = 0;
    const int value = readCode(Tables().black, 13, &code);
    if (value != kNoCode) return value == kEOF ? 1 : value;
    EmitEngineError(errSyntaxError, getPos(), "Bad black code ({0:04x}) in CCITTFax stream", code);
    countError();
    eatBits(1);
    return 1;
}

int CCITTFaxStream::getTwoDimCode() {
    int code = 0;
    const int value = readCode(Tables().twoDim, 7, &code);
    if (value != kNoCode) return value;
    EmitEngineError(errSyntaxError, getPos(), "Bad two dim code ({0:04x}) in CCITTFax stream", code);
    countError();
    return kEOF;
}

int CCITTFaxStream::readRun(bool black) {
    // Make-up codes add up; a hostile chain of them saturates instead of
    // overflowing (anything past the columns is an error anyway).
    int64_t sum = 0;
    int code;
    do {
        code = black ? getBlackCode() : getWhiteCode();
        sum += code;
        if (sum > kMaxColumns) sum = int64_t(kMaxColumns) + 1;
    } while (code >= 64);
    return static_cast<int>(sum);
}

// ---------------------------------------------------------- coding line

void CCITTFaxStream::addPixels(int64_t a1, int blackPixels) {
    if (a1 <= codingLine[a0i]) return;
    if (a1 > columns) {
        EmitEngineError(errSyntaxError, getPos(), "CCITTFax row is wrong length ({0:d})",
                        static_cast<int>(a1 > INT32_MAX ? INT32_MAX : a1));
        rowError = true;
        countError();
        a1 = columns;
    }
    if ((a0i & 1) ^ blackPixels) ++a0i;
    codingLine[a0i] = static_cast<int>(a1);
}

void CCITTFaxStream::addPixelsNeg(int64_t a1, int blackPixels) {
    if (a1 > codingLine[a0i]) {
        addPixels(a1, blackPixels);
        return;
    }
    if (a1 == codingLine[a0i]) return;
    if (a1 < 0) {
        EmitEngineError(errSyntaxError, getPos(), "Invalid CCITTFax code");
        rowError = true;
        countError();
        a1 = 0;
    }
    // Step back over the elements the new one passes, keeping the colour
    // parity; an element before the first white run end lands on index 0,
    // so the index never leaves the line.
    while (a0i > 1 && a1 <= codingLine[a0i - 1]) a0i -= 2;
    if (a0i == 1 && a1 <= codingLine[0]) a0i = 0;
    codingLine[a0i] = static_cast<int>(a1);
}

// ---------------------------------------------------------------- rows

void CCITTFaxStream::decode2DRow() {
    int n = 0;
    while (n < columns && codingLine[n] < columns) {
        refLine[n] = codingLine[n];
        ++n;
    }
    refLine[n] = refLine[n + 1] = refLine[n + 2] = columns;

    int b1i = 0;
    int blackPixels = 0;
    a0i = 0;
    codingLine[0] = 0;
    // Skips reference elements at or left of a0, two at a time (same
    // colour); the index stays inside the reference line.
    auto advanceB1 = [&] {
        while (refAt(b1i) <= codingLine[a0i] && refAt(b1i) < columns) b1i += 2;
        if (b1i > columns + 2) b1i = columns + 2;
    };
    while (codingLine[a0i] < columns) {
        int code = getTwoDimCode();
        switch (code) {
            case kPass:
                addPixels(refAt(b1i + 1), blackPixels);
                if (refAt(b1i + 1) < columns) b1i += 2;
                break;
            case kHoriz: {
                int run1 = readRun(blackPixels != 0);
                int run2 = readRun(blackPixels == 0);
                addPixels(int64_t(codingLine[a0i]) + run1, blackPixels);
                if (codingLine[a0i] < columns) addPixels(int64_t(codingLine[a0i]) + run2, blackPixels ^ 1);
                advanceB1();
                break;
            }
            case kVert0:
            case kVertR1:
            case kVertR2:
            case kVertR3: {
                int shift = code - kVert0;
                addPixels(int64_t(refAt(b1i)) + shift, blackPixels);
                blackPixels ^= 1;
                if (codingLine[a0i] < columns) {
                    ++b1i;
                    advanceB1();
                }
                break;
            }
            case kVertL1:
            case kVertL2:
            case kVertL3: {
                int shift = code - kVertL1 + 1;
                addPixelsNeg(int64_t(refAt(b1i)) - shift, blackPixels);
                blackPixels ^= 1;
                if (codingLine[a0i] < columns) {
                    if (b1i > 0)
                        --b1i;
                    else
                        ++b1i;
                    advanceB1();
                }
                break;
            }
            case kEOF:
                addPixels(columns, 0);
                rowError = true;
                break;
            default:
                EmitEngineError(errSyntaxError, getPos(), "Bad 2D code {0:04x} in CCITTFax stream", code);
                countError();
                addPixels(columns, 0);
                rowError = true;
                break;
        }
    }
}

void CCITTFaxStream::decode1DRow() {
    a0i = 0;
    codingLine[0] = 0;
    int blackPixels = 0;
    while (codingLine[a0i] < columns) {
        int run = readRun(blackPixels != 0);
        addPixels(int64_t(codingLine[a0i]) + run, blackPixels);
        blackPixels ^= 1;
    }
}

// The row's end: EOL markers, byte alignment, the tag bit of mixed data,
// the end-of-block sequence and resynchronisation after an error. Gives
// false when the row fails.
bool CCITTFaxStream::finishRow() {
    if (!endOfBlock && row == rows - 1) {
        eof = true;
    } else {
        bool gotEOL = false;
        int code;
        if (endOfLine || !byteAlign) {
            code = lookBits(12);
            if (endOfLine) {
                while (code != kEOF && code != 0x001) {
                    eatBits(1);
                    code = lookBits(12);
                }
            } else {
                while (code == 0) {
                    eatBits(1);
                    code = lookBits(12);
                }
            }
            if (code == 0x001) {
                eatBits(12);
                gotEOL = true;
            }
        }
        if (byteAlign && !gotEOL) inputBits &= ~7;
        eatBits(0);

        if (lookBits(1) == kEOF) eof = true;
        if (!eof && encoding > 0) {
            nextLine2D = !lookBits(1);
            eatBits(1);
        }

        if (endOfBlock && !endOfLine && byteAlign) {
            if (lookBits(24) == 0x001001) {
                eatBits(12);
                gotEOL = true;
            }
        }
        if (endOfBlock && gotEOL) {
            if (lookBits(12) == 0x001) {
                eatBits(12);
                if (encoding > 0) {
                    lookBits(1);
                    eatBits(1);
                }
                if (encoding >= 0) {
                    for (int i = 0; i < 4; ++i) {
                        if (lookBits(12) != 0x001) {
                            EmitEngineError(errSyntaxError, getPos(), "Bad RTC code in CCITTFax stream");
                            countError();
                        }
                        eatBits(12);
                        if (encoding > 0) {
                            lookBits(1);
                            eatBits(1);
                        }
                    }
                }
                eof = true;
            }
        } else if (rowError && endOfLine) {
            for (;;) {
                code = lookBits(13);
                if (code == kEOF) {
                    eof = true;
                    return false;
                }
                if ((code >> 1) == 0x001) break;
                eatBits(1);
            }
            eatBits(12);
            if (encoding > 0) {
                eatBits(1);
                nextLine2D = !(code & 1);
            }
        }
    }

    if (errorCount > kMaxErrors) {
        EmitEngineError(errSyntaxError, getPos(), "Too many errors in CCITTFaxStream - aborting decode");
        eof = true;
        return false;
    }
    outputBits = 0;
    outIndex = 0;
    ++row;
    return true;
}

bool CCITTFaxStream::decodeRow() {
    rowError = false;
    if (nextLine2D)
        decode2DRow();
    else
        decode1DRow();
    return finishRow();
}

bool CCITTFaxStream::readRow() {
    if (eof) return false;
    return decodeRow();
}

// --------------------------------------------------------------- output

int CCITTFaxStream::computeByte(int *idx) const {
    int i = *idx;
    int x = outputBits;
    int end = x + 8 < columns ? x + 8 : columns;
    int byte = 0;
    while (x < end) {
        while (codingLine[i] <= x) ++i;
        int runEnd = codingLine[i] < end ? codingLine[i] : end;
        // Even elements end white runs: white pixels are 1 bits.
        if (!(i & 1)) {
            int from = x - outputBits;
            int to = runEnd - outputBits;
            byte |= (0xff >> from) & ~(0xff >> to) & 0xff;
        }
        x = runEnd;
    }
    *idx = i;
    return (byte ^ outputMask) & 0xff;
}

int CCITTFaxStream::readByte() {
    if (outputBits >= columns && !readRow()) return -1;
    int c = computeByte(&outIndex);
    outputBits += 8;
    return c;
}

int CCITTFaxStream::peekByte() {
    if (outputBits >= columns && !readRow()) return -1;
    int idx = outIndex;
    return computeByte(&idx);
}

int CCITTFaxStream::readBlock(char *buffer, int count) {
    int n = 0;
    while (n < count) {
        if (outputBits >= columns && !readRow()) break;
        while (codingLine[outIndex] <= outputBits) ++outIndex;
        // Whole bytes inside one run are filled at once.
        int whole = (codingLine[outIndex] - outputBits) / 8;
        if (whole > 0) {
            if (whole > count - n) whole = count - n;
            int value = ((outIndex & 1) ? 0 : 0xff) ^ outputMask;
            memset(buffer + n, value, static_cast<size_t>(whole));
            n += whole;
            outputBits += whole * 8;
            continue;
        }
        buffer[n++] = static_cast<char>(computeByte(&outIndex));
        outputBits += 8;
    }
    return n;
}

DynString *CCITTFaxStream::makePSFilterText(int level, const char *indent) {
    if (level < 2) return nullptr;
    DynString code;
    code.appendCStr("<< ");
    if (encoding != 0) code.appendFormat("/K {0:d} ", encoding);
    if (endOfLine) code.appendCStr("/EndOfLine true ");
    if (byteAlign) code.appendCStr("/EncodedByteAlign true ");
    code.appendFormat("/Columns {0:d} ", columns);
    if (rows != 0) code.appendFormat("/Rows {0:d} ", rows);
    if (!endOfBlock) code.appendCStr("/EndOfBlock false ");
    if (blackIs1) code.appendCStr("/BlackIs1 true ");
    code.appendCStr(">> /CCITTFaxDecode filter\n");
    return tavro::AppendPSFilterCode(str.get(), level, indent, code.getCString());
}
