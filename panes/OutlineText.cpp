#include "panes/OutlineText.h"

#include <climits>
#include <memory>
#include <vector>

#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "core/PtrList.h"
#include "document/LinkAction.h"
#include "document/OutlineTree.h"
#include "panes/PaneBook.h"
#include "view/tags/CDocTagStore.h"
#include "writer/update/OutlineEditor.h"

namespace tavro {
namespace {

// "- XXVIII -": a line without a page no longer than this is a running
// header or page label of the pasted text.
constexpr size_t kShortLine = 10;
constexpr int kPageBlanks = 5;

bool IsLeader(char16_t c) {
    switch (c) {
        case u'\t':
        case u'\n':
        case u'\r':
        case u' ':
        case u'-':
        case u'.':
        case u'/':
        case 0x00B7:
        case 0x2025:
        case 0x2026:
        case 0x2500:
        case 0x318D: return true;
        default: return false;
    }
}

bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// Digits at the end, never the first character: their value (saturated)
// and where they start; no digits leaves at the end.
size_t TrailingPage(const std::u16string &line, int *page) {
    *page = 0;
    size_t start = line.size();
    if (line.empty() || line.back() <= u'/') return start;
    while (start > 1 && line[start - 1] >= u'0' && line[start - 1] <= u'9') --start;
    long long value = 0;
    for (size_t i = start; i < line.size(); ++i) value = std::min<long long>(value * 10 + (line[i] - u'0'), INT_MAX);
    *page = int(value);
    return start;
}

std::u16string EntryLine(CPDFBook *book, OutlineEntry *entry) {
    std::u16string line = OutlineEntryLabel(entry);
    line.append(size_t(kPageBlanks), u' ');
    for (char c : std::to_string(GetOutlineEntryPage(book, entry))) line += char16_t(c);
    return line + u"\r\n";
}

// Kids read under the document's lock (the render workers share it).
PtrList *KidsOf(CPDFBook *book, OutlineEntry *entry) {
    if (!entry->hasKids()) return nullptr;
    if (!entry->getKids()) {
        std::lock_guard<std::recursive_mutex> lock(book->m_renderer->m_docLock);
        entry->openKids();
    }
    return entry->getKids();
}

PtrList *TopLevel(CPDFBook *book) {
    COutlineEditor *editor = OutlineEditorOf(book);
    return editor && editor->GetTree() ? editor->GetTree()->getItems() : nullptr;
}

}  // namespace

size_t AppendTextMax510(std::u16string &buffer, const std::u16string &text) {
    if (buffer.size() >= kMaxOutlineTitle) {
        buffer.resize(kMaxOutlineTitle);
        return kMaxOutlineTitle;
    }
    buffer.append(text, 0, kMaxOutlineTitle - buffer.size());
    return buffer.size();
}

void TrimTrailingLeaders(std::u16string &text) {
    while (!text.empty() && IsLeader(text.back())) text.pop_back();
}

std::u16string OutlineLabel(const DynString *title) {
    std::u16string text = TextStringToCString(title);
    for (char16_t &c : text)
        if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
    return text;
}

std::u16string OutlineEntryLabel(OutlineEntry *entry) {
    if (!entry) return {};
    return OutlineLabel(entry->getTitle());
}

int GetOutlineEntryPage(CPDFBook *book, OutlineEntry *entry) {
    if (!book || !entry || !entry->getAction() || entry->getAction()->GetKind() != actionGoTo) return 0;
    const auto *go = static_cast<const LinkGoTo *>(entry->getAction());
    if (go->dest) return book->GetDestPageNumber(go->dest.get());
    if (!go->namedDest) return 0;
    const std::unique_ptr<PageDestination> dest = book->LookupNamedDest(go->namedDest->getCString());
    return dest ? book->GetDestPageNumber(dest.get()) : 0;
}

std::u16string BuildOutlineText(CPDFBook *book, OutlineEntry *entry, int depth) {
    std::u16string text;
    if (!entry) {
        PtrList *top = TopLevel(book);
        for (int i = 0; top && i < top->getLength(); ++i)
            text += BuildOutlineText(book, static_cast<OutlineEntry *>(top->get(i)), 0);
        return text;
    }
    // The engine reads no deeper than its own bound; neither does the text.
    text = EntryLine(book, entry);
    if (depth >= OutlineEntry::kMaxDepth) return text;
    PtrList *kids = KidsOf(book, entry);
    for (int i = 0; kids && i < kids->getLength(); ++i) {
        text.append(size_t(depth + 1), u' ');
        text += BuildOutlineText(book, static_cast<OutlineEntry *>(kids->get(i)), depth + 1);
    }
    return text;
}

bool ParseOutlineText(const std::u16string &text, const OutlineTextCreate &create) {
    // The parents by level; the table is never shortened.
    std::vector<int> parents{-1};
    std::u16string title;
    bool newEntry = true;
    size_t level = 1;
    bool attempted = false;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsBreak(text[at])) ++at;
        size_t end = at;
        while (end < text.size() && !IsBreak(text[end])) ++end;
        std::u16string line = text.substr(at, end - at);
        at = end;
        size_t first = 0;
        while (first < line.size() && line[first] == u'\t') ++first;
        line.erase(0, first);
        while (!line.empty() && (line.back() == u'\t' || line.back() == u' ')) line.pop_back();
        size_t blanks = 0;
        while (blanks < line.size() && line[blanks] == u' ') ++blanks;
        line.erase(0, blanks);
        if (line.empty()) continue;
        if (newEntry) {
            level = blanks + 1;
            newEntry = false;
        }
        int page = 0;
        line.resize(TrailingPage(line, &page));
        TrimTrailingLeaders(line);
        if (page != 0) {
            if (!title.empty()) AppendTextMax510(title, u" ");
            AppendTextMax510(title, line);
            const size_t parentAt = std::min(level, parents.size()) - 1;
            const int made = create(parents[parentAt], title, page);
            if (made >= 0) {
                if (level < parents.size())
                    parents[level] = made;
                else
                    parents.push_back(made);
            }
            attempted = true;
            newEntry = true;
            title.clear();
        } else if (line.size() > kShortLine) {
            if (!title.empty()) AppendTextMax510(title, u" ");
            AppendTextMax510(title, line);
        } else {
            title.clear();
            newEntry = true;
        }
    }
    return attempted;
}

}  // namespace tavro
