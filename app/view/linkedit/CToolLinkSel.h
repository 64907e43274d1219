#pragma once
// The link selection tool: outlines the links of the shown pages, selects
// them by click and Ctrl+click, moves the selection by dragging, resizes a
// single-area link by its handles, deletes links and edits their look and
// action in the link properties dialog. Every change goes through the
// book's annotation editor and is one step on its undo stack.
#include <vector>

#include "book/BookGeometry.h"
#include "view/CToolBase.h"

class PageAnnotEditor;

namespace tavro {

// A link of the document: its page and its object's number and generation
// (-1 for an object made in this session, which has none yet).
struct LinkRef {
    int page = 0;
    int num = 0;
    int gen = 0;
    bool operator==(const LinkRef &o) const { return page == o.page && num == o.num && gen == o.gen; }
};

}  // namespace tavro

class CToolLinkSel : public CToolBase {
public:
    static constexpr unsigned kToolId = tavro::kToolLinkSelect;
    static constexpr int kCursor = 503;
    static constexpr int kCursorOverLink = 7057;
    // The outlines: ARGB(0x64, 0, 0, 0xFF), 3 pixels wide.
    static constexpr uint32_t kOutlineColor = 0x640000FF;
    static constexpr float kOutlineWidth = 3;
    static constexpr int kFrameWidth = 3;
    static constexpr int kHandleSize = 10;
    // The resize cursors of handles 0..7.
    static constexpr int kResizeCursors[8] = {30983, 30984, 30983, 30984, 30985, 30986, 30985, 30986};

    CToolLinkSel(CPDFBook *book, plat::Window *view, unsigned toolId);

    void Activate() override;
    void Deactivate() override;
    void Delete() override;
    void Copy() override;
    void Cut() override;
    void Paste() override;
    void Deselect() override;
    bool CanDo(int kind) override;
    bool OnLButtonDown(unsigned flags, tavro::BookPoint point) override;
    bool OnLButtonUp(unsigned flags, tavro::BookPoint point) override;
    bool OnMouseMove(unsigned flags, tavro::BookPoint point) override;
    bool OnLButtonDblClk(unsigned flags, tavro::BookPoint point) override;
    bool OnRButtonDown(unsigned flags, tavro::BookPoint point) override;
    void Draw(tavro::ViewDC *dc) override;
    bool OnCmdMsg(int id) override;
    bool OnUpdateCmd(int id, tavro::CmdUI &ui) override;

    // Null link: empties the selection. ctrl toggles the link; without it a
    // new link replaces the selection and a selected one keeps it.
    void SelectLink(const tavro::LinkRef *link, bool ctrl);
    // The selected resizable link whose handle (0..7) is at the point.
    bool HitTestSelection(tavro::BookPoint point, tavro::LinkRef *link, int *handle);
    bool IsResizable(const tavro::LinkRef &link);
    // XOR onto the view's pixels at an offset; with rect, only that
    // rectangle's frame and handles. Drawing twice restores them.
    void DrawSelection(int dx, int dy, const plat::ui::Rect *rect);
    // The count moved.
    int MoveSelection(int dx, int dy);
    int DeleteSelection();
    void EditLinkProperties(const tavro::LinkRef &link);

    const std::vector<tavro::LinkRef> &selection() const { return m_selection; }
    // The link's device rectangle (normalised), false when it is gone.
    bool DeviceRect(const tavro::LinkRef &link, plat::ui::Rect *rect);

private:
    bool HasDocument() const;
    bool IsCurrent() const;
    void InvalidateView();
    // The link under a client point, false when none.
    bool LinkAt(tavro::BookPoint point, tavro::LinkRef *link);
    void XorSelection(const tavro::PixelBuffer &pixels, int dx, int dy, const plat::ui::Rect *rect);
    void ShowPixels(const plat::ui::Rect &changed);
    std::vector<int> SelectedPages() const;
    void AfterChange(const std::vector<int> &pages);
    void ScaleLink(const tavro::LinkRef &link, int handle, tavro::BookPoint point);
    void MoveFrom(tavro::BookPoint point);
    // Drops the links of other pages than the first link's.
    void KeepFirstPage();

    std::vector<tavro::LinkRef> m_selection;
};
