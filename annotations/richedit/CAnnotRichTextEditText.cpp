// The editor's undo chain, its text operations, typing, keys and commands.
#include <algorithm>

#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "view/ViewAccelerators.h"
#include "writer/RichTextDoc.h"
#include "writer/fonts/FontManager.h"

namespace {

constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kCarriageReturn = u'\r';
constexpr char16_t kEscape = 27;
constexpr char16_t kBackspace = 8;
constexpr char16_t kTab = 9;
constexpr char16_t kFirstPrintable = 32;
constexpr char16_t kDelete = 127;
constexpr char16_t kFirstAboveLatin1 = 256;
// What one press of the format keys moves: per mille of the line height,
// hundredths of a point of paragraph spacing.
constexpr int kLineHeightKeyStep = 10;
constexpr int kParagraphSpacingKeyStep = 50;

bool NeedsNoGlyph(char16_t c) { return c == u'\t' || c == kLineFeed || c == kCarriageReturn || c == u' '; }

}  // namespace

// --- undo chain

void CAnnotRichTextEdit::PushUndo(std::unique_ptr<ARTE_Undo> record) {
    if (!m_currentUndo) return;
    // Iteratively: a long redo tail never recurses.
    for (std::unique_ptr<ARTE_Undo> tail = std::move(m_currentUndo->next); tail;) tail = std::move(tail->next);
    if (!record) record = std::make_unique<ARTE_Undo>(m_anchor, m_caret);
    record->previous = m_currentUndo;
    m_currentUndo->next = std::move(record);
    m_currentUndo = m_currentUndo->next.get();
}

void CAnnotRichTextEdit::CommitUndo() {
    if (!m_currentUndo || !m_doc) return;
    m_currentUndo->snapshot.assign(&m_doc->getCell(0), &m_doc->getCell(0) + m_doc->getCount());
    m_currentUndo->selectionAfter[0] = m_anchor;
    m_currentUndo->selectionAfter[1] = m_caret;
}

void CAnnotRichTextEdit::DropEmptyUndo() {
    if (!m_currentUndo || !m_currentUndo->snapshot.empty() || !m_currentUndo->previous) return;
    ARTE_Undo *previous = m_currentUndo->previous;
    previous->next.reset();
    m_currentUndo = previous;
}

void CAnnotRichTextEdit::Undo() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_currentUndo || !m_currentUndo->previous) return;
    const int anchor = m_currentUndo->selectionBefore[0], caret = m_currentUndo->selectionBefore[1];
    m_currentUndo->Undo(this);
    m_currentUndo = m_currentUndo->previous;
    const std::vector<RichTextCell> cells = m_currentUndo->snapshot;
    SetCells(cells.data(), int(cells.size()));
    const int last = std::max(0, CellCount() - 1);
    SetSelection(std::clamp(anchor, 0, last), std::clamp(caret, 0, last), false);
    UpdatePlacement(0);
    UpdateCaret(1);
}

void CAnnotRichTextEdit::Redo() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_currentUndo || !m_currentUndo->next) return;
    m_currentUndo = m_currentUndo->next.get();
    m_currentUndo->Redo(this);
    const std::vector<RichTextCell> cells = m_currentUndo->snapshot;
    SetCells(cells.data(), int(cells.size()));
    const int last = std::max(0, CellCount() - 1);
    SetSelection(std::clamp(int(m_currentUndo->selectionAfter[0]), 0, last),
                 std::clamp(int(m_currentUndo->selectionAfter[1]), 0, last), false);
    UpdatePlacement(0);
    UpdateCaret(1);
}

void CAnnotRichTextEdit::ClearUndo() {
    for (std::unique_ptr<ARTE_Undo> r = std::move(m_baseUndo); r;) r = std::move(r->next);
    m_currentUndo = nullptr;
}

bool CAnnotRichTextEdit::IsModified() const { return m_currentUndo && m_currentUndo != m_baseUndo.get(); }

// --- selection helpers

