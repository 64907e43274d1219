#pragma once
// The interpreter of mouse and keys in one mode of the page view. The view
// offers every input to its current tool first; a nonzero answer consumes
// it. The base consumes the left button and moves (pages are inert under a
// tool that overrides nothing) and nothing else.
#include <cstdint>
#include <memory>

#include "book/BookGeometry.h"
#include "view/ViewConstants.h"
#include "view/ViewDC.h"
#include "view/ViewFeedback.h"

class CPDFBook;
class CPDFBookView;

namespace plat {
class Window;
}

class CToolBase {
public:
    CToolBase(CPDFBook *book, plat::Window *view, unsigned toolId);
    virtual ~CToolBase() = default;
    CToolBase(const CToolBase &) = delete;
    CToolBase &operator=(const CToolBase &) = delete;

    virtual void Activate() {}
    virtual void Deactivate() {}
    virtual void Delete() {}
    virtual void Copy() {}
    virtual void Cut() {}
    virtual void Paste() {}
    virtual void SelectAll() {}
    virtual void Deselect() {}
    virtual bool CanDo(int /*kind*/) { return false; }
    virtual bool OnLButtonDown(unsigned /*flags*/, tavro::BookPoint /*point*/) { return true; }
    virtual bool OnLButtonUp(unsigned /*flags*/, tavro::BookPoint /*point*/) { return true; }
    virtual bool OnMouseMove(unsigned /*flags*/, tavro::BookPoint /*point*/) { return true; }
    virtual bool OnLButtonDblClk(unsigned /*flags*/, tavro::BookPoint /*point*/) { return true; }
    virtual bool OnRButtonDown(unsigned /*flags*/, tavro::BookPoint /*point*/) { return false; }
    virtual bool PreTranslateMessage(const tavro::ViewMessage & /*msg*/) { return false; }
    virtual bool OnKeyDown(unsigned /*key*/) { return false; }
    virtual bool OnKeyUp(unsigned /*key*/) { return false; }
    // Any nonzero result, negative ones too, consumes the event.
    virtual int OnDocEvent(uint32_t /*code*/, intptr_t /*arg*/) { return 0; }
    virtual void Draw(tavro::ViewDC * /*dc*/) {}
    virtual bool OnScroll(int /*dx*/, int /*dy*/, bool /*doScroll*/) { return false; }
    // Command routing: true when the tool ran the command.
    virtual bool OnCmdMsg(int /*id*/) { return false; }
    virtual bool OnUpdateCmd(int /*id*/, tavro::CmdUI & /*ui*/) { return false; }

    unsigned GetToolId() const { return m_toolId; }
    // The view the tool's trackers draw in; the view sets itself when it
    // adopts a tool without one.
    tavro::ViewFeedback *GetFeedback() const { return m_feedback; }
    void SetFeedback(tavro::ViewFeedback *feedback) { m_feedback = feedback; }
    // The tool's cursor resource, 0 for none.
    int GetCursor() const { return m_cursor; }

protected:
    CPDFBook *m_book = nullptr;
    CPDFBookView *m_bookView = nullptr;
    int m_cursor = 0;
    plat::Window *m_view = nullptr;
    unsigned m_toolId = 0;
    tavro::ViewFeedback *m_feedback = nullptr;
};

namespace tavro {

// A window that takes tools handed to it: the tool becomes current or is
// freed there, so no tool is left without an owner.
class ToolTaker {
public:
    virtual ~ToolTaker() = default;
    virtual void TakeTool(std::unique_ptr<CToolBase> tool) = 0;
};

}  // namespace tavro
