#pragma once
// The per-document controller of the viewer: it owns the renderer, the page
// image caches, the layout state and every per-document service, and talks
// to the window it is shown in only through its CPDFBookView.
//
// Split by concern: CPDFBook.cpp (life cycle), CPDFBookOpen.cpp (open and
// close), CPDFBookServices.cpp (services, scripts, layer states),
// CPDFBookPermissions.cpp, CPDFBookPrivate.cpp (private settings),
// CPDFBookLayout.cpp, CPDFBookTransforms.cpp, CPDFBookZoom.cpp and
// CPDFBookPaint.cpp. CPDFBookRender.cpp hands render jobs and page bitmaps
// to the book's tavro::BookRenderer.
//
// Locks: m_renderLock, then a cache lock, then the renderer's m_docLock,
// then the engine's own; a cache lock is never held while the render lock
// or the job lock is taken.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "book/BookGeometry.h"
#include "book/BookLayout.h"
#include "book/BookServices.h"
#include "book/BookTransforms.h"
#include "core/RefPtr.h"
#include "xml/XMLDoc.h"

class ArticleThreadList;
class CEmbeddedFileStore;
class CachedBlockStream;
class CMyPDF;
class CPageImageCache;
class CPDFBookView;
class CPDFTextExtractor;
class CTavroAnnotation;
class CTextFindTool;
class CTextSelection;
class CUndoStack;
class IntHash;
class LinkAction;
class LinkGoToR;
class LinkHide;
class LinkJavaScript;
class LinkMedia;
class LinkMediaExecute;
class LinkNamed;
class LinkResetForm;
class LinkSetOCGState;
class PageAnnotation;
class PageAnnotationList;
class PageDestination;
class PageLink;
class PageLinkList;
class PDFValue;

namespace tavro {
class BookRenderer;
class BookRenderHostOfBook;
class BookTextFindHost;
struct BookMediaPlay;
struct PrintDevice;
struct PaperOrientation;
struct BookPageLinks;
}  // namespace tavro

namespace plat {
class Bitmap;
class Graphics;
class SolidBrush;
class Window;
}  // namespace plat

// Book names with behaviour of their own.
constexpr const char *kPlayerBookClear = "TAVROBOOK_CLEAR";
constexpr const char *kPlayerBook = "TAVROBOOK_PLAYER";
constexpr const char *kEditorBookName = "TAVRO_EDITOR_TERZOL";

constexpr const char16_t *kProgramTitle = u"Tavro Reader";
// A window title for a document path: its file name, else the program's name.
std::u16string DocumentTitleFromPath(const std::u16string &path);

// The profile key of the open-document window list.
std::string OpenFileListKeyPath();
// Returns when the list's changes are in the profile (before the profile
// goes, and for tests).
void FlushOpenWindowList();

// Opens a web or mail address (http, https, mailto) with the desktop's
// opener after the user agreed: kBrowserStarted, or 0 when refused.
constexpr int kBrowserStarted = 32;
int OpenUrlInBrowser(const std::string &address);

// A point on a page: page number and page-space coordinates.
struct PagePoint {
    int page = 0;
    double x = 0;
    double y = 0;
};

class CPDFBook {
public:
    // Byte limits of the page caches after an open.
    static constexpr int64_t kPageBitmapBytes = 0x3200000;
    static constexpr int64_t kAnnotBitmapBytes = 0x1400000;
    static constexpr int kThumbnailCapacity = 40;
    // And at most this many bytes of thumbnails: a thumbnail of the largest
    // box (240 x 240 at four bytes a pixel) is 225 KiB, so the limit holds
    // some 145 of them, more than a full-screen pane shows at once, while
    // thumbnails far larger than a box (a scroll of printed pages) cannot
    // take more than this.
    static constexpr int64_t kThumbnailBytes = int64_t(32) << 20;

    // name may be null (the empty name).
    explicit CPDFBook(const char *name);
    virtual ~CPDFBook();
    CPDFBook(const CPDFBook &) = delete;
    CPDFBook &operator=(const CPDFBook &) = delete;

    // --- life cycle
    void CreateUndoStack();
    bool IsOpen() const;
    bool IsPlayerBook() const;

