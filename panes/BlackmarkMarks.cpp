// Matches made into Redact marks: styled as a new mark of the redaction
// tool, one undo group for the whole command, the models reloaded and the
// mark tree told once.
#include <algorithm>
#include <map>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/model/AnnotMarks.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "bookscripts/BookAnnotExchange.h"
#include "panes/BlackmarkPaneCore.h"
#include "panes/PaneBook.h"
#include "text/PDFTextExtractor.h"
#include "text/PageTextLock.h"
#include "view/creators/CUndoAnnotCreate.h"
#include "view/creators/CreatorServices.h"

namespace tavro {
namespace {

// Kind 0x10 (added) for all marks.
constexpr intptr_t kMarksAddedAll = 0x10FFFF;
constexpr double kPercent = 100.0;
constexpr double kByte = 255.0;

// The style of a new redaction mark, from the manager's defaults.
struct MarkStyle {
    uint32_t color = 0;
    double opacity = 1;
    int32_t fillColor = -1;
    bool repeat = true;
    std::u16string overlayText;
    double fontSize = 0;
    uint32_t textColor = 0;
    int32_t interiorColor = -1;
};

MarkStyle DefaultMarkStyle(CTavroAnnotManager *manager) {
    CTavroRedactAnnot model(0, 0, 0, 0);
    if (manager) manager->ApplyDefaultStyle(&model);
    MarkStyle s;
    s.color = model.color;
    s.opacity = model.opacity / kPercent;
    s.fillColor = model.fillColor;
    s.repeat = model.repeat != 0;
    s.overlayText = model.overlayText;
    s.fontSize = double(int(model.overlayFontSize));
    s.textColor = model.overlayTextColor;
    s.interiorColor = model.markColor;
    return s;
}

// A colour word (red in the low byte) as components 0..1; -1 for none.
void Components(int64_t color, double *rgb) {
    for (int i = 0; i < 3; ++i) rgb[i] = color < 0 ? -1.0 : double((color >> (8 * i)) & 0xFF) / kByte;
}

// Sets the style on the new mark at index, in the order the tool does.
void StyleMark(PageAnnotEditor &editor, int index, const MarkStyle &s) {
    double rgb[3];
    Components(s.fillColor, rgb);
    editor.SetFillColor(index, rgb[0], rgb[1], rgb[2]);
    editor.SetBoolValue(index, "Repeat", s.repeat);
    editor.SetTextValue(index, "OverlayText", s.overlayText);
    editor.SetFontSize(index, s.fontSize);
    // Components 0..1, as the colour operators of the appearance take them.
    Components(s.textColor, rgb);
    editor.SetTextColor(index, rgb[0], rgb[1], rgb[2]);
    Components(s.interiorColor, rgb);
    editor.SetInteriorColor(index, rgb[0], rgb[1], rgb[2]);
}

}  // namespace

int BlackmarkPaneCore::AddRedactAll() {
    std::vector<std::pair<int, int>> picks;
    for (int i = 0; i < resultCount(); ++i) picks.push_back({i, -1});
    const int made = MarkMatches(picks);
    if (book_) host_->showPane();
    return made;
}

int BlackmarkPaneCore::AddRedactSelected(const std::vector<int> &chosen) {
    std::vector<int> sorted = chosen;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::pair<int, int>> picks;
    for (int row : sorted)
        if (row >= 0 && size_t(row) < rows_.size())
            picks.push_back({rows_[size_t(row)].result, rows_[size_t(row)].hit});
    return MarkMatches(picks);
}

int BlackmarkPaneCore::MarkMatches(const std::vector<std::pair<int, int>> &picks) {
    if (!book_ || !text_ || picks.empty()) return 0;
    PageAnnotEditor *editor = BookAnnotEditor(book_);
    CTavroAnnotManager *manager = BookAnnotManager(book_);
    if (!editor || !manager) return 0;
    host_->deselectInView();
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const MarkStyle style = DefaultMarkStyle(manager);
    // The pages' selections first, under the text lock only; the marks
    // are made after it, under the editor's and the document's locks.
    struct PageMarks {
        int page = 0;
        std::vector<std::unique_ptr<CTextSelection>> selections;
    };
    std::vector<PageMarks> pages;
    for (const auto &[resultIndex, hit] : picks) {
        const CTextSelection *result = GetResult(resultIndex);
        if (!result) continue;
        if (pages.empty() || pages.back().page != result->page) pages.push_back({result->page, {}});
        PageTextLock held(*text_, result->page, true, sortText_);
        if (!held.entry) continue;
        for (int m = 0; m < result->GetRangeCount(); ++m) {
            if (hit >= 0 && m != hit) continue;
            const TextRange &r = *result->GetRange(m);
            std::unique_ptr<CTextSelection> one(
                text_->SelectTextRangeOnEntry(held.entry, true, false, r[0], r[1], r[2], r[3]));
            if (one && !one->quads.empty()) pages.back().selections.push_back(std::move(one));
        }
    }
    if (pages.empty()) return 0;
    int made = 0;
    BeginUndoGroup(book_, pages.front().page);
    for (PageMarks &p : pages) {
        AnnotPageSelection selected(*editor, p.page);
        if (!selected.locked()) continue;
        for (std::unique_ptr<CTextSelection> &selection : p.selections) {
            const std::u16string matched = selection->text;
            const int number = editor->CreateTextMarkupAnnot(
                "Redact", std::move(selection), int(style.color & 0xFF), int((style.color >> 8) & 0xFF),
                int((style.color >> 16) & 0xFF), matched, u"Redact", style.opacity);
            const int index = number > 0 ? editor->FindAnnotByObjNum(number) : -1;
            if (index < 0) continue;
            StyleMark(*editor, index, style);
            RecordAnnotCreateUndo(book_, p.page, number, index);
            ++made;
        }
    }
    EndUndoGroup(book_);
    if (made > 0) {
        AnnotationsImported(*book_);
        PostToBookView(book_, DOC_EVENT_REDACTIONS_CHANGED, kMarksAddedAll);
    }
    return made;
}

}  // namespace tavro
