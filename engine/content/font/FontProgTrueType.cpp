#include "content/font/FontProgTrueType.h"

#include <cstdlib>
#include <vector>

#include "content/font/FontNameTables.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/Memory.h"
#include "core/StrHash.h"

namespace {

constexpr uint32_t makeTag(const char *t) {
    return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
           uint32_t(uint8_t(t[3]));
}

constexpr uint32_t kTagTtcf = makeTag("ttcf");
constexpr uint32_t kTagOtto = makeTag("OTTO");

void *gidValue(int gid) { return reinterpret_cast<void *>(static_cast<intptr_t>(gid)); }

// Enters a name, replacing the glyph of a name already there.
void setName(StrHash *map, DynString *name, int gid) {
    map->remove(name);
    map->add(name, gidValue(gid));
}

}  // namespace

FontProgTrueType::FontProgTrueType(MakeKey, const uint8_t *bytes, int lengthA, bool owns, int faceIndex)
    : FontProgBase(bytes, lengthA, owns) {
    parse(faceIndex);
}

FontProgTrueType::~FontProgTrueType() {
    free(tables);
    free(cmaps);
}

std::unique_ptr<FontProgTrueType> FontProgTrueType::makeFromBuffer(const uint8_t *bytes, int length, int faceIndex) {
    auto ff = std::make_unique<FontProgTrueType>(MakeKey(), bytes, length, false, faceIndex);
    if (!ff->parsedOk) return nullptr;
    return ff;
}

std::unique_ptr<FontProgTrueType> FontProgTrueType::makeFromFile(const char *path, int faceIndex) {
    int length;
    uint8_t *bytes = readWholeFile(path, &length);
    if (!bytes) return nullptr;
    auto ff = std::make_unique<FontProgTrueType>(MakeKey(), bytes, length, true, faceIndex);
    if (!ff->parsedOk) return nullptr;
    return ff;
}

void FontProgTrueType::parse(int faceIndex) {
    parsedOk = false;
    bool ok = true;

    int64_t face = 0;
    if (uint32BEAt(0, &ok) == kTagTtcf) {
        uint32_t faceCount = uint32BEAt(8, &ok);
        if (faceIndex < 0 || uint32_t(faceIndex) >= faceCount) faceIndex = 0;
        face = uint32BEAt(12 + 4 * int64_t(faceIndex), &ok);
    }
    if (!ok) return;

    openTypeCff = uint32BEAt(face, &ok) == kTagOtto;
    int n = uint16BEAt(face + 4, &ok);
    // A directory that does not fit would fail its reads below anyway.
    if (!ok || !hasRange(face + 12, 16 * int64_t(n))) return;
    tables = static_cast<TrueTypeTable *>(tavro::TryAllocArray(n, sizeof(TrueTypeTable)));
    if (!tables) return;
    for (int i = 0; i < n; ++i) {
        int64_t rec = face + 12 + 16 * int64_t(i);
        TrueTypeTable t;
        t.tag = uint32BEAt(rec, &ok);
        t.checksum = uint32BEAt(rec + 4, &ok);
        t.offset = uint32BEAt(rec + 8, &ok);
        t.length = uint32BEAt(rec + 12, &ok);
        if (!ok) return;
        if (uint64_t(t.offset) + t.length <= uint64_t(length)) tables[tableCount++] = t;
    }

    static const char *const kRequired[] = {"head", "hhea", "maxp", "hmtx"};
    for (const char *tag : kRequired)
        if (findTable(tag) < 0) return;
    if (openTypeCff) {
        if (findTable("CFF ") < 0) return;
    } else if (findTable("loca") < 0 || findTable("glyf") < 0) {
        return;
    }

    int cmapTable = findTable("cmap");
    if (cmapTable >= 0) {
        int64_t cmap = tables[cmapTable].offset;
        int count = uint16BEAt(cmap + 2, &ok);
        if (!ok || !hasRange(cmap + 4, 8 * int64_t(count))) return;
        cmaps = static_cast<TrueTypeCmap *>(tavro::TryAllocArray(count, sizeof(TrueTypeCmap)));
        if (!cmaps) return;
        for (int j = 0; j < count; ++j) {
            int64_t rec = cmap + 4 + 8 * int64_t(j);
            TrueTypeCmap &c = cmaps[j];
            c.platform = uint16BEAt(rec, &ok);
            c.encoding = uint16BEAt(rec + 2, &ok);
            c.offset = cmap + uint32BEAt(rec + 4, &ok);
            c.format = uint16BEAt(c.offset, &ok);
            c.length = uint16BEAt(c.offset + 2, &ok);
            if (!ok) return;
        }
        cmapCount = count;
    }

    int64_t maxp = tables[findTable("maxp")].offset;
    int64_t head = tables[findTable("head")].offset;
    glyphCount = uint16BEAt(maxp + 4, &ok);
    for (int i = 0; i < 4; ++i) bbox[i] = int16BEAt(head + 36 + 2 * i, &ok);
    locaFormat = int16BEAt(head + 50, &ok);
    if (!ok) return;

    if (!openTypeCff) {
        const TrueTypeTable &loca = tables[findTable("loca")];
        int entrySize = locaFormat != 0 ? 4 : 2;
        int64_t entries = loca.length / entrySize;
        // A short loca table bounds the glyphs that can be found.
        if (entries < int64_t(glyphCount) + 1) glyphCount = entries > 0 ? int(entries - 1) : 0;
        if (entries > int64_t(glyphCount) + 1) entries = int64_t(glyphCount) + 1;
        for (int64_t i = 0; i < entries; ++i) {
            int64_t v = entrySize == 4 ? int64_t(int32_t(uint32BEAt(loca.offset + 4 * i, &ok)))
                                       : uint16BEAt(loca.offset + 2 * i, &ok);
            if (!ok || v < 0 || v > length) return;
        }
    }
    parsedOk = true;
}