    // --- opening and closing
    int OpenFile(const std::string &path);
    // Whether path opens, the open document staying as it is; else 0 after
    // the error box an open shows.
    int ProbeFile(const std::string &path);
    int CreateBlankDocument(size_t length, const std::u16string *title);
    int OpenMemoryDocument(const std::string &sourcePath, const std::u16string *title);
    int OpenPendingDocument(int page);
    void PostOpenSetup();
    void ApplyInitialView();
    void InitPageRange(CPDFBookView *bookView, int startPage);
    void CloseDocument();

    // --- services, scripts and layer states
    int AttachDocumentServices(int loadModels);
    // The attachment store again from the document (null: emptied).
    void LoadEmbeddedFiles(EngineDocument *document);
    int UpdateLayerStateKey();
    void ResetLayerStates();
    void SetLayerState(int group, bool state);
    int CollectDocumentScripts(const PDFValue &node, std::vector<std::string> *list, int depth = 0);
    std::string LoadPrivateFormData();
    // Stores the bytes as the document's private form data (a pending
    // edit); 1 when stored.
    int SavePrivateFormData(const std::string &data);
    // A private setting of the catalog (PieceInfo, TavroPlayer, Private);
    // false without a document or value. *value is the caller's to clear.
    bool GetPlayerSetting(const char *key, PDFValue *value);
    // The information script of the open document; empty without Info.
    std::string BuildDocumentInfoScript();
    // The name the script engine knows the document by.
    std::string ScriptDocumentName() const;
    // The open-document window list of the profile.
    void RegisterOpenWindow(const std::string &path);
    // Only windows of this process answer (a window cannot be reached in
    // another one).
    plat::Window *FindOpenWindow(const std::string &path);
    void UnregisterOpenWindow(const std::string &path);

    // --- permissions, paths and properties
    bool CanModify();
    bool CanCopy();
    bool CanEditAnnots();
    std::u16string GetFilePath();
    std::u16string GetDisplayName() const;
    bool IsTemporaryDocument() const;
    std::string MakeTempFilePath(const std::string &sourceName, const char *suffix);
    std::u16string GetErrorText() const { return m_errorText; }
    bool HasSignedFields();
    // A text entry of a dictionary, or of the pseudo-keys "_FILE_LENGTH_"
    // and "_FILE_PATH_" without one; the length, or the units copied.
    int GetDictString(const PDFValue *dict, const char *key, char16_t *buffer, int bufferSize);

    // --- private settings
    int GetSubtitleHighlightAlpha();
    int GetQACheckOnClick();
    int GetSubtitleHighlightColor(int *buffer);

    // --- layout
    int SetViewMode(int mode);
    void LayoutPages(CPDFBookView *bookView);
    tavro::BookSize GetLayoutSize(double resolution, int page);
    bool IsPageLoaded(int page);
    plat::ui::Rect GetPageLayoutRect(int page) const;
    int GetPageCropBox(int page, double *box);
    int PageFromPoint(int *page, int x, int y);
    int SetCurrentPage(int page, bool notify);
    int UpdateCurrentPage(plat::ui::Rect clientRect);
    bool IsPageVisible(int page);
    void GetShownPagePair(int *first, int *last) const;
    void GetVisiblePageRange(int *first, int *last);
    int GetPageLabel(int page, char16_t *buffer, int size);
    int BuildPageLabelMap();

