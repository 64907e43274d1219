#include "writer/TrueTypeSubset.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kCollectionTag = 0x74746366;  // 'ttcf'
constexpr uint32_t kTrueTypeVersion = 0x00010000;
constexpr uint32_t kTrueTypeVersion2 = 0x00020000;
constexpr uint32_t kChecksumMagic = 0xB1B0AFBA;
// Offset of checkSumAdjustment in 'head', and of indexToLocFormat.
constexpr uint32_t kHeadAdjustment = 8;
constexpr uint32_t kHeadLocFormat = 50;
constexpr int kMaxComponents = 1024;
// fsType bits.
constexpr uint32_t kFsRestricted = 0x0002;
constexpr uint32_t kFsNoSubsetting = 0x0100;
constexpr uint32_t kFsBitmapOnly = 0x0200;

enum ComponentFlags : uint32_t {
    argsAreWords = 0x1,
    haveScale = 0x8,
    moreComponents = 0x20,
    haveXYScale = 0x40,
    haveTwoByTwo = 0x80,
};

void PutU16(std::string &s, uint32_t v) {
    s.push_back(char(v >> 8));
    s.push_back(char(v));
}

void PutU32(std::string &s, uint32_t v) {
    PutU16(s, v >> 16);
    PutU16(s, v & 0xffff);
}

void SetU32(std::string &s, size_t at, uint32_t v) {
    s[at] = char(v >> 24);
    s[at + 1] = char(v >> 16);
    s[at + 2] = char(v >> 8);
    s[at + 3] = char(v);
}

void PadTo4(std::string &s) {
    while (s.size() % 4) s.push_back(0);
}

// The sum of the big-endian words, a last partial word filled with zeros.
uint32_t Checksum(const std::string &data) {
    uint32_t sum = 0;
    for (size_t i = 0; i < data.size(); i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < data.size() ? uint8_t(data[i + k]) : 0);
        sum += word;
    }
    return sum;
}

std::string ReadAll(RandomAccessFileOrArray &r) {
    std::string out(size_t(r.getLength()), 0);
    r.seek(0);
    const int n = r.read(reinterpret_cast<uint8_t *>(out.data()), int(out.size()));
    out.resize(size_t(std::max(n, 0)));
    return out;
}

}  // namespace

bool IntValueHash::lookup(int32_t key, int32_t *value) const {
    auto it = map.find(key);
    if (it == map.end()) return false;
    if (value) *value = it->second;
    return true;
}

// ---------------------------------------------------------------------------
// Directory

TrueTypeTables::TrueTypeTables(const char *path, int faceIndex)
    : file(std::make_unique<RandomAccessFileOrArray>(path)) {
    RandomAccessFileOrArray &f = *file;
    uint32_t tag = f.readU32();
    int64_t tableStart = 0;
    if (tag == kCollectionTag) {
        f.readU32();  // version
        const uint32_t count = f.readU32();
        if (faceIndex < 0 || uint32_t(faceIndex) >= count) faceIndex = 0;
        f.skip(int64_t(faceIndex) * 4);
        tableStart = f.readU32();
        f.seek(tableStart);
        tag = f.readU32();
    }
    if (tag != kTrueTypeVersion && tag != kTrueTypeVersion2) return;
    const uint32_t count = f.readU16();
    f.seek(tableStart + 12);
    for (uint32_t i = 0; i < count && f.getPosition() + 16 <= f.getLength(); ++i) {
        char name[5] = {};
        for (int k = 0; k < 4; ++k) name[k] = char(f.readByte());
        Int3 entry;
        entry.checksum = f.readU32();
        entry.offset = f.readU32();
        entry.length = f.readU32();
        // A table outside the file counts as missing.
        if (int64_t(entry.offset) + entry.length > f.getLength()) continue;
        tables.emplace(name, std::move(entry));
    }
}

Int3 *TrueTypeTables::findTable(const char *tag) {
    auto it = tables.find(tag);
    return it == tables.end() ? nullptr : &it->second;
}

Int3 *TrueTypeTables::getTable(const char *tag) {
    Int3 *t = findTable(tag);
    if (t && !t->reader) t->reader = std::make_unique<RandomAccessFileOrArray>(*file, t->offset, t->length);
    return t;
}

TrueTypeEmbedding GetTrueTypeEmbedding(TrueTypeTables *tables) {
    TrueTypeEmbedding rights;
    Int3 *os2 = tables->getTable("OS/2");
    if (!os2 || os2->length < 10) return rights;
    os2->reader->seek(8);
    const uint32_t fsType = os2->reader->readU16();
    rights.mayEmbed = (fsType & 0xf) != kFsRestricted;
    rights.maySubset = !(fsType & kFsNoSubsetting);
    rights.bitmapOnly = (fsType & kFsBitmapOnly) != 0;
    return rights;
}

