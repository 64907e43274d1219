#include "editormodule/stamps/StampDialogRules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "base/Utf16.h"
#include "content/EngineConfig.h"
#include "content/font/SystemFontTable.h"
#include "editormodule/stamps/HeaderFooterData.h"
#include "editormodule/stamps/WatermarkData.h"

namespace tavro::stamps {

const std::array<const char *, 15> kStampFontSizes = {"8",  "9",  "10", "11", "12", "14", "16", "18",
                                                      "20", "22", "26", "28", "36", "48", "72"};
const std::array<const char *, 24> kDatePatterns = {
    "m.d.yy", "m.d.yyyy", "mm.dd.yy", "mm.dd.yyyy", "m/d",    "m/d/yy",   "m/d/yyyy", "mm/dd/yyyy",
    "d.m.yy", "d.m.yyyy", "dd.mm.yy", "dd.mm.yyyy", "d/m/yy", "d/m/yyyy", "dd/mm/yy", "mm/dd/yyyy",
    "yy.m.d", "yyyy.m.d", "yy.mm.dd", "yyyy.mm.dd", "yy-m-d", "yyyy-m-d", "yy-mm-dd", "yyyy-mm-dd"};
const std::array<const char *, 9> kPageNumberPatterns = {
    "1",     "1 \xED\x8E\x98\xEC\x9D\xB4\xEC\xA7\x80",     "1 page",
    "- 1 -", "- 1 \xED\x8E\x98\xEC\x9D\xB4\xEC\xA7\x80 -", "- 1 page -",
    "1/n",   "1/n \xED\x8E\x98\xEC\x9D\xB4\xEC\xA7\x80",   "1/n page"};

namespace {

std::u16string Number(int value, bool twoDigits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, twoDigits ? "%02d" : "%d", value);
    return plat::Utf8ToUtf16(buffer);
}

void ReplaceAll(std::u16string &text, const std::u16string &what, const std::u16string &with) {
    for (size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// The long form when present, else every short one.
void ReplaceField(std::u16string &text, const std::u16string &longForm, const std::u16string &shortForm,
                  const std::u16string &longValue, const std::u16string &shortValue) {
    if (text.find(longForm) != std::u16string::npos)
        ReplaceAll(text, longForm, longValue);
    else
        ReplaceAll(text, shortForm, shortValue);
}

}  // namespace

std::u16string ExpandDatePattern(const std::u16string &pattern, int year, int month, int day) {
    std::u16string text = pattern;
    ReplaceField(text, u"yyyy", u"yy", Number(year, false), Number(year % 100, true));
    ReplaceField(text, u"mm", u"m", Number(month, true), Number(month, false));
    ReplaceField(text, u"dd", u"d", Number(day, true), Number(day, false));
    return text;
}

std::u16string PageNumberFormat(const std::u16string &pattern) {
    std::u16string text;
    for (char16_t c : pattern) {
        if (c == u'1' || c == u'n')
            text += u"%d";
        else
            text += c;
    }
    return text;
}

int PositionOfColumn(int column, bool footerMode) { return column + (footerMode ? 3 : 0); }

MarginUse MarginsUsed(int position, bool footerMode) {
    MarginUse use;
    use.left = position == 0 || position == 3;
    use.top = position >= 0 && position <= 2 && !footerMode;
    use.right = position == 2 || position == 5;
    use.bottom = position >= 3 && position <= 5;
    return use;
}

int SnapLastPage(int first, int picked) { return picked < first ? first : picked; }

int ClampPage(int value, int count) { return std::max(1, std::min(value, std::max(count, 1))); }

int ReadTypedNumber(const std::u16string &text, char16_t suffix) {
    std::u16string digits = text;
    if (!digits.empty() && digits.back() == suffix) digits.pop_back();
    // The leading number as the system's text-to-integer reading takes it;
    // nine characters at most, so that a long typed value cannot overflow.
    const std::string bytes = plat::Utf16ToUtf8(digits).substr(0, 9);
    return std::atoi(bytes.c_str());
}

int ClampRotation(int degrees) { return std::max(0, std::min(degrees, 359)); }
int ClampOpacity(int percent) { return std::max(0, std::min(percent, 100)); }
int ClampZoom(int percent) { return percent > 0 ? percent : 1; }

std::u16string DegreesText(int degrees) { return Number(degrees, false) + u"\u00B0"; }
std::u16string PercentText(int percent) { return Number(percent, false) + u"%"; }

int VPosOfIndex(int index) { return std::abs(index - 2); }

int ToggleViewType(int viewType, int bit, bool checked) {
    const int mask = 1 << bit;
    int next = checked ? viewType | mask : viewType & ~mask;
    // Unchecking the last one turns the other back on.
    if ((next & 3) == 0) next |= 3 & ~mask;
    return next;
}

bool IsPdfSourcePath(const std::u16string &path) {
    const size_t dot = path.rfind(u'.');
    if (dot == std::u16string::npos) return false;
    std::u16string ext = path.substr(dot);
    for (char16_t &c : ext)
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    return ext == u".PDF";
}

void ApplyScopeChoice(CWatermarkData &record, WatermarkScopeChoice choice) {
    switch (choice) {
        case kScopeFullDocument: record.scopeType = 0, record.scopeSubType = 0; break;
        case kScopeSomePages: record.scopeType = 1; break;
        case kScopeOddSide: record.scopeType = 0, record.scopeSubType = 1; break;
        case kScopeEvenSide: record.scopeType = 0, record.scopeSubType = 2; break;
    }
}

WatermarkScopeChoice ScopeChoiceOf(const CWatermarkData &record) {
    if (record.scopeType == 1) return kScopeSomePages;
    if (record.scopeSubType == 1) return kScopeOddSide;
    if (record.scopeSubType == 2) return kScopeEvenSide;
    return kScopeFullDocument;
}

namespace {

bool AddStampFont(int kind, const char *name, int, const char *, bool bold, bool italic, void *userData) {
    auto *names = static_cast<std::vector<std::string> *>(userData);
    if (kind != 2 && kind != 3) return true;
    std::string entry = name;
    if (bold || italic) entry += "-";
    if (bold) entry += "Bold";
    if (italic) entry += "Italic";
    if (std::find(names->begin(), names->end(), entry) == names->end()) names->push_back(std::move(entry));
    return true;
}

}  // namespace

std::vector<std::string> StampFontNames(SystemFontTable &table) {
    std::vector<std::string> names;
    table.forEachFont(AddStampFont, &names);
    return names;
}

std::vector<std::string> SystemStampFontNames() {
    EngineConfig *config = GetEngineConfig();
    if (!config) return {};
    std::lock_guard<std::recursive_mutex> lock(config->configLock);
    config->scanSystemFonts();
    return config->systemFonts ? StampFontNames(*config->systemFonts) : std::vector<std::string>();
}

int StampFontIndex(const std::vector<std::string> &names, const std::string &name) {
    const auto at = std::find(names.begin(), names.end(), name);
    return at == names.end() ? 0 : int(at - names.begin());
}

HeaderFooterList CopyHeaderFooterList(const HeaderFooterList &items) {
    HeaderFooterList copies;
    for (const auto &item : items)
        if (item) copies.push_back(std::make_unique<CHeaderFooterData>(*item));
    return copies;
}

CHeaderFooterData &ItemOfPosition(HeaderFooterList &items, int position) {
    for (auto &item : items)
        if (item->position == position) return *item;
    auto item = std::make_unique<CHeaderFooterData>();
    item->version = u"1.0";
    item->mctag = plat::Utf8ToUtf16(position > 2 ? kFooterTag : kHeaderTag);
    item->position = position;
    item->name = u"H" + Number(position, false);
    item->fontname = plat::Utf8ToUtf16(kDefaultStampFont);
    items.push_back(std::move(item));
    return *items.back();
}

std::array<std::u16string, 3> ColumnFormats(const HeaderFooterList &items) {
    std::array<std::u16string, 3> formats;
    for (const auto &item : items)
        if (item->position >= 0 && item->position < kHeaderFooterPositions) formats[item->position % 3] = item->format;
    return formats;
}

void ClearModeFormats(HeaderFooterList &items, bool footerMode) {
    for (auto &item : items)
        if (IsHeaderPosition(item->position) != footerMode) item->format.clear();
}

const char *ModeTag(bool footerMode) { return footerMode ? kFooterTag : kHeaderTag; }

}  // namespace tavro::stamps
