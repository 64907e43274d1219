// The field editor's undo list, typing, keys, mouse, input-method
// composition, clipboard and commands.
#include <algorithm>

#include "annotations/fieldedit/CAnnotTextEdit.h"
#include "base/Utf16.h"
#include "ui/core/Clipboard.h"
#include "ui/core/InputMethod.h"
#include "ui/core/Services.h"

namespace {

constexpr char16_t kBackspace = 8;
constexpr char16_t kTab = 9;
constexpr char16_t kLineFeed = 10;
constexpr char16_t kCarriageReturn = 13;
constexpr char16_t kEscape = 27;
constexpr char16_t kFirstPrintable = 32;

// Control characters below 256 (C0, DEL and C1) are never typed.
bool IsControl(char16_t c) { return c < kFirstPrintable || (c >= 0x7F && c <= 0x9F); }

}  // namespace

// --- undo list

void CAnnotTextEdit::BeginStep() {
    if (!m_undoCurrent) return;
    // Iteratively: a long redo tail never recurses.
    for (std::unique_ptr<ATE_Undo> tail = std::move(m_undoCurrent->next); tail;) tail = std::move(tail->next);
    auto step = std::make_unique<ATE_Undo>(m_anchor, m_caret);
    step->previous = m_undoCurrent;
    m_undoCurrent->next = std::move(step);
    m_undoCurrent = m_undoCurrent->next.get();
}

void CAnnotTextEdit::RecordState() {
    if (!m_undoCurrent) return;
    m_undoCurrent->snapshot = m_text;
    m_undoCurrent->selectionAfter[0] = m_anchor;
    m_undoCurrent->selectionAfter[1] = m_caret;
}

void CAnnotTextEdit::DropEmptyStep() {
    if (!m_undoCurrent || m_undoCurrent->snapshot || !m_undoCurrent->previous) return;
    ATE_Undo *previous = m_undoCurrent->previous;
    previous->next.reset();
    m_undoCurrent = previous;
}

void CAnnotTextEdit::ClearUndo() {
    for (std::unique_ptr<ATE_Undo> r = std::move(m_undoFirst); r;) r = std::move(r->next);
    m_undoCurrent = nullptr;
}

bool CAnnotTextEdit::IsModified() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_undoCurrent && m_undoCurrent != m_undoFirst.get();
}

void CAnnotTextEdit::Undo() {
    if (!m_undoCurrent || !m_undoCurrent->previous || m_readOnly) return;
    const int anchor = m_undoCurrent->selectionBefore[0], caret = m_undoCurrent->selectionBefore[1];
    m_undoCurrent->Undo(this);
    m_undoCurrent = m_undoCurrent->previous;
    SetText(m_undoCurrent->snapshot.value_or(std::u16string()));
    SetSelection(std::clamp(anchor, 0, Length()), std::clamp(caret, 0, Length()));
    Relayout();
    ShowCaret(true);
}

void CAnnotTextEdit::Redo() {
    if (!m_undoCurrent || !m_undoCurrent->next || m_readOnly) return;
    m_undoCurrent = m_undoCurrent->next.get();
    m_undoCurrent->Redo(this);
    SetText(m_undoCurrent->snapshot.value_or(std::u16string()));
    SetSelection(std::clamp(int(m_undoCurrent->selectionAfter[0]), 0, Length()),
                 std::clamp(int(m_undoCurrent->selectionAfter[1]), 0, Length()));
    Relayout();
    ShowCaret(true);
}

// --- text operations

int CAnnotTextEdit::RoomLeft() const {
    if (m_maxLen <= 0) return INT32_MAX;
    const int selected = std::abs(m_anchor - m_caret);
    return std::max(0, m_maxLen - (Length() - selected));
}

int CAnnotTextEdit::InsertText(int position, const std::u16string &text) {
    m_text.insert(size_t(std::clamp(position, 0, Length())), text);
    SetText(m_text);
    Relayout();
    return int(text.size());
}

int CAnnotTextEdit::DeleteRange(int a, int b) {
    const int lo = std::clamp(std::min(a, b), 0, Length()), hi = std::clamp(std::max(a, b), 0, Length());
    if (hi <= lo) return 0;
    m_text.erase(size_t(lo), size_t(hi - lo));
    SetText(m_text);
    Relayout();
    return hi - lo;
}

