// Simple fonts: encoding, Unicode values and widths of one-byte codes.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "content/EngineConfig.h"
#include "content/font/BuiltinFontTables.h"
#include "content/font/BuiltinGlyphTables.h"
#include "content/font/CodeToUnicodeMap.h"
#include "content/font/FontNameTables.h"
#include "content/font/FontProgTrueType.h"
#include "content/font/FontProgType1.h"
#include "content/font/FontProgType1C.h"
#include "content/font/GfxFont.h"
#include "content/font/NameCodeHash.h"
#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/Memory.h"
#include "core/Stream.h"

using tavro::ScopedValue;

namespace {

constexpr double kThousandth = 0.001;
constexpr double kFixedPitchTolerance = 0.00001;
constexpr int kEmbeddedReadBlock = 4096;
// Only the name and the encoding are read from an embedded program here;
// real Type 1 and CFF programs are far below this.
constexpr int64_t kMaxEmbeddedProgramBytes = int64_t(64) << 20;
// Unicode values a decoded numeric glyph name may give.
constexpr int32_t kNumericNameLimit = 0x10000;
constexpr int kUniNameMinLength = 7;  // "uniXXXX"

// The stream's decoded bytes, at most limit of them; false when the data is
// longer than the limit.
bool ReadWholeStream(Stream *s, std::vector<uint8_t> *out, int64_t limit) {
    out->clear();
    s->rewind();
    char block[kEmbeddedReadBlock];
    bool fits = true;
    for (;;) {
        const int n = s->readBlock(block, kEmbeddedReadBlock);
        if (n <= 0) break;
        if (int64_t(out->size()) + n > limit) {
            fits = false;
            break;
        }
        out->insert(out->end(), block, block + n);
    }
    s->close();
    return fits;
}

bool IsHexLetter(char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// A letter and two hex digits, or two hex digits.
bool LooksHexName(const char *n, size_t len) {
    return (len == 3 && IsAlpha(n[0]) && IsHex(n[1]) && IsHex(n[2])) || (len == 2 && IsHex(n[0]) && IsHex(n[1]));
}

// The value a numeric glyph name stands for, or -1.
int32_t NumericNameValue(const char *n, bool hexMode) {
    const size_t len = std::strlen(n);
    if (hexMode && LooksHexName(n, len)) return int32_t(std::strtol(n + len - 2, nullptr, 16));
    if (!hexMode && len >= 2 && len <= 4 && IsDigit(n[0]) && IsDigit(n[1])) return int32_t(std::strtol(n, nullptr, 10));
    if (len >= 3 && len <= 5 && IsDigit(n[1]) && IsDigit(n[2])) return int32_t(std::strtol(n + 1, nullptr, 10));
    if (len >= 4 && len <= 6 && IsDigit(n[2]) && IsDigit(n[3])) return int32_t(std::strtol(n + 2, nullptr, 10));
    if (len >= kUniNameMinLength && std::strncmp(n, "uni", 3) == 0 && IsHex(n[3]) && IsHex(n[4]) && IsHex(n[5]) &&
        IsHex(n[6])) {
        const long v = std::strtol(n + 3, nullptr, 16);
        return v < 0 || v > 0x7fffffff ? -1 : int32_t(v);
    }
    return -1;
}

void ReadNumbers(const PDFValue &array, double *out, int max) {
    if (!array.isArray()) return;
    for (int i = 0; i < max && i < array.arrayGetLength(); ++i) {
        ScopedValue n;
        if (array.arrayGetResolved(i, &n)->isNumber()) out[i] = n->getNum();
    }
}

}  // namespace

Gfx8BitFont::Gfx8BitFont(XRefTable *xref, const char *fontTag, ObjRef id, tavro::DynStringPtr name,
                         GfxFontKind fontKind, ObjRef embedded, PDFDict *fontDict)
    : GfxFont(fontTag, id, std::move(name), fontKind, embedded) {
    // 1. A standard font by name (or by one of its aliases).
    if (baseName) {
        std::string compact;
        for (char c : baseName->view())
            if (c != ' ') compact.push_back(c);
        if (const tavro::StandardFontAlias *alias = tavro::FindStandardFontAlias(compact.c_str()))
            base14Alias = tavro::FindBuiltinFontIndex(alias->name);
    }
    auto applyBuiltinMetrics = [this] {
        const tavro::StandardFontMetrics &m = tavro::kStandardFonts[base14Alias];
        ascent = m.ascent * kThousandth;
        descent = m.descent * kThousandth;
        for (int i = 0; i < 4; ++i) fontBBox[i] = m.bbox[i] * kThousandth;
    };
    if (base14Alias >= 0) applyBuiltinMetrics();

    // 2. The descriptor; a standard font without a program keeps its own
    // metrics.
    ReadDescriptor(xref, fontDict);
    if (base14Alias >= 0 && !hasEmbeddedFile()) applyBuiltinMetrics();

    // 3. FontMatrix.
    {
        ScopedValue m;
        fontDict->getResolved("FontMatrix", &m);
        ReadNumbers(m.get(), fontMatrix, 6);
    }

    // 4. Type 3 glyph procedures and resources.
    if (kind == fontType3) readType3(xref, fontDict);

    // 5-8. The encoding: Encoding's base, the program's own, the standard
    // font's, or the default for the kind.
    const char *const *base = readBaseEncoding(fontDict);
    bool fromProgram = false;
    if ((kind == fontType1 || kind == fontType1C) && hasEmbeddedFile())
        readEmbeddedProgram(xref, base == nullptr, &fromProgram);
    if (!base && !fromProgram) {
        if (base14Alias >= 0 && !hasEmbeddedFile()) {
            base = tavro::kStandardFonts[base14Alias].encoding;
            hasEncodingEntry = true;
        } else {
            base = kind == fontTrueType ? tavro::glyphtables::kWinAnsiEncoding : tavro::fonttables::kStandardEncoding;
        }
    }
    if (base)
        for (int c = 0; c < 256; ++c) setGlyphName(c, base[c], false);
    if (fromProgram && kind == fontType1C)
        for (int c = 0; c < 256; ++c)
            if (!glyphNames[c]) setGlyphName(c, tavro::fonttables::kStandardEncoding[c], false);

    // 9. Differences.
    applyDifferences(fontDict);

    // 10-11. Unicode values.
    buildUnicodeMap(fontDict);

    // 12-13. Widths.
    readWidths(fontDict);
    if (kind == fontType3 && glyphNames[0] && std::strstr(glyphNames[0], "HFT")) {
        largestWidth = 1;
    } else {
        largestWidth = 0;
        for (double w : advanceWidths) largestWidth = std::max(largestWidth, w);
    }
    isValid = true;
}

Gfx8BitFont::~Gfx8BitFont() {
    for (int c = 0; c < 256; ++c)
        if (ownsGlyphName[c]) free(const_cast<char *>(glyphNames[c]));
    if (unicodeMap) unicodeMap->release();
    type3Glyphs.clear();
    type3ResourceDict.clear();
    const tavro::Type3ScopeHooks *hooks = tavro::GetType3ScopeHooks();
    if (type3Resources && hooks && hooks->release) hooks->release(type3Resources);
}

void Gfx8BitFont::setGlyphName(int code, const char *name, bool owned) {
    if (ownsGlyphName[code]) free(const_cast<char *>(glyphNames[code]));
    glyphNames[code] = owned && name ? DupCString(name) : name;
    ownsGlyphName[code] = owned && name;
}

void Gfx8BitFont::readType3(XRefTable *xref, PDFDict *fontDict) {
    ScopedValue v;
    fontDict->getResolved("FontBBox", &v);
    ReadNumbers(v.get(), fontBBox, 4);
    v.get().clear();
    if (fontDict->getResolved("CharProcs", &v)->isDict())
        type3Glyphs = v.release();
    else
        EmitEngineError(errSyntaxError, -1, "Missing or invalid CharProcs dictionary in Type 3 font");
    v.get().clear();
    if (fontDict->getResolved("Resources", &v)->isDict()) {
        type3ResourceDict = v.release();
        const tavro::Type3ScopeHooks *hooks = tavro::GetType3ScopeHooks();
        if (hooks && hooks->make) type3Resources = hooks->make(xref, &type3ResourceDict);
    }
}

const char *const *Gfx8BitFont::readBaseEncoding(PDFDict *fontDict) {
    ScopedValue enc, name;
    fontDict->getResolved("Encoding", &enc);
    if (enc->isName())
        enc->copyTo(&name);
    else if (enc->isDict())
        enc->dictGetResolved("BaseEncoding", &name);
    if (name->isName("MacRomanEncoding")) {
        hasEncodingEntry = true;
        usesMacRoman = true;
        return tavro::glyphtables::kMacRomanEncoding;
    }
    if (name->isName("MacExpertEncoding")) {
        hasEncodingEntry = true;
        return tavro::glyphtables::kMacExpertEncoding;
    }
    if (name->isName("WinAnsiEncoding")) {
        hasEncodingEntry = true;
        return tavro::glyphtables::kWinAnsiEncoding;
    }
    return nullptr;
}

void Gfx8BitFont::readEmbeddedProgram(XRefTable *xref, bool wantEncoding, bool *fromProgram) {
    ScopedValue stream;
    PDFValue ref;
    const ObjRef r = getEmbeddedFileRef();
    ref.initRef(r.num, r.gen);
    if (!ref.resolve(xref, &stream)->isStream()) {
        EmitEngineError(errSyntaxError, -1, "Embedded font file is not a stream");
        clearEmbeddedFileRef();
        return;
    }
    std::vector<uint8_t> bytes;
    if (!ReadWholeStream(stream->getStream(), &bytes, kMaxEmbeddedProgramBytes) || bytes.empty()) return;
    const int length = int(bytes.size());
    const char *name = nullptr;
    const char *const *encoding = nullptr;
    std::unique_ptr<FontProgType1> type1;
    std::unique_ptr<FontProgType1C> cff;
    if (kind == fontType1) {
        type1 = std::make_unique<FontProgType1>(bytes.data(), length);
        type1->parse();
        name = type1->getName();
        encoding = type1->getEncoding();
    } else {
        cff = FontProgType1C::makeFromBuffer(bytes.data(), length);
        if (cff) {
            name = cff->getName() ? cff->getName()->getCString() : nullptr;
            encoding = cff->getEncoding();
        }
    }
    if (name) embeddedName = tavro::MakeDynString(name);
    if (wantEncoding && encoding) {
        for (int c = 0; c < 256; ++c) setGlyphName(c, encoding[c], true);
        *fromProgram = true;
    }
}

void Gfx8BitFont::applyDifferences(PDFDict *fontDict) {
    ScopedValue enc, diffs;
    if (!fontDict->getResolved("Encoding", &enc)->isDict() || !enc->dictGetResolved("Differences", &diffs)->isArray())
        return;
    hasEncodingEntry = true;
    int64_t code = 0;
    for (int i = 0; i < diffs->arrayGetLength(); ++i) {
        ScopedValue item;
        diffs->arrayGetResolved(i, &item);
        if (item->isInt()) {
            code = item->getInt();
        } else if (item->isName()) {
            if (code >= 0 && code <= 255) setGlyphName(int(code), item->getName(), true);
            ++code;
        } else {
            EmitEngineError(errSyntaxError, -1, "Wrong type in font encoding resource differences ({0:s})",
                            item->getTypeName());
        }
    }
}

void Gfx8BitFont::buildUnicodeMap(PDFDict *fontDict) {
    EngineConfig *config = tavro::GetEngineConfig();
    uint32_t values[256] = {};
    bool unknown[256] = {};
    bool anyUnknown = false;
    for (int c = 0; c < 256; ++c) {
        const char *n = glyphNames[c];
        if (!n) continue;
        values[c] = config ? config->mapNameToUnicode(n) : 0;
        if (!values[c] && std::strcmp(n, ".notdef") != 0) {
            unknown[c] = true;
            anyUnknown = true;
        }
    }
    bool numericNames = true, unknownNames = false;
    if (config) {
        std::lock_guard<std::recursive_mutex> hold(config->configLock);
        numericNames = config->mapNumericCharNames;
        unknownNames = config->mapUnknownCharNames;
    }
    if (anyUnknown && numericNames) {
        bool hexMode = false;
        for (int c = 0; c < 256 && !hexMode; ++c) {
            if (!unknown[c]) continue;
            const char *n = glyphNames[c];
            const size_t len = std::strlen(n);
            hexMode = LooksHexName(n, len) && (IsHexLetter(n[len - 1]) || IsHexLetter(n[len - 2]));
        }
        for (int c = 0; c < 256; ++c) {
            if (!unknown[c]) continue;
            const int32_t v = NumericNameValue(glyphNames[c], hexMode);
            if (v >= 0 && v < kNumericNameLimit) values[c] = uint32_t(v);
        }
    } else if (anyUnknown && unknownNames) {
        for (int c = 0; c < 256; ++c)
            if (!values[c]) values[c] = uint32_t(c);
    }

    unicodeMap = CodeToUnicodeMap::makeFromArray(values);
    // A ToUnicode stream refines the map; a ToUnicode name means nothing for
    // one-byte codes.
    if (CodeToUnicodeMap *read = ReadToUnicode(fontDict, 8, unicodeMap); read && read != unicodeMap) read->release();

    CodeToUnicodeMap *remap = baseName && config ? config->getUnicodeToUnicode(baseName.get()) : nullptr;
    if (!remap) return;
    CodeToUnicodeMap *remapped = CodeToUnicodeMap::makeEmpty();
    for (uint32_t c = 0; c < 256; ++c) {
        uint32_t u[CodeToUnicodeMap::kMaxValues], out[CodeToUnicodeMap::kMaxValues];
        if (unicodeMap->mapCode(c, u, CodeToUnicodeMap::kMaxValues) < 1) continue;
        const int n = remap->mapCode(u[0], out, CodeToUnicodeMap::kMaxValues);
        if (n > 0) remapped->assignMapping(c, out, n);
    }
    remap->release();
    unicodeMap->release();
    unicodeMap = remapped;
}

void Gfx8BitFont::readWidths(PDFDict *fontDict) {
    for (double &w : advanceWidths) w = missingWidth * kThousandth;
    ScopedValue v;
    int firstChar = 0, lastChar = 255;
    if (fontDict->getResolved("FirstChar", &v)->isInt() && v->getInt() >= 0 && v->getInt() <= 255)
        firstChar = v->getInt();
    v.get().clear();
    if (fontDict->getResolved("LastChar", &v)->isInt() && v->getInt() >= 0 && v->getInt() <= 255)
        lastChar = v->getInt();
    v.get().clear();

    ScopedValue widths;
    if (fontDict->getResolved("Widths", &widths)->isArray()) {
        flags |= fontFixedPitch;
        const double scale = kind == fontType3 ? fontMatrix[0] : kThousandth;
        const int last = std::min(lastChar, firstChar + widths->arrayGetLength() - 1);
        for (int code = firstChar; code <= last; ++code) {
            ScopedValue w;
            if (!widths->arrayGetResolved(code - firstChar, &w)->isNumber()) continue;
            advanceWidths[code] = w->getNum() * scale;
            if (std::fabs(advanceWidths[code] - advanceWidths[firstChar]) > kFixedPitchTolerance)
                flags &= ~fontFixedPitch;
        }
        return;
    }

    const int index =
        base14Alias >= 0
            ? base14Alias
            : tavro::FindBuiltinFontIndex(tavro::kSubstituteFontNames[tavro::SubstituteFontIndex(substituteFlags())]);
    const NameCodeHash *table = tavro::GetBuiltinFontWidths(index);
    if (!table) return;
    uint16_t w;
    if (table->lookup("space", &w)) advanceWidths[32] = w * kThousandth;
    for (int code = 0; code < 256; ++code)
        if (glyphNames[code] && table->lookup(glyphNames[code], &w)) advanceWidths[code] = w * kThousandth;
}

int Gfx8BitFont::GetNextChar(const char *bytes, int length, uint32_t *codeOut, uint32_t *unicodeOut,
                             int unicodeCapacity, int *unicodeCountOut, double *dxOut, double *dyOut,
                             double *originXOut, double *originYOut) const {
    const uint32_t code = length > 0 ? static_cast<uint8_t>(bytes[0]) : 0;
    *codeOut = code;
    int n = unicodeMap ? unicodeMap->mapCode(code, unicodeOut, unicodeCapacity) : 0;
    if (n == 0 && unicodeCapacity > 0) {
        unicodeOut[0] = code;
        n = 1;
    }
    *unicodeCountOut = n;
    *dxOut = advanceWidths[code];
    *dyOut = 0;
    *originXOut = 0;
    *originYOut = 0;
    return 1;
}

int64_t Gfx8BitFont::getCacheSize() const { return int64_t(sizeof(Gfx8BitFont)); }

CodeToUnicodeMap *Gfx8BitFont::getUnicodeMap() const {
    if (unicodeMap) unicodeMap->addRef();
    return unicodeMap;
}

PDFValue *Gfx8BitFont::getCharProc(int code, PDFValue *out) const {
    const char *name = getGlyphName(code);
    if (!name || !type3Glyphs.isDict()) return out->initNull();
    return type3Glyphs.dictGetRaw(name, out);
}

int *Gfx8BitFont::buildCodeToGidMap(FontProgTrueType *program) const {
    int unicodeCmap = -1, macCmap = -1, symbolCmap = -1;
    for (int i = 0; i < program->getCmapCount(); ++i) {
        const int p = program->getCmapPlatform(i), e = program->getCmapEncoding(i);
        // (3,10) is the full-repertoire Unicode table.
        if ((p == 3 && (e == 1 || e == 10)) || p == 0)
            unicodeCmap = i;
        else if (p == 1 && e == 0)
            macCmap = i;
        else if (p == 3 && e == 0)
            symbolCmap = i;
    }
    int *map = new int[256];
    auto direct = [&](int cmap) {
        for (int c = 0; c < 256; ++c) {
            map[c] = program->mapCodeToGid(cmap, c);
            if (map[c] == 0) map[c] = program->mapCodeToGid(cmap, 0xF000 + c);
        }
    };
    EngineConfig *config = tavro::GetEngineConfig();
    auto byMacRomanName = [&] {
        for (int c = 0; c < 256; ++c)
            map[c] = glyphNames[c] && config
                         ? program->mapCodeToGid(macCmap, config->macRomanCodes.lookup(glyphNames[c]))
                         : -1;
    };
    const bool symbolic = (flags & fontSymbolic) != 0;
    if (!hasEncodingEntry) {
        direct(symbolCmap >= 0 ? symbolCmap : macCmap >= 0 ? macCmap : 0);
    } else if (usesMacRoman && macCmap >= 0) {
        byMacRomanName();
    } else if (unicodeCmap >= 0 && !(symbolic && hasEmbeddedFile())) {
        for (int c = 0; c < 256; ++c) {
            uint32_t u = glyphNames[c] && config ? config->mapNameToUnicode(glyphNames[c]) : 0;
            if (!u && unicodeMap) {
                uint32_t values[CodeToUnicodeMap::kMaxValues];
                if (unicodeMap->mapCode(uint32_t(c), values, CodeToUnicodeMap::kMaxValues) > 0) u = values[0];
            }
            map[c] = u ? program->mapCodeToGid(unicodeCmap, int(u)) : -1;
        }
    } else if (symbolic) {
        direct(symbolCmap >= 0 ? symbolCmap : unicodeCmap >= 0 ? unicodeCmap : macCmap >= 0 ? macCmap : 0);
    } else if (macCmap >= 0) {
        byMacRomanName();
    } else {
        direct(0);
    }
    bool postRead = false;
    for (int c = 0; c < 256; ++c) {
        if (map[c] >= 1 || !glyphNames[c]) continue;
        if (!postRead) {
            program->parsePostTable(glyphNames, 256);
            postRead = true;
        }
        map[c] = program->glyphIndexOfName(glyphNames[c]);
    }
    return map;
}
