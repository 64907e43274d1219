#include "content/font/SfntFaceFlags.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "content/font/FontFileOpen.h"

namespace {

// PDF font descriptor flags.
constexpr int kFixedPitch = 0x1, kSerif = 0x2, kSymbolic = 0x4, kScript = 0x8, kNonsymbolic = 0x20;
constexpr int kItalic = 0x40, kForceBold = 0x40000;
// OS/2 family classes: the serif ones, script and symbolic.
constexpr int kScriptClass = 10, kSymbolicClass = 12;
// PANOSE bytes: the serif style and the proportion (9: monospaced).
constexpr int kPanoseSerifStyle = 1, kPanoseProportion = 3, kPanoseMonospaced = 9;
// fsSelection bits FreeType reads as italic (italic, oblique) and bold.
constexpr unsigned kSelectItalic = 1u << 0, kSelectBold = 1u << 5, kSelectOblique = 1u << 9;

bool SerifClass(int familyClass) {
    return (familyClass >= 1 && familyClass <= 5) || familyClass == 7 || familyClass == 9;
}

// The flags from the fields both readings give.
int FlagsFrom(bool fixedWidth, bool italic, bool bold, bool hasOs2, int familyClass, const uint8_t *panose) {
    int flags = 0;
    if (fixedWidth) flags |= kFixedPitch;
    if (italic) flags |= kItalic;
    if (bold) flags |= kForceBold;
    if (hasOs2) {
        if (SerifClass(familyClass)) flags |= kSerif;
        if (familyClass == kScriptClass) flags |= kScript;
        flags |= familyClass == kSymbolicClass ? kSymbolic : kNonsymbolic;
        if (panose[kPanoseProportion] == kPanoseMonospaced) flags |= kFixedPitch;
        switch (panose[kPanoseSerifStyle]) {
            case 11:
            case 12:
            case 13:
            case 15: flags &= ~kSerif; break;
            default: flags |= kSerif; break;
        }
    }
    return flags;
}

constexpr uint32_t Tag(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}
uint32_t Be32(const uint8_t *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
unsigned Be16(const uint8_t *p) { return unsigned(p[0]) << 8 | p[1]; }

struct FileCloser {
    void operator()(FILE *f) const { fclose(f); }
};

bool ReadAt(FILE *f, uint32_t offset, uint8_t *out, size_t n) {
    return fseek(f, long(offset), SEEK_SET) == 0 && fread(out, 1, n, f) == n;
}

// A collection lists at most this many faces, a face at most this many
// tables: far beyond real fonts, so that a damaged header reads no more.
constexpr uint32_t kMaxFaces = 1u << 16;
constexpr unsigned kMaxTables = 1024;
constexpr size_t kTableRecord = 16;
// Bytes FreeType reads of an OS/2 table of each version, and of post.
constexpr uint32_t kOs2Version0 = 78, kOs2Version1 = 86, kOs2Version2 = 96, kOs2Version5 = 100;
constexpr uint32_t kPostHeader = 32;
// Offsets in the OS/2 table (family class, PANOSE, fsSelection) and post.
constexpr size_t kOs2FamilyClass = 30, kOs2Panose = 32, kOs2Selection = 62, kPostFixedPitch = 12;
constexpr unsigned kMissingOs2Version = 0xFFFF;

uint32_t Os2BytesFor(unsigned version) {
    return version >= 5 ? kOs2Version5 : version >= 2 ? kOs2Version2 : version >= 1 ? kOs2Version1 : kOs2Version0;
}

}  // namespace

namespace tavro {

int FaceFlagsOf(FT_Face face) {
    const TT_OS2 *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const bool hasOs2 = os2 && os2->version != kMissingOs2Version;
    return FlagsFrom(FT_IS_FIXED_WIDTH(face), (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0,
                     (face->style_flags & FT_STYLE_FLAG_BOLD) != 0, hasOs2,
                     hasOs2 ? (os2->sFamilyClass >> 8) & 0xFF : 0, hasOs2 ? os2->panose : nullptr);
}

std::optional<int> SfntTableFaceFlags(const std::string &path, int faceIndex) {
    std::unique_ptr<FILE, FileCloser> file(OpenFontFile(path.c_str()));
    if (!file || faceIndex < 0) return std::nullopt;
    FILE *f = file.get();
    uint8_t header[12];
    if (!ReadAt(f, 0, header, sizeof header)) return std::nullopt;
    uint32_t faceOffset = 0;
    if (Be32(header) == Tag('t', 't', 'c', 'f')) {
        const uint32_t faces = Be32(header + 8);
        uint8_t entry[4];
        if (faces > kMaxFaces || uint32_t(faceIndex) >= faces || !ReadAt(f, 12 + 4 * uint32_t(faceIndex), entry, 4))
            return std::nullopt;
        faceOffset = Be32(entry);
        if (!ReadAt(f, faceOffset, header, sizeof header)) return std::nullopt;
    } else if (faceIndex != 0) {
        return std::nullopt;
    }
    const uint32_t version = Be32(header);
    if (version != 0x00010000 && version != Tag('O', 'T', 'T', 'O')) return std::nullopt;
    const unsigned tables = Be16(header + 4);
    if (tables == 0 || tables > kMaxTables) return std::nullopt;
    std::vector<uint8_t> records(tables * kTableRecord);
    if (!ReadAt(f, faceOffset + 12, records.data(), records.size())) return std::nullopt;
    uint32_t os2At = 0, os2Length = 0, postAt = 0, postLength = 0;
    bool outlines = false, os2 = false, post = false, variable = false;
    for (unsigned i = 0; i < tables; ++i) {
        const uint8_t *r = records.data() + i * kTableRecord;
        const uint32_t tag = Be32(r), at = Be32(r + 8), length = Be32(r + 12);
        if (tag == Tag('g', 'l', 'y', 'f') || tag == Tag('C', 'F', 'F', ' ')) outlines = true;
        if (tag == Tag('f', 'v', 'a', 'r') || tag == Tag('C', 'F', 'F', '2')) variable = true;
        if (tag == Tag('O', 'S', '/', '2')) os2 = true, os2At = at, os2Length = length;
        if (tag == Tag('p', 'o', 's', 't')) post = true, postAt = at, postLength = length;
    }
    // Whatever FreeType might read otherwise (a missing or short table, a
    // bitmap or variable font) is left to FreeType.
    if (!outlines || variable || !os2 || !post || os2Length < kOs2Version0 || postLength < kPostHeader)
        return std::nullopt;
    uint8_t os2Bytes[kOs2Version0], postBytes[kPostHeader];
    if (!ReadAt(f, os2At, os2Bytes, sizeof os2Bytes) || !ReadAt(f, postAt, postBytes, sizeof postBytes))
        return std::nullopt;
    const unsigned os2Version = Be16(os2Bytes);
    if (os2Version == kMissingOs2Version || os2Length < Os2BytesFor(os2Version)) return std::nullopt;
    const unsigned selection = Be16(os2Bytes + kOs2Selection);
    return FlagsFrom(Be32(postBytes + kPostFixedPitch) != 0, (selection & (kSelectItalic | kSelectOblique)) != 0,
                     (selection & kSelectBold) != 0, true, (Be16(os2Bytes + kOs2FamilyClass) >> 8) & 0xFF,
                     os2Bytes + kOs2Panose);
}

}  // namespace tavro
