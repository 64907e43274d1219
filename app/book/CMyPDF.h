#pragma once
// The application's handle on one opened PDF document: it owns the engine
// document, the raster and GDI+ screen devices (sharing one font engine),
// the per-page link lists, the raster device's decoded-image cache and the
// file cache of rendered page contents. It answers permission and page
// geometry questions and renders pages, areas and annotation appearances
// into bitmaps of the drawing layer (CMyPDFRender.cpp).
//
// m_docLock guards the engine document, the devices and the link lists; the
// engine takes the same lock for its own reads. Lock order: the book's
// render lock, then m_docLock, then the catalog's lock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/RefPtr.h"
#include "device/OutputDev.h"
#include "ui/core/Geometry.h"

// Only declared here: the drawing layer's headers stay out of the code that
// includes this one.
namespace plat {
struct Rect;
class Bitmap;
class Graphics;
}  // namespace plat
typedef std::vector<plat::Rect> GdiplsRegionList;

class BaseStream;
class CPageImageFileCache;
class EngineDocument;
class GdiplsOutputDev;
class PageLinkList;
class RasterOutputDev;
class SecurityHandler;
class SharedFontEngine;

namespace plat {
class Bitmap;
class Graphics;
}  // namespace plat

class CMyPDF {
public:
    // Entries and initial size of the file cache of page contents.
    static constexpr int kFileCacheEntries = 40;
    static constexpr int kFileCacheMB = 4;
    // Recorded operator lists get a byte limit only in documents of more
    // pages than this (a short document keeps every page's list), the
    // engine's own: a long scroll stays flat once it is reached.
    static constexpr int kOpListLimitPages = 20;
    // The first argument of every file-cache key.
    static constexpr int kFileCacheKeyTag = 24;

    CMyPDF();
    virtual ~CMyPDF();
    CMyPDF(const CMyPDF &) = delete;
    CMyPDF &operator=(const CMyPDF &) = delete;

    // --- opening and closing: 1 on success, 0 on failure. A failed open
    // keeps the engine document so that GetOpenErrorText can read its error.
    // cacheFolder null or empty: the application's temporary folder.
    int OpenFile(const std::u16string &path, const std::u16string *cacheFolder, int cipherPages);
    // Whether the file opens (asking for its password as an open does),
    // without touching an open document; else false with the error text and
    // code GetOpenErrorText would give.
    static bool ProbeFile(const std::u16string &path, std::u16string *text, int *code);
    // stream is taken over by the engine document.
    int OpenStream(BaseStream *stream, const std::u16string *cacheFolder);
    // Reading continues from a copy of the file under another name.
    bool ReopenFile(const std::u16string &path);
    int Close();
    // Whether a document is open (present and ok).
    bool IsOpen() const;
    // Whether the document's stream reports an error (a failed download).
    bool StreamFailed();

    // --- permissions
    virtual bool OkToPrint();
    virtual bool OkToChange();
    virtual bool OkToCopy();
    virtual bool OkToAddNotes();
    virtual bool OkToFillForm();
    virtual bool OkToAssemble();
    virtual bool OkToSave();
    virtual bool HandlerQuery21();
    virtual bool HandlerQuery22();
    virtual bool OkToEditAnnots();
    virtual bool OkToViewPage(int page);

    // --- geometry and links
    // resolution <= 0: m_resolution; rotation < 0: m_rotation. (0, 0) for no
    // document or a page outside 1..m_pageCount.
    void GetPageSizePixels(double resolution, int page, int rotation, int *width, int *height);
    // The crop box (x1, y1, x2, y2); 0 for no document or a bad page.
    int GetPageCropBox(int page, double *box);
    // The page's own Rotate (0 for a bad page).
    int GetPageRotate(int page);
    // Points per unit of the page's user space (UserUnit; 1 for a bad page).
    // Sizes in pixels and every page-to-pixel mapping take it in, so that
    // such a page shows and prints at its true size.
    double GetPageUserUnit(int page);
    // The cached link list of the page, built on first use; null while the
    // page object is not loaded. The list stays the renderer's.
    PageLinkList *GetPageLinks(int page);
    // One page's list (1 when one was cached), or every list for page <= 0
    // (the number deleted).
    int ReleasePageLinks(int page);
    // Every list, and the file cache (after edits that change pages).
    void ReleaseAllPageLinks();

    // --- printing hooks
    int BeginPrint(const char16_t *pageList, int firstPage, int lastPage, const int *ranges, int rangeCount,
                   int copies);
    int EndPrint(const char16_t *pageList, int firstPage, int lastPage, const int *ranges, int rangeCount, int copies);

    // --- error texts of a failed open: 0 without an engine document.
    int GetOpenErrorText(std::u16string *text, int *code);
    // Returns the code it stores.
    int GetSecurityErrorText(std::u16string *text, int *code);