// ---------------------------------------------------------------------------
// Subsetting

uint32_t TrueTypeFontSubSet::SeekTable(const char *tag, uint32_t offset) {
    currentTable = tables->getTable(tag);
    current = currentTable ? currentTable->reader.get() : nullptr;
    if (!current) return 0;
    current->seek(offset);
    return currentTable->length;
}

void TrueTypeFontSubSet::AddGlyph(int glyph, int32_t value) {
    const int32_t g = glyph & 0xffff;
    if (glyphSet.lookup(g, nullptr)) return;
    glyphSet.add(g, value);
    glyphList.push_back(uint16_t(g));
}

void TrueTypeFontSubSet::ReadHeadAndLoca() {
    if (haveLoca || !SeekTable("head", kHeadLocFormat)) return;
    shortOffsets = current->readS16() == 0;
    const uint32_t length = SeekTable("loca", 0);
    if (length == 0) return;
    const uint32_t entries = shortOffsets ? length / 2 : length / 4;
    loca.assign(entries, 0);
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t v = shortOffsets ? current->readU16() * 2 : current->readU32();
        loca[i] = v;
        if (i > 0 && v < loca[i - 1]) break;  // the rest stays 0
    }
    haveLoca = true;
}

void TrueTypeFontSubSet::CollectComposites() {
    const uint32_t glyfLength = SeekTable("glyf", 0);
    if (!haveLoca || glyfLength == 0 || loca.size() < 2) return;
    if (!glyphSet.lookup(0, nullptr)) AddGlyph(0, 0);
    const size_t glyphCount = loca.size() - 1;
    // A font that may not be subset is embedded with all its glyphs.
    if (!GetTrueTypeEmbedding(tables).maySubset) {
        for (size_t g = 0; g < glyphCount; ++g) AddGlyph(int(g), 0);
    }
    for (size_t i = 0; i < glyphList.size(); ++i) {
        const uint32_t g = glyphList[i];
        if (g >= glyphCount) continue;
        const uint32_t begin = loca[g], end = loca[g + 1];
        if (end <= begin || end > glyfLength || end - begin < 10) continue;
        SeekTable("glyf", begin);
        if (current->readS16() >= 0) continue;  // a simple glyph
        current->skip(8);
        for (int k = 0; k < kMaxComponents && current->getPosition() + 4 <= int64_t(end); ++k) {
            const uint32_t flags = current->readU16();
            const uint32_t component = current->readU16();
            if (component < glyphCount) AddGlyph(int(component), 0);
            int64_t skip = (flags & argsAreWords) ? 4 : 2;
            if (flags & haveScale) {
                skip += 2;
            } else if (flags & haveXYScale) {
                skip += 4;
            } else if (flags & haveTwoByTwo) {
                skip += 8;
            }
            current->skip(skip);
            if (!(flags & moreComponents)) break;
        }
    }
}

void TrueTypeFontSubSet::BuildGlyf() {
    std::sort(glyphList.begin(), glyphList.end());
    const uint32_t glyfLength = SeekTable("glyf", 0);
    if (!haveLoca || loca.empty()) return;
    const size_t glyphCount = loca.size() - 1;
    auto glyphLength = [&](uint32_t g) -> uint32_t {
        if (g >= glyphCount || loca[g + 1] <= loca[g] || loca[g + 1] > glyfLength) return 0;
        return loca[g + 1] - loca[g];
    };
    newGlyf.clear();
    newLoca.clear();
    size_t next = 0;
    for (size_t j = 0; j < loca.size(); ++j) {
        const uint32_t p = uint32_t(newGlyf.size());
        if (shortOffsets) {
            PutU16(newLoca, p / 2);
        } else {
            PutU32(newLoca, p);
        }
        while (next < glyphList.size() && glyphList[next] < j) ++next;
        if (next < glyphList.size() && glyphList[next] == j) {
            const uint32_t n = glyphLength(uint32_t(j));
            if (n > 0) {
                std::string bytes(n, 0);
                SeekTable("glyf", loca[j]);
                current->read(reinterpret_cast<uint8_t *>(bytes.data()), int(n));
                newGlyf += bytes;
                // Short offsets count words: glyphs stay on even offsets.
                if (shortOffsets && newGlyf.size() % 2) newGlyf.push_back(0);
            }
        }
    }
    PadTo4(newGlyf);
}

