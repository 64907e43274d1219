#include "content/font/BuiltinFontTables.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "content/font/BuiltinGlyphTables.h"
#include "content/font/FontNameTables.h"
#include "content/font/NameCodeHash.h"
#include "core/Memory.h"

namespace {

struct BuiltHash {
    std::atomic<NameCodeHash *> hash{nullptr};
    const char **names = nullptr;
    uint16_t *values = nullptr;
};

// A font's hash is built when its widths are first asked for: most pages
// name one or two of the fourteen, or none.
BuiltHash gWidthHashes[tavro::kBuiltinFontCount];
std::mutex gWidthHashesLock;

NameCodeHash *Build(int i) {
    std::lock_guard<std::mutex> hold(gWidthHashesLock);
    BuiltHash &b = gWidthHashes[i];
    if (NameCodeHash *built = b.hash.load(std::memory_order_relaxed)) return built;
    const tavro::BuiltinWidthList &list = tavro::kBuiltinWidthLists[i];
    b.names = static_cast<const char **>(AllocArray(list.count, sizeof(char *)));
    b.values = static_cast<uint16_t *>(AllocArray(list.count, sizeof(uint16_t)));
    for (int j = 0; j < list.count; ++j) {
        b.names[j] = list.entries[j].name;
        b.values[j] = list.entries[j].width;
    }
    auto *hash = new NameCodeHash(b.names, b.values, list.count);
    b.hash.store(hash, std::memory_order_release);
    return hash;
}

}  // namespace

void InitBuiltinFontTables() {
    for (int i = 0; i < tavro::kBuiltinFontCount; ++i) Build(i);
}