    // --- coordinate transforms
    tavro::BookPoint PagePointToDeviceD(int page, double x, double y);
    plat::ui::Rect PageAreaToDevice(int page, double x0, double y0, double x1, double y1);
    tavro::BookPoint PagePointToDevice(int page, float x, float y);
    void PagePointsToDevice(int page, const double *points, tavro::BookPoint *out, int count);
    void PagePointsToDeviceF(int page, const float *points, tavro::BookPoint *out, int count);
    plat::ui::Rect PageRectToDevice(int page, const double *rect);
    bool DevicePointToPage(int x, int y, PagePoint *point);
    bool DeviceToPagePoint(float *x, float *y, int *page, int cx, int cy);
    // A client point in the space of a given page (beside it too), so that
    // an edit never changes its annotation's page.
    bool DeviceToPagePointOn(int page, float *x, float *y, int cx, int cy);
    // The page's rotation as shown (view plus its own), 0..359 or negative.
    int ShownPageRotation(int page);
    void DeviceRectToPage(const plat::ui::Rect &rect, double *out, int *page);
    // Page space to the pixels of the page's image at a resolution (the
    // page's UserUnit included) and back.
    plat::ui::Rect PageRectToImage(int page, const double *rect, double resolution);
    tavro::BookPoint PagePointToImage(int page, float x, float y, double resolution);
    void ImageRectToPage(int page, const plat::ui::Rect &rect, double *out, double resolution);
    tavro::BookPoint PagePointToBox(int page, int rotation, float x, float y, float l, float t, float r, float b);
    void PagePointToBoxD(double *outX, double *outY, int page, int rotation, double x, double y, double l, double t,
                         double r, double b);
    double ComputeFitScale(double zoom, int page, int rotation, double l, double t, double r, double b);

    // --- zoom
    int GetZoom() const;
    void SetZoom(int percent);
    void SetViewRotation(int degrees);
    int GetNextZoom(bool up, int zoom, int fitWidth, int fitHeight);
    int ComputeFitZoom(int page, int kind);

    // --- a window's paint around Draw: the part of the layout it shows;
    // once the first paint is done, pages not rendered yet may be deferred
    // to a later paint. EndWindowPaint answers whether any were.
    void BeginWindowPaint(const plat::ui::Rect &visible, bool mayDefer) {
        m_visibleRect = visible;
        m_paintRequests = mayDefer && m_firstPaintDone ? 1 : 0;
    }
    bool EndWindowPaint() {
        m_firstPaintDone = 1;
        return m_paintRequests != 0;
    }
    bool FirstPaintDone() const { return m_firstPaintDone != 0; }
    // Overlays (links, page-turn corners) wait while a layout changes;
    // the calls nest.
    void HideOverlays() { --m_overlayEnable; }
    void ShowOverlays() { ++m_overlayEnable; }

    // --- painting: onto graphics over the window's pixels, clip in the
    // target's coordinates.
    void Draw(plat::Graphics *target, int left, int top, int right, int bottom);
    void DrawPages(plat::Graphics *g, const plat::ui::Rect &layout, const plat::ui::Rect &update);
    void DrawBackdrop(plat::Graphics *g, const plat::ui::Rect &layout, const plat::ui::Rect &update);
    void DrawCenterShadow(plat::Graphics *g);
    void DrawPageDecorations(plat::Graphics *g, const plat::ui::Rect &layout, const plat::ui::Rect &update);
    // The running page turn and the pages it reveals.
    void DrawPageTurn(plat::Graphics *g);
    void DrawVisibleBookmarkTags(plat::Graphics *g, bool front);
    void DrawBookmarkTags(plat::Graphics *g, const plat::ui::Rect &pageRect, int firstPage, int lastPage,
                          int highlightPage, int side);
    void DrawSelections(plat::Graphics *g);
    void DrawPageSelection(plat::Graphics *g, int page);
    // XOR feedback on the window's pixels (a second call restores them).
    void XorPageSelection(int page);
    void XorSelections();
    void DrawXorLine(int page, const double *segment);
    int BookmarkTagAt(int x, int y);
    int BookmarkTagInStrip(const plat::ui::Rect &pageRect, int firstPage, int lastPage, int highlightPage, int side,
                           int x, int y);
    // Text selections as parallelograms (origin, edge, edge) in page space.
    void SetPageSelection(int page, std::vector<std::array<double, 6>> pieces);

