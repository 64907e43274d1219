#pragma once
// What the main frame asks of the active page view and of its eight side
// panes. The view and the panes implement these when their folders land;
// until then the frame's stand-ins do (and tests record through them).
#include <cstdint>
#include <string>
#include <vector>

class CPDFBook;

namespace tavro {

// The panes by index, in the order of their show commands 589..596.
enum PaneIndex : int {
    kPanePage,
    kPaneAnnotation,
    kPaneBookmark,
    kPaneRedaction,
    kPaneSearch,
    kPaneContents,
    kPaneAttachment,
    kPaneLayer,
    kPaneIndexCount
};

class FramePane {
public:
    virtual ~FramePane() = default;
    virtual bool hasWindow() const = 0;
    virtual bool windowVisible() const = 0;
    // The frame's WM_DOC_EVENT to the pane's window, sent or posted.
    virtual intptr_t sendEvent(uint32_t code, intptr_t lParam) = 0;
    virtual void postEvent(uint32_t code, intptr_t lParam) = 0;
    // A command posted to the pane's window (264, 205, 209).
    virtual void postCommand(int id) = 0;
    virtual void setBook(CPDFBook *book) = 0;
    // The page pane's thumbnail list.
    virtual bool hasThumbnailList() const { return false; }
    virtual void refreshThumbnailLayout(int /*page*/) {}
    virtual void syncThumbnailPage(int /*page*/) {}
    // The page pane: a thumbnail is ready.
    virtual void syncCurrentPage(int /*page*/) {}
    // The attachment pane: files dropped on it.
    virtual void addDroppedFiles(const std::vector<std::string> & /*paths*/) {}
    // The theme changed: the pane reads the shared colour set again.
    virtual void applyColorScheme() {}
    // The pane's update rule for a command the frame hands it; false when
    // it has none.
    virtual bool commandState(int /*id*/, bool * /*enabled*/, bool * /*checked*/) { return false; }
    // The pane's rows or tree as text: a tab a level, then the text and
    // its marks ("{selected}", "{checked}", "{greyed}").
    virtual std::string dumpRows() const { return {}; }
};

class FrameView {
public:
    virtual ~FrameView() = default;
    virtual CPDFBook *book() = 0;
    // WM_DOC_EVENT to the view (the frame's ribbon codes 3601..3609, 3347..3350).
    virtual intptr_t sendDocEvent(uint32_t code, intptr_t lParam) = 0;
    // The view sees every command first; true when it ran it.
    virtual bool runCommand(int /*id*/) { return false; }
    // The view's update rule for a command it handles; false when it has none.
    virtual bool commandState(int /*id*/, bool * /*enabled*/, bool * /*checked*/) { return false; }
    // The ribbon's page box chose the page of an index (from 0), the zoom
    // box took a text, the status bar's zoom slider moved (0..1000).
    virtual void choosePage(int /*index*/) {}
    virtual void chooseZoom(const std::u16string & /*text*/) {}
    virtual void slideZoom(int /*position*/) {}
    virtual void findNext(const std::string &text) = 0;
    virtual void findPrevious(const std::string &text) = 0;
    virtual bool findJobRunning() = 0;
    virtual void cancelFindJobs() = 0;
    // A document was opened in the book (WM_DOC_EVENT 513).
    virtual void attachBook() = 0;
    virtual void recalcLayout(int page) = 0;
    virtual void focus() = 0;
    // Players and temporary media files of the view (1024, 1280).
    virtual void destroyMediaPlayers() {}
};

}  // namespace tavro
