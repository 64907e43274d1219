#include "content/font/TrueTypeNameTable.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "content/font/FontFileOpen.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineFiles.h"
#include "core/TextString.h"
#include "core/WideText.h"

namespace {

constexpr uint32_t kCollectionTag = 0x74746366;  // "ttcf"
constexpr uint32_t kNameTag = 0x6E616D65;        // "name"
constexpr int kTableRecordSize = 16;
constexpr int kNameRecordSize = 12;
constexpr int kEnglishUS = 1033;
// sfnt tables count in a 16-bit field; the name table is read whole, and
// real ones are a few kilobytes (large CJK families a few hundred).
constexpr uint32_t kMaxNameTableBytes = 16u << 20;

struct FileCloser {
    void operator()(FILE *f) const { fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

bool ReadAt(FILE *f, long pos, void *out, size_t n) { return fseek(f, pos, SEEK_SET) == 0 && fread(out, 1, n, f) == n; }

uint32_t Be32(const uint8_t *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
int Be16(const uint8_t *p) { return p[0] << 8 | p[1]; }

}  // namespace

TrueTypeNameTable *ReadTrueTypeNameTable(const char *path, int faceIndex) {
    if (!path || faceIndex < 0) return nullptr;
    FilePtr f(tavro::OpenFontFile(path));
    if (!f) return nullptr;
    uint8_t head[12];
    if (!ReadAt(f.get(), 0, head, sizeof head)) return nullptr;
    long faceOffset = 0;
    if (Be32(head) == kCollectionTag) {
        const uint32_t count = Be32(head + 8);
        uint8_t offset[4];
        if (uint32_t(faceIndex) >= count || !ReadAt(f.get(), 12 + 4L * faceIndex, offset, 4)) return nullptr;
        faceOffset = long(Be32(offset));
        if (!ReadAt(f.get(), faceOffset, head, sizeof head)) return nullptr;
    } else if (faceIndex != 0) {
        return nullptr;
    }
    // The whole table directory in one read (at most 65535 records, 1 MiB):
    // a seek per record costs a system call and a buffer refill each, which
    // the start-up scan of every installed face pays many times over.
    // A directory cut short by the end of the file keeps its whole records.
    std::vector<uint8_t> directory(size_t(Be16(head + 4)) * kTableRecordSize);
    if (fseek(f.get(), faceOffset + 12, SEEK_SET) != 0) return nullptr;
    const int tableCount = int(fread(directory.data(), 1, directory.size(), f.get()) / kTableRecordSize);
    for (int i = 0; i < tableCount; ++i) {
        const uint8_t *rec = directory.data() + size_t(i) * kTableRecordSize;
        if (Be32(rec) != kNameTag) continue;
        const uint32_t offset = Be32(rec + 8), length = Be32(rec + 12);
        if (length == 0 || length > kMaxNameTableBytes) return nullptr;
        auto table = std::make_unique<TrueTypeNameTable>();
        table->bytes.resize(length);
        if (!ReadAt(f.get(), long(offset), table->bytes.data(), length)) return nullptr;
        return table.release();
    }
    return nullptr;
}

DynString *GetTrueTypeNameRecord(const TrueTypeNameTable *table, int platform, int encoding, int language, int nameId) {
    if (!table || table->bytes.size() < 6) return nullptr;
    const uint8_t *b = table->bytes.data();
    const size_t size = table->bytes.size();
    const int count = Be16(b + 2);
    const size_t strings = size_t(Be16(b + 4));
    for (int i = 0; i < count; ++i) {
        const size_t at = 6 + size_t(i) * kNameRecordSize;
        if (at + kNameRecordSize > size) break;
        const uint8_t *r = b + at;
        if (Be16(r) != platform || Be16(r + 2) != encoding || Be16(r + 4) != language || Be16(r + 6) != nameId)
            continue;
        const size_t length = size_t(Be16(r + 8)), start = strings + size_t(Be16(r + 10));
        if (start + length > size) return nullptr;
        DynString *s = new DynString();
        if (platform == 0 || (platform == 3 && encoding == 1)) s->appendBytes("\xFE\xFF", 2);
        s->appendBytes(b + start, int(length));
        return s;
    }
    return nullptr;
}

DynString *GetTrueTypeFontName(const TrueTypeNameTable *table) {
    constexpr int kPostScriptNameId = 6;
    if (const tavro::DynStringPtr wide{GetTrueTypeNameRecord(table, 3, 1, kEnglishUS, kPostScriptNameId)}) {
        DynString *narrow = new DynString();
        for (int i = 3; i < wide->getLength(); i += 2) narrow->appendChar(wide->getChar(i));
        return narrow;
    }
    return GetTrueTypeNameRecord(table, 1, 0, 0, kPostScriptNameId);
}

void FreeTableBuffer(TrueTypeNameTable *table) { delete table; }

DynString *GetFontNameRecordUtf8(const TrueTypeNameTable *table, int language, int nameId) {
    tavro::DynStringPtr raw(language ? GetTrueTypeNameRecord(table, 3, 1, language, nameId) : nullptr);
    if (!raw) raw.reset(GetTrueTypeNameRecord(table, 1, 0, 0, nameId));
    if (!raw) raw.reset(GetTrueTypeNameRecord(table, 3, 1, kEnglishUS, nameId));
    if (!raw) return nullptr;
    return raw->hasUtf16BEMark() ? TextStringToUtf8(raw.get()) : LocalTextToUtf8(raw->getCString());
}
