// The editor's clipboard: plain text for every program, the rich text as
// XHTML between free texts, and a text block's own cells, which only the
// same editing run pastes back.
#include <algorithm>
#include <cstring>

#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "annotations/richedit/RichEditClipboard.h"
#include "base/Utf16.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "ui/core/Clipboard.h"
#include "ui/core/Services.h"
#include "writer/RichTextDoc.h"
#include "writer/fonts/FontManager.h"

namespace {

plat::Clipboard *SystemClipboard() { return plat::services().clipboard; }

}  // namespace

int CAnnotRichTextEdit::CopySelection() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    plat::Clipboard *clipboard = SystemClipboard();
    if (!clipboard || !m_doc || SelectionEmpty()) return 0;
    const int n = CellCount();
    const int first = std::clamp(std::min(m_anchor, m_caret), 0, n - 1);
    const int last = std::min(std::max(m_anchor, m_caret) - 1, n - 1);
    if (last < first) return 0;
    plat::ClipboardContents contents;
    std::u16string text;
    for (int i = first; i <= last; ++i) text.push_back(char16_t(m_doc->getCell(i).ch));
    contents.text = plat::Utf16ToUtf8(text);
    if (m_annotIndex < 0) {
        contents.formats[tavro::kInternalFormat] = tavro::PackInternalCells(*m_doc, first, last, m_runToken);
    } else if (const tavro::DynStringPtr xhtml(m_doc->ToXhtml(first, last)); xhtml) {
        const auto *bytes = reinterpret_cast<const uint8_t *>(xhtml->getCString());
        contents.formats[tavro::kRichTextFormat] = plat::Bytes(bytes, bytes + xhtml->getLength());
    }
    return clipboard->set(contents) ? last - first + 1 : 0;
}

void CAnnotRichTextEdit::OnEditCut() {
    if (m_closing) return;
    if (CopySelection() > 0) DeleteAtCaret(tavro::VK_DELETE);
}

// The range a paste replaces: never the final line feed.
void CAnnotRichTextEdit::PasteRange(int *first, int *last) const {
    *first = std::min(m_anchor, m_caret);
    *last = std::min(std::max(m_anchor, m_caret) - 1, CellCount() - 2);
}

bool CAnnotRichTextEdit::PasteInternal(plat::Clipboard &clipboard) {
    if (m_annotIndex >= 0 || !clipboard.hasFormat(tavro::kInternalFormat)) return false;
    const std::optional<plat::Bytes> block = clipboard.data(tavro::kInternalFormat);
    std::vector<RichTextCell> cells;
    if (!block || !tavro::UnpackInternalCells(*block, *m_doc, m_runToken, &cells) || cells.empty()) return false;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int first = 0, last = 0;
    PasteRange(&first, &last);
    PushUndo(nullptr);
    if (last >= first) m_doc->DeleteChars(first, last - first + 1);
    std::vector<RichTextCell> all(&m_doc->getCell(0), &m_doc->getCell(0) + CellCount());
    all.insert(all.begin() + first, cells.begin(), cells.end());
    m_doc->SetCells(all.data(), int(all.size()));
    FinishPaste(first + int(cells.size()));
    return true;
}

bool CAnnotRichTextEdit::PasteRichText(plat::Clipboard &clipboard) {
    if (!clipboard.hasFormat(tavro::kRichTextFormat)) return false;
    const std::optional<plat::Bytes> block = clipboard.data(tavro::kRichTextFormat);
    // The data's own length; a block past the bound is not parsed.
    if (!block || block->empty() || block->size() > tavro::kMaxRichTextPaste) return false;
    const tavro::DynStringPtr xhtml(DynString::fromBytes(block->data(), int(block->size())));
    CRichTextDoc pasted;
    if (pasted.LoadXhtml(m_fonts, xhtml.get()) <= 0 || pasted.getCount() == 0) return false;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_typewriter)
        for (int i = 0; i < pasted.getStyleCount(); ++i) pasted.getStyle(i)->textAlign = CRichTextStyle::AlignLeft;
    // The pasted text's own final line feed stays behind.
    const int n = pasted.getCount() - 1;
    if (n > 0) {
        int first = 0, last = 0;
        PasteRange(&first, &last);
        PushUndo(nullptr);
        if (last >= first) m_doc->DeleteChars(first, last - first + 1);
        const int inserted = m_doc->InsertRuns(first, pasted, n);
        FinishPaste(first + inserted);
    }
    UpdateCaret(1);
    return true;
}

bool CAnnotRichTextEdit::PastePlainText(plat::Clipboard &clipboard) {
    const std::optional<std::string> utf8 = clipboard.text();
    if (!utf8) return false;
    std::u16string text;
    for (char16_t c : plat::Utf8ToUtf16(*utf8)) {
        if (c == u'\r') continue;
        text.push_back(c == u'\t' ? u' ' : c);
    }
    if (text.empty()) return false;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    PushUndo(nullptr);
    const int at = std::min(m_anchor, m_caret);
    int inserted = 0;
    if (text.size() > 1 || !SelectionEmpty()) {
        inserted = ReplaceRange(m_anchor, m_caret, text);
        m_anchor = m_caret = at;
    } else {
        inserted = InsertChar(m_caret, text[0]);
    }
    SetCells(nullptr, 0);
    MoveCaret(inserted, 0, false);
    CommitUndo();
    UpdatePlacement(0);
    UpdateCaret(1);
    return true;
}

void CAnnotRichTextEdit::FinishPaste(int end) {
    SetCells(nullptr, 0);
    const int at = std::clamp(end, 0, std::max(0, CellCount() - 1));
    m_anchor = m_caret = at;
    m_caretAtLineEnd = 0;
    FreePendingStyleUnlessAt();
    CommitUndo();
    UpdatePlacement(0);
    UpdateCaret(1);
}

void CAnnotRichTextEdit::OnEditPaste() {
    plat::Clipboard *clipboard = SystemClipboard();
    if (m_closing || !m_doc || !clipboard) return;
    if (PasteInternal(*clipboard)) return;
    if (PasteRichText(*clipboard)) return;
    PastePlainText(*clipboard);
}

bool CAnnotRichTextEdit::CanPaste() const {
    plat::Clipboard *clipboard = SystemClipboard();
    return !m_closing && clipboard && clipboard->text().has_value();
}
