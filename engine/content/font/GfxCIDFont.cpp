// Composite fonts: the CMap, CID widths and vertical metrics, the CID to
// glyph map and the Unicode map of a Type 0 font.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "content/EngineConfig.h"
#include "content/font/CodeToCidMap.h"
#include "content/font/CodeToUnicodeMap.h"
#include "content/font/FontProgTrueType.h"
#include "content/font/FontSource.h"
#include "content/font/FontSubstitute.h"
#include "content/font/GfxFont.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/Memory.h"
#include "core/Stream.h"

using tavro::ScopedValue;

namespace {

constexpr double kThousandth = 0.001;
// CIDs stop at 65535, so a longer CIDToGIDMap holds nothing that is used.
constexpr int kMaxCidToGidEntries = 0x10000;

bool NumberAt(const PDFValue &array, int i, double *out) {
    ScopedValue v;
    if (!array.arrayGetResolved(i, &v)->isNumber()) return false;
    *out = v->getNum();
    return true;
}

bool CidAt(const PDFValue &array, int i, uint32_t *out) {
    ScopedValue v;
    if (!array.arrayGetResolved(i, &v)->isInt() || v->getInt() < 0) return false;
    *out = uint32_t(v->getInt());
    return true;
}

// Sorts ranges by first CID and gives the bounds used for quick rejection.
template <class Range>
std::vector<Range> FinishRanges(std::vector<Range> &ranges, int *count, uint32_t *first, uint32_t *last) {
    *count = int(ranges.size());
    if (ranges.empty()) return {};
    std::stable_sort(ranges.begin(), ranges.end(), [](const Range &a, const Range &b) { return a.first < b.first; });
    *first = ranges.front().first;
    *last = 0;
    for (const Range &r : ranges) *last = std::max(*last, r.last);
    return std::move(ranges);
}

// The last range whose first CID is not above cid, when cid lies in it.
template <class Range>
const Range *FindRange(const Range *ranges, int count, uint32_t lo, uint32_t hi, uint32_t cid) {
    if (count == 0 || cid < lo || cid > hi) return nullptr;
    int a = 0, b = count - 1, found = -1;
    while (a <= b) {
        const int mid = a + (b - a) / 2;
        if (ranges[mid].first <= cid) {
            found = mid;
            a = mid + 1;
        } else {
            b = mid - 1;
        }
    }
    return found >= 0 && cid <= ranges[found].last ? &ranges[found] : nullptr;
}

}  // namespace

GfxCIDFont::GfxCIDFont(XRefTable *xref, const char *fontTag, ObjRef id, tavro::DynStringPtr name, GfxFontKind fontKind,
                       ObjRef embedded, PDFDict *fontDict)
    : GfxFont(fontTag, id, std::move(name), fontKind, embedded) {
    if (EngineConfig *config = tavro::GetEngineConfig()) mapUnknownNames = config->getMapUnknownCharNames();
    if (construct(xref, fontDict)) {
        isValid = true;
        return;
    }
    const tavro::DynStringPtr shown = baseName ? tavro::CopyDynString(baseName.get()) : tavro::MakeDynString("");
    EmitEngineError(errSyntaxError, -1, "Failed to parse font object for '{0:t}'", shown.get());
}

GfxCIDFont::~GfxCIDFont() {
    if (unicodeMap) unicodeMap->release();
}

