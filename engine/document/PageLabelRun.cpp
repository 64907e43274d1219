#include "document/PageLabelRun.h"

#include <algorithm>
#include <cstdlib>

#include "core/DynString.h"
#include "core/IntHash.h"
#include "core/Memory.h"
#include "core/PDFValue.h"
#include "core/PtrList.h"
#include "core/TextString.h"
#include "document/DocCatalog.h"

namespace {

void *const kSeen = reinterpret_cast<void *>(1);

// Letters are repeated (value + 25) / 26 times; a value that large cannot
// be a real page label, so the text stops at this many letters.
constexpr int64_t kMaxLetterRepeat = 4096;

}  // namespace

PageLabelRun::PageLabelRun(int32_t first, const PDFValue *dict) : firstPage(first) {
    tavro::ScopedValue s, p, st;
    dict->dictGetResolved("S", &s);
    dict->dictGetResolved("P", &p);
    dict->dictGetResolved("St", &st);
    if (s->isName()) {
        const char *n = s->getName();
        if (n[0] && !n[1]) {
            switch (n[0]) {
                case 'D': style = styleDecimal; break;
                case 'R': style = styleUpperRoman; break;
                case 'r': style = styleLowerRoman; break;
                case 'A': style = styleUpperLetters; break;
                case 'a': style = styleLowerLetters; break;
                default: break;
            }
        }
    }
    if (p->isString()) {
        const int length = DecodePDFTextString(p->getString(), nullptr, 0);
        prefix = static_cast<char16_t *>(AllocArray(int64_t(length) + 1, sizeof(char16_t)));
        prefixLength = DecodePDFTextString(p->getString(), prefix, length + 1);
        prefix[prefixLength] = 0;
    }
    if (st->isInt()) start = st->getInt();
}

PageLabelRun::~PageLabelRun() { free(prefix); }

void FormatRoman(int32_t value, DynString *text, bool upperCase) {
    static const struct {
        int value;
        const char *upper, *lower;
    } kDigits[] = {{1000, "M", "m"}, {900, "CM", "cm"}, {500, "D", "d"},  {400, "CD", "cd"}, {100, "C", "c"},
                   {90, "XC", "xc"}, {50, "L", "l"},    {40, "XL", "xl"}, {10, "X", "x"},    {9, "IX", "ix"},
                   {5, "V", "v"},    {4, "IV", "iv"},   {1, "I", "i"}};
    if (value < 1 || value > 3999) {
        text->appendFormat("{0:d}", value);
        return;
    }
    for (const auto &d : kDigits) {
        while (value >= d.value) {
            text->appendCStr(upperCase ? d.upper : d.lower);
            value -= d.value;
        }
    }
}

int PageLabelRun::formatLabel(int page, char16_t *buffer, int size) const {
    // 64-bit: start and page come from the file and the caller.
    const int64_t value = int64_t(start) + (int64_t(page) - 1) - firstPage;
    DynString number;
    switch (style) {
        case styleDecimal: number.appendFormat("{0:lld}", static_cast<long long>(value)); break;
        case styleUpperRoman:
        case styleLowerRoman:
            if (value >= 1 && value <= 3999)
                FormatRoman(int32_t(value), &number, style == styleUpperRoman);
            else
                number.appendFormat("{0:lld}", static_cast<long long>(value));
            break;
        case styleUpperLetters:
        case styleLowerLetters:
            if (value > 0) {
                const char c = char((style == styleUpperLetters ? 'A' : 'a') + (value - 1) % 26);
                const int64_t repeat = std::min<int64_t>((value + 25) / 26, kMaxLetterRepeat);
                for (int64_t i = 0; i < repeat; ++i) number.appendChar(c);
            }
            break;
        default: break;
    }
    const int total = prefixLength + number.getLength();
    if (!buffer || size <= 0) return total;
    const int n = std::min(total, size);
    int i = 0;
    for (; i < n && i < prefixLength; ++i) buffer[i] = prefix[i];
    for (int j = 0; i < n; ++i, ++j) buffer[i] = char16_t(static_cast<unsigned char>(number.getChar(j)));
    if (n < size) buffer[n] = 0;
    return n;
}

// ---------------------------------------------------------------------------

int DocCatalog::readPageLabels(PageLabelRuns *list, const PDFValue *node) {
    IntHash visited;
    return readPageLabelNode(list, node, &visited, 0);
}

int DocCatalog::readPageLabelNode(PageLabelRuns *list, const PDFValue *node, IntHash *visited, int depth) {
    int count = 0;
    tavro::ScopedValue kids;
    node->dictGetResolved("Kids", &kids);
    if (kids->isArray() && depth + 1 < kMaxTreeDepth) {
        for (int i = 0; i < kids->arrayGetLength(); ++i) {
            tavro::ScopedValue raw, kid;
            kids->arrayGetRaw(i, &raw);
            // Each node is read once, however often the tree lists it.
            if (raw->isReference()) {
                if (visited->lookup(raw->getRefNum())) continue;
                visited->add(raw->getRefNum(), kSeen);
            }
            raw->resolve(xref, &kid);
            if (kid->isDict()) count += readPageLabelNode(list, &kid.get(), visited, depth + 1);
        }
    }
    tavro::ScopedValue nums;
    node->dictGetResolved("Nums", &nums);
    if (nums->isArray()) {
        for (int i = 0; i + 1 < nums->arrayGetLength(); i += 2) {
            tavro::ScopedValue key, dict;
            nums->arrayGetResolved(i, &key);
            nums->arrayGetResolved(i + 1, &dict);
            if (!key->isInt() || !dict->isDict()) break;
            list->push_back(std::make_unique<PageLabelRun>(key->getInt(), &dict.get()));
            ++count;
        }
    }
    return count;
}

PageLabelRun *DocCatalog::findLabelRun(int page) const {
    if (!pageLabels) return nullptr;
    PageLabelRun *found = nullptr;
    for (const auto &run : *pageLabels) {
        if (run->getFirstPage() < page) found = run.get();
    }
    return found;
}
