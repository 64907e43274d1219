#pragma once
// What an open document offers the script host: its form model, the view
// window that receives its document events, and its pages. The document
// controller implements it; tests give a small one.
#include <string>

namespace plat {
class Window;
}
class CFormModel;

namespace tavro {

class ScriptDocument {
public:
    virtual ~ScriptDocument() = default;
    virtual CFormModel *GetFormModel() = 0;
    // Null without a view.
    virtual plat::Window *GetViewWindow() = 0;
    virtual int GetPageCount() = 0;
    // 1-based.
    virtual int GetCurrentPage() = 0;
    virtual void GoToPage(int page) = 0;
    // Its scripts spent their time and stop for the session; the user is told.
    virtual void ScriptsStopped() {}
    // The script run once as the engine takes the document in, before any
    // other of its scripts (UTF-16; empty for none).
    virtual std::u16string TakeStartScript() { return {}; }
};

// Document events the script host sends to the view window.
enum ScriptDocEvent : unsigned {
    kDocEventFieldFocus = 210,
    kDocEventAppMessage = 211,
    kDocEventFieldChanged = 227,
};

}  // namespace tavro