    // --- rendering (CMyPDFRender.cpp)
    void SetupCaches(const std::string &cacheName, int cipherPages);
    // mode: 0 screen, -1 screen with the print usage of optional content,
    // 1 and above printing. area null: the whole page. annotMode: 0 the
    // annotations of the page contents, 1 all, 2 all with the engine's
    // extra flag, negative none. The image is the caller's.
    std::unique_ptr<plat::Bitmap> RenderPage(bool useGdiplsDevice, int page, int rotation, int mode,
                                             const plat::ui::Rect *area, int annotMode, AbortCheckFn abortFn,
                                             void *abortData, double resolution);
    // One annotation's appearance with its alpha (32-bit ARGB when the
    // drawing left transparency).
    std::unique_ptr<plat::Bitmap> RenderAnnotAppearance(double resolution, int page, int annotNumber, bool printFlag,
                                                        bool underFlag, AbortCheckFn abortFn, void *abortData,
                                                        const plat::ui::Rect *area, bool onPageFlag);
    // Prints a page onto target between BeginPrint and EndPrint; the print
    // mode, or 0 when refused. *textKept, when given, tells whether every
    // glyph drawn went onto target as text (none as bitmaps or outlines),
    // and *textBoxes receives where the glyphs shown as text lie.
    int RenderPageToGraphics(plat::Graphics *target, int page, int rotation, const plat::ui::Rect *area, int modeOffset,
                             int annotMode, GdiplsRegionList *regionList, std::unique_ptr<plat::Bitmap> *outBitmap,
                             double resolution, bool *textKept = nullptr, std::vector<plat::Rect> *textBoxes = nullptr);
    // Drops the file-cache entries of a page that an edit of the area (page
    // space, points) touches; page <= 0 clears the cache. Returns 1.
    int DropCachedArea(double x1, double y1, int page, double x2, double y2);
    // A pixel rectangle at scale pixels per point as page space with the
    // page's own Rotate; 0 without an open document.
    static int PixelRectToPageRect(EngineDocument *document, int page, const plat::ui::Rect &pixelRect, double *out,
                                   double scale);
    // A raster device: RGB, top-down rows, anti-aliased, on paper.
    static std::unique_ptr<RasterOutputDev> NewScreenRasterDevice(const uint8_t *paper);

    // The file cache (null before an open or when switched off).
    CPageImageFileCache *GetFileCache() const { return m_fileCache.get(); }
    // Times the page contents were interpreted for the file cache (misses).
    int64_t GetContentRenderCount() const { return m_contentRenders.load(); }
    // The open document's security handler, which the document owns: the
    // one the permission tests ask; null when the file is not encrypted or
    // none is open.
    SecurityHandler *GetSecurityHandler() const;

    // --- fields the book reads and sets
    std::recursive_mutex m_docLock;
    std::unique_ptr<EngineDocument> m_doc;
    std::atomic<int> m_pageCount{0};
    int m_fileCacheEntries = kFileCacheEntries;
    int m_fileCacheMB = kFileCacheMB;
    int m_fileCacheLimitMB = -1;
    // Appended to every file-cache key: the book's layer-state key.
    std::atomic<int> m_cacheGeneration{0};
    int m_printMode = 0;
    // View rotation in degrees (0, 90, 180, 270) and resolution in dpi.
    std::atomic<int> m_rotation{0};
    std::atomic<double> m_resolution{72};

private:
    void SetupDevices();
    void DeleteLinkLists();
    // The handler's answer, or the engine's P bits when there is none.
    bool Permits(bool (SecurityHandler::*asked)(), int32_t bits) const;
    // Whether the page's object is in the catalog's page table.
    bool IsPageObjectLoaded(int page);
    std::unique_ptr<plat::Bitmap> RenderRasterPage(int page, int rotation, int mode, const plat::ui::Rect *area,
                                                   int annotMode, AbortCheckFn abortFn, void *abortData,
                                                   double resolution);
    std::unique_ptr<plat::Bitmap> RenderGdiplsPage(int page, int rotation, int mode, const plat::ui::Rect *area,
                                                   int annotMode, AbortCheckFn abortFn, void *abortData,
                                                   double resolution);
    // A render device sharing the screen device's font engine and caches.
    std::unique_ptr<RasterOutputDev> NewWorkerDevice(bool withT3Caches);
    std::string FileCacheKey(int page, double resolution, int rotation, const plat::ui::Rect *area);

    // The fonts of print renders: glyphs without anti-aliasing, for the job
    // only, so screen renders during it keep theirs.
    SharedFontEngine *PrintFonts();
    void ReleasePrintFonts();

    std::unique_ptr<GdiplsOutputDev> m_gdiplsDevice;
    tavro::RefPtr<SharedFontEngine> m_printFonts;
    std::unique_ptr<RasterOutputDev> m_splashDevice;
    std::unique_ptr<CPageImageFileCache> m_fileCache;
    std::vector<std::unique_ptr<PageLinkList>> m_pageLinks;
    // The base stream's error code of an OpenStream whose stream failed.
    int m_streamError = 0;
    std::atomic<int64_t> m_contentRenders{0};
};