void CAnnotRichTextEdit::SetSelection(int anchor, int caret, bool atLineEnd) {
    m_anchor = anchor;
    m_caret = caret;
    m_caretAtLineEnd = atLineEnd ? 1 : 0;
    FreePendingStyleUnlessAt();
}

void CAnnotRichTextEdit::CollapseAt(int position) { SetSelection(position, position, false); }

void CAnnotRichTextEdit::FreePendingStyleUnlessAt() {
    if (m_pendingStyle && !(m_anchor == m_caret && m_caret == m_pendingPos)) {
        m_pendingStyle.reset();
        m_pendingPos = -1;
    }
}

int CAnnotRichTextEdit::ClampCaretPos(int position, bool atLineEnd) {
    if (atLineEnd) {
        m_caretAtLineEnd = 1;
        return std::min(position, CellCount());
    }
    m_caretAtLineEnd = 0;
    return std::min(position, CellCount() - 1);
}

// --- text operations

CRichTextStyle *CAnnotRichTextEdit::StyleForText(CRichTextStyle *style, const std::u16string &text) {
    if (m_composing || text.empty() || !m_fonts) return style;
    bool missing = !style || style->fontIndex < 0;
    for (size_t i = 0; !missing && i < text.size(); ++i)
        missing = !NeedsNoGlyph(text[i]) && !m_fonts->HasGlyph(style->fontIndex, text[i]);
    if (!missing) return style;
    bool exact = false;
    const std::string name =
        style ? m_fonts->GetSubstituteFontName(style->fontIndex, text.c_str(), int(text.size()), &exact) : "";
    std::unique_ptr<CRichTextStyle> derived = name.empty() ? nullptr : style->Derive(name.c_str(), m_fonts);
    if (derived) return m_doc->InternStyle(std::move(derived));
    return m_doc->getStyleCount() > 0 ? m_doc->getStyle(0) : style;
}

int CAnnotRichTextEdit::InsertChar(int position, char16_t ch) {
    if (!m_doc) return 0;
    const int n = CellCount();
    CRichTextStyle *style = nullptr;
    if (m_pendingStyle && position == m_pendingPos) {
        style = m_doc->InternStyle(std::move(m_pendingStyle));
        m_pendingPos = -1;
    } else if (n > 0) {
        const bool paragraphStart = position == 0 || (position < n && m_doc->getCell(position - 1).ch == kLineFeed);
        style = m_doc->getCell(std::clamp(paragraphStart ? position : position - 1, 0, n - 1)).style;
    } else if (m_doc->getStyleCount() > 0) {
        style = m_doc->getStyle(0);
    }
    if (!(ch == u'\t' || ch == kLineFeed || ch == kCarriageReturn || ch == u' '))
        style = StyleForText(style, std::u16string(1, ch));
    return m_doc->InsertChar(position, ch, style);
}

int CAnnotRichTextEdit::ReplaceRange(int start, int end, const std::u16string &text) {
    if (!m_doc) return 0;
    const int lo = std::min(start, end), hi = std::min(std::max(start, end) - 1, CellCount() - 2);
    CRichTextStyle *style = nullptr;
    if (hi >= lo) {
        style = m_doc->getCell(m_anchor < m_caret ? hi : lo).style;
        m_doc->DeleteChars(lo, hi - lo + 1);
    } else if (m_pendingStyle && lo == m_pendingPos) {
        style = m_doc->InternStyle(std::move(m_pendingStyle));
        m_pendingPos = -1;
    } else {
        style = m_doc->GetStyleAt(lo);
    }
    style = StyleForText(style, text);
    return text.empty() ? 0 : m_doc->InsertText(lo, text.c_str(), style);
}

int CAnnotRichTextEdit::DeleteRange(int a, int b) {
    if (!m_doc) return 0;
    const int lo = std::min(a, b), hi = std::min(std::max(a, b) - 1, CellCount() - 2);
    return hi >= lo ? m_doc->DeleteChars(lo, hi - lo + 1) : 0;
}

int CAnnotRichTextEdit::DeleteCharAt(int position) { return m_doc ? m_doc->DeleteChars(position, 1) : 0; }

