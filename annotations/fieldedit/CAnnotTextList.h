#pragma once
// The in-place editor of list-box choice fields, and the drop-down of the
// combo editor. Like the text editor it has no window of its own: the form
// widget layer hands it the view's input and has it draw into the view's
// back buffer, and its "window rectangle" is a rectangle of the view. It
// shows the widget's appearance built from a private copy of the widget
// dictionary (the options as rows, from the top index on) and draws the
// selection, the focus rectangle and a scroll bar over it; a selection
// change only repaints, a new top index builds the appearance again.
//
// A drop-down edits a detached copy of its combo's widget drawn as a list
// box beside the combo: an engine annotation of a reserved identity that
// names no object, appended to the page's list while it is shown.
//
// Split by concern: CAnnotTextList.cpp (loading, appearance builds,
// fitting, layout, painting, reverting), CAnnotTextListInput.cpp (hit
// test, mouse, keys, repeat timers, selection).
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/PDFValue.h"
#include "ui/core/Geometry.h"
#include "ui/core/Timers.h"
#include "view/ViewConstants.h"
#include "view/ViewDC.h"

class CAnnotTextCombo;
class CFormModel;
class CPDFBook;
class PageAnnotation;
class PageAnnotEditor;

namespace plat {
class Window;
}
namespace tavro {
class FontManager;

// The identity of a drop-down's detached annotation: no object and no
// annotation of a page has a negative number.
constexpr int kDropDownAnnotNum = -29997;
}  // namespace tavro

class CAnnotTextList {
public:
    // Hit test answers besides an item index.
    static constexpr int kHitNone = -1;
    static constexpr int kHitUp = -100;
    static constexpr int kHitDown = -200;
    static constexpr int kHitPageUp = -300;
    static constexpr int kHitPageDown = -400;
    static constexpr int kHitThumb = -500;
    // The repeat timers: a row back, a row forward, a page back, a page
    // forward.
    static constexpr int kTimerRowBack = 1, kTimerRowForward = 2, kTimerPageBack = 3, kTimerPageForward = 4;
    static constexpr std::chrono::milliseconds kRepeatPeriod{200};
    static constexpr int kBarWidth = 16;

    // owner: the combo whose drop-down this is, else null.
    CAnnotTextList(CPDFBook *book, CAnnotTextCombo *owner);
    virtual ~CAnnotTextList();
    CAnnotTextList(const CAnnotTextList &) = delete;
    CAnnotTextList &operator=(const CAnnotTextList &) = delete;

    void Create(plat::Window *view, const plat::ui::Rect &rect);
    plat::Window *GetParent() const { return m_view; }

    // Loads the choice widget (topIndex < 0: the field's TI; selected < 0:
    // the field's selection); without an annotation: unloads.
    void Populate(PageAnnotation *annot, int topIndex, int selected);
    void SetCurSel(int index);
    // Up to size selected indices in order into buffer; the number
    // selected (size when a buffer of positive size is passed and more are).
    int GetSelectedIndices(int32_t *buffer, int size) const;
    std::vector<int32_t> SelectedIndices() const;
    // The top index to commit (a multiple-selection list keeps its first
    // selected item in view).
    int GetTopIndex() const;
    void RevertAppearance();
    virtual void Paint(tavro::ViewDC *dc);

    bool IsLoaded() const { return m_annot != nullptr; }
    PageAnnotation *GetAnnot() const { return m_annot; }
    int GetFieldIndex() const { return m_fieldIndex; }
    int GetPage() const { return m_page; }
    bool IsDropDown() const { return m_owner != nullptr; }

    // --- window state
    plat::ui::Rect WindowRect() const { return m_windowRect; }
    bool IsVisible() const { return m_visible; }
    void Show(bool show);
    bool HasFocus() const { return m_focused; }
    void OnSetFocus();
    void OnKillFocus(bool keepsEditing);

    // --- read-outs
    int Count() const { return m_count; }
    int VisibleRows() const { return m_visibleRows; }
    int TopRow() const { return m_topIndex; }
    int FocusIndex() const { return m_focusIndex; }
    bool IsSelected(int i) const { return i >= 0 && i < int(m_selected.size()) && m_selected[size_t(i)]; }
    int BarSide() const { return m_barSide; }
    int RepeatTimer() const { return m_repeatTimer; }
    double ItemHeight() const { return m_itemHeight; }
    // Client rectangles: an item's, the inner one, the arrows' and the
    // thumb's (empty when all rows fit).
    plat::ui::Rect ItemRect(int i) const;
    plat::ui::Rect InnerRect() const { return m_innerRect; }
    plat::ui::Rect UpRect() const { return m_upRect; }
    plat::ui::Rect DownRect() const { return m_downRect; }
    plat::ui::Rect ThumbRect() const;
    // The rectangle on the page (points).
    const double *AnnotRect() const { return m_annotRect; }