    // --- navigation and page turning (CPDFBookNavigate.cpp, CPDFBookPageTurn.cpp)
    int GoToPage(int page);
    bool CanGoPrevPage() const;
    bool CanGoNextPage() const;
    bool CanGoFirstPage() const;
    bool CanGoLastPage() const;
    void GoFirstPage();
    void GoLastPage();
    void GoPrevPage();
    void GoNextPage();
    void TogglePageTurn();
    // Mouse events the view's tool and layers declined, in layout space;
    // nonzero when consumed. m_cursor is what the window shows afterwards.
    int OnLButtonDown(plat::Window *window, int x, int y);
    int OnLButtonUp(plat::Window *window, int x, int y);
    int OnMouseMove(plat::Window *window, int x, int y);
    int OnLButtonDblClk(plat::Window *window, int x, int y);
    // Plays a released page turn to its end on the bound window.
    // The view and page-turn modes go to the profile now (they go at the end too).
    void KeepLastModes() const;
    // A turn asked while one plays is noted for it (true), else false.
    bool TakeTurnAsked(int direction);
    // False for a turn asked right after one was cut short.
    bool CurlsNextTurn();
    void AnimatePageTurn();
    // 0 for none.
    int GetDestPageNumber(const PageDestination *dest);

    // --- links and annotations under a point (CPDFBookLookup.cpp); points
    // are client coordinates of the view window.
    // Null outside the pages or when the renderer has none.
    tavro::BookPageLinks *GetPageLinks(int page);
    PageLink *FindLinkAt(int x, int y);
    PageLink *FindLinkRegion(int annotNum, int annotGen, int page);
    // subtypes: the subtype names allowed, as one text; null: any.
    PageAnnotation *FindPdfAnnotAt(const char *subtypes, int x, int y);
    PageAnnotation *FindAnnotByRef(int num, int gen, int page);
    PageAnnotationList *GetPageAnnotList(int page);
    PageAnnotationList *LoadPageAnnotList(int page);
    std::unique_ptr<PageDestination> LookupNamedDest(const char *name);
    int HitTestAnnot(int x, int y);
    CTavroAnnotation *AnnotAt(int x, int y);
    int HitTestAnnotPopup(int x, int y);
    // After annotation edits: drops and repaints what changed; the number
    // of changes that touched page content.
    int FlushAnnotChanges();
    // The same for changes recorded elsewhere (the form model's widgets).
    int ApplyAnnotChanges(const std::vector<tavro::AnnotChange> &changes);
    // An action or an edit changed annotations or fields.
    void MarkAnnotationsChanged();
    // Whether a rectangle covers at least 80 % of box (x1, y1, x2, y2).
    static bool OverlapsLinkRegion(const double *box, const std::vector<std::array<double, 4>> &rects);

    // --- actions (CPDFBookActions.cpp)
    // Runs an action and its Next chain; the number handled. visited may be
    // null (the call keeps its own).
    int ExecuteAction(LinkAction *action, PageAnnotation *annot, IntHash *visited, const char *eventName);
    // The annotation's action for a trigger ("D", "U", "E", "X", "PV",
    // "PI"; null or "/" the main action), parsed once and kept until the
    // document closes, so that media players and subtitles may borrow it;
    // null when there is none.
    LinkAction *GetAnnotTriggerAction(PageAnnotation *annot, const char *trigger);
    // Runs the trigger's action of every annotation of the page that has
    // one (a rendition from no subtitle); nothing for a page outside the
    // document or without a bound window.
    void RunPageAnnotTrigger(const char *trigger, int page);
    // The document's open action (a destination, or an action with its Next
    // chain run as the event "Doc/Open"), once for each opened document; the
    // window runs it when the first page has been painted.
    void RunOpenAction();

    // --- text selection, copy and search (CPDFBookText.cpp)
    CPDFTextExtractor *GetTextPage();
    // The page's words in reading order as copying gives them (line breaks
    // CR LF); empty when the document does not permit copying.
    std::u16string GetPageText(int page);
    int SelectTextRange(int startPage, const int *startPoint, int endPage, const int *endPoint, int mode);
    int AddTextSelection(std::unique_ptr<CTextSelection> selection, int mode);
    int ClearTextSelection();
    // Enters m_selectionLock; the caller leaves it.
    CTextSelection *LockFirstTextSelection();
    std::unique_ptr<CTextSelection> DetachTextSelection(size_t index);
    int FindTextForward(const std::u16string &text);
    int FindTextBackward(const std::u16string &text);
    // The number of characters put on the clipboard, 0 when nothing was.
    int CopySelectedText();

