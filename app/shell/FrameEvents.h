#pragma once
// How the main frame reacts to the document events its view passes on:
// page, annotation, bookmark, attachment, layer, redaction and undo events
// go to the panes concerned, the ribbon's page box and the thumbnail list
// follow the book, and the annotation and page-text editors' values show in
// the ribbon's boxes.
#include <cstdint>
#include <string>

#include "commands/CommandIds.h"
#include "shell/FramePanes.h"

class CPDFBook;

namespace tavro {

// Codes of the editors' display events beside the document controller's.
constexpr uint32_t kDocEventViewUpdated = 256;  // a layout change of the view ended
constexpr uint32_t kDocEventUndoBegin = 267, kDocEventUndoEnd = 268;

// What the relay asks of the frame.
class FrameEventHost {
public:
    virtual ~FrameEventHost() = default;
    virtual FrameView *activeView() = 0;
    // Null for a pane the frame does not have.
    virtual FramePane *pane(int index) = 0;
    virtual void syncPageCombo(CPDFBook *book) = 0;
    virtual void rebuildPageList(CPDFBook *book) = 0;
    virtual void clearStatusMessage() = 0;
    virtual void showSecuredBadge(bool shown) = 0;
    // A ribbon box shows the text; false when the control does not exist.
    virtual void showControlText(int control, const std::u16string &text) = 0;
    // The Edit tab's text-editing group, shown while an edit tool is current.
    virtual void showTextEditGroup(bool /*shown*/) {}
    // A colour gallery marks the colour as checked.
    virtual void markGalleryColor(int gallery, uint32_t color) = 0;
    virtual void rememberTextColor(uint32_t color) = 0;
    // which: 1 the line colour, 2 the fill colour.
    virtual void rememberColor(int /*which*/, uint32_t /*color*/) {}
    // The ribbon brings the tab of that id forward.
    virtual void showRibbonTab(int /*id*/) {}
    // 513: the document took the book's path.
    virtual void documentOpened(CPDFBook *book, intptr_t lParam) = 0;
    // 1792: full screen closed, the frame restores placement and panes.
    virtual void fullScreenClosed() = 0;
    // The bar saying the document's scripts were stopped, shown or hidden.
    virtual void showScriptsStopped(bool shown) = 0;
    // A search found nothing (the find box and the status bar say so), or a
    // selection came after it.
    virtual void showFindResult(bool found) = 0;
};

// WM_DOC_EVENT at the frame: 0 without an active view, else 1 for every code.
intptr_t RelayDocEvent(FrameEventHost &host, uint32_t code, intptr_t lParam);

// Binds every pane to the book (null unbinds); the annotation pane gets
// annotationBook.
void BindPanes(FrameEventHost &host, CPDFBook *book, CPDFBook *annotationBook);

// The text of a display event's lParam (a wide string or null).
std::u16string EventText(intptr_t lParam);

}  // namespace tavro
