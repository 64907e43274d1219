#include "writer/TrueTypeNames.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/DynString.h"

namespace {

constexpr uint32_t kCollectionTag = 0x74746366;  // 'ttcf'
constexpr uint32_t kNameTag = 0x6e616d65;        // 'name'
// Name tables are small; a bigger one is damage.
constexpr uint32_t kMaxNameTable = 16 << 20;
constexpr int kPostScriptName = 6;

struct NameRecord {
    uint32_t platform, encoding, language, nameId, length, at;
};

// Calls f for each record whose string lies inside the table.
template <class F>
void ForEachRecord(const TableBuffer *table, F f) {
    if (!table) return;
    RandomAccessFileOrArray r(table);
    r.readU16();  // format
    const uint32_t count = r.readU16();
    const uint32_t stringOffset = r.readU16();
    const int64_t headerEnd = int64_t(count) * 12 + 6;
    if (count == 0 || table->length < headerEnd) return;
    for (uint32_t i = 0; i < count; ++i) {
        NameRecord rec;
        rec.platform = r.readU16();
        rec.encoding = r.readU16();
        rec.language = r.readU16();
        rec.nameId = r.readU16();
        rec.length = r.readU16();
        rec.at = stringOffset + r.readU16();
        if (rec.length == 0 || rec.at < headerEnd || int64_t(rec.at) + rec.length > table->length) continue;
        f(rec);
    }
}

}  // namespace

TableBuffer *ReadTrueTypeNameTable(const char *path, int faceIndex) {
    RandomAccessFileOrArray f(path);
    if (!f.isOpen() || f.getLength() == 0) return nullptr;
    int64_t start = 0;
    if (f.readU32() == kCollectionTag) {
        f.readU32();
        const uint32_t count = f.readU32();
        if (faceIndex > 0 && uint32_t(faceIndex) < count) f.skip(int64_t(faceIndex) * 4);
        start = f.readU32();
    }
    f.seek(start + 4);
    const uint32_t tables = f.readU16();
    f.seek(start + 12);
    for (uint32_t i = 0; i < tables && f.getPosition() + 16 <= f.getLength(); ++i) {
        const uint32_t tag = f.readU32();
        f.readU32();
        const uint32_t offset = f.readU32();
        const uint32_t length = f.readU32();
        if (tag != kNameTag) continue;
        if (length > kMaxNameTable || int64_t(offset) + length > f.getLength()) return nullptr;
        auto *table = static_cast<TableBuffer *>(malloc(sizeof(TableBuffer)));
        table->length = int32_t(length);
        table->data = static_cast<uint8_t *>(calloc(length ? length : 1, 1));
        f.seek(offset);
        f.read(table->data, int(length));
        return table;
    }
    return nullptr;
}

void FreeTableBuffer(TableBuffer *table) {
    if (!table) return;
    free(table->data);
    free(table);
}

DynString *GetTrueTypeNameRecord(const TableBuffer *table, int platformId, int encodingId, int languageId, int nameId) {
    DynString *result = nullptr;
    ForEachRecord(table, [&](const NameRecord &rec) {
        if (result || int(rec.platform) != platformId || int(rec.encoding) != encodingId ||
            int(rec.language) != languageId || int(rec.nameId) != nameId)
            return;
        result = new DynString();
        if (rec.platform == 0 || (rec.platform == 3 && rec.encoding == 1)) result->appendBytes("\xFE\xFF", 2);
        result->appendBytes(table->data + rec.at, int(rec.length));
    });
    return result;
}

DynString *GetTrueTypeFontName(const TableBuffer *table) {
    const NameRecord *windows = nullptr;
    const NameRecord *mac = nullptr;
    NameRecord w{}, m{};
    ForEachRecord(table, [&](const NameRecord &rec) {
        if (int(rec.nameId) != kPostScriptName) return;
        if (rec.platform == 3 && rec.encoding == 1 && rec.language == 0x409) {
            w = rec;
            windows = &w;
        } else if (rec.platform == 1 && rec.encoding == 0 && rec.language == 0) {
            m = rec;
            mac = &m;
        }
    });
    if (windows) {
        std::string ascii;
        for (uint32_t i = 0; i + 1 < windows->length; i += 2) {
            const uint8_t high = table->data[windows->at + i], low = table->data[windows->at + i + 1];
            if (high == 0 && low >= 0x20 && low <= 0x7F) ascii.push_back(char(low));
        }
        return DynString::fromBytes(ascii.data(), int(ascii.size()));
    }
    if (mac) return DynString::fromBytes(table->data + mac->at, int(mac->length));
    return nullptr;
}
