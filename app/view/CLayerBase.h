#pragma once
// An overlay of a page window: it draws over the pages and may take input,
// commands and document events before the book. Every operation that can
// consume answers nonzero when it did. The base is inert.
#include <cstdint>
#include <memory>
#include <string>

#include "book/BookGeometry.h"
#include "view/ViewConstants.h"
#include "view/ViewDC.h"
#include "view/ViewFeedback.h"

class CPDFBook;
class CPDFBookView;
class CToolBase;

namespace plat {
class Window;
}

class CLayerBase {
public:
    // A null name gives the empty name.
    CLayerBase(const char16_t *name, CPDFBook *book, plat::Window *view);
    virtual ~CLayerBase() = default;
    CLayerBase(const CLayerBase &) = delete;
    CLayerBase &operator=(const CLayerBase &) = delete;

    virtual void Attach(CPDFBook *book, plat::Window *view);
    virtual void Reset(bool /*final*/) {}
    virtual void Delete() {}
    virtual void Copy() {}
    virtual void Cut() {}
    virtual void Paste() {}
    virtual void SelectAll() {}
    virtual void Deselect() {}
    virtual bool CanDo(int /*kind*/) { return false; }
    virtual void SetDisplayState(int state) { m_displayState = state; }
    virtual int GetDisplayState() { return m_displayState; }
    // Counts nested hides; shown while above 0.
    virtual int Show(bool show) { return show ? ++m_showCounter : --m_showCounter; }
    virtual void Draw(tavro::ViewDC * /*dc*/) {}
    virtual bool OnScroll(int /*dx*/, int /*dy*/, bool /*doScroll*/) { return false; }
    virtual bool OnLButtonDown(unsigned /*flags*/, tavro::BookPoint /*point*/) { return false; }
    virtual bool OnLButtonUp(unsigned /*flags*/, tavro::BookPoint /*point*/) { return false; }
    virtual bool OnMouseMove(unsigned /*flags*/, tavro::BookPoint /*point*/) { return false; }
    virtual bool OnLButtonDblClk(unsigned /*flags*/, tavro::BookPoint /*point*/) { return false; }
    virtual bool OnRButtonDown(unsigned /*flags*/, tavro::BookPoint /*point*/) { return false; }
    virtual int OnDocEvent(uint32_t /*code*/, intptr_t /*arg*/) { return 0; }
    // A tooltip id above 0, -1 for none.
    virtual intptr_t OnToolHitTest(tavro::BookPoint /*point*/) { return -1; }
    // The text of a tooltip this layer's hit test gave; empty: the id is a
    // string resource.
    virtual std::u16string GetToolTipText(intptr_t /*id*/) { return {}; }
    virtual bool OnKeyDown(unsigned /*key*/, unsigned /*repeat*/, unsigned /*flags*/) { return false; }
    virtual bool OnKeyUp(unsigned /*key*/, unsigned /*repeat*/, unsigned /*flags*/) { return false; }
    virtual bool OnTimer(uintptr_t /*id*/) { return false; }
    virtual bool PreTranslateMessage(const tavro::ViewMessage & /*msg*/) { return false; }
    // Command routing: true when the layer ran the command.
    virtual bool OnCmdMsg(int /*id*/) { return false; }
    // True when the layer has an update handler for the command.
    virtual bool OnUpdateCmd(int /*id*/, tavro::CmdUI & /*ui*/) { return false; }

    const std::u16string &GetName() const { return m_name; }
    // The view the layer's XOR feedback goes to outside a paint; the view
    // sets itself on the layers it makes.
    tavro::ViewFeedback *GetFeedback() const { return m_feedback; }
    void SetFeedback(tavro::ViewFeedback *feedback) { m_feedback = feedback; }
    int ShowCounter() const { return m_showCounter; }
    bool IsShown() const { return m_showCounter > 0; }

protected:
    // Hands a tool to the window the layer's feedback goes to; without one
    // that takes tools, the tool is freed here.
    void HandOverTool(std::unique_ptr<CToolBase> tool);

    std::u16string m_name;
    CPDFBook *m_book = nullptr;
    CPDFBookView *m_bookView = nullptr;
    plat::Window *m_view = nullptr;
    int m_displayState = 1;
    int m_showCounter = 1;
    tavro::ViewFeedback *m_feedback = nullptr;
};