    // --- saving and downloading (CPDFBookSave.cpp, CPDFBookDownload.cpp)
    // Downloads an http or https address into the temporary folder and
    // opens it; 1 when it opened.
    int OpenUrl(const std::string &address);
    int SaveDocument(const std::string &path);
    int SaveCopyAs(const std::string &path);
    // Stops render jobs and text workers before an edit or a save.
    void StopBackgroundWork();
    // The document as it stands (pending edits included) written whole to
    // target with only the objects it reaches, in object streams, numbers
    // kept, other programs' private data and page metadata dropped; the
    // target, the book's own file too, is replaced by rename only once
    // complete. 1 when written; 0 when refused (busy, no saving, an
    // encrypted document) or failed, an existing target then as it was.
    int SaveCompacted(const std::string &target);
    // The page fitted into a box x box pixels, rendered with the export
    // state of optional content, written to path as a JPEG (RGB, quality
    // 95), replaced only once complete; 1 when written.
    int SavePageImage(int page, int box, const std::string &path);

    // --- page editing (CPDFBookEdit.cpp)
    // StopBackgroundWork, then the search results and the text selection
    // cleared; 0 without a renderer.
    int CancelBackgroundWork();
    // After a change of the page structure (pages inserted, a redaction
    // rewrite): the undo stack emptied when idle, the page count, labels
    // and caches again, and the document's services reloaded. Talk models
    // and bookmark tags stay (only tags of pages that are gone drop). The
    // new page count; 0 without a document.
    int ReloadDocumentState();
    // What a content edit left stale, under m_renderLock: the renderer's
    // link lists, the text cache and the page and thumbnail bitmaps. Sets
    // m_modified.
    void DropContentCaches();
    // The renderer's cached link list of page (0: every page).
    void ReleasePageCache(int page);
    // The objects the book was given to keep until the document closes.
    void DeleteOwnedObjects();
    // Under the document's lock: when fonts were loaded from direct font
    // dictionaries since the last call, every page's direct fonts become
    // objects of the update (the text tools then find them by reference).
    // The number of fonts converted; 0 when none were pending.
    int FlushFontChanges();

    // --- print jobs (CPDFBookPrint.cpp): 1 started, 0 refused (the error
    // text says why).
    int BeginPrint(const char16_t *printerName, int firstPage, int lastPage, const int *ranges, int rangeCount,
                   int copies);
    int EndPrint(const char16_t *printerName, int firstPage, int lastPage, const int *ranges, int rangeCount,
                 int copies);
    // One page of a started job onto the printer: 1 printed, 0 refused.
    // flags: kPrintAsImage, kPrintRendererFlag.
    int PrintPage(tavro::PrintDevice *device, int page, bool fit, bool center, bool autoRotate, int flags,
                  int imageResolution);
    static constexpr int kPrintAsImage = 1;
    // Turns the paper to page 1's shape; true when it changed.
    bool AdjustPrintOrientation(tavro::PaperOrientation *paper);
    static constexpr int kPrintRendererFlag = 256;

    // --- render jobs and page bitmaps (CPDFBookRender.cpp)
    int GetRenderJobCount();
    int CancelRenderJobs(int threshold);
    void WaitRenderJobs();
    bool FitsWholePageBitmap(int zoom);
    int DrawPageBitmaps(plat::Graphics *g, const plat::ui::Rect &pageRect, int page);
    void RequestPageBitmaps(int first, int last, bool invalidate, bool async, int zoom);
    // A page image fitted into the box; printMode applies the print state of
    // optional content (render jobs are stopped and held meanwhile). Without
    // useCache the image goes to *image.
    bool RenderThumbnail(int page, int boxWidth, int boxHeight, bool useCache, bool printMode, bool withAnnots,
                         std::unique_ptr<plat::Bitmap> *image);