void CAnnotTextEdit::ReplaceSelection(const std::u16string &text) {
    const int lo = std::min(m_anchor, m_caret), hi = std::max(m_anchor, m_caret);
    m_text.replace(size_t(std::clamp(lo, 0, Length())),
                   size_t(std::clamp(hi, 0, Length()) - std::clamp(lo, 0, Length())), text);
    SetText(m_text);
    Relayout();
    const int end = std::clamp(lo + int(text.size()), 0, Length());
    SetSelection(end, end);
}

// --- typing

void CAnnotTextEdit::OnChar(char16_t ch) {
    if (!m_annot) return;
    m_tracking = 0;
    if (ch == kBackspace || ch == kTab) return;
    if (ch == kEscape) {
        m_readOnly = 1;
        SendToParent(DOC_EVENT_EDITOR_DONE, reinterpret_cast<intptr_t>(this));
        return;
    }
    if (ch == kCarriageReturn) {
        if (!m_multiline) {
            SendToParent(DOC_EVENT_EDITOR_DONE, reinterpret_cast<intptr_t>(this));
            return;
        }
        ch = kLineFeed;
    } else if (IsControl(ch)) {
        return;
    }
    if (m_readOnly) return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int at;
    if (m_anchor == m_caret) {
        if (m_maxLen > 0 && Length() >= m_maxLen) return;
        BeginStep();
        at = std::clamp(m_caret, 0, Length());
        InsertText(at, std::u16string(1, ch));
    } else {
        BeginStep();
        at = std::min(m_anchor, m_caret);
        ReplaceSelection(std::u16string(1, ch));
    }
    const int pos = std::clamp(at + 1, 0, Length());
    SetSelection(pos, pos);
    RecordState();
    ShowCaret(true);
}

void CAnnotTextEdit::DeleteKey(unsigned key) {
    if (m_readOnly) return;
    if (m_anchor != m_caret) {
        BeginStep();
        const int lo = std::min(m_anchor, m_caret);
        DeleteRange(m_anchor, m_caret);
        SetSelection(lo, lo);
        RecordState();
        return;
    }
    BeginStep();
    if (key == tavro::VK_BACK) {
        const int before = m_caret, caret = std::max(0, m_caret - 1);
        SetSelection(caret, caret);
        if (caret == before) {
            DropEmptyStep();
            return;
        }
    }
    if (m_caret >= Length()) {
        DropEmptyStep();
        return;
    }
    DeleteRange(m_caret, m_caret + 1);
    m_anchor = m_caret;
    RecordState();
}

// --- keys

void CAnnotTextEdit::MoveCaret(unsigned key, bool ctrl, bool shift) {
    using namespace tavro;
    const int n = Length();
    const int line = LineOfPos(m_caret);
    switch (key) {
        case VK_END: m_caret = ctrl || line < 0 ? n : int(m_lineRanges[size_t(line)][1]); break;
        case VK_HOME: m_caret = ctrl || line < 0 ? 0 : int(m_lineRanges[size_t(line)][0]); break;
        case VK_LEFT:
        case VK_RIGHT: m_caret = std::clamp(m_caret + (key == VK_LEFT ? -1 : 1), 0, n); break;
        case VK_UP:
        case VK_DOWN:
            if (line >= 0) {
                const int target = std::clamp(line + (key == VK_UP ? -1 : 1), 0, int(m_lineRanges.size()) - 1);
                m_caret = PosInLine(target, CharBox(m_caret)[0]);
            }
            break;
        default: return;
    }
    m_caret = std::clamp(m_caret, 0, n);
    if (!shift || m_anchor < 0) m_anchor = m_caret;
}

void CAnnotTextEdit::OnKeyDown(unsigned key, unsigned modifiers) {
    using namespace tavro;
    if (!m_annot) return;
    const bool ctrl = modifiers & kModCtrl, shift = modifiers & kModShift;
    if (ctrl) {
        const int command = key == 'C' || key == VK_INSERT ? kCmdCopy
                            : key == 'A'                   ? kCmdSelectAll
                            : key == 'V'                   ? kCmdPaste
                            : key == 'X'                   ? kCmdCut
                            : key == 'Z'                   ? (shift ? kCmdRedo : kCmdUndo)
                                                           : 0;
        if (command) {
            OnCommand(command);
            return;
        }
    }
    if (shift && (key == VK_INSERT || key == VK_DELETE)) {
        OnCommand(key == VK_INSERT ? kCmdPaste : kCmdCut);
        return;
    }
    // Tab is the widget layer's: it never reaches the editor.
    if (m_readOnly || key == VK_TAB) return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const bool hadSelection = m_anchor != m_caret;
    if (key == VK_BACK || key == VK_DELETE) {
        DeleteKey(key);
        ShowCaret(true);
        return;
    }
    if (key != VK_END && key != VK_HOME && key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN) return;
    MoveCaret(key, ctrl, shift);
    ShowCaret(true);
    if (hadSelection || m_anchor != m_caret) Refresh();
}

