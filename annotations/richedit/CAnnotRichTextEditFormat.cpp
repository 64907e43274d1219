// The editor's formats: character formats of the selected cells (or the
// pending style at the caret), paragraph formats of the touched
// paragraphs, the whole-text values of typewriters, and the read-outs the
// ribbon shows. Every change replaces style pointers by interned styles
// that differ in one property.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "annotations/richedit/EditorPageHold.h"
#include "core/DynString.h"
#include "document/RichTextStyle.h"
#include "writer/RichTextDoc.h"
#include "writer/fonts/FontManager.h"

namespace {

constexpr char16_t kLineFeed = u'\n';
constexpr int kMinScale = 50, kMaxScale = 200;
constexpr int kMaxCharSpacing = 50, kMaxWordSpacing = 30;
// Line heights in per mille of the size, paragraph spacing in hundredths
// of a point, and the steps they are kept on.
constexpr int kMinLineHeight = 1000, kMaxLineHeight = 3000, kLineHeightStep = 10;
constexpr int kMaxParagraphSpacing = 7200, kParagraphSpacingStep = 50;
// A typewriter's unset line height counts as this.
constexpr int kTypewriterLineHeight = 1200;
constexpr double kThousandths = 1000, kHundredths = 100, kPercent = 100;

std::unique_ptr<CRichTextStyle> CopyOf(const CRichTextStyle &style) {
    return std::make_unique<CRichTextStyle>(&style, nullptr, nullptr);
}

// Rounded to the nearest integer, halves away from zero.
int32_t RoundAway(double v) { return int32_t(std::lround(v)); }

// A new size scales the spacings and an absolute line height with it.
void Resize(CRichTextStyle *style, double size) {
    const double old = style->fontSize;
    if (old > 0 && size != old) {
        const double k = size / old;
        if (style->letterSpacing) style->letterSpacing = RoundAway(style->letterSpacing * k);
        if (style->wordSpacing) style->wordSpacing = RoundAway(style->wordSpacing * k);
        if (style->lineHeight < 0) style->lineHeight = RoundAway(style->lineHeight * k);
    }
    style->fontSize = size;
}

bool SameFontName(const CRichTextStyle &style, const char *name) {
    return style.fontName && std::strcmp(style.fontName->getCString(), name) == 0;
}

}  // namespace

// --- the records of the whole-text values

void ARTE_UndoFirstStyleValue::Undo(CAnnotRichTextEdit *editor) { Apply(editor, oldValue); }
void ARTE_UndoFirstStyleValue::Redo(CAnnotRichTextEdit *editor) { Apply(editor, newValue); }

void ARTE_UndoFirstStyleValue::Apply(CAnnotRichTextEdit *editor, int32_t value) {
    CRichTextDoc *doc = editor ? editor->GetDocument() : nullptr;
    CRichTextStyle *first = doc && doc->getStyleCount() > 0 ? doc->getStyle(0) : nullptr;
    if (!first) return;
    switch (kind) {
        case Kind::LineHeight: first->lineHeight = value; break;
        case Kind::ParagraphSpacing: first->marginBottom = value; break;
        case Kind::TextAlign: first->textAlign = value; break;
    }
}

int32_t CAnnotRichTextEdit::StoredValue(const CRichTextStyle &s, ARTE_UndoFirstStyleValue::Kind kind) {
    switch (kind) {
        case ARTE_UndoFirstStyleValue::Kind::LineHeight: return s.lineHeight;
        case ARTE_UndoFirstStyleValue::Kind::ParagraphSpacing: return s.marginBottom;
        default: return s.textAlign;
    }
}

std::unique_ptr<ARTE_Undo> CAnnotRichTextEdit::MakeFirstStyleRecord(ARTE_UndoFirstStyleValue::Kind kind,
                                                                    int32_t oldValue, int32_t newValue) const {
    switch (kind) {
        case ARTE_UndoFirstStyleValue::Kind::LineHeight:
            return std::make_unique<ARTE_UndoLineHeight>(m_anchor, m_caret, oldValue, newValue);
        case ARTE_UndoFirstStyleValue::Kind::ParagraphSpacing:
            return std::make_unique<ARTE_UndoParaSpace>(m_anchor, m_caret, oldValue, newValue);
        default: return std::make_unique<ARTE_UndoTextAlign>(m_anchor, m_caret, oldValue, newValue);
    }
}

// --- scopes

