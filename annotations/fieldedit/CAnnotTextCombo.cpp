#include "annotations/fieldedit/CAnnotTextCombo.h"

#include <algorithm>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/fieldedit/CAnnotTextList.h"
#include "annotations/fieldedit/DrawRotatedFieldFrame.h"
#include "annotations/richedit/EditorPageHold.h"
#include "book/BookRenderer.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "core/DynString.h"
#include "document/FieldFlags.h"
#include "document/PageAnnotation.h"
#include "forms/CFormModel.h"
#include "forms/FormText.h"

namespace {

// The appearance builder shows no more options than this: the combo takes
// as many.
constexpr int kMaxOptions = 1 << 16;

}  // namespace

CAnnotTextCombo::CAnnotTextCombo(CPDFBook *book) : CAnnotTextEdit(book) {}

CAnnotTextCombo::~CAnnotTextCombo() {
    // The drop-down's detached copy leaves the page before the combo's
    // widget is unloaded.
    m_dropDown.reset();
}

bool CAnnotTextCombo::IsDropDownVisible() const { return m_dropDown && m_dropDown->IsVisible(); }

int CAnnotTextCombo::IndexOfDisplay(const std::u16string &text) const {
    const auto it = std::find(m_displayTexts.begin(), m_displayTexts.end(), text);
    return it == m_displayTexts.end() ? -1 : int(it - m_displayTexts.begin());
}

void CAnnotTextCombo::LoadFromField(PageAnnotation *annot) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_displayTexts.clear();
    m_exportValues.clear();
    m_buttonSide = 0;
    m_borderWidth = 0;
    m_chosenIndex = -1;
    m_innerRect = m_buttonRect = {};
    if (m_dropDown) {
        m_dropDown->Populate(nullptr, 0, -1);
        m_dropDown->Show(false);
    }
    // The text editor's load sets the field's value as the text: the
    // appearance waits for the option's text.
    m_deferBuild = true;
    CAnnotTextEdit::LoadFromField(annot);
    m_deferBuild = false;
    if (!m_annot || m_fieldIndex < 0) return;
    {
        tavro::EditorPageHold hold(m_service, m_page);
        const int index = m_service->FindAnnotByObjNum(annot->ref.num);
        const int view = m_book->m_renderer ? m_book->m_renderer->m_rotation.load() : 0;
        const int rotation = index >= 0 ? m_service->GetRotation(index) : 0;
        m_buttonSide = ((rotation + view) % 360 + 360) % 360 / 90;
        double r = 0, g = 0, b = 0;
        m_borderWidth = index >= 0 && m_service->GetColor(index, &r, &g, &b) ? m_service->GetBorderWidth(index) : 0;
    }
    m_readOnly = m_fieldFlags & tavro::kFfEdit ? 0 : 1;
    int32_t first = -1;
    int index = m_formModel->GetSelectedIndices(m_fieldIndex, &first, 1) == 1 ? first : -1;
    const int count = std::clamp(m_formModel->GetOptionCount(m_fieldIndex), 0, kMaxOptions);
    if (index >= count) index = -1;
    const std::u16string value = m_text;
    m_displayTexts.reserve(size_t(count));
    m_exportValues.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // An option that is no text shows as an empty one.
        m_displayTexts.push_back(tavro::TextStringToU16(m_formModel->GetOptionDisplay(m_fieldIndex, i).get()));
        m_exportValues.push_back(tavro::TextStringToU16(m_formModel->GetOptionExport(m_fieldIndex, i).get()));
        if (index < 0 && m_exportValues.back() == value) index = i;
    }
    const std::u16string text = index >= 0 ? m_displayTexts[size_t(index)] : value;
    m_chosenIndex = index;
    if (m_dict && m_dict->isDict()) {
        // The copy shows display texts: the edited text is one of them.
        tavro::EditorPageHold hold(m_service, m_page);
        PDFValue options;
        options.initArray(m_dict->getDict()->getXRef());
        for (const std::u16string &d : m_displayTexts)
            options.arrayAppend(tavro::StringValue(tavro::MakeUcs2TextString(d)));
        m_dict->getDict()->set("Opt", std::move(options));
        m_dict->getDict()->remove("I");
    }
    ClearUndo();
    m_undoFirst = std::make_unique<ATE_Undo>(0, 0);
    m_undoFirst->snapshot = text;
    m_undoCurrent = m_undoFirst.get();
    SetText(text);
    if (m_readOnly) m_chosenIndex = index;
    Relayout();
    PlaceButton();
    m_book->FlushAnnotChanges();
}