bool CAnnotTextEdit::PreTranslateMessage(const tavro::ViewMessage &msg) {
    using namespace tavro;
    if (!m_annot) return false;
    if (msg.message == WM_CHAR) {
        for (char16_t c : msg.text) OnChar(c);
        return true;
    }
    if (msg.message != WM_KEYDOWN) return false;
    const unsigned k = msg.key;
    const bool ctrl = msg.modifiers & kModCtrl, shift = msg.modifiers & kModShift;
    if ((ctrl && (k == 'C' || k == VK_INSERT || k == 'A' || k == 'V' || k == 'X' || k == 'Z')) ||
        (shift && !ctrl && (k == VK_INSERT || k == VK_DELETE))) {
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
        default: return false;
    }
}

// --- mouse

void CAnnotTextEdit::OnLButtonDown(unsigned flags, tavro::BookPoint point) {
    if (!m_annot) return;
    if (!m_focused) OnSetFocus();
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_tracking = 1;
    const int anchor = m_anchor, caret = m_caret;
    const int hit = HitPosition(point);
    m_pressAnchor = flags & tavro::MK_SHIFT ? m_anchor : hit;
    if (hit != m_caret || m_pressAnchor != m_anchor) SetSelection(m_pressAnchor < 0 ? hit : m_pressAnchor, hit);
    ShowCaret(true);
    if (anchor != m_anchor || caret != m_caret) Refresh();
}

void CAnnotTextEdit::OnMouseMove(unsigned, tavro::BookPoint point) {
    if (!m_tracking || !m_annot) return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const int hit = HitPosition(point);
    if (hit == m_caret) return;
    SetSelection(m_pressAnchor < 0 ? hit : m_pressAnchor, hit);
    ShowCaret(true);
    Refresh();
}

void CAnnotTextEdit::OnLButtonUp(unsigned flags, tavro::BookPoint point) {
    if (!m_tracking) return;
    OnMouseMove(flags, point);
    m_tracking = 0;
}

void CAnnotTextEdit::OnLButtonDblClk(unsigned, tavro::BookPoint) {
    if (m_annot) OnCommand(tavro::kCmdSelectAll);
}

void CAnnotTextEdit::OnSetFocus() {
    m_focused = true;
    m_tracking = 0;
    ShowCaret(false);
}

void CAnnotTextEdit::OnKillFocus(bool keepsEditing) {
    if (m_composing) {
        // A pre-edit the input method leaves behind stays as typed.
        CompleteImeComposition(m_view);
        if (m_composing) OnImeMessage(ImeMessage::EndComposition, plat::GCS_RESULTSTR);
    }
    m_tracking = 0;
    if (keepsEditing) return;
    m_focused = false;
    m_caretWidth = m_caretHeight = 0;
    StopBlink();
    Refresh();
    if (m_annot) SendToParent(DOC_EVENT_EDITOR_DONE, reinterpret_cast<intptr_t>(this));
}

// --- input method