    // --- input from the view (client points)
    int HitTest(tavro::BookPoint point) const;
    void OnLButtonDown(unsigned flags, tavro::BookPoint point);
    void OnMouseMove(unsigned flags, tavro::BookPoint point);
    void OnLButtonUp(unsigned flags, tavro::BookPoint point);
    void OnLButtonDblClk(unsigned flags, tavro::BookPoint point);
    bool HasCapture() const { return m_tracking; }
    void OnKeyDown(unsigned key, unsigned modifiers);
    // The list's keys, taken before the view's accelerators.
    bool PreTranslateMessage(const tavro::ViewMessage &msg);

private:
    using Box = std::array<double, 4>;

    void Unload();
    bool Reopen(PageAnnotation *annot, int selected);
    void MakeDropDownAnnot(PageAnnotation *widget);
    void ReadSideAndBorder(PageAnnotation *widget);
    void InsetIntoCombo();
    void FitToView();
    // Builds the appearance from the copy with the top index; the caller
    // holds the page selection and the document lock.
    void RebuildAppearance();
    void LayoutItems();
    // Lays the items out again when the view scrolled or zoomed since.
    void FollowView();
    // The window on the list's rectangle, the appearance built first when
    // asked, the items laid out.
    void PlaceWindow(bool rebuild);
    void Relayout();
    void Repaint();
    void Invalidate();
    plat::ui::Rect PageBoxToClient(const Box &b) const;

    // --- input
    bool AllRowsFit() const { return m_visibleRows >= m_count; }
    int MaxTop() const { return std::max(0, m_count - m_visibleRows); }
    bool ScrollTo(int top);
    bool ScrollBy(int rows);
    void StartRepeat(int id);
    void StopRepeat();
    void OnRepeat();
    void SelectRange(int a, int b, bool on, bool exclusive);
    void MoveFocus(int focus, bool ctrl, bool shift);
    // Position along the bar and the thumb's start and length, in bar
    // pixels.
    bool BarPosition(tavro::BookPoint p, double *along, double *across) const;
    void ThumbSpan(int *start, int *length) const;
    intptr_t SendToParent(int code, intptr_t lParam);
    void PostToOwner(int code, intptr_t lParam);

    void DrawScrollBar(tavro::ViewDC *dc);

    CPDFBook *m_book;
    CAnnotTextCombo *m_owner;
    CFormModel *m_formModel = nullptr;
    PageAnnotEditor *m_service = nullptr;
    tavro::FontManager *m_fonts = nullptr;
    plat::Window *m_view = nullptr;
    double m_annotRect[4] = {0, 0, 0, 0};
    double m_comboRect[4] = {0, 0, 0, 0};
    std::vector<Box> m_boxList;
    int m_fieldIndex = -1;
    int m_widgetIndex = -1;
    int m_annotIndex = -1;
    int m_page = 0;
    int m_sourceNum = 0;  // the widget loaded (the combo's for a drop-down)
    PageAnnotation *m_annot = nullptr;
    std::unique_ptr<PageAnnotation> m_detachedOwner;  // while not on the page's list
    int m_rotation = 0;
    std::unique_ptr<PDFValue> m_dict;
    PDFValue m_savedAppearance;
    std::unique_ptr<double[]> m_savedRect;
    std::vector<Box> m_itemRects;
    std::vector<plat::ui::Rect> m_itemClientRects;
    std::vector<uint8_t> m_selected;
    int m_count = 0;
    int m_visibleRows = 0;
    int m_topIndex = 0;
    int m_focusIndex = -1;
    int m_anchorIndex = -1;
    // 0 idle, 1 selecting by drag, -1 deselecting by drag (Ctrl).
    int m_trackState = 0;
    bool m_tracking = false;
    bool m_thumbDrag = false;
    double m_thumbGrab = 0;  // the press along the bar minus the thumb's start
    int m_multiSelect = 0;
    plat::ui::Rect m_innerRect{}, m_upRect{}, m_downRect{};
    int m_barSide = 0;
    double m_borderWidth = 0;
    double m_itemHeight = 0;
    int m_repeatTimer = 0;
    plat::TimerId m_timerId = 0;
    mutable std::recursive_mutex m_lock;
    plat::ui::Rect m_windowRect{};
    plat::ui::Rect m_laidOut{};  // the rectangle in the view at the last layout
    bool m_visible = false;
    bool m_focused = false;
};
