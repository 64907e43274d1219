#pragma once
// The tools that draw links: over a dragged rectangle and over selected
// text. Both ask for the link's look and action in the link properties
// dialog and write the link through the book's annotation editor; each
// keeps a link selection tool of its own, so that the page's links are
// outlined, the new link shows selected and the link commands still work.
#include <memory>

#include "view/CToolBase.h"
#include "view/linkedit/CToolLinkSel.h"

struct CLinkData;

class CToolLinkCreate : public CToolBase {
public:
    static constexpr int kCursorTracking = 323;
    CToolLinkCreate(CPDFBook *book, plat::Window *view, unsigned toolId, int cursor);

    void Activate() override;
    void Deactivate() override;
    bool OnMouseMove(unsigned flags, tavro::BookPoint point) override;
    bool OnRButtonDown(unsigned flags, tavro::BookPoint point) override;
    void Draw(tavro::ViewDC *dc) override;
    bool OnCmdMsg(int id) override;
    bool OnUpdateCmd(int id, tavro::CmdUI &ui) override;

    CToolLinkSel *linkSel() { return m_linkSel.get(); }

protected:
    bool HasDocument() const;
    // The link made on page: look, action and its undo step, then it is the
    // only selected link. The new link's object number, 0 when none.
    int FinishLink(int page, int objNum, const CLinkData &data);
    CToolLinkSel &Sel();

    std::unique_ptr<CToolLinkSel> m_linkSel;
};

class CToolLinkRectangle : public CToolLinkCreate {
public:
    static constexpr unsigned kToolId = tavro::kToolLinkRect;
    static constexpr int kCursor = 502;
    CToolLinkRectangle(CPDFBook *book, plat::Window *view, unsigned toolId);
    bool OnLButtonDown(unsigned flags, tavro::BookPoint point) override;
};

class CToolLinkText : public CToolLinkCreate {
public:
    static constexpr unsigned kToolId = tavro::kToolLinkText;
    static constexpr int kCursor = 504;
    static constexpr int kCursorText = 328;
    CToolLinkText(CPDFBook *book, plat::Window *view, unsigned toolId);
    bool OnLButtonDown(unsigned flags, tavro::BookPoint point) override;
};

namespace tavro {

// The view's commands 244 (link on text), 245 (link on area) and 246 (link
// selection) make these tools.
void RegisterLinkTools();

}  // namespace tavro