namespace tavro {

void FreeBuiltinFontTables() {
    std::lock_guard<std::mutex> hold(gWidthHashesLock);
    for (BuiltHash &b : gWidthHashes) {
        delete b.hash.exchange(nullptr);
        free(b.names);
        free(b.values);
        b.names = nullptr;
        b.values = nullptr;
    }
}

const NameCodeHash *GetBuiltinFontWidths(int index) {
    if (index < 0 || index >= kBuiltinFontCount) return nullptr;
    if (NameCodeHash *built = gWidthHashes[index].hash.load(std::memory_order_acquire)) return built;
    return Build(index);
}

namespace {
const char *const *const kStd = fonttables::kStandardEncoding;
}  // namespace

const StandardFontMetrics kStandardFonts[kBuiltinFontCount] = {
    {"Courier", kStd, 629, -157, {-23, -250, 715, 805}},
    {"Courier-Bold", kStd, 629, -157, {-113, -250, 749, 801}},
    {"Courier-BoldOblique", kStd, 629, -157, {-57, -250, 869, 801}},
    {"Courier-Oblique", kStd, 629, -157, {-27, -250, 849, 805}},
    {"Helvetica", kStd, 718, -207, {-166, -225, 1000, 931}},
    {"Helvetica-Bold", kStd, 718, -207, {-170, -228, 1003, 962}},
    {"Helvetica-BoldOblique", kStd, 718, -207, {-174, -228, 1114, 962}},
    {"Helvetica-Oblique", kStd, 718, -207, {-170, -225, 1116, 931}},
    {"Symbol", glyphtables::kSymbolEncoding, 1010, -293, {-180, -293, 1090, 1010}},
    {"Times-Bold", kStd, 683, -217, {-168, -218, 1000, 935}},
    {"Times-BoldItalic", kStd, 683, -217, {-200, -218, 996, 921}},
    {"Times-Italic", kStd, 683, -217, {-169, -217, 1010, 883}},
    {"Times-Roman", kStd, 683, -217, {-168, -218, 1000, 898}},
    {"ZapfDingbats", glyphtables::kZapfDingbatsEncoding, 820, -143, {-1, -143, 981, 820}},
};

const StandardFontAlias kStandardFontAliases[kStandardFontAliasCount] = {
    {"Arial", "Helvetica"},
    {"Arial,Bold", "Helvetica-Bold"},
    {"Arial,BoldItalic", "Helvetica-BoldOblique"},
    {"Arial,Italic", "Helvetica-Oblique"},
    {"Arial-Bold", "Helvetica-Bold"},
    {"Arial-BoldItalic", "Helvetica-BoldOblique"},
    {"Arial-BoldItalicMT", "Helvetica-BoldOblique"},
    {"Arial-BoldMT", "Helvetica-Bold"},
    {"Arial-Italic", "Helvetica-Oblique"},
    {"Arial-ItalicMT", "Helvetica-Oblique"},
    {"ArialMT", "Helvetica"},
    {"Courier", "Courier"},
    {"Courier,Bold", "Courier-Bold"},
    {"Courier,BoldItalic", "Courier-BoldOblique"},
    {"Courier,Italic", "Courier-Oblique"},
    {"Courier-Bold", "Courier-Bold"},
    {"Courier-BoldOblique", "Courier-BoldOblique"},
    {"Courier-Oblique", "Courier-Oblique"},
    {"CourierNew", "Courier"},
    {"CourierNew,Bold", "Courier-Bold"},
    {"CourierNew,BoldItalic", "Courier-BoldOblique"},
    {"CourierNew,Italic", "Courier-Oblique"},
    {"CourierNew-Bold", "Courier-Bold"},
    {"CourierNew-BoldItalic", "Courier-BoldOblique"},
    {"CourierNew-Italic", "Courier-Oblique"},
    {"CourierNewPS-BoldItalicMT", "Courier-BoldOblique"},
    {"CourierNewPS-BoldMT", "Courier-Bold"},
    {"CourierNewPS-ItalicMT", "Courier-Oblique"},
    {"CourierNewPSMT", "Courier"},
    {"Helvetica", "Helvetica"},
    {"Helvetica,Bold", "Helvetica-Bold"},
    {"Helvetica,BoldItalic", "Helvetica-BoldOblique"},
    {"Helvetica,Italic", "Helvetica-Oblique"},
    {"Helvetica-Bold", "Helvetica-Bold"},
    {"Helvetica-BoldItalic", "Helvetica-BoldOblique"},
    {"Helvetica-BoldOblique", "Helvetica-BoldOblique"},
    {"Helvetica-Italic", "Helvetica-Oblique"},
    {"Helvetica-Oblique", "Helvetica-Oblique"},
    {"Symbol", "Symbol"},
    {"Symbol,Bold", "Symbol"},
    {"Symbol,BoldItalic", "Symbol"},
    {"Symbol,Italic", "Symbol"},
    {"Times-Bold", "Times-Bold"},
    {"Times-BoldItalic", "Times-BoldItalic"},
    {"Times-Italic", "Times-Italic"},
    {"Times-Roman", "Times-Roman"},
    {"TimesNewRoman", "Times-Roman"},
    {"TimesNewRoman,Bold", "Times-Bold"},
    {"TimesNewRoman,BoldItalic", "Times-BoldItalic"},
    {"TimesNewRoman,Italic", "Times-Italic"},
    {"TimesNewRoman-Bold", "Times-Bold"},
    {"TimesNewRoman-BoldItalic", "Times-BoldItalic"},
    {"TimesNewRoman-Italic", "Times-Italic"},
    {"TimesNewRomanPS", "Times-Roman"},
    {"TimesNewRomanPS-Bold", "Times-Bold"},
    {"TimesNewRomanPS-BoldItalic", "Times-BoldItalic"},
    {"TimesNewRomanPS-BoldItalicMT", "Times-BoldItalic"},
    {"TimesNewRomanPS-BoldMT", "Times-Bold"},
    {"TimesNewRomanPS-Italic", "Times-Italic"},
    {"TimesNewRomanPS-ItalicMT", "Times-Italic"},
    {"TimesNewRomanPSMT", "Times-Roman"},
    {"TimesNewRomanPSMT,Bold", "Times-Bold"},
    {"TimesNewRomanPSMT,BoldItalic", "Times-BoldItalic"},
    {"TimesNewRomanPSMT,Italic", "Times-Italic"},
    {"ZapfDingbats", "ZapfDingbats"},
};

const StandardFontAlias *FindStandardFontAlias(const char *name) {
    if (!name) return nullptr;
    int lo = 0, hi = kStandardFontAliasCount - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = std::strcmp(name, kStandardFontAliases[mid].alias);
        if (c == 0) return &kStandardFontAliases[mid];
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return nullptr;
}

const char *const kSubstituteFontNames[kSubstituteFontCount] = {
    "Courier",        "Courier-Oblique",       "Courier-Bold", "Courier-BoldOblique", "Helvetica",  "Helvetica-Oblique",
    "Helvetica-Bold", "Helvetica-BoldOblique", "Times-Roman",  "Times-Italic",        "Times-Bold", "Times-BoldItalic",
};

int FindBuiltinFontIndex(const char *fontName) {
    if (!fontName) return -1;
    for (int i = 0; i < kBuiltinFontCount; ++i)
        if (std::strcmp(kBuiltinWidthLists[i].fontName, fontName) == 0) return i;
    return -1;
}

}  // namespace tavro