    // --- fields (the view, the shell and the render workers read them)
    plat::ui::Rect m_backBufferRect;
    std::unique_ptr<plat::Bitmap> m_backBuffer;
    std::unique_ptr<plat::Graphics> m_backBufferGraphics;
    uint32_t m_pageBackColor = 0;  // 0x00BBGGRR
    uint32_t m_paperColor = 0xFFFFFF;
    std::unique_ptr<CMyPDF> m_renderer;
    std::unique_ptr<CPropertyMap> m_properties;
    std::string m_docKey;
    std::string m_tempFolder;
    std::u16string m_displayName;
    std::u16string m_title;
    std::u16string m_sourceName;
    std::unique_ptr<CPageImageCache> m_pageBitmapCache;
    std::unique_ptr<CPageImageCache> m_annotBitmapCache;
    std::recursive_mutex m_renderLock;
    std::unique_ptr<CPageImageCache> m_thumbnailCache;
    int m_currentPage = 1;
    int m_currentPageByPoint = 0;
    int m_firstShownPage = 0;
    int m_pageCount = 0;
    // The table's count of fonts loaded from direct dictionaries at the
    // last FlushFontChanges (the table never lowers its count).
    int32_t m_flushedDirectFonts = 0;
    int m_viewMode = 0;
    uint8_t m_wholePageBitmaps = 1;
    int m_pageTurnMode = 2;
    plat::ui::Rect m_layoutRect;
    int m_layoutWidth = 1;
    int m_layoutHeight = 1;
    std::unique_ptr<CPDFBookView> m_bookView;
    plat::ui::Rect m_visibleRect;
    std::vector<plat::ui::Rect> m_pageRects;
    uint8_t m_twoPagesStacked = 0;
    int m_twoPageArrangement = 0;
    int m_paintRequests = 0;
    int m_firstPaintDone = 1;
    plat::ui::Rect m_pageTurnCorners[2];
    // Set by the view while a page turn runs.
    std::unique_ptr<tavro::PageTurnToolService> m_pageTurnTool;
    // While a released turn plays: a page turn asked meanwhile (+1 forward,
    // -1 back) ends it at once and is shown without a curl; presses never
    // queue more than that one.
    bool m_turnPlaying = false;
    int m_turnAsked = 0;
    // When the last turn was cut short: turns asked soon after (a held key)
    // show at once too.
    std::chrono::milliseconds m_turnCutAt{-1};
    // The page text service, made on first use (GetTextPage), reading in
    // the order of the document's article threads.
    std::unique_ptr<CPDFTextExtractor> m_textPage;
    std::unique_ptr<ArticleThreadList> m_articleThreads;
    std::recursive_mutex m_selectionLock;
    uint8_t m_selectionMode = 0;
    // Selected pieces per page, most recent last; at most kMaxCachedSelections.
    std::vector<std::pair<int, std::vector<std::array<double, 6>>>> m_textSelections;
    int m_pendingSelection[6] = {-1, -1, -1, -1, -1, -1};
    std::unique_ptr<tavro::TagManagerService> m_bookmarkTags;
    // The document's attachments and those of its FileAttachment
    // annotations, loaded after every open.
    std::unique_ptr<CEmbeddedFileStore> m_embeddedFiles;
    int m_overlayEnable = 1;
    // An annotation load on the book's worker may set it.
    std::atomic<int> m_modified{0};
    int m_untitled = 0;
    std::map<std::string, std::string> m_tempFiles;
    std::unique_ptr<tavro::AnnotManagerService> m_annotManager;
    std::unique_ptr<tavro::TalkService> m_talkClient;
    int m_printJob = 0;
    std::u16string m_errorText;
    int m_errorCode = 0;
    int m_rightToLeft = 0;
    std::map<std::u16string, int> m_pageLabelMap;
    int m_startAtLeft = 0;
    std::unique_ptr<tavro::DocumentEditingService> m_editing;
    std::unique_ptr<tavro::FormModelService> m_formModel;
    std::unique_ptr<tavro::QuizWidgetService> m_player;
    // On/off bit strings of the optional-content groups to their keys.
    std::map<std::string, int> m_layerStates;
    int m_layerStateKey = 0;
    CFormXMLDoc m_formXml[2];  // current and as loaded
    std::string m_pendingUrl;
    std::string m_pendingPath;
    bool m_openActionRun = false;
    std::string m_bookName;
    // Keeps the temporary folders of two books of this process apart.
    unsigned m_serial = 0;
    int m_geoKind = -1;
    int m_locked = 0;
    // Used by form-data exchange and page editing.
    int m_cookie = 0;
    std::vector<std::shared_ptr<void>> m_ownedObjects;
    // Set by redaction: removed content must not stay in the file, so the
    // next save writes the whole document compacted (never an appended
    // update, which keeps the old objects readable).
    bool m_compactNextSave = false;