bool GfxCIDFont::construct(XRefTable *xref, PDFDict *fontDict) {
    // 1. The descendant font.
    ScopedValue descendants, desc;
    if (!fontDict->getResolved("DescendantFonts", &descendants)->isArray() || descendants->arrayGetLength() == 0) {
        EmitEngineError(errSyntaxError, -1, "Missing or empty DescendantFonts entry in Type 0 font");
        return false;
    }
    if (!descendants->arrayGetResolved(0, &desc)->isDict()) {
        EmitEngineError(errSyntaxError, -1, "Bad descendant font in Type 0 font");
        return false;
    }
    PDFDict *descendant = desc->getDict();
    ReadDescriptor(xref, descendant);

    // 2. The character collection.
    ScopedValue info, registry, ordering;
    if (!descendant->getResolved("CIDSystemInfo", &info)->isDict()) {
        EmitEngineError(errSyntaxError, -1, "Missing CIDSystemInfo dictionary in Type 0 descendant font");
        return false;
    }
    if (!info->dictGetResolved("Registry", &registry)->isString() ||
        !info->dictGetResolved("Ordering", &ordering)->isString()) {
        EmitEngineError(errSyntaxError, -1, "Invalid CIDSystemInfo dictionary in Type 0 descendant font");
        return false;
    }
    collection = tavro::CopyDynString(registry->getString());
    collection->appendChar('-')->append(ordering->getString());

    // 3-4. The Unicode map: ToUnicode by code, else the collection's by CID.
    EngineConfig *config = tavro::GetEngineConfig();
    // Codes of three and four bytes come from CMaps with wider codes.
    unicodeMap = ReadToUnicode(fontDict, 32, nullptr);
    if (!unicodeMap) {
        unicodeByCode = false;
        if (collection->compareCStr("Adobe-Identity") == 0 || collection->compareCStr("Adobe-UCS") == 0)
            unicodeMap = CodeToUnicodeMap::makeIdentity();
        else if (config)
            unicodeMap = config->getCidToUnicode(collection.get());
        if (!unicodeMap) EmitEngineError(errSyntaxError, -1, "Unknown character collection '{0:t}'", collection.get());
    }
    if (CodeToUnicodeMap *remap = baseName && config ? config->getUnicodeToUnicode(baseName.get()) : nullptr) {
        if (!unicodeMap || unicodeMap->isIdentity()) {
            if (unicodeMap) unicodeMap->release();
            unicodeMap = remap;
        } else {
            // The map may be shared with the configuration's cache: the
            // rewritten codes go into a copy.
            CodeToUnicodeMap *copy = CodeToUnicodeMap::makeEmpty();
            for (int c = 0; c < unicodeMap->getLength(); ++c) {
                uint32_t u[CodeToUnicodeMap::kMaxValues], out[CodeToUnicodeMap::kMaxValues];
                const int n = unicodeMap->mapCode(uint32_t(c), u, CodeToUnicodeMap::kMaxValues);
                if (n < 1) continue;
                const int m = remap->mapCode(u[0], out, CodeToUnicodeMap::kMaxValues);
                if (m > 0)
                    copy->assignMapping(uint32_t(c), out, m);
                else
                    copy->assignMapping(uint32_t(c), u, n);
            }
            remap->release();
            unicodeMap->release();
            unicodeMap = copy;
        }
    }

    // 5. The CMap.
    ScopedValue encoding;
    if (fontDict->getResolved("Encoding", &encoding)->isNull() || encoding->isNone()) {
        EmitEngineError(errSyntaxError, -1, "Missing Encoding entry in Type 0 font");
        return false;
    }
    cMap = CodeToCidMap::fromEncoding(collection.get(), &encoding.get());
    if (!cMap) return false;

    // 6-8. Glyph map and metrics.
    if (kind == fontCIDType2 || kind == fontCIDType2OT) readCidToGidMap(descendant);
    readWidths(descendant);
    readVerticalMetrics(descendant);
    // 9. Codes that no Unicode map explains, in a font the document names
    // and does not embed (Word's Identity-H Arial): glyph indices of the
    // named font, which its metric-compatible stand-in shares.
    if (!unicodeByCode && collection->compareCStr("Adobe-Identity") == 0) adoptFaceGlyphOrder();
    return true;
}

void GfxCIDFont::adoptFaceGlyphOrder() {
    // Glyph indices of the faces that share an order stay below this.
    constexpr size_t kMaxFaceGlyphs = 0x10000;
    constexpr uint32_t kFirstText = 0x20, kLastText = 0xFFFF;
    tavro::SubstituteFace face;
    if (!tavro::FindGlyphOrderTwin(this, &face)) return;
    std::unique_ptr<FontProgTrueType> tt = FontProgTrueType::makeFromFile(face.path.c_str(), face.faceIndex);
    if (!tt || !tt->isOk()) return;
    int cmap = -1;
    for (int i = 0; i < tt->getCmapCount(); ++i)
        if (tt->getCmapPlatform(i) == 3 && tt->getCmapEncoding(i) == 1) cmap = i;
    if (cmap < 0) return;
    // Downwards, so that a glyph of several characters keeps the first.
    std::vector<uint32_t> byGlyph;
    for (uint32_t u = kLastText; u >= kFirstText; --u) {
        const int gid = tt->mapCodeToGid(cmap, int(u));
        if (gid <= 0 || size_t(gid) >= kMaxFaceGlyphs) continue;
        if (byGlyph.size() <= size_t(gid)) byGlyph.resize(size_t(gid) + 1);
        byGlyph[size_t(gid)] = u;
    }
    if (byGlyph.empty()) return;
    if (unicodeMap) unicodeMap->release();
    unicodeMap = new CodeToUnicodeMap(nullptr, byGlyph.data(), int(byGlyph.size()), nullptr, 0, 0);
    glyphOrderFace = face.path;
    glyphOrderFaceIndex = face.faceIndex;
}