int CAnnotTextEdit::OnImeMessage(ImeMessage message, int flags) {
    if (m_readOnly) return 0;
    if (message == ImeMessage::StartComposition) return 1;
    if (!m_annot) return 0;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (message == ImeMessage::EndComposition) {
        if (m_composing) {
            m_composing = 0;
            // The input method dropped its pre-edit: it goes unless asked
            // to stay.
            if (!(flags & plat::GCS_RESULTSTR) && m_anchor != m_caret) {
                const int lo = std::min(m_anchor, m_caret);
                DeleteRange(m_anchor, m_caret);
                SetSelection(lo, lo);
            } else {
                const int end = std::max(m_anchor, m_caret);
                SetSelection(end, end);
                if (m_undoCurrent && !m_undoCurrent->snapshot) RecordState();
            }
            DropEmptyStep();
        }
        ShowCaret(true);
        return 1;
    }
    bool handled = false;
    auto cut = [this](std::u16string s) {
        const int room = RoomLeft();
        if (int(s.size()) > room) s.resize(size_t(room));
        return s;
    };
    if (flags & plat::GCS_RESULTSTR) {
        handled = true;
        if (!m_composing) BeginStep();
        m_composing = 0;
        const std::unique_ptr<std::u16string> result = GetImeCompositionString(m_view, plat::GCS_RESULTSTR);
        const std::u16string text = cut(result ? *result : std::u16string());
        if (!text.empty()) {
            ReplaceSelection(text);
            RecordState();
        } else {
            if (m_anchor != m_caret) ReplaceSelection({});
            DropEmptyStep();
        }
    }
    if (flags & plat::GCS_COMPSTR) {
        handled = true;
        if (!m_composing) {
            m_composing = 1;
            BeginStep();
        }
        const std::unique_ptr<std::u16string> composed = GetImeCompositionString(m_view, plat::GCS_COMPSTR);
        const std::u16string text = cut(composed ? *composed : std::u16string());
        const int lo = std::min(m_anchor, m_caret);
        if (!text.empty()) {
            ReplaceSelection(text);
            // The composition stays selected.
            SetSelection(lo + int(text.size()), lo);
        } else if (m_anchor != m_caret) {
            DeleteRange(m_anchor, m_caret);
            SetSelection(lo, lo);
        }
    }
    if (handled) ShowCaret(true);
    return handled ? 1 : 0;
}

// --- clipboard and commands

int CAnnotTextEdit::Copy() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    plat::Clipboard *clipboard = plat::services().clipboard;
    const int lo = std::clamp(std::min(m_anchor, m_caret), 0, Length());
    const int hi = std::clamp(std::max(m_anchor, m_caret), 0, Length());
    if (!clipboard || hi <= lo) return 0;
    // A password never leaves the field: as many stars go instead.
    const std::u16string text =
        m_password ? std::u16string(size_t(hi - lo), u'*') : m_text.substr(size_t(lo), size_t(hi - lo));
    return clipboard->setText(plat::Utf16ToUtf8(text)) ? hi - lo : 0;
}

void CAnnotTextEdit::Paste() {
    plat::Clipboard *clipboard = plat::services().clipboard;
    const std::optional<std::string> utf8 = clipboard ? clipboard->text() : std::nullopt;
    if (!utf8) return;
    std::u16string text;
    for (char16_t c : plat::Utf8ToUtf16(*utf8)) {
        if (c == u'\r') continue;
        text += c == u'\t' ? u' ' : c;
    }
    const int room = RoomLeft();
    if (int(text.size()) > room) text.resize(size_t(room));
    if (text.empty()) return;
    BeginStep();
    ReplaceSelection(text);
    RecordState();
    ShowCaret(true);
}

bool CAnnotTextEdit::OnCommand(int id) {
    using namespace tavro;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_annot) return false;
    switch (id) {
        case kCmdCopy: Copy(); return true;
        case kCmdCut:
            if (!m_readOnly && Copy() > 0) {
                DeleteKey(VK_DELETE);
                ShowCaret(true);
            }
            return true;
        case kCmdPaste:
            if (!m_readOnly) Paste();
            return true;
        case kCmdUndo: Undo(); return true;
        case kCmdRedo: Redo(); return true;
        case kCmdSelectAll:
            SetSelection(0, Length());
            ShowCaret(false);
            Refresh();
            return true;
        case kCmdDeselect:
            SetSelection(std::clamp(m_caret, 0, Length()), std::clamp(m_caret, 0, Length()));
            ShowCaret(false);
            Refresh();
            return true;
        default: return false;
    }
}

bool CAnnotTextEdit::OnUpdateCommand(int id, tavro::CmdUI &ui) {
    using namespace tavro;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    plat::Clipboard *clipboard = plat::services().clipboard;
    switch (id) {
        case kCmdCopy: ui.enabled = m_anchor != m_caret; return true;
        case kCmdCut: ui.enabled = m_anchor != m_caret && !m_readOnly; return true;
        case kCmdPaste: ui.enabled = !m_readOnly && clipboard && clipboard->text().has_value(); return true;
        case kCmdUndo: ui.enabled = m_undoCurrent && m_undoCurrent->previous && !m_readOnly; return true;
        case kCmdRedo: ui.enabled = m_undoCurrent && m_undoCurrent->next && !m_readOnly; return true;
        case kCmdSelectAll:
        case kCmdDeselect: ui.enabled = true; return true;
        default: return false;
    }
}