void CAnnotRichTextEdit::DeleteAtCaret(unsigned key) {
    if (m_closing || !m_doc) return;
    if (SelectionEmpty()) {
        if (key == tavro::VK_BACK) {
            PushUndo(nullptr);
            const int before = m_caret;
            const int caret = std::clamp(m_caret - 1, 0, CellCount() - 1);
            CollapseAt(caret);
            if (caret == before) {
                DropEmptyUndo();
                return;
            }
            DeleteCharAt(caret);
        } else {
            if (m_caret >= CellCount() - 1) return;
            PushUndo(nullptr);
            DeleteCharAt(m_caret);
        }
    } else {
        PushUndo(nullptr);
        const int lo = std::min(m_anchor, m_caret);
        DeleteRange(m_anchor, m_caret);
        CollapseAt(lo);
    }
    Relayout();
    CommitUndo();
}

void CAnnotRichTextEdit::MoveCaret(int characters, int lines, bool extend) {
    const int n = CellCount();
    if (characters != 0) {
        m_caret = std::clamp(m_caret + characters, 0, extend ? n : n - 1);
        m_caretAtLineEnd = m_caret == n ? 1 : 0;
        if (extend && m_caret >= m_anchor && m_caret > 0 && m_doc->getCell(m_caret - 1).ch != kLineFeed) {
            const int line = LineOfPos(m_caret, false);
            if (line >= 0 && m_lineRanges[size_t(line)][0] == m_caret) m_caretAtLineEnd = 1;
        }
    } else if (lines != 0 && !m_lineRanges.empty()) {
        const int current = LineOfPos(m_caret, m_caretAtLineEnd != 0);
        const double x = m_caretAtLineEnd && m_caret > 0 ? CellBox(m_caret - 1)[2] : CellBox(m_caret)[0];
        const int target = std::clamp(current + lines, 0, int(m_lineRanges.size()) - 1);
        int atEnd = 0;
        m_caret = PosInLine(target, !extend, &atEnd, x);
        m_caretAtLineEnd = atEnd;
    }
    if (!extend) m_anchor = m_caret;
    FreePendingStyleUnlessAt();
}

// --- typing and keys

void CAnnotRichTextEdit::OnChar(char16_t ch) {
    if (!IsOpen()) return;
    m_dragMode = 0;
    if (ch == kBackspace || ch == kTab) return;
    if (ch == kEscape) {
        m_closing = 1;
        SendToParent(DOC_EVENT_EDITOR_DONE, reinterpret_cast<intptr_t>(this));
        return;
    }
    if (ch == kCarriageReturn) {
        if (!m_multiLine) {
            SendToParent(DOC_EVENT_EDITOR_DONE, reinterpret_cast<intptr_t>(this));
            return;
        }
        ch = kLineFeed;
    } else if ((ch < kFirstPrintable || ch == kDelete) && ch < kFirstAboveLatin1) {
        return;
    }
    if (m_closing) return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    PushUndo(nullptr);
    if (SelectionEmpty()) {
        InsertChar(m_caret, ch);
    } else {
        const int lo = std::min(m_anchor, m_caret);
        ReplaceRange(m_anchor, m_caret, std::u16string(1, ch));
        m_anchor = m_caret = lo;
    }
    SetCells(nullptr, 0);
    MoveCaret(1, 0, false);
    CommitUndo();
    UpdatePlacement(0);
    UpdateCaret(1);
}

