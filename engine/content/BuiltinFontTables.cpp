#include "content/BuiltinFontTables.h"

#include <cstdlib>
#include <cstring>

#include "content/NameCodeHash.h"
#include "core/Memory.h"

namespace {

struct BuiltHash {
    NameCodeHash *hash = nullptr;
    const char **names = nullptr;
    uint16_t *values = nullptr;
};

BuiltHash gWidthHashes[tavro::kBuiltinFontCount];

}  // namespace

void InitBuiltinFontTables() {
    for (int i = 0; i < tavro::kBuiltinFontCount; ++i) {
        BuiltHash &b = gWidthHashes[i];
        if (b.hash)
            continue;
        const tavro::BuiltinWidthList &list = tavro::kBuiltinWidthLists[i];
        b.names = static_cast<const char **>(AllocArray(list.count, sizeof(char *)));
        b.values = static_cast<uint16_t *>(AllocArray(list.count, sizeof(uint16_t)));
        for (int j = 0; j < list.count; ++j) {
            b.names[j] = list.entries[j].name;
            b.values[j] = list.entries[j].width;
        }
        b.hash = new NameCodeHash(b.names, b.values, list.count);
    }
}

namespace tavro {

void FreeBuiltinFontTables() {
    for (BuiltHash &b : gWidthHashes) {
        delete b.hash;
        free(b.names);
        free(b.values);
        b = BuiltHash();
    }
}

const NameCodeHash *GetBuiltinFontWidths(int index) {
    if (index < 0 || index >= kBuiltinFontCount)
        return nullptr;
    return gWidthHashes[index].hash;
}

int FindBuiltinFontIndex(const char *fontName) {
    if (!fontName)
        return -1;
    for (int i = 0; i < kBuiltinFontCount; ++i)
        if (std::strcmp(kBuiltinWidthLists[i].fontName, fontName) == 0)
            return i;
    return -1;
}

}  // namespace tavro
