#pragma once
// The in-place editor of combo-box choice fields: the text editor with the
// field's options (display and export texts), stepping through them with
// Up and Down, a drop-down button at the widget's trailing edge and a
// drop-down list (a CAnnotTextList editing a detached copy of the widget
// drawn as a list box beside it). Without the field's Edit flag the text
// cannot be typed, only chosen.
#include <memory>
#include <string>
#include <vector>

#include "annotations/fieldedit/CAnnotTextEdit.h"

class CAnnotTextList;

class CAnnotTextCombo : public CAnnotTextEdit {
public:
    explicit CAnnotTextCombo(CPDFBook *book);
    ~CAnnotTextCombo() override;

    void LoadFromField(PageAnnotation *annot) override;
    int SetText(const std::u16string &text) override;
    void Paint(tavro::ViewDC *dc) override;
    void OnKeyDown(unsigned key, unsigned modifiers) override;
    void OnLButtonDown(unsigned flags, tavro::BookPoint point) override;
    void OnKillFocus(bool keepsEditing) override;
    // The drop-down's choice (DOC_EVENT_LIST_PICK) and its hiding
    // (DOC_EVENT_TITLE_CHANGED, code 256); other codes do nothing.
    void OnDocEvent(int code, intptr_t arg);

    // The value to commit: the export value of the chosen option, else
    // the text.
    std::u16string GetValue();
    int FindOption(const std::u16string &text);
    void SelectOption(int index);
    void OpenDropDown();
    void HideDropDown();

    int GetChosenIndex() const { return m_chosenIndex; }
    int GetOptionCount() const { return int(m_displayTexts.size()); }
    bool IsEditable() const { return !m_readOnly; }
    int GetButtonSide() const { return m_buttonSide; }
    plat::ui::Rect GetButtonRect() const { return m_buttonRect; }
    plat::ui::Rect GetInnerRect() const { return m_innerRect; }
    // The drop-down, null until first opened.
    CAnnotTextList *GetDropDown() const { return m_dropDown.get(); }
    bool IsDropDownVisible() const;

private:
    int IndexOfDisplay(const std::u16string &text) const;
    void PlaceButton();

    std::unique_ptr<CAnnotTextList> m_dropDown;
    int m_buttonSide = 0;
    double m_borderWidth = 0;
    std::vector<std::u16string> m_displayTexts;
    std::vector<std::u16string> m_exportValues;
    int m_chosenIndex = 0;
    bool m_deferBuild = false;
    plat::ui::Rect m_innerRect{};
    plat::ui::Rect m_buttonRect{};
};