CRichTextStyle *CAnnotRichTextEdit::CaretStyle() const {
    if (m_pendingStyle && SelectionEmpty() && m_caret == m_pendingPos) return m_pendingStyle.get();
    if (!m_doc || CellCount() == 0) return nullptr;
    if (!SelectionEmpty()) return m_doc->getCell(std::clamp(std::min(m_anchor, m_caret), 0, CellCount() - 1)).style;
    return m_doc->GetStyleAt(m_caret);
}

void CAnnotRichTextEdit::SelectedCells(int *first, int *end) const {
    const int n = CellCount();
    if (SelectionEmpty()) {
        *first = std::clamp(m_caret, 0, std::max(0, n - 1));
        *end = std::min(*first + 1, n);
        return;
    }
    *first = std::clamp(std::min(m_anchor, m_caret), 0, n);
    *end = std::clamp(std::max(m_anchor, m_caret), 0, n);
}

void CAnnotRichTextEdit::TouchedParagraphs(int *first, int *end) const {
    const int n = CellCount();
    int a = 0, b = 0;
    SelectedCells(&a, &b);
    const int last = std::clamp(b > a ? b - 1 : a, 0, std::max(0, n - 1));
    int start = std::clamp(a, 0, n);
    while (start > 0 && m_doc->getCell(start - 1).ch != kLineFeed) --start;
    int stop = last;
    while (stop < n - 1 && m_doc->getCell(stop).ch != kLineFeed) ++stop;
    *first = start;
    *end = std::min(stop + 1, n);
}

int CAnnotRichTextEdit::RestyleCells(int first, int end, const StyleTest &differs, const StyleMaker &make) {
    if (!m_doc || first >= end) return 0;
    std::vector<RichTextCell> cells(&m_doc->getCell(0), &m_doc->getCell(0) + CellCount());
    int changed = 0;
    const CRichTextStyle *previousOld = nullptr;
    CRichTextStyle *previousNew = nullptr;
    const auto take = [&](RichTextCell &cell, CRichTextStyle *style) {
        cell.style = style;
        // A document font's glyph code means nothing in another font.
        if (style->fontState == 0) cell.docCode = 0;
        ++changed;
    };
    for (int i = std::max(first, 0); i < std::min(end, int(cells.size())); ++i) {
        RichTextCell &cell = cells[size_t(i)];
        CRichTextStyle *old = cell.style;
        if (!old) continue;
        if (old == previousOld) {
            // A run of one style becomes a run of one new style.
            if (previousNew != old) take(cell, previousNew);
            continue;
        }
        previousOld = old;
        previousNew = old;
        if (!differs(*old)) continue;
        std::unique_ptr<CRichTextStyle> made = make(*old);
        if (!made) continue;
        previousNew = m_doc->InternStyle(std::move(made));
        if (previousNew != old) take(cell, previousNew);
    }
    if (changed) m_doc->SetCells(cells.data(), int(cells.size()));
    return changed;
}

void CAnnotRichTextEdit::FinishFormat(int changed) {
    if (changed <= 0) {
        DropEmptyUndo();
        return;
    }
    Relayout();
    CommitUndo();
    if (m_visible) UpdateCaret(0);
}

// The pending style for an empty selection: the one kept at the caret, or
// a copy of the caret's style; made the pending one at the caret.
CRichTextStyle *CAnnotRichTextEdit::PendingStyle() {
    FreePendingStyleUnlessAt();
    if (!m_pendingStyle) {
        CRichTextStyle *base = CaretStyle();
        if (!base) return nullptr;
        m_pendingStyle = CopyOf(*base);
        m_pendingPos = m_caret;
    }
    return m_pendingStyle.get();
}

void CAnnotRichTextEdit::SetPendingStyle(std::unique_ptr<CRichTextStyle> style) {
    m_pendingStyle = std::move(style);
    m_pendingPos = m_pendingStyle ? m_caret : -1;
}

// --- read-outs

std::string CAnnotRichTextEdit::GetSelectionFontName() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const CRichTextStyle *s = CaretStyle();
    return s && s->fontName ? std::string(s->fontName->getCString()) : std::string();
}

double CAnnotRichTextEdit::GetSelectionFontSize() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const CRichTextStyle *s = CaretStyle();
    return s ? s->fontSize : 0;
}

uint32_t CAnnotRichTextEdit::GetSelectionColor() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const CRichTextStyle *s = CaretStyle();
    if (!s) return 0;
    auto byte = [](double c) { return uint32_t(std::clamp(std::lround(c * 255), 0L, 255L)); };
    return byte(s->r) | byte(s->g) << 8 | byte(s->b) << 16;
}

