#include "content/font/FontProgType1C.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "content/font/FontNameTables.h"
#include "core/DynString.h"
#include "core/Memory.h"

using tavro::fonttables::kCffStandardStringCount;
using tavro::fonttables::kCffStandardStrings;

namespace {

// DICT values are doubles; offsets, SIDs and flags are ints. Out-of-range
// values saturate (a cast would be undefined).
int toInt(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

char *dupString(const char *s) {
    size_t n = strlen(s) + 1;
    char *p = static_cast<char *>(AllocMem(static_cast<long long>(n)));
    memcpy(p, s, n);
    return p;
}

double decimalValue(const char *text, size_t n) {
    size_t i = 0;
    while (i < n && text[i] == ' ') ++i;
    double v = 0;
    std::from_chars_result r = std::from_chars(text + i, text + n, v);
    if (r.ec != std::errc()) return 0;
    return v;
}

}  // namespace

FontProgType1C::FontProgType1C(MakeKey, const uint8_t *bytes, int lengthA, bool owns)
    : FontProgBase(bytes, lengthA, owns) {
    parse();
}

FontProgType1C::~FontProgType1C() {
    if (encoding && !encodingShared) {
        for (int i = 0; i < 256; ++i) free(const_cast<char *>(encoding[i]));
        free(encoding);
    }
    free(fdSelect);
    if (charsetOwned) free(const_cast<uint16_t *>(charset));
}

std::unique_ptr<FontProgType1C> FontProgType1C::makeFromBuffer(const uint8_t *bytes, int length) {
    auto ff = std::make_unique<FontProgType1C>(MakeKey(), bytes, length, false);
    if (!ff->parsedOk) return nullptr;
    return ff;
}

std::unique_ptr<FontProgType1C> FontProgType1C::makeFromFile(const char *path) {
    int length;
    uint8_t *bytes = readWholeFile(path, &length);
    if (!bytes) return nullptr;
    auto ff = std::make_unique<FontProgType1C>(MakeKey(), bytes, length, true);
    if (!ff->parsedOk) return nullptr;
    return ff;
}

void FontProgType1C::parse() {
    parsedOk = false;
    bool ok = true;

    // Some embedded programs carry one stray byte before the header.
    if (length > 0 && data[0] != 1) {
        ++data;
        --length;
    }

    readIndex(byteAt(2, &ok), &nameIndex, &ok);
    if (ok) readIndex(nameIndex.end, &topDictIndex, &ok);
    if (ok) readIndex(topDictIndex.end, &stringIndex, &ok);
    if (ok) readIndex(stringIndex.end, &globalSubrIndex, &ok);
    if (!ok) return;

    int subrs = globalSubrIndex.count;
    globalSubrBias = subrs < 1240 ? 107 : subrs < 33900 ? 1131 : 32768;

    int64_t pos;
    int len;
    readIndexEntry(nameIndex, 0, &pos, &len, &ok);
    if (!ok) return;
    name.reset(DynString::fromBytes(data + pos, len));

    readIndexEntry(topDictIndex, 0, &pos, &len, &ok);
    if (!ok) return;
    readTopDict(pos, len, &ok);
    if (!ok) return;

    if (isCidKeyed()) {
        if (topDict.fdArrayOffset != 0) {
            CffIndex fdArray;
            readIndex(topDict.fdArrayOffset, &fdArray, &ok);
            if (!ok) return;
            fdCount = fdArray.count;
            // One dictionary per entry of the font's own index.
            privateDicts.resize(size_t(fdCount > 0 ? fdCount : 1));
            for (int i = 0; i < fdCount && ok; ++i) {
                readIndexEntry(fdArray, i, &pos, &len, &ok);
                if (ok) readFontDict(pos, len, &privateDicts[i], &ok);
            }
        } else {
            fdCount = 1;
            privateDicts.resize(1);
        }
    } else {
        fdCount = 1;
        privateDicts.resize(1);
        readPrivateDict(topDict.privateOffset, topDict.privateSize, &privateDicts[0], &ok);
    }
    if (!ok) return;

    if (topDict.charStringsOffset <= 0) return;
    readIndex(topDict.charStringsOffset, &charStringsIndex, &ok);
    if (!ok) return;
    glyphCount = charStringsIndex.count;

    if (isCidKeyed()) {
        readFdSelect(&ok);
        if (!ok) return;
    }
    readCharset(&ok);
    if (!ok) return;
    if (!isCidKeyed() && topDict.firstOp != kOpSyntheticBase) {
        buildEncoding(&ok);
        if (!ok) return;
    }
    parsedOk = true;
}

void FontProgType1C::readIndex(int64_t pos, CffIndex *index, bool *ok) const {
    index->pos = pos;
    index->count = uint16BEAt(pos, ok);
    if (!*ok) return;
    if (index->count == 0) {
        index->offSize = 0;
        index->start = index->end = pos + 2;
        return;
    }
    index->offSize = byteAt(pos + 2, ok);
    if (!*ok || index->offSize < 1 || index->offSize > 4) {
        *ok = false;
        return;
    }
    index->start = pos + 2 + (int64_t(index->count) + 1) * index->offSize;
    if (index->start < 0 || index->start >= length) {
        *ok = false;
        return;
    }
    uint32_t last = uintBEAt(pos + 3 + int64_t(index->count) * index->offSize, index->offSize, ok);
    index->end = index->start + last;
    if (!*ok || index->end > length) *ok = false;
}

void FontProgType1C::readIndexEntry(const CffIndex &index, int i, int64_t *entryPos, int *entryLen, bool *ok) const {
    *entryPos = 0;
    *entryLen = 0;
    if (i < 0 || i >= index.count) {
        *ok = false;
        return;
    }
    int64_t at = index.pos + 3 + int64_t(i) * index.offSize;
    int64_t a = index.start + uintBEAt(at, index.offSize, ok);
    int64_t b = index.start + uintBEAt(at + index.offSize, index.offSize, ok);
    if (!*ok || a < index.start || a > index.end || b <= index.start || b > index.end || b < a) {
        *ok = false;
        return;
    }
    *entryPos = a;
    *entryLen = static_cast<int>(b - a);
}

int64_t FontProgType1C::readDictItem(int64_t pos, Operand *item, bool *ok) const {
    item->isNumber = true;
    item->isReal = false;
    item->value = 0;
    int b = byteAt(pos, ok);
    if (!*ok) return pos + 1;
    if (b == 28) {
        item->value = int16BEAt(pos + 1, ok);
        return pos + 3;
    }
    if (b == 29) {
        item->value = static_cast<int32_t>(uint32BEAt(pos + 1, ok));
        return pos + 5;
    }
    if (b == 30) {
        static const char kNibbleChars[] = "0123456789.ee -";
        char text[65];
        size_t n = 0;
        ++pos;
        bool done = false;
        while (!done) {
            int v = byteAt(pos++, ok);
            if (!*ok) break;
            for (int nib : {v >> 4, v & 0xF}) {
                if (nib == 0xF) {
                    done = true;
                    break;
                }
                if (n < 64) text[n++] = kNibbleChars[nib];
                if (nib == 0xC && n < 64) text[n++] = '-';
            }
        }
        item->isReal = true;
        item->value = decimalValue(text, n);
        return pos;
    }
    if (b >= 32 && b <= 246) {
        item->value = b - 139;
        return pos + 1;
    }
    if (b >= 247 && b <= 250) {
        item->value = (b - 247) * 256 + byteAt(pos + 1, ok) + 108;
        return pos + 2;
    }
    if (b >= 251 && b <= 254) {
        item->value = -(b - 251) * 256 - byteAt(pos + 1, ok) - 108;
        return pos + 2;
    }
    item->isNumber = false;
    if (b == 12) {
        item->value = 12 * 256 + byteAt(pos + 1, ok);
        return pos + 2;
    }
    item->value = b;
    return pos + 1;
}

void FontProgType1C::pushItem(const Operand &item) {
    // Operands beyond the format's limit are dropped; operators are never lost.
    if (operandCount < kMaxOperands) operands[operandCount++] = item;
}

int FontProgType1C::nextDictOp(int64_t *pos, int64_t end, bool *ok) {
    operandCount = 0;
    while (*pos < end) {
        Operand item;
        *pos = readDictItem(*pos, &item, ok);
        if (!*ok) return -1;
        if (!item.isNumber) return static_cast<int>(item.value);
        pushItem(item);
    }
    return -1;
}

void FontProgType1C::readTopDict(int64_t pos, int len, bool *ok) {
    const int64_t end = pos + len;
    for (int op; (op = nextDictOp(&pos, end, ok)) >= 0;) {
        if (topDict.firstOp < 0) topDict.firstOp = op;
        int n = operandCount;
        auto arg = [&](int i) { return toInt(operands[i].value); };
        switch (op) {
            case 0:
                if (n >= 1) topDict.version = arg(0);
                break;
            case 1:
                if (n >= 1) topDict.notice = arg(0);
                break;
            case 2:
                if (n >= 1) topDict.fullName = arg(0);
                break;
            case 3:
                if (n >= 1) topDict.familyName = arg(0);
                break;
            case 4:
                if (n >= 1) topDict.weight = arg(0);
                break;
            case 5:
                if (n >= 4)
                    for (int i = 0; i < 4; ++i) topDict.fontBBox[i] = operands[i].value;
                break;
            case 13:
                if (n >= 1) topDict.uniqueID = arg(0);
                break;
            case 15:
                if (n >= 1) topDict.charsetOffset = arg(0);
                break;
            case 16:
                if (n >= 1) topDict.encodingOffset = arg(0);
                break;
            case 17:
                if (n >= 1) topDict.charStringsOffset = arg(0);
                break;
            case 18:
                if (n >= 2) {
                    topDict.privateSize = arg(0);
                    topDict.privateOffset = arg(1);
                }
                break;
            case 12 * 256 + 0:
                if (n >= 1) topDict.copyright = arg(0);
                break;
            case 12 * 256 + 1:
                if (n >= 1) topDict.isFixedPitch = arg(0);
                break;
            case 12 * 256 + 2:
                if (n >= 1) topDict.italicAngle = operands[0].value;
                break;
            case 12 * 256 + 3:
                if (n >= 1) topDict.underlinePosition = operands[0].value;
                break;
            case 12 * 256 + 4:
                if (n >= 1) topDict.underlineThickness = operands[0].value;
                break;
            case 12 * 256 + 5:
                if (n >= 1) topDict.paintType = arg(0);
                break;
            case 12 * 256 + 6:
                if (n >= 1) topDict.charstringType = arg(0);
                break;
            case 12 * 256 + 7:
                if (n >= 6) {
                    for (int i = 0; i < 6; ++i) topDict.fontMatrix[i] = operands[i].value;
                    topDict.hasFontMatrix = true;
                }
                break;
            case 12 * 256 + 8:
                if (n >= 1) topDict.strokeWidth = operands[0].value;
                break;
            case kOpROS:
                if (n >= 3) {
                    topDict.registrySID = arg(0);
                    topDict.orderingSID = arg(1);
                    topDict.supplement = arg(2);
                }
                break;
            case 12 * 256 + 36:
                if (n >= 1) topDict.fdArrayOffset = arg(0);
                break;
            case 12 * 256 + 37:
                if (n >= 1) topDict.fdSelectOffset = arg(0);
                break;
            default: break;
        }
    }
}

void FontProgType1C::readFontDict(int64_t pos, int len, CffPrivateDict *pd, bool *ok) {
    double matrix[6];
    bool hasMatrix = false;
    int privSize = 0, privOffset = 0;
    const int64_t end = pos + len;
    for (int op; (op = nextDictOp(&pos, end, ok)) >= 0;) {
        if (op == 12 * 256 + 7 && operandCount >= 6) {
            for (int i = 0; i < 6; ++i) matrix[i] = operands[i].value;
            hasMatrix = true;
        } else if (op == 18) {
            if (operandCount < 2) {
                *ok = false;
                return;
            }
            privSize = toInt(operands[0].value);
            privOffset = toInt(operands[1].value);
            break;
        }
    }
    if (!*ok) return;
    readPrivateDict(privOffset, privSize, pd, ok);
    if (hasMatrix) {
        memcpy(pd->fontMatrix, matrix, sizeof(matrix));
        pd->hasFontMatrix = true;
    }
}

void FontProgType1C::readPrivateDict(int64_t offset, int size, CffPrivateDict *pd, bool *ok) {
    if (offset == 0 || size == 0) return;
    int64_t pos = offset;
    const int64_t end = offset + size;
    // Delta-coded arrays: each value is the running sum of the operands.
    auto deltaInts = [&](int *out, int max) {
        double sum = 0;
        int n = 0;
        for (int i = 0; i < operandCount && n < max; ++i) {
            sum += operands[i].value;
            out[n++] = toInt(sum);
        }
        return n;
    };
    auto deltaReals = [&](double *out, int max) {
        double sum = 0;
        int n = 0;
        for (int i = 0; i < operandCount && n < max; ++i) {
            sum += operands[i].value;
            out[n++] = sum;
        }
        return n;
    };
    for (int op; (op = nextDictOp(&pos, end, ok)) >= 0;) {
        bool has = operandCount >= 1;
        double v = has ? operands[0].value : 0;
        switch (op) {
            case 6: pd->nBlueValues = deltaInts(pd->blueValues, 14); break;
            case 7: pd->nOtherBlues = deltaInts(pd->otherBlues, 10); break;
            case 8: pd->nFamilyBlues = deltaInts(pd->familyBlues, 14); break;
            case 9: pd->nFamilyOtherBlues = deltaInts(pd->familyOtherBlues, 10); break;
            case 10:
                if (has) {
                    pd->stdHW = v;
                    pd->hasStdHW = true;
                }
                break;
            case 11:
                if (has) {
                    pd->stdVW = v;
                    pd->hasStdVW = true;
                }
                break;
            case 19:
                if (has) pd->subrsOffset = offset + toInt(v);
                break;
            case 20:
                if (has) {
                    pd->defaultWidthX = v;
                    pd->defaultWidthXIsReal = operands[0].isReal;
                }
                break;
            case 21:
                if (has) {
                    pd->nominalWidthX = v;
                    pd->nominalWidthXIsReal = operands[0].isReal;
                }
                break;
            case 12 * 256 + 9:
                if (has) pd->blueScale = v;
                break;
            case 12 * 256 + 10:
                if (has) pd->blueShift = toInt(v);
                break;
            case 12 * 256 + 11:
                if (has) pd->blueFuzz = toInt(v);
                break;
            case 12 * 256 + 12: pd->nStemSnapH = deltaReals(pd->stemSnapH, 12); break;
            case 12 * 256 + 13: pd->nStemSnapV = deltaReals(pd->stemSnapV, 12); break;
            case 12 * 256 + 14:
                if (has) {
                    pd->forceBold = v != 0;
                    pd->hasForceBold = true;
                }
                break;
            case 12 * 256 + 15:
                if (has) pd->forceBoldThreshold = v;
                break;
            case 12 * 256 + 17:
                if (has) pd->languageGroup = toInt(v);
                break;
            case 12 * 256 + 18:
                if (has) pd->expansionFactor = v;
                break;
            case 12 * 256 + 19:
                if (has) pd->initialRandomSeed = toInt(v);
                break;
            default: break;
        }
    }
}

void FontProgType1C::readFdSelect(bool *ok) {
    fdSelect = static_cast<uint8_t *>(tavro::TryAllocArray(glyphCount, 1));
    if (!fdSelect) {
        *ok = false;
        return;
    }
    memset(fdSelect, 0, static_cast<size_t>(glyphCount));
    int64_t off = topDict.fdSelectOffset;
    if (off == 0) return;
    int format = byteAt(off, ok);
    if (!*ok) return;
    if (format == 0) {
        if (!hasRange(off + 1, glyphCount)) {
            *ok = false;
            return;
        }
        memcpy(fdSelect, data + off + 1, static_cast<size_t>(glyphCount));
    } else if (format == 3) {
        int nRanges = uint16BEAt(off + 1, ok);
        int first = uint16BEAt(off + 3, ok);
        for (int r = 0; r < nRanges && *ok; ++r) {
            int fd = byteAt(off + 5 + 3 * int64_t(r), ok);
            int next = uint16BEAt(off + 6 + 3 * int64_t(r), ok);
            if (!*ok) return;
            if (next < first || next > glyphCount) {
                *ok = false;
                return;
            }
            memset(fdSelect + first, fd, static_cast<size_t>(next - first));
            first = next;
        }
    }
}

void FontProgType1C::readCharset(bool *ok) {
    int off = topDict.charsetOffset;
    if (off == 0) {
        charset = tavro::fonttables::kCffIsoAdobeCharset;
        charsetLength = tavro::fonttables::kCffIsoAdobeCharsetLength;
        return;
    }
    if (off == 1) {
        charset = tavro::fonttables::kCffExpertCharset;
        charsetLength = tavro::fonttables::kCffExpertCharsetLength;
        return;
    }
    if (off == 2) {
        charset = tavro::fonttables::kCffExpertSubsetCharset;
        charsetLength = tavro::fonttables::kCffExpertSubsetCharsetLength;
        return;
    }
    uint16_t *cs = static_cast<uint16_t *>(tavro::TryAllocArray(glyphCount, sizeof(uint16_t)));
    if (!cs) {
        *ok = false;
        return;
    }
    memset(cs, 0, sizeof(uint16_t) * static_cast<size_t>(glyphCount));
    int format = byteAt(off, ok);
    if (format == 0) {
        for (int i = 1; i < glyphCount && *ok; ++i)
            cs[i] = static_cast<uint16_t>(uint16BEAt(off + 1 + 2 * int64_t(i - 1), ok));
    } else if (format == 1 || format == 2) {
        int64_t pos = off + 1;
        int i = 1;
        while (i < glyphCount && *ok) {
            int first = uint16BEAt(pos, ok);
            int nLeft = format == 1 ? byteAt(pos + 2, ok) : uint16BEAt(pos + 2, ok);
            pos += format == 1 ? 3 : 4;
            if (!*ok) break;
            for (int j = 0; j <= nLeft && i < glyphCount; ++j) cs[i++] = static_cast<uint16_t>(first + j);
        }
    }
    if (!*ok) {
        free(cs);
        return;
    }
    charset = cs;
    charsetLength = glyphCount;
    charsetOwned = true;
}

const char *FontProgType1C::getString(int sid, char *buf, bool *ok) const {
    buf[0] = '\0';
    if (sid < 0) return buf;
    if (sid < kCffStandardStringCount) return kCffStandardStrings[sid];
    int64_t pos;
    int len;
    readIndexEntry(stringIndex, sid - kCffStandardStringCount, &pos, &len, ok);
    if (!*ok) return buf;
    if (len > 255) len = 255;
    memcpy(buf, data + pos, static_cast<size_t>(len));
    buf[len] = '\0';
    return buf;
}

void FontProgType1C::buildEncoding(bool *ok) {
    int off = topDict.encodingOffset;
    if (off == 0 || off == 1) {
        encoding = const_cast<const char **>(off == 0 ? tavro::fonttables::kStandardEncoding
                                                      : tavro::fonttables::kExpertEncoding);
        encodingShared = true;
        return;
    }
    encoding = static_cast<const char **>(AllocArray(256, sizeof(char *)));
    for (int i = 0; i < 256; ++i) encoding[i] = nullptr;
    char buf[256];
    auto setCode = [&](int code, int sid) {
        const char *s = getString(sid, buf, ok);
        free(const_cast<char *>(encoding[code]));
        encoding[code] = dupString(s);
    };

    int format = byteAt(off, ok);
    if (!*ok) return;
    int64_t supplements = -1;
    if ((format & 0x7F) == 0) {
        int nCodes = byteAt(off + 1, ok);
        int last = glyphCount < nCodes + 1 ? glyphCount : nCodes + 1;
        for (int i = 1; i < last && *ok; ++i) {
            int code = byteAt(off + 2 + (i - 1), ok);
            if (*ok) setCode(code, getCharsetValue(i));
        }
        supplements = off + 2 + nCodes;
    } else if ((format & 0x7F) == 1) {
        int nRanges = byteAt(off + 1, ok);
        int glyph = 1;
        for (int r = 0; r < nRanges && *ok; ++r) {
            int first = byteAt(off + 2 + 2 * r, ok);
            int nLeft = byteAt(off + 3 + 2 * r, ok);
            for (int code = first; code <= first + nLeft && *ok; ++code, ++glyph) {
                if (glyph >= glyphCount) break;
                if (code <= 255) setCode(code, getCharsetValue(glyph));
            }
        }
        supplements = off + 2 + 2 * nRanges;
    }
    if ((format & 0x80) && supplements >= 0 && *ok) {
        int count = byteAt(supplements, ok);
        for (int s = 0; s < count && *ok; ++s) {
            int code = byteAt(supplements + 1 + 3 * s, ok);
            int sid = uint16BEAt(supplements + 2 + 3 * s, ok);
            if (*ok) setCode(code, sid);
        }
    }
}

int *FontProgType1C::getCidToGidMap(int *outLength) const {
    *outLength = 0;
    if (!isCidKeyed()) return nullptr;
    int maxCid = 0;
    for (int i = 0; i < glyphCount; ++i)
        if (getCharsetValue(i) > maxCid) maxCid = getCharsetValue(i);
    int n = maxCid + 1;
    int *map = static_cast<int *>(calloc(static_cast<size_t>(n), sizeof(int)));
    if (!map) return nullptr;
    for (int i = 0; i < glyphCount; ++i) map[getCharsetValue(i)] = i;
    *outLength = n;
    return map;
}