int FontProgTrueType::findTable(const char *tag) const {
    uint32_t t = makeTag(tag);
    for (int i = 0; i < tableCount; ++i)
        if (tables[i].tag == t) return i;
    return -1;
}

int FontProgTrueType::mapCodeToGid(int i, int code) const {
    if (i < 0 || i >= cmapCount) return 0;
    const TrueTypeCmap &c = cmaps[i];
    int64_t pos = c.offset;
    bool ok = true;
    int gid = 0;
    switch (c.format) {
        case 0:
            if (code < 0 || code >= c.length - 6) return 0;
            gid = byteAt(pos + 6 + code, &ok);
            break;
        case 4: {
            int64_t segCount = uint16BEAt(pos + 6, &ok) / 2;
            if (!ok || segCount == 0) return 0;
            if (uint16BEAt(pos + 14 + 2 * (segCount - 1), &ok) < code) return 0;
            int64_t low = -1, high = segCount - 1;
            while (high - low > 1 && ok) {
                int64_t mid = (low + high) / 2;
                if (uint16BEAt(pos + 14 + 2 * mid, &ok) < code)
                    low = mid;
                else
                    high = mid;
            }
            int64_t s = high;
            int start = uint16BEAt(pos + 16 + 2 * segCount + 2 * s, &ok);
            int delta = uint16BEAt(pos + 16 + 4 * segCount + 2 * s, &ok);
            int rangeOffset = uint16BEAt(pos + 16 + 6 * segCount + 2 * s, &ok);
            if (!ok || code < start) return 0;
            if (rangeOffset == 0) {
                gid = (code + delta) & 0xFFFF;
            } else {
                int v = uint16BEAt(pos + 16 + 6 * segCount + 2 * s + rangeOffset + 2 * int64_t(code - start), &ok);
                gid = v != 0 ? (v + delta) & 0xFFFF : 0;
            }
            break;
        }
        case 6: {
            int first = uint16BEAt(pos + 6, &ok);
            int count = uint16BEAt(pos + 8, &ok);
            if (!ok || code < first || code >= first + count) return 0;
            gid = uint16BEAt(pos + 10 + 2 * int64_t(code - first), &ok);
            break;
        }
        case 12:
        case 13: {
            // Groups of {first code, last code, glyph}, sorted by code: 12
            // counts the glyph up through the group, 13 gives every code of
            // the group the same glyph.
            constexpr int64_t kHeaderSize = 16, kGroupSize = 12;
            const int64_t groups = uint32BEAt(pos + 12, &ok);
            if (!ok || code < 0 || !hasRange(pos + kHeaderSize, groups * kGroupSize)) return 0;
            int64_t low = 0, high = groups - 1;
            const uint32_t u = uint32_t(code);
            while (low <= high) {
                const int64_t mid = low + (high - low) / 2;
                const int64_t g = pos + kHeaderSize + mid * kGroupSize;
                const uint32_t first = uint32BEAt(g, &ok), last = uint32BEAt(g + 4, &ok);
                if (!ok) return 0;
                if (u < first) {
                    high = mid - 1;
                } else if (u > last) {
                    low = mid + 1;
                } else {
                    const uint32_t glyph = uint32BEAt(g + 8, &ok) + (c.format == 12 ? u - first : 0);
                    // Glyph indices are 16-bit.
                    return ok && glyph <= 0xFFFF ? int(glyph) : 0;
                }
            }
            return 0;
        }
        default: return 0;
    }
    return ok ? gid : 0;
}