void GfxCIDFont::readCidToGidMap(PDFDict *descendant) {
    ScopedValue v;
    descendant->getResolved("CIDToGIDMap", &v);
    if (v->isNone() || v->isNull() || v->isName("Identity")) return;
    if (!v->isStream()) {
        EmitEngineError(errSyntaxError, -1, "Invalid CIDToGIDMap entry in CID font");
        return;
    }
    std::vector<int> gids;
    Stream *s = v->getStream();
    s->rewind();
    while (int(gids.size()) < kMaxCidToGidEntries) {
        const int hi = s->readByte();
        const int lo = hi < 0 ? -1 : s->readByte();
        if (lo < 0) break;
        gids.push_back((hi << 8) | lo);
    }
    s->close();
    cidToGlyphLength = int(gids.size());
    cidToGlyph = std::make_unique<int[]>(gids.size() ? gids.size() : 1);
    std::copy(gids.begin(), gids.end(), cidToGlyph.get());
}

void GfxCIDFont::readWidths(PDFDict *descendant) {
    ScopedValue dw, w;
    if (descendant->getResolved("DW", &dw)->isInt()) defaultWidth = dw->getInt() * kThousandth;
    if (!descendant->getResolved("W", &w)->isArray()) return;
    // Each range comes from at least one element of the array, so the array
    // bounds the list.
    std::vector<GfxCIDWidthRange> ranges;
    const int n = w->arrayGetLength();
    int i = 0;
    while (i < n) {
        uint32_t first, last;
        double width;
        ScopedValue next;
        if (i + 1 < n && CidAt(w.get(), i, &first) && w->arrayGetResolved(i + 1, &next)->isArray()) {
            uint32_t cid = first;
            for (int j = 0; j < next->arrayGetLength(); ++j) {
                if (NumberAt(next.get(), j, &width)) {
                    ranges.push_back({cid, cid, width * kThousandth});
                    ++cid;
                } else {
                    EmitEngineError(errSyntaxError, -1, "Bad widths array in Type 0 font");
                }
            }
            i += 2;
        } else if (i + 2 < n && CidAt(w.get(), i, &first) && CidAt(w.get(), i + 1, &last) &&
                   NumberAt(w.get(), i + 2, &width)) {
            if (first <= last) ranges.push_back({first, last, width * kThousandth});
            i += 3;
        } else {
            EmitEngineError(errSyntaxError, -1, "Bad widths array in Type 0 font");
            ++i;
        }
    }
    widthRanges = FinishRanges(ranges, &widthRangeCount, &widthFirst, &widthLast);
}

void GfxCIDFont::readVerticalMetrics(PDFDict *descendant) {
    ScopedValue dw2, w2;
    if (descendant->getResolved("DW2", &dw2)->isArray() && dw2->arrayGetLength() == 2) {
        double y, advance;
        if (NumberAt(dw2.get(), 0, &y) && NumberAt(dw2.get(), 1, &advance)) {
            defaultOriginY = y * kThousandth;
            defaultVerticalAdvance = advance * kThousandth;
        }
    }
    if (!descendant->getResolved("W2", &w2)->isArray()) return;
    std::vector<GfxCIDVerticalRange> ranges;
    const int n = w2->arrayGetLength();
    int i = 0;
    while (i < n) {
        uint32_t first, last;
        double m[3];
        ScopedValue next;
        if (i + 1 < n && CidAt(w2.get(), i, &first) && w2->arrayGetResolved(i + 1, &next)->isArray()) {
            uint32_t cid = first;
            const int len = next->arrayGetLength();
            for (int j = 0; j + 2 < len; j += 3) {
                if (NumberAt(next.get(), j, &m[0]) && NumberAt(next.get(), j + 1, &m[1]) &&
                    NumberAt(next.get(), j + 2, &m[2])) {
                    ranges.push_back({cid, cid, m[0] * kThousandth, m[1] * kThousandth, m[2] * kThousandth});
                    ++cid;
                } else {
                    EmitEngineError(errSyntaxError, -1, "Bad widths (W2) array in Type 0 font");
                }
            }
            i += 2;
        } else if (i + 4 < n && CidAt(w2.get(), i, &first) && CidAt(w2.get(), i + 1, &last) &&
                   NumberAt(w2.get(), i + 2, &m[0]) && NumberAt(w2.get(), i + 3, &m[1]) &&
                   NumberAt(w2.get(), i + 4, &m[2])) {
            if (first <= last)
                ranges.push_back({first, last, m[0] * kThousandth, m[1] * kThousandth, m[2] * kThousandth});
            i += 5;
        } else {
            EmitEngineError(errSyntaxError, -1, "Bad widths (W2) array in Type 0 font");
            ++i;
        }
    }
    verticalRanges = FinishRanges(ranges, &verticalRangeCount, &verticalFirst, &verticalLast);
}