    // The render jobs and page bitmaps; declared last, so their workers are
    // joined before anything they read goes.
    std::unique_ptr<tavro::BookRenderHostOfBook> m_renderHost;
    std::unique_ptr<tavro::BookRenderer> m_bitmaps;

    // Navigation, lookup, selection and undo.
    int m_cursor = 0;  // a BookCursor; 0 the window's default
    // The completed link lists by page (null: not completed yet).
    std::vector<std::unique_ptr<tavro::BookPageLinks>> m_pageLinksDone;
    std::unique_ptr<tavro::AnnotEditingService> m_annotEditing;
    std::unique_ptr<CUndoStack> m_undoStack;
    std::unique_ptr<tavro::BookTextFindHost> m_findHost;
    std::unique_ptr<CTextFindTool> m_findTool;
    std::vector<std::unique_ptr<CTextSelection>> m_selections;
    // The last media play announced (its lParam).
    std::unique_ptr<tavro::BookMediaPlay> m_mediaPlay;
    // Trigger actions of annotations by (object number, generation, trigger).
    std::map<std::tuple<int, int, std::string>, tavro::RefPtr<LinkAction>> m_triggerActions;

    // At most this many pages keep their selection pieces.
    static constexpr size_t kMaxCachedSelections = 20;

private:
    // Page turns (CPDFBookPageTurn.cpp): starts a turn from a command
    // (mouse null) or from a corner under the mouse (layout space); false
    // when no turn can be made.
    bool StartPageTurn(bool forward, const tavro::BookPoint *mouse);
    bool RightToLeftSideBySide() const;
    bool IsBackwardTurn(int direction) const;
    // The selection of one page of the pending range (CPDFBookText.cpp).
    std::unique_ptr<CTextSelection> SelectPendingPage(int page);
    // The document's article threads read again and handed to the text
    // service (CPDFBookText.cpp).
    void ReadArticleThreads();
    // Actions (CPDFBookActions.cpp): depth counts the actions started from
    // inside actions.
    int ExecuteActionAt(LinkAction *action, PageAnnotation *annot, IntHash *visited, const char *eventName, int depth);
    int RunActionKind(LinkAction *action, PageAnnotation *annot, IntHash *visited, const char *eventName, int depth);
    int RunGoToR(LinkGoToR *action);
    int RunNamedAction(LinkNamed *action);
    void RunMediaAction(LinkMedia *action, PageAnnotation *annot);
    int RunMediaExecute(LinkMediaExecute *action, IntHash *visited, const char *eventName, int depth);
    void RunScriptAction(LinkJavaScript *action, PageAnnotation *annot, const char *eventName);
    void RunHideAction(LinkHide *action);
    void RunResetForm(LinkResetForm *action, PageAnnotation *annot);
    void RunSetOCGState(LinkSetOCGState *action);
    tavro::LayoutInput MakeLayoutInput() const;
    tavro::LayoutOutput CurrentLayout() const;
    // The page's frame for the transforms (client space when scrolled).
    tavro::PageFrame PageFrameFor(int page, bool clientSpace);
    tavro::BookPoint ScrollPosition() const;
    int ClampPage(int page) const;
    bool IsBound() const;
    void ShowError();
    void ShowErrorText(const std::u16string &text);
    void LoadCustomDataBlocks(const std::string &path);
    // The talk records of the block stored after the PDF data, as models.
    void AddTalkModels(const std::map<std::string, std::string> &blocks);
    void AttachScripts();
    int OpenStreamFile(const std::string &sourcePath, const std::string &bytes, bool copyFromFile,
                       const std::u16string *title);
    // Opens a stream document over "doc.tmp" in a new temporary folder for
    // m_docKey: the initial bytes, then what fill writes (false: failed).
    int OpenFilledStream(const std::string *initial, const std::function<bool(CachedBlockStream *)> &fill);
    // The paint state the render jobs read follows the book's fields.
    void SyncBitmapState();
};