void CAnnotRichTextEdit::OnKeyDown(unsigned key, unsigned modifiers) {
    using namespace tavro;
    const bool ctrl = modifiers & kModCtrl, shift = modifiers & kModShift, alt = modifiers & kModAlt;
    if (ctrl && !alt) {
        const int command = key == 'C' || key == VK_INSERT ? kCmdCopy
                            : key == 'X'                   ? kCmdCut
                            : key == 'V'                   ? kCmdPaste
                            : key == 'A'                   ? kCmdSelectAll
                            : key == 'Z'                   ? (shift ? kCmdRedo : kCmdUndo)
                                                           : 0;
        if (command) {
            OnCommand(command);
            return;
        }
    }
    if (shift && !ctrl && (key == VK_DELETE || key == VK_INSERT)) {
        OnCommand(key == VK_DELETE ? kCmdCut : kCmdPaste);
        return;
    }
    if (m_closing || !IsOpen()) return;
    if (key == VK_TAB) {
        SendToParent(WM_KEYDOWN, VK_TAB);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const bool hadSelection = !SelectionEmpty();
    const int n = CellCount();
    switch (key) {
        case VK_BACK:
        case VK_DELETE: DeleteAtCaret(key); break;
        case VK_END:
            if (ctrl) {
                m_caret = shift ? n : n - 1;
                m_caretAtLineEnd = shift ? 1 : 0;
            } else if (const int line = LineOfPos(m_caret, m_caretAtLineEnd != 0); line >= 0) {
                const int last = m_lineRanges[size_t(line)][1];
                const bool feed = last < n && m_doc->getCell(last).ch == kLineFeed;
                m_caret = feed ? last : last + 1;
                m_caretAtLineEnd = feed ? 0 : 1;
            }
            if (!shift) m_anchor = m_caret;
            FreePendingStyleUnlessAt();
            break;
        case VK_HOME:
            if (ctrl) {
                m_caret = 0;
            } else if (const int line = LineOfPos(m_caret, m_caretAtLineEnd != 0); line >= 0) {
                m_caret = m_lineRanges[size_t(line)][0];
            }
            m_caretAtLineEnd = 0;
            if (!shift) m_anchor = m_caret;
            FreePendingStyleUnlessAt();
            break;
        case VK_LEFT:
        case VK_RIGHT:
            if (ctrl && alt && OnBoxKey(key, shift)) break;
            if (ctrl) {
                shift ? AdjustSpacing(key == VK_LEFT ? -1 : 1) : AdjustHorizontalScale(key == VK_LEFT ? -1 : 1);
                break;
            }
            if (shift || SelectionEmpty()) {
                MoveCaret(key == VK_LEFT ? -1 : 1, 0, shift);
            } else {
                const int end = key == VK_LEFT ? std::min(m_anchor, m_caret) : std::max(m_anchor, m_caret);
                const int line = LineOfPos(end, false);
                const bool wrapped = key == VK_RIGHT && end > 0 && end < n && line >= 0 &&
                                     m_lineRanges[size_t(line)][0] == end && m_doc->getCell(end - 1).ch != kLineFeed;
                SetSelection(std::min(end, n - 1), std::min(end, n - 1), wrapped);
            }
            break;
        case VK_UP:
        case VK_DOWN:
            if (ctrl && alt && OnBoxKey(key, shift)) break;
            if (ctrl) {
                // Up makes more room, down less.
                if (shift)
                    AdjustParagraphSpacing(key == VK_UP ? kParagraphSpacingKeyStep : -kParagraphSpacingKeyStep);
                else
                    AdjustLineHeight(key == VK_UP ? kLineHeightKeyStep : -kLineHeightKeyStep);
                break;
            }
            MoveCaret(0, key == VK_UP ? -1 : 1, shift);
            break;
        default: return;
    }
    UpdateCaret(1);
    if (hadSelection || !SelectionEmpty()) Repaint();
}

bool CAnnotRichTextEdit::PreTranslateMessage(const tavro::ViewMessage &msg) {
    using namespace tavro;
    if (!IsOpen() || msg.message != WM_KEYDOWN) return false;
    const unsigned k = msg.key;
    const bool ctrl = msg.modifiers & kModCtrl, shift = msg.modifiers & kModShift;
    if (ctrl && !shift && !(msg.modifiers & kModAlt) && (k == 'B' || k == 'I' || k == 'U' || k == 'S')) {
        if (!m_closing)
            OnCommand(k == 'B' ? kCmdBold : k == 'I' ? kCmdItalic : k == 'U' ? kCmdTextUnderline : kCmdTextStrikeOut);
        return true;
    }
    if (ctrl && (k == 'C' || k == VK_INSERT || k == 'A' || k == 'V' || k == 'X' || k == 'Z')) {
        OnKeyDown(k, msg.modifiers);
        return true;
    }
    if (shift && (k == VK_INSERT || k == VK_DELETE)) {
        OnKeyDown(k, msg.modifiers);
        return true;
    }
    switch (k) {
        case VK_BACK:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_INSERT:
        case VK_DELETE: OnKeyDown(k, msg.modifiers); return true;
        case VK_RETURN: OnChar(kCarriageReturn); return true;
        case VK_SPACE: OnChar(u' '); return true;
        case VK_ESCAPE: OnChar(kEscape); return true;
        default: return false;
    }
}

// --- commands

bool CAnnotRichTextEdit::OnCommand(int id) {
    using namespace tavro;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    switch (id) {
        case kCmdUndo:
            if (!m_closing) Undo();
            return true;
        case kCmdRedo:
            if (!m_closing) Redo();
            return true;
        case kCmdSelectAll:
            m_anchor = 0;
            m_caret = CellCount();
            m_caretAtLineEnd = 1;
            FreePendingStyleUnlessAt();
            UpdateCaret(0);
            Repaint();
            return true;
        case kCmdDeselect:
            CollapseAt(std::clamp(m_caret, 0, std::max(0, CellCount() - 1)));
            UpdateCaret(0);
            Repaint();
            return true;
        case kCmdCopy: CopySelection(); return true;
        case kCmdCut: OnEditCut(); return true;
        case kCmdPaste: OnEditPaste(); return true;
        case kCmdBold: OnBold(); return true;
        case kCmdItalic: OnItalic(); return true;
        case kCmdTextUnderline: OnUnderline(); return true;
        case kCmdTextStrikeOut: OnStrikeout(); return true;
        default: break;
    }
    if (const int align = AlignmentOfCommand(id); align >= 0) {
        if (SetParagraphAlignment(align) > 0) UpdateCaret(1);
        return true;
    }
    return false;
}

bool CAnnotRichTextEdit::OnUpdateCommand(int id, tavro::CmdUI &ui) {
    using namespace tavro;
    switch (id) {
        case kCmdUndo: ui.enabled = CanUndo(); return true;
        case kCmdRedo: ui.enabled = CanRedo(); return true;
        case kCmdSelectAll:
        case kCmdDeselect: ui.enabled = true; return true;
        case kCmdCopy: ui.enabled = !SelectionEmpty(); return true;
        case kCmdCut: ui.enabled = !SelectionEmpty() && !m_closing; return true;
        case kCmdPaste: ui.enabled = CanPaste(); return true;
        case kCmdBold:
        case kCmdItalic:
        case kCmdTextUnderline:
        case kCmdTextStrikeOut: {
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            const CRichTextStyle *s = CaretStyle();
            ui.enabled = true;
            ui.checked = s && (id == kCmdBold            ? s->bold
                               : id == kCmdItalic        ? s->italic
                               : id == kCmdTextUnderline ? s->underline
                                                         : s->lineThrough);
            return true;
        }
        default: break;
    }
    if (const int align = AlignmentOfCommand(id); align >= 0) {
        ui.enabled = !m_typewriter;
        ui.checked = !m_typewriter && GetParagraphAlignment() == align;
        return true;
    }
    return false;
}

int CAnnotRichTextEdit::AlignmentOfCommand(int id) {
    using namespace tavro;
    switch (id) {
        case kCmdAlignTextLeft: return CRichTextStyle::AlignLeft;
        case kCmdAlignTextCenter: return CRichTextStyle::AlignCenter;
        case kCmdAlignTextRight: return CRichTextStyle::AlignRight;
        case kCmdJustifyText: return CRichTextStyle::AlignJustify;
        default: return -1;
    }
}

int CAnnotRichTextEdit::ContextMenu() const {
    using namespace tavro;
    if (m_annotIndex >= 0) return m_typewriter ? kMenuRichEditTypewriter : kMenuRichEditFreeText;
    return m_typewriter ? kMenuTextBlockTypewriter : kMenuTextBlockFreeText;
}