int GfxCIDFont::GetWritingMode() const { return cMap ? cMap->getWritingMode() : 0; }

uint32_t GfxCIDFont::mapCodeToCid(uint32_t code, int byteCount) const {
    return cMap ? cMap->lookup(code, byteCount) : 0;
}

int tavro::GlyphKeyOf(const GfxFont *font, uint32_t code, int byteCount) {
    if (!font || !font->IsCIDFont()) return static_cast<int>(code);
    return static_cast<int>(static_cast<const GfxCIDFont *>(font)->mapCodeToCid(code, byteCount));
}

const DynString *GfxCIDFont::getCollection() const { return cMap ? cMap->getCollection() : nullptr; }

CodeToUnicodeMap *GfxCIDFont::getUnicodeMap() const {
    if (unicodeMap) unicodeMap->addRef();
    return unicodeMap;
}

bool GfxCIDFont::getWidth(uint32_t cid, double *widthOut) const {
    if (const GfxCIDWidthRange *r = FindRange(widthRanges.data(), widthRangeCount, widthFirst, widthLast, cid)) {
        *widthOut = r->width;
        return true;
    }
    *widthOut = defaultWidth;
    return false;
}

bool GfxCIDFont::getVerticalMetrics(uint32_t cid, double *advanceOut, double *originXOut, double *originYOut) const {
    if (const GfxCIDVerticalRange *r =
            FindRange(verticalRanges.data(), verticalRangeCount, verticalFirst, verticalLast, cid)) {
        *advanceOut = r->advance;
        *originXOut = r->originX;
        *originYOut = r->originY;
        return true;
    }
    double w;
    getWidth(cid, &w);
    *advanceOut = defaultVerticalAdvance;
    *originXOut = w / 2;
    *originYOut = defaultOriginY;
    return false;
}

bool GfxCIDFont::getMetrics(uint32_t cid, double *widthOut, double *advanceOut, double *originXOut,
                            double *originYOut) const {
    if (GetWritingMode() == 1) {
        *widthOut = 0;
        return getVerticalMetrics(cid, advanceOut, originXOut, originYOut);
    }
    *advanceOut = 0;
    *originXOut = 0;
    *originYOut = 0;
    return getWidth(cid, widthOut);
}

bool GfxCIDFont::hasUniformWidths() const {
    std::set<double> seen{defaultWidth};
    for (int i = 0; i < widthRangeCount && seen.size() <= 2; ++i) seen.insert(widthRanges[i].width);
    return seen.size() <= 2;
}

int GfxCIDFont::GetNextChar(const char *bytes, int length, uint32_t *codeOut, uint32_t *unicodeOut, int unicodeCapacity,
                            int *unicodeCountOut, double *dxOut, double *dyOut, double *originXOut,
                            double *originYOut) const {
    *dxOut = *dyOut = *originXOut = *originYOut = 0;
    if (!cMap || length < 1) {
        *codeOut = 0;
        *unicodeCountOut = 0;
        return 1;
    }
    uint32_t code = 0;
    int used = 1;
    const uint32_t cid = cMap->decode(bytes, length, &code, &used);
    *codeOut = code;
    int n = unicodeMap ? unicodeMap->mapCode(unicodeByCode ? code : cid, unicodeOut, unicodeCapacity) : 0;
    if (n == 0 && unicodeCapacity > 0 && mapUnknownNames) {
        unicodeOut[0] = cid;
        n = 1;
    }
    *unicodeCountOut = n;
    if (cMap->getWritingMode() == 1) {
        getVerticalMetrics(cid, dyOut, originXOut, originYOut);
    } else {
        getWidth(cid, dxOut);
    }
    return used;
}

int64_t GfxCIDFont::getCacheSize() const {
    return int64_t(sizeof(GfxCIDFont)) + int64_t(widthRangeCount) * int64_t(sizeof(GfxCIDWidthRange)) +
           int64_t(verticalRangeCount) * int64_t(sizeof(GfxCIDVerticalRange)) +
           int64_t(cidToGlyphLength) * int64_t(sizeof(int));
}
