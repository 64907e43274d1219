#include "panes/SearchRows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/Utf16.h"
#include "book/ViewerSettings.h"
#include "shell/ShellStrings.h"
#include "shell/SkinConfig.h"
#include "text/PageTextLock.h"
#include "text/TextFindTool.h"
#include "text/TextPageCache.h"
#include "text/TextWordRec.h"
#include "ui/core/IniFile.h"

namespace tavro {
namespace {

struct CodeRange {
    char32_t first, last;
};

constexpr CodeRange kUnspaced[] = {
    {0x1100, 0x11FF}, {0x2E80, 0x2EFF}, {0x2F00, 0x2FDF}, {0x2FF0, 0x2FFF}, {0x3040, 0x309F},
    {0x30A0, 0x30FF}, {0x3100, 0x312F}, {0x3130, 0x318F}, {0x3190, 0x319F}, {0x31A0, 0x31BF},
    {0x31C0, 0x31EF}, {0x31F0, 0x31FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FCF}, {0xA000, 0xA48F},
    {0xA490, 0xA4CF}, {0xAC00, 0xD7AF}, {0xF900, 0xFAFF}, {0xFF00, 0xFFEF},
};
constexpr CodeRange kRightToLeft[] = {
    {0x0590, 0x05FF}, {0x0600, 0x06FF}, {0x0750, 0x077F}, {0x08A0, 0x08FF},
    {0xFB1D, 0xFB4F}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF},
};

template <size_t N>
bool InRanges(char32_t c, const CodeRange (&ranges)[N]) {
    for (const CodeRange &r : ranges)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

std::u16string U16(const std::string &utf8) { return plat::Utf8ToUtf16(utf8); }

void ReplaceAll(std::u16string *text, std::u16string_view from, std::u16string_view to) {
    for (size_t at = text->find(from); at != std::u16string::npos; at = text->find(from, at + to.size()))
        text->replace(at, from.size(), to);
}

// CR LF as two blanks: the length stays.
std::u16string OneLine(std::u16string text) {
    ReplaceAll(&text, u"\r\n", u"  ");
    return text;
}

std::u16string Number(const char *format, int n) {
    char buffer[24];
    snprintf(buffer, sizeof buffer, format, n);
    return std::u16string(buffer, buffer + strlen(buffer));
}

// The line holding a word: the last line starting at or before it.
int LineOfWord(const CTextPageCacheEntry &entry, int word) {
    int lo = 0, hi = entry.LineCount() - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (entry.LineStart(mid) <= word)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

TextPosition LineEndOf(const CTextPageCacheEntry &entry, int line) {
    const int last = std::max(entry.LineStart(line), entry.LineEnd(line) - 1);
    const TextWordRec *w = entry.Word(last);
    return {last, w ? w->count : 0};
}

HitContext ContextOfHit(CPDFTextExtractor &text, const CTextPageCacheEntry &entry, const TextRange &hit,
                        ContextStart from) {
    HitContext out;
    const TextPosition start{hit[0], hit[1]}, end{hit[2], hit[3]};
    const std::u16string hitText = OneLine(text.PageText(entry, start, end));
    if (hitText.empty()) return out;
    char32_t first = hitText[0];
    if (first >= 0xD800 && first < 0xDC00 && hitText.size() > 1)
        first = 0x10000 + ((first - 0xD800) << 10) + (char32_t(hitText[1]) - 0xDC00);
    const bool unspaced = first > 0xFF && IsUnspacedScript(first);
    out.rightToLeft = HasRightToLeftText(hitText);
    if (entry.LineCount() == 0) {
        // No lines to take the context from: the hit alone.
        out.text = hitText;
        out.length = int(hitText.size());
        return out;
    }
    const int startLine = LineOfWord(entry, start.word);
    const int lastLine = std::min(LineOfWord(entry, end.word) + 1, entry.LineCount() - 1);
    const TextPosition lineStart{entry.LineStart(startLine), 0};
    const std::u16string context = OneLine(text.PageText(entry, lineStart, LineEndOf(entry, lastLine)));
    const bool startsLine = start.word == lineStart.word && start.caret == 0;
    const std::u16string before = startsLine ? std::u16string() : OneLine(text.PageText(entry, lineStart, start));
    size_t cut = 0;
    if (unspaced && !before.empty()) {
        // One character before the hit (a pair of surrogates is one).
        cut = before.size() - 1;
        if (cut > 0 && before[cut] >= 0xDC00 && before[cut] < 0xE000) --cut;
    } else if (from == ContextStart::kWordBefore && start.word - 1 > lineStart.word) {
        cut = OneLine(text.PageText(entry, lineStart, {start.word - 1, 0})).size();
    }
    out.text = context.substr(std::min(cut, context.size()));
    const size_t at = before.size() - cut;
    if (out.text.compare(at, hitText.size(), hitText) != 0) return out;
    out.before = int(at);
    out.length = int(hitText.size());
    return out;
}

}  // namespace

std::u16string CountedText(int textId, int count) {
    std::string text = ShellString(textId);
    if (const size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(count));
    return U16(text);
}

std::u16string TrimQuery(const std::u16string &query) {
    auto blank = [](char16_t c) { return c == u'\t' || c == u'\r' || c == u'\n' || c == u' '; };
    size_t a = 0, b = query.size();
    while (a < b && blank(query[a])) ++a;
    while (b > a && blank(query[b - 1])) --b;
    return query.substr(a, b - a);
}

bool IsUnspacedScript(char32_t c) { return c > 0xFF && InRanges(c, kUnspaced); }

bool HasRightToLeftText(const std::u16string &text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return InRanges(c, kRightToLeft); });
}