int CAnnotRichTextEdit::GetParagraphAlignment() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_doc) return CRichTextStyle::AlignLeft;
    const int n = CellCount();
    if (n == 0) return m_doc->getStyleCount() > 0 ? m_doc->getStyle(0)->textAlign : CRichTextStyle::AlignLeft;
    int start = std::clamp(std::min(m_anchor, m_caret), 0, n - 1);
    while (start > 0 && m_doc->getCell(start - 1).ch != kLineFeed) --start;
    const CRichTextStyle *s = m_doc->getCell(start).style;
    return s ? s->textAlign : CRichTextStyle::AlignLeft;
}

// --- character formats

// The flag of the cell next to the caret (the last selected one when
// selecting forwards), or of the pending or caret style.
bool CAnnotRichTextEdit::ReferenceFlag(int32_t CRichTextStyle::*flag) const {
    if (SelectionEmpty()) {
        const CRichTextStyle *s = CaretStyle();
        return s && s->*flag;
    }
    int a = 0, b = 0;
    SelectedCells(&a, &b);
    const int at = m_anchor < m_caret ? b - 1 : a;
    const CRichTextStyle *s = at >= 0 && at < CellCount() ? m_doc->getCell(at).style : nullptr;
    return s && s->*flag;
}

void CAnnotRichTextEdit::ToggleFlag(int32_t CRichTextStyle::*flag, const char *cssName, const char *on) {
    if (m_closing || !m_doc) return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const int32_t value = ReferenceFlag(flag) ? 0 : 1;
    // Bold and italic pick their face through CSS unless the font is the
    // document's own (then the flag is simulated); the lines are flags.
    const StyleMaker make = [&](const CRichTextStyle &base) -> std::unique_ptr<CRichTextStyle> {
        if (!cssName || base.fontState != 0) {
            auto copy = CopyOf(base);
            copy.get()->*flag = value;
            return copy;
        }
        DynString css;
        base.ToCss(nullptr, &css);
        RichTextStyle properties(&css, nullptr, true);
        properties.setProperty(cssName, DynString::fromCStr(value ? on : "normal"));
        auto made = std::make_unique<CRichTextStyle>(&base, &properties, m_fonts);
        made.get()->*flag = value;
        return made;
    };
    if (SelectionEmpty()) {
        FreePendingStyleUnlessAt();
        CRichTextStyle *base = CaretStyle();
        if (base) SetPendingStyle(make(*base));
        return;
    }
    PushUndo(nullptr);
    int a = 0, b = 0;
    SelectedCells(&a, &b);
    FinishFormat(RestyleCells(
        a, b, [&](const CRichTextStyle &s) { return s.*flag != value; }, make));
}

void CAnnotRichTextEdit::OnBold() { ToggleFlag(&CRichTextStyle::bold, "font-weight", "bold"); }
void CAnnotRichTextEdit::OnItalic() { ToggleFlag(&CRichTextStyle::italic, "font-style", "italic"); }
void CAnnotRichTextEdit::OnUnderline() { ToggleFlag(&CRichTextStyle::underline, nullptr, nullptr); }
void CAnnotRichTextEdit::OnStrikeout() { ToggleFlag(&CRichTextStyle::lineThrough, nullptr, nullptr); }

void CAnnotRichTextEdit::SetSelectionFontName(const char *name) {
    if (!name || !*name || m_closing || !m_doc) return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_annotIndex < 0) {
        // A text block writes its fonts into the page: only a font the
        // system has will do.
        std::string family = name;
        if (const size_t dash = family.rfind('-'); dash != std::string::npos) family.resize(dash);
        if (MakeStyledFontName(family.c_str()).empty()) return;
    }
    OnSetFocus();
    if (SelectionEmpty()) {
        FreePendingStyleUnlessAt();
        CRichTextStyle *base = CaretStyle();
        if (base && !SameFontName(*base, name)) SetPendingStyle(base->Derive(name, m_fonts));
        return;
    }
    PushUndo(nullptr);
    int a = 0, b = 0;
    SelectedCells(&a, &b);
    FinishFormat(RestyleCells(
        a, b, [&](const CRichTextStyle &s) { return !SameFontName(s, name); },
        [&](const CRichTextStyle &s) { return s.Derive(name, m_fonts); }));
}