void FontProgTrueType::parsePostTable(const char *const *wantedNames, int wantedCount) {
    if (nameToGid) return;
    int postTable = findTable("post");
    if (postTable < 0) return;
    int64_t post = tables[postTable].offset;
    bool ok = true;
    uint32_t version = uint32BEAt(post, &ok);
    if (!ok) return;
    if (version == 0x00010000) {
        nameToGid = std::make_unique<StrHash>(true, 2 * tavro::fonttables::kMacGlyphNameCount);
        for (int i = 0; i < tavro::fonttables::kMacGlyphNameCount; ++i)
            setName(nameToGid.get(), DynString::fromCStr(tavro::fonttables::kMacGlyphNames[i]), i);
    } else if (version == 0x00020000 || version == 0x00028000) {
        if (!parsePostNames(post, version, wantedNames, wantedCount)) {
            nameToGid.reset();
        }
    }
}

// The names of post versions 2.0 and 2.5; false when a read fails.
bool FontProgTrueType::parsePostNames(int64_t post, uint32_t version, const char *const *wantedNames, int wantedCount) {
    using tavro::fonttables::kMacGlyphNameCount;
    using tavro::fonttables::kMacGlyphNames;
    bool ok = true;

    if (version == 0x00028000) {
        nameToGid = std::make_unique<StrHash>(true, 2 * glyphCount + 1);
        for (int i = 0; i < glyphCount; ++i) {
            int off = byteAt(post + 34 + i, &ok);
            if (!ok) return false;
            int index = i + (off >= 0x80 ? off - 0x100 : off);
            if (index >= 0 && index < kMacGlyphNameCount)
                setName(nameToGid.get(), DynString::fromCStr(kMacGlyphNames[index]), i);
        }
        return true;
    }

    int storedCount = uint16BEAt(post + 32, &ok);
    if (!ok) return false;
    int n = storedCount < glyphCount ? storedCount : glyphCount;
    std::vector<int> indices(static_cast<size_t>(n));
    int maxExtra = -1;
    for (int i = 0; i < n; ++i) {
        indices[i] = uint16BEAt(post + 34 + 2 * int64_t(i), &ok);
        if (!ok) return false;
        if (indices[i] - kMacGlyphNameCount > maxExtra) maxExtra = indices[i] - kMacGlyphNameCount;
    }

    // Positions of the length-prefixed extra names, found in one walk. The
    // names follow the full stored index array, even when fewer glyphs exist.
    std::vector<int64_t> extraPos;
    bool walkReadFailed = false;
    int64_t pos = post + 34 + 2 * int64_t(storedCount);
    while (int(extraPos.size()) <= maxExtra) {
        bool lenOk = true;
        int len = byteAt(pos, &lenOk);
        if (!lenOk) {
            walkReadFailed = true;
            break;
        }
        if (!hasRange(pos + 1, len)) break;
        extraPos.push_back(pos);
        pos += 1 + len;
    }

    std::unique_ptr<StrHash> wanted;
    if (n > 1000 && wantedNames) {
        wanted = std::make_unique<StrHash>(true, 2 * wantedCount + 1);
        for (int i = 0; i < wantedCount; ++i)
            if (wantedNames[i] && wantedNames[i][0]) wanted->add(DynString::fromCStr(wantedNames[i]), gidValue(1));
    }

    nameToGid = std::make_unique<StrHash>(true, 2 * n + 1);
    bool result = true;
    for (int i = 0; i < n; ++i) {
        int index = indices[i];
        if (index < kMacGlyphNameCount) {
            setName(nameToGid.get(), DynString::fromCStr(kMacGlyphNames[index]), i);
            continue;
        }
        int k = index - kMacGlyphNameCount;
        if (k >= int(extraPos.size())) {
            if (walkReadFailed) {
                result = false;
                break;
            }
            continue;
        }
        int64_t p = extraPos[k];
        tavro::DynStringPtr name(DynString::fromBytes(data + p + 1, data[p]));
        if (wanted && !wanted->lookup(name.get())) continue;
        setName(nameToGid.get(), name.release(), i);
    }
    return result;
}

int FontProgTrueType::glyphIndexOfName(const char *name) const {
    if (!nameToGid) return 0;
    return static_cast<int>(reinterpret_cast<intptr_t>(nameToGid->lookupCStr(name)));
}

bool FontProgTrueType::getCffBlock(const uint8_t **start, int *len) const {
    if (!openTypeCff) return false;
    int i = findTable("CFF ");
    if (i < 0 || !hasRange(tables[i].offset, tables[i].length)) return false;
    *start = data + tables[i].offset;
    *len = static_cast<int>(tables[i].length);
    return true;
}