SearchViewSettings::SearchViewSettings() {
    title0 = U16(ShellString(kTextPageTitle, "Page"));
    message1 = U16(ShellString(kTextWords, "%d words"));
    ReplaceAll(&message1, u"%d", u"%1");
}

void SearchViewSettings::Load() {
    int value = 0;
    if (ReadSettingDword("SearchView-DisplayOutline", &value)) displayOutline = value != 0;
    if (ReadSettingDword("SearchView-DisplayExactOutline", &value)) exactOutline = value != 0;
    if (ReadSettingDword("SearchView-SyncOutline", &value)) syncOutline = value != 0;
    if (std::unique_ptr<CIniFile> skin = OpenSkinConfig(GetSkinFile())) {
        displayOutline = skin->GetInt("Preferences", "SearchView-DisplayOutline", displayOutline) != 0;
        exactOutline = skin->GetInt("Preferences", "SearchView-DisplayExactOutline", exactOutline) != 0;
        syncOutline = skin->GetInt("Preferences", "SearchView-SyncOutline", syncOutline) != 0;
        viewFile = skin->GetString("Skin", "SearchView", viewFile);
    }
    std::unique_ptr<CIniFile> view = viewFile.empty() ? nullptr : OpenSkinConfig(viewFile);
    if (!view) return;
    displayOutline = view->GetInt("Result", "DisplayOutline", displayOutline) != 0;
    exactOutline = view->GetInt("Result", "DisplayExactOutline", exactOutline) != 0;
    syncOutline = view->GetInt("Result", "SyncOutline", syncOutline) != 0;
    title0 = U16(view->GetString("Result", "Title0", plat::Utf16ToUtf8(title0)));
    title1 = U16(view->GetString("Result", "Title1", plat::Utf16ToUtf8(title1)));
    width0 = std::max(0, view->GetInt("Result", "ColumnWidth0", width0));
    width1 = std::max(0, view->GetInt("Result", "ColumnWidth1", width1));
    LoadMessages();
}

void SearchViewSettings::LoadMessages() {
    std::unique_ptr<CIniFile> view = viewFile.empty() ? nullptr : OpenSkinConfig(viewFile);
    if (!view) return;
    message0 = U16(view->GetString("Result", "Message0", plat::Utf16ToUtf8(message0)));
    message1 = U16(view->GetString("Result", "Message1", plat::Utf16ToUtf8(message1)));
}

bool ContextsOfHits(CPDFTextExtractor &text, int page, const std::vector<TextRange> &hits, std::vector<HitContext> *out,
                    bool waitForText, ContextStart from) {
    if (!waitForText && !text.TryLock()) return false;
    out->assign(hits.size(), HitContext());
    {
        PageTextLock held(text, page, true, true);
        for (size_t i = 0; held.entry && i < hits.size(); ++i)
            (*out)[i] = ContextOfHit(text, *held.entry, hits[i], from);
    }
    if (!waitForText) text.Unlock();
    return true;
}

std::vector<SearchRow> MakeSearchRows(CTextFindTool &tool, CPDFTextExtractor &text, int *shown,
                                      const SearchViewSettings &settings, const SearchRowNeeds &needs,
                                      const std::function<bool()> &timeUp) {
    std::vector<SearchRow> rows;
    const int count = tool.GetResultCount();
    for (int r = std::max(0, *shown); r < count; ++r) {
        const CTextSelection result = tool.GetResult(r);
        std::vector<HitContext> contexts;
        if (!settings.displayOutline && !ContextsOfHits(text, result.page, result.ranges, &contexts, !timeUp)) break;
        SearchRow head;
        head.page = result.page;
        head.result = r;
        head.column0 = settings.message0;
        std::u16string title;
        if (settings.displayOutline && needs.outlineTitle &&
            needs.outlineTitle(result.page, settings.exactOutline, &title)) {
            if (head.column0.find(u"%2") == std::u16string::npos) head.column0 += u" - %2 ";
            ReplaceAll(&head.column0, u"%2", title);
        }
        ReplaceAll(&head.column0, u"%1", Number("%4d", result.page));
        head.column1 = settings.message1;
        ReplaceAll(&head.column1, u"%1", Number("%d", result.GetRangeCount()));
        rows.push_back(std::move(head));
        if (!settings.displayOutline) {
            for (size_t h = 0; h < contexts.size(); ++h) {
                SearchRow row;
                row.page = result.page;
                row.result = r;
                row.hit = int(h);
                row.column1 = contexts[h].text;
                if (contexts[h].length > 0) {
                    row.before = contexts[h].before;
                    row.length = contexts[h].length;
                    row.rightToLeft = contexts[h].rightToLeft;
                    if (needs.textWidth) {
                        row.beforeWidth = needs.textWidth(row.column1.substr(0, size_t(row.before)));
                        row.matchWidth = needs.textWidth(row.column1.substr(size_t(row.before), size_t(row.length)));
                    }
                }
                rows.push_back(std::move(row));
            }
        }
        *shown = r + 1;
        if (timeUp && timeUp()) break;
    }
    return rows;
}

}  // namespace tavro
