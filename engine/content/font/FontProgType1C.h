#pragma once
// Reader of Compact Font Format programs, bare or from an OpenType "CFF "
// table: checks the INDEX structures and reads the Top DICT, the Private
// DICTs, charset, FDSelect and encoding. It gives the font name, the
// 256-entry glyph-name encoding and, for CID-keyed fonts, the CID-to-glyph map.
#include <cstdint>
#include <memory>
#include <vector>

#include "content/font/FontProgBase.h"
#include "core/DynStringPtr.h"

struct CffIndex {
    int64_t pos = 0;
    int count = 0;
    int offSize = 0;
    int64_t start = 0;  // the byte before the data: offset 1 is the first data byte
    int64_t end = 0;    // start + the last offset
};

struct CffTopDict {
    int firstOp = -1;  // ROS first marks a CID-keyed font
    int version = 0, notice = 0, copyright = 0, fullName = 0, familyName = 0, weight = 0;
    int isFixedPitch = 0;
    double italicAngle = 0;
    double underlinePosition = -100;
    double underlineThickness = 50;
    int paintType = 0;
    int charstringType = 2;
    double fontMatrix[6] = {0.001, 0, 0, 0.001, 0, 0};
    bool hasFontMatrix = false;
    int uniqueID = 0;
    double fontBBox[4] = {0, 0, 0, 0};
    double strokeWidth = 0;
    int charsetOffset = 0;
    int encodingOffset = 0;
    int charStringsOffset = 0;
    int privateSize = 0;
    int privateOffset = 0;
    int registrySID = 0, orderingSID = 0, supplement = 0;
    int fdArrayOffset = 0;
    int fdSelectOffset = 0;
};

struct CffPrivateDict {
    double fontMatrix[6] = {0.001, 0, 0, 0.001, 0, 0};
    bool hasFontMatrix = false;
    int blueValues[14] = {};
    int nBlueValues = 0;
    int otherBlues[10] = {};
    int nOtherBlues = 0;
    int familyBlues[14] = {};
    int nFamilyBlues = 0;
    int familyOtherBlues[10] = {};
    int nFamilyOtherBlues = 0;
    double blueScale = 0.039625;
    int blueShift = 7;
    int blueFuzz = 1;
    double stdHW = 0;
    bool hasStdHW = false;
    double stdVW = 0;
    bool hasStdVW = false;
    double stemSnapH[12] = {};
    int nStemSnapH = 0;
    double stemSnapV[12] = {};
    int nStemSnapV = 0;
    bool forceBold = false;
    bool hasForceBold = false;
    double forceBoldThreshold = 0;
    int languageGroup = 0;
    double expansionFactor = 0.06;
    int initialRandomSeed = 0;
    int64_t subrsOffset = 0;  // absolute position
    double defaultWidthX = 0;
    bool defaultWidthXIsReal = false;
    double nominalWidthX = 0;
    bool nominalWidthXIsReal = false;
};

class FontProgType1C : public FontProgBase {
public:
    ~FontProgType1C() override;

    // Only the factories below can make the key of the constructor.
    class MakeKey {
        friend class FontProgType1C;
        MakeKey() = default;
    };
    FontProgType1C(MakeKey, const uint8_t *bytes, int length, bool owns);

    // The bytes stay the caller's and must outlive the reader.
    static std::unique_ptr<FontProgType1C> makeFromBuffer(const uint8_t *bytes, int length);
    static std::unique_ptr<FontProgType1C> makeFromFile(const char *path);

    // CID-keyed fonts: a new array (free with free()) indexed by CID holding
    // glyph ids, as long as the largest CID + 1; others: null, length 0.
    int *getCidToGidMap(int *outLength) const;

    const DynString *getName() const { return name.get(); }
    // 256 glyph names, null where a code has none.
    const char *const *getEncoding() const { return encoding; }
    const CffTopDict &getTopDict() const { return topDict; }
    bool isCidKeyed() const { return topDict.firstOp == kOpROS; }
    int getGlyphCount() const { return glyphCount; }
    int getGlobalSubrBias() const { return globalSubrBias; }
    int getFdCount() const { return fdCount; }
    const CffPrivateDict *getPrivateDict(int fd) const {
        return fd >= 0 && fd < fdCount ? &privateDicts[size_t(fd)] : nullptr;
    }
    // The font dictionary of a glyph (CID-keyed fonts), else 0.
    int getFdOfGlyph(int gid) const { return fdSelect && gid >= 0 && gid < glyphCount ? fdSelect[gid] : 0; }
    // The SID (name-keyed) or CID of a glyph, 0 beyond the charset.
    int getCharsetValue(int gid) const { return gid >= 0 && gid < charsetLength ? charset[gid] : 0; }
    const CffIndex &getCharStringsIndex() const { return charStringsIndex; }
    const CffIndex &getGlobalSubrIndex() const { return globalSubrIndex; }
    bool isOk() const { return parsedOk; }

    static constexpr int kOpROS = 12 * 256 + 30;
    static constexpr int kOpSyntheticBase = 12 * 256 + 20;

private:
    struct Operand {
        bool isNumber;
        bool isReal;
        double value;  // the operator code when not a number
    };
    static constexpr int kMaxOperands = 48;

    void parse();
    void readIndex(int64_t pos, CffIndex *index, bool *ok) const;
    // The bytes of entry i: [*entryPos, *entryPos + *entryLen).
    void readIndexEntry(const CffIndex &index, int i, int64_t *entryPos, int *entryLen, bool *ok) const;
    int64_t readDictItem(int64_t pos, Operand *item, bool *ok) const;
    // Gathers the operands up to the next operator of the DICT data from
    // *pos to end into operands and gives the operator; -1 at the end, or
    // with *ok false on damaged data.
    int nextDictOp(int64_t *pos, int64_t end, bool *ok);
    void readTopDict(int64_t pos, int len, bool *ok);
    void readFontDict(int64_t pos, int len, CffPrivateDict *pd, bool *ok);
    void readPrivateDict(int64_t offset, int size, CffPrivateDict *pd, bool *ok);
    void readFdSelect(bool *ok);
    void readCharset(bool *ok);
    void buildEncoding(bool *ok);
    // The glyph name of a SID, copied into buf (at most 255 bytes).
    const char *getString(int sid, char *buf, bool *ok) const;
    void pushItem(const Operand &item);

    tavro::DynStringPtr name;
    const char **encoding = nullptr;
    bool encodingShared = false;
    CffIndex nameIndex, topDictIndex, stringIndex, globalSubrIndex, charStringsIndex;
    CffTopDict topDict;
    std::vector<CffPrivateDict> privateDicts;
    int fdCount = 0;
    uint8_t *fdSelect = nullptr;
    const uint16_t *charset = nullptr;
    int charsetLength = 0;
    bool charsetOwned = false;
    int glyphCount = 0;
    int globalSubrBias = 107;
    bool parsedOk = false;
    Operand operands[kMaxOperands];
    int operandCount = 0;
};