void CAnnotRichTextEdit::SetSelectionFontSize(double points) {
    if (!(points > 0) || m_closing || !m_doc) return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    OnSetFocus();
    if (SelectionEmpty()) {
        FreePendingStyleUnlessAt();
        const CRichTextStyle *base = CaretStyle();
        if (!m_pendingStyle && base && base->fontSize != points) PendingStyle();
        if (m_pendingStyle) Resize(m_pendingStyle.get(), points);
        return;
    }
    PushUndo(nullptr);
    int a = 0, b = 0;
    SelectedCells(&a, &b);
    FinishFormat(RestyleCells(
        a, b, [&](const CRichTextStyle &s) { return s.fontSize != points; },
        [&](const CRichTextStyle &s) {
            auto copy = CopyOf(s);
            Resize(copy.get(), points);
            return copy;
        }));
}

void CAnnotRichTextEdit::SetSelectionColor(double r, double g, double b) {
    if (m_closing || !m_doc) return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    OnSetFocus();
    const auto differs = [&](const CRichTextStyle &s) { return s.r != r || s.g != g || s.b != b; };
    if (SelectionEmpty()) {
        FreePendingStyleUnlessAt();
        const CRichTextStyle *base = CaretStyle();
        if (!m_pendingStyle && base && differs(*base)) PendingStyle();
        if (m_pendingStyle) m_pendingStyle->r = r, m_pendingStyle->g = g, m_pendingStyle->b = b;
        return;
    }
    PushUndo(nullptr);
    int first = 0, end = 0;
    SelectedCells(&first, &end);
    FinishFormat(RestyleCells(first, end, differs, [&](const CRichTextStyle &s) {
        auto copy = CopyOf(s);
        copy->r = r, copy->g = g, copy->b = b;
        return copy;
    }));
}

// --- adjustments bound to keys

int CAnnotRichTextEdit::AdjustHorizontalScale(int delta) {
    if (m_closing || !m_doc) return 0;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    PushUndo(nullptr);
    int a = 0, b = 0;
    SelectedCells(&a, &b);
    const auto scaled = [&](const CRichTextStyle &s) {
        return std::clamp(s.horizontalScale + delta, kMinScale, kMaxScale);
    };
    const int changed = RestyleCells(
        a, b, [&](const CRichTextStyle &s) { return scaled(s) != s.horizontalScale; },
        [&](const CRichTextStyle &s) {
            auto copy = CopyOf(s);
            copy->horizontalScale = scaled(s);
            return copy;
        });
    FinishFormat(changed);
    return changed;
}

int CAnnotRichTextEdit::AdjustSpacing(int delta) {
    if (m_closing || !m_doc) return 0;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    PushUndo(nullptr);
    int a = 0, b = 0;
    SelectedCells(&a, &b);
    // Spacings are kept in hundredths of a point and stepped in percent of
    // the size.
    const auto step = [&](int32_t stored, double size, int limit) {
        if (!(size > 0)) return stored;
        const int percent = int(std::lround(stored / kHundredths / size * kPercent));
        const int next = std::clamp(percent + delta, -limit, limit);
        return next == percent ? stored : int32_t(std::lround(next * size / kPercent * kHundredths));
    };
    const int changed = RestyleCells(
        a, b,
        [&](const CRichTextStyle &s) {
            return step(s.letterSpacing, s.fontSize, kMaxCharSpacing) != s.letterSpacing ||
                   step(s.wordSpacing, s.fontSize, kMaxWordSpacing) != s.wordSpacing;
        },
        [&](const CRichTextStyle &s) {
            auto copy = CopyOf(s);
            copy->letterSpacing = step(s.letterSpacing, s.fontSize, kMaxCharSpacing);
            copy->wordSpacing = step(s.wordSpacing, s.fontSize, kMaxWordSpacing);
            return copy;
        });
    FinishFormat(changed);
    return changed;
}

int CAnnotRichTextEdit::RelativeLineHeight(const CRichTextStyle &s) const {
    if (s.lineHeight < 0)
        return s.fontSize > 0 ? int(std::lround(-s.lineHeight / kHundredths / s.fontSize * kThousandths)) : 0;
    if (s.lineHeight > 0) return s.lineHeight;
    const int spacing = m_fonts ? m_fonts->lineSpacing : tavro::FontManager::kDefaultLineSpacing;
    const int height = m_fonts ? m_fonts->GetFontHeight(s.fontIndex) : 0;
    const int h = spacing * 10;
    return height > kThousandths ? int(std::lround(h * (height / kThousandths))) : h;
}