void CAnnotTextCombo::PlaceButton() {
    const double e = m_borderWidth;
    const double inner[4] = {m_annotRect[0] + e, m_annotRect[1] + e, m_annotRect[2] - e, m_annotRect[3] - e};
    m_innerRect = m_book->PageRectToDevice(m_page, inner).normalized();
    plat::ui::Rect b = m_innerRect;
    const int w = tavro::kFieldButtonWidth;
    switch (m_buttonSide) {
        case 1: b.top = std::max(b.top, b.bottom - w); break;
        case 2: b.right = std::min(b.right, b.left + w); break;
        case 3: b.bottom = std::min(b.bottom, b.top + w); break;
        default: b.left = std::max(b.left, b.right - w); break;
    }
    m_buttonRect = b;
}

int CAnnotTextCombo::SetText(const std::u16string &text) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_deferBuild) {
        m_text = text;
        return Length();
    }
    const int before = m_chosenIndex;
    if (!m_readOnly) m_chosenIndex = IndexOfDisplay(text);
    const int n = CAnnotTextEdit::SetText(text);
    if (!m_readOnly && m_chosenIndex != before && IsDropDownVisible()) m_dropDown->SetCurSel(m_chosenIndex);
    return n;
}

std::u16string CAnnotTextCombo::GetValue() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const int n = GetOptionCount();
    if (m_readOnly) return m_chosenIndex >= 0 && m_chosenIndex < n ? m_exportValues[size_t(m_chosenIndex)] : m_text;
    if (m_chosenIndex >= 0 && m_chosenIndex < n && m_displayTexts[size_t(m_chosenIndex)] == m_text)
        return m_exportValues[size_t(m_chosenIndex)];
    FindOption(m_text);
    return m_text;
}

int CAnnotTextCombo::FindOption(const std::u16string &text) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_chosenIndex = IndexOfDisplay(text);
    return m_chosenIndex;
}

void CAnnotTextCombo::SelectOption(int index) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_chosenIndex = index;
    if (!m_annot || index < 0 || index >= GetOptionCount()) return;
    m_caretShown = false;
    BeginStep();
    CAnnotTextEdit::SetText(m_displayTexts[size_t(index)]);
    SetSelection(0, Length());
    RecordState();
    Relayout();
    ShowCaret(false);
    Refresh();
}

void CAnnotTextCombo::Paint(tavro::ViewDC *dc) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CAnnotTextEdit::Paint(dc);
    if (!m_annot || !m_visible || !dc || !dc->graphics) return;
    // The view may have scrolled or zoomed since the button was placed.
    PlaceButton();
    DrawRotatedFieldFrame(m_innerRect, true, dc->graphics, m_buttonSide * 90);
}

void CAnnotTextCombo::OpenDropDown() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_annot || m_annotIndex < 0 || m_displayTexts.empty()) return;
    if (!m_dropDown) {
        m_dropDown = std::make_unique<CAnnotTextList>(m_book, this);
        m_dropDown->Create(m_view, {});
    }
    m_dropDown->Populate(m_annot, 0, m_chosenIndex);
    if (m_chosenIndex >= 0) m_dropDown->SetCurSel(m_chosenIndex);
    m_dropDown->Show(true);
}

void CAnnotTextCombo::HideDropDown() {
    if (IsDropDownVisible()) m_dropDown->Show(false);
}

void CAnnotTextCombo::OnKeyDown(unsigned key, unsigned modifiers) {
    using namespace tavro;
    if (key != VK_UP && key != VK_DOWN) {
        CAnnotTextEdit::OnKeyDown(key, modifiers);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_annot) return;
    if (key == VK_UP && m_chosenIndex > 0)
        SelectOption(m_chosenIndex - 1);
    else if (key == VK_DOWN && m_chosenIndex < GetOptionCount() - 1)
        SelectOption(m_chosenIndex + 1);
    else
        return;
    if (IsDropDownVisible()) m_dropDown->SetCurSel(m_chosenIndex);
}

void CAnnotTextCombo::OnLButtonDown(unsigned flags, tavro::BookPoint point) {
    if (!m_annot) return;
    if ((m_readOnly && GetOptionCount() > 0) || m_buttonRect.contains(point.x, point.y)) {
        if (!m_focused) OnSetFocus();
        if (IsDropDownVisible())
            HideDropDown();
        else
            OpenDropDown();
        return;
    }
    HideDropDown();
    CAnnotTextEdit::OnLButtonDown(flags, point);
}

void CAnnotTextCombo::OnKillFocus(bool keepsEditing) {
    HideDropDown();
    CAnnotTextEdit::OnKillFocus(keepsEditing);
}

void CAnnotTextCombo::OnDocEvent(int code, intptr_t arg) {
    if (code == DOC_EVENT_LIST_PICK) {
        if (arg >= 0) SelectOption(int(arg));
        HideDropDown();
    } else if (code == DOC_EVENT_TITLE_CHANGED) {
        HideDropDown();
    }
}