int TrueTypeFontSubSet::BuildName(const char *fontName) {
    nameBuilt = false;
    const uint32_t length = fontName ? SeekTable("name", 0) : 0;
    if (length < 6) return 0;
    const uint32_t format = current->readU16();
    const uint32_t count = current->readU16();
    const uint32_t stringOffset = current->readU16();
    if (length < count * 12 + 6) return 0;
    struct Record {
        uint32_t platform, encoding, language, nameId;
        std::string text;
    };
    std::vector<Record> records;
    for (uint32_t i = 0; i < count; ++i) {
        SeekTable("name", 6 + i * 12);
        Record r;
        r.platform = current->readU16();
        r.encoding = current->readU16();
        r.language = current->readU16();
        r.nameId = current->readU16();
        const uint32_t n = current->readU16();
        const uint32_t at = stringOffset + current->readU16();
        if (at >= count * 12 + 6 && at + n <= length) {
            r.text.assign(n, 0);
            SeekTable("name", at);
            current->read(reinterpret_cast<uint8_t *>(r.text.data()), int(n));
        }
        if (r.nameId > 7 || (r.platform == 3 && r.encoding == 1 && r.language != 0x409)) continue;
        records.push_back(std::move(r));
    }
    const std::string name = fontName;
    std::string wide;
    for (char c : name) {
        wide.push_back(0);
        wide.push_back(c);
    }
    std::vector<Record> out;
    for (uint32_t id : {3u, 4u, 6u}) {
        const bool present = std::any_of(records.begin(), records.end(), [&](const Record &r) {
            return r.platform == 1 && r.encoding == 0 && r.language == 0 && r.nameId == id;
        });
        if (!present) out.push_back({1, 0, 0, id, name});
    }
    for (Record &r : records) {
        if (r.nameId == 1 || r.nameId == 3 || r.nameId == 4 || r.nameId == 6)
            r.text = (r.platform == 0 || r.platform == 3) ? wide : name;
        if (!r.text.empty()) out.push_back(std::move(r));
    }
    std::string head, strings;
    PutU16(head, format);
    PutU16(head, uint32_t(out.size()));
    PutU16(head, uint32_t(6 + 12 * out.size()));
    for (const Record &r : out) {
        for (uint32_t v :
             {r.platform, r.encoding, r.language, r.nameId, uint32_t(r.text.size()), uint32_t(strings.size())})
            PutU16(head, v);
        strings += r.text;
    }
    newName = head + strings;
    PadTo4(newName);
    nameBuilt = true;
    return 1;
}

std::string TrueTypeFontSubSet::WriteFont() {
    if (!haveLoca || newLoca.empty() || !tables->findTable("head") || !tables->findTable("glyf")) return std::string();
    // Outlines of a font whose licence forbids it, or allows only bitmaps,
    // are never embedded.
    const TrueTypeEmbedding rights = GetTrueTypeEmbedding(tables);
    if (!rights.mayEmbed || rights.bitmapOnly) return std::string();
    static const char *const kTables[] = {"cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca",
                                          "maxp", "OS/2", "name", "post", "prep", "kern"};
    struct Out {
        const char *tag;
        std::string data;
    };
    std::vector<Out> written;
    for (const char *tag : kTables) {
        if (std::strcmp(tag, "glyf") == 0) {
            written.push_back({tag, newGlyf});
        } else if (std::strcmp(tag, "loca") == 0) {
            written.push_back({tag, newLoca});
        } else if (std::strcmp(tag, "name") == 0 && nameBuilt) {
            written.push_back({tag, newName});
        } else if (Int3 *t = tables->getTable(tag); t && t->length > 0) {
            written.push_back({tag, ReadAll(*t->reader)});
        }
    }
    const uint32_t numTables = uint32_t(written.size());
    uint32_t e = 0;
    while ((2u << e) <= numTables) ++e;
    std::string font;
    PutU32(font, kTrueTypeVersion);
    PutU16(font, numTables);
    PutU16(font, 16u << e);
    PutU16(font, e);
    PutU16(font, numTables * 16 - (16u << e));
    uint32_t offset = 12 + 16 * numTables;
    size_t headAt = 0;
    for (Out &t : written) {
        if (std::strcmp(t.tag, "head") == 0 && t.data.size() >= kHeadAdjustment + 4) SetU32(t.data, kHeadAdjustment, 0);
        font.append(t.tag, 4);
        PutU32(font, Checksum(t.data));
        PutU32(font, offset);
        PutU32(font, uint32_t(t.data.size()));
        offset += (uint32_t(t.data.size()) + 3) & ~3u;
    }
    for (Out &t : written) {
        if (std::strcmp(t.tag, "head") == 0) headAt = font.size();
        font += t.data;
        PadTo4(font);
    }
    // The whole font sums to the magic number.
    if (headAt) SetU32(font, headAt + kHeadAdjustment, kChecksumMagic - Checksum(font));
    return font;
}