// The whole text of a typewriter or the touched paragraphs; a typewriter
// also keeps the new value in its first style, with a record that gives
// the old one back.
int CAnnotRichTextEdit::AdjustParagraphValue(ARTE_UndoFirstStyleValue::Kind kind, const ParagraphValue &value,
                                             const std::function<void(CRichTextStyle &, int32_t)> &set,
                                             const std::function<int32_t(int32_t)> &next) {
    if (m_closing || !m_doc || m_doc->getStyleCount() == 0) return 0;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int a = 0, b = 0;
    CRichTextStyle *first = m_doc->getStyle(0);
    const int32_t firstOld = m_typewriter ? value(*first, true) : 0;
    const int32_t firstNew = m_typewriter ? next(firstOld) : 0;
    const bool firstMoves = m_typewriter && firstNew != firstOld;
    if (m_typewriter) {
        a = 0, b = CellCount();
    } else {
        TouchedParagraphs(&a, &b);
    }
    if (firstMoves) {
        auto record = MakeFirstStyleRecord(kind, StoredValue(*first, kind), firstNew);
        // Made with the cells as they are, so it is never dropped as empty.
        record->snapshot.assign(&m_doc->getCell(0), &m_doc->getCell(0) + CellCount());
        PushUndo(std::move(record));
    } else {
        PushUndo(nullptr);
    }
    // Every cell moves by one step from the value it has now, the cells of
    // the first style included (its own value is set afterwards).
    const int changed = RestyleCells(
        a, b, [&](const CRichTextStyle &s) { return next(value(s, false)) != value(s, false); },
        [&](const CRichTextStyle &s) {
            auto copy = CopyOf(s);
            set(*copy, next(value(s, false)));
            return copy;
        });
    if (firstMoves) set(*first, firstNew);
    FinishFormat(changed + (firstMoves ? 1 : 0));
    return changed;
}

int CAnnotRichTextEdit::AdjustLineHeight(int delta) {
    const auto value = [&](const CRichTextStyle &s, bool firstStyle) -> int32_t {
        if (firstStyle && s.lineHeight == 0) return kTypewriterLineHeight;
        return RelativeLineHeight(s);
    };
    return AdjustParagraphValue(
        ARTE_UndoFirstStyleValue::Kind::LineHeight, value, [](CRichTextStyle &s, int32_t v) { s.lineHeight = v; },
        [&](int32_t h) {
            return std::clamp((delta + h) / kLineHeightStep * kLineHeightStep, kMinLineHeight, kMaxLineHeight);
        });
}

int CAnnotRichTextEdit::AdjustParagraphSpacing(int delta) {
    return AdjustParagraphValue(
        ARTE_UndoFirstStyleValue::Kind::ParagraphSpacing, [](const CRichTextStyle &s, bool) { return s.marginBottom; },
        [](CRichTextStyle &s, int32_t v) { s.marginBottom = v; },
        [&](int32_t v) {
            return std::clamp((delta + v) / kParagraphSpacingStep * kParagraphSpacingStep, 0, kMaxParagraphSpacing);
        });
}

int CAnnotRichTextEdit::ClearParagraphIndent() {
    if (m_closing || !m_doc) return 0;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    PushUndo(nullptr);
    int a = 0, b = 0;
    TouchedParagraphs(&a, &b);
    const int changed = RestyleCells(
        a, b, [](const CRichTextStyle &s) { return s.textIndent != 0; },
        [](const CRichTextStyle &s) {
            auto copy = CopyOf(s);
            copy->textIndent = 0;
            return copy;
        });
    FinishFormat(changed);
    return changed;
}

int CAnnotRichTextEdit::SetParagraphAlignment(int32_t align) {
    if (m_typewriter || m_closing || !m_doc || m_doc->getStyleCount() == 0) return 0;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const bool wholeText = m_annotIndex >= 0;
    int a = 0, b = CellCount();
    if (!wholeText) TouchedParagraphs(&a, &b);
    CRichTextStyle *first = m_doc->getStyle(0);
    int count = wholeText && first->textAlign != align ? 1 : 0;
    for (int i = a; i < b; ++i)
        if (const CRichTextStyle *s = m_doc->getCell(i).style; s && s->textAlign != align) ++count;
    if (count == 0) return 0;
    PushUndo(wholeText ? MakeFirstStyleRecord(ARTE_UndoFirstStyleValue::Kind::TextAlign, first->textAlign, align)
                       : nullptr);
    RestyleCells(
        a, b, [&](const CRichTextStyle &s) { return s.textAlign != align; },
        [&](const CRichTextStyle &s) {
            auto copy = CopyOf(s);
            copy->textAlign = align;
            return copy;
        });
    if (wholeText) first->textAlign = align;
    Relayout();
    CommitUndo();
    UpdateCaret(1);
    return count;
}
