#include "book/CMyPDF.h"

#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "book/CPageImageFileCache.h"
#include "content/EngineConfig.h"
#include "content/GfxOpList.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineFiles.h"
#include "core/RefKeyedCache.h"
#include "core/SecurityHandler.h"
#include "core/Stream.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/OptContentConfig.h"
#include "document/PageLink.h"
#include "gdiplus/GdiplsOutputDev.h"
#include "raster/RasterOutputDev.h"
#include "raster/SharedFontEngine.h"

namespace {

// Resource strings of the open errors.
constexpr int kIdsDamagedFile = 105;
constexpr int kIdsEncryptedDocument = 2901;

// The engine's P bits of the permission tests.
constexpr int32_t kPermPrint = 0x4;
constexpr int32_t kPermChange = 0x8;
constexpr int32_t kPermCopy = 0x10;
constexpr int32_t kPermAnnotate = 0x20;
constexpr int32_t kPermFillForms = 0x100;
constexpr int32_t kPermAssemble = 0x400;

const uint8_t kWhitePaper[4] = {255, 255, 255, 0};

// Every two-character "\n" of a handler's text becomes a line break.
std::u16string ExpandLineBreaks(const std::u16string &text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
            out += u'\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A new engine string of a UTF-8 text, or null for an empty one.
tavro::DynStringPtr NewDynStringOrNull(const std::string &text) {
    return text.empty() ? nullptr : tavro::MakeDynString(text.c_str());
}

}  // namespace

CMyPDF::CMyPDF() = default;

CMyPDF::~CMyPDF() { Close(); }

bool CMyPDF::IsOpen() const { return m_doc && m_doc->isOk() && m_streamError == 0; }

int CMyPDF::OpenFile(const std::u16string &path, const std::u16string *cacheFolder, int cipherPages) {
    Close();
    std::string cacheName;
    {
        std::lock_guard<std::recursive_mutex> hold(m_docLock);
        const std::string pathUtf8 = plat::Utf16ToUtf8(path);
        if (cacheFolder) cacheName = plat::Utf16ToUtf8(*cacheFolder);
        const tavro::DynStringPtr folder = NewDynStringOrNull(cacheName);
        m_doc = std::make_unique<EngineDocument>(DynString::fromCStr(pathUtf8.c_str()),
                                                 std::unique_ptr<SecurityHandler>(), folder.get());
        m_printMode = 0;
        if (!m_doc->isOk()) {
            m_pageCount = 0;
            return 0;
        }
        SetupDevices();
    }
    if (cacheName.empty()) cacheName = tavro::GetEngineTempDir();
    SetupCaches(cacheName, cipherPages);
    return 1;
}

bool CMyPDF::ProbeFile(const std::u16string &path, std::u16string *text, int *code) {
    CMyPDF probe;
    const std::string pathUtf8 = plat::Utf16ToUtf8(path);
    probe.m_doc = std::make_unique<EngineDocument>(DynString::fromCStr(pathUtf8.c_str()),
                                                   std::unique_ptr<SecurityHandler>(), nullptr);
    if (probe.IsOpen()) return true;
    probe.GetOpenErrorText(text, code);
    return false;
}

int CMyPDF::OpenStream(BaseStream *stream, const std::u16string *cacheFolder) {
    Close();
    if (!stream) return 0;
    std::string cacheName;
    {
        std::lock_guard<std::recursive_mutex> hold(m_docLock);
        if (cacheFolder) cacheName = plat::Utf16ToUtf8(*cacheFolder);
        const tavro::DynStringPtr folder = NewDynStringOrNull(cacheName);
        m_doc = std::make_unique<EngineDocument>(stream, folder.get());
        m_printMode = 0;
        // A stream that failed (a broken download) fails the open even when
        // what arrived parses.
        if (m_doc->isOk()) m_streamError = stream->getErrorCode();
        if (!IsOpen()) {
            m_pageCount = 0;
            return 0;
        }
        SetupDevices();
    }
    if (cacheName.empty()) cacheName = tavro::GetEngineTempDir();
    SetupCaches(cacheName, 1);
    return 1;
}

void CMyPDF::SetupDevices() {
    m_doc->setDocumentLock(&m_docLock);
    XRefTable *xref = m_doc->getXRef();
    xref->setFetchLock(&m_docLock);
    DocCatalog *catalog = m_doc->getCatalog();
    const int pages = catalog ? catalog->getPageCount() : 0;
    if (RefKeyedCache<GfxOpList> *opLists = GfxOpList::cacheOf(xref)) {
        opLists->setByteLimit(pages > kOpListLimitPages ? GfxOpList::kCacheByteLimit : 0);
        opLists->setCountLimit(0);
    }
    if (OptContentConfig *oc = m_doc->getOptContentConfig()) oc->applyUsage("View");
    m_pageCount = pages;
    // The screen device makes a fresh font engine and Type 3 cache list,
    // which every render device and the GDI+ device share.
    m_splashDevice = NewScreenRasterDevice(kWhitePaper);
    m_splashDevice->startDocument(xref, nullptr, nullptr);
    m_gdiplsDevice = std::make_unique<GdiplsOutputDev>(kWhitePaper);
    m_gdiplsDevice->startDocument(xref, m_splashDevice->getFontEngine());
    m_pageLinks.clear();
    m_pageLinks.resize(size_t(pages));
}

bool CMyPDF::ReopenFile(const std::u16string &path) {
    std::lock_guard<std::recursive_mutex> hold(m_docLock);
    if (!m_doc) return false;
    return m_doc->reopenFile(plat::Utf16ToUtf8(path).c_str()) == 0;
}

int CMyPDF::Close() {
    std::lock_guard<std::recursive_mutex> hold(m_docLock);
    m_printMode = 0;
    ReleasePrintFonts();
    m_pageLinks.clear();
    m_gdiplsDevice.reset();
    m_splashDevice.reset();
    m_fileCache.reset();
    m_doc.reset();
    m_streamError = 0;
    m_pageCount = 0;
    return 1;
}

// ---- permissions

SecurityHandler *CMyPDF::GetSecurityHandler() const { return m_doc ? m_doc->getSecurityHandler() : nullptr; }

namespace {

// The engine's own test: owner access, or one of the P bits.
bool EngineAllows(EngineDocument *doc, int32_t bits) {
    const XRefTable *xref = doc->getXRef();
    return xref->getOwnerPasswordOk() || (xref->getPermissionFlags() & bits);
}

}  // namespace

bool CMyPDF::Permits(bool (SecurityHandler::*asked)(), int32_t bits) const {
    if (!IsOpen()) return false;
    SecurityHandler *h = GetSecurityHandler();
    return h ? (h->*asked)() : EngineAllows(m_doc.get(), bits);
}

bool CMyPDF::OkToPrint() { return Permits(&SecurityHandler::mayPrint, kPermPrint); }

bool CMyPDF::OkToChange() { return Permits(&SecurityHandler::mayModify, kPermChange); }

bool CMyPDF::OkToCopy() { return Permits(&SecurityHandler::mayCopy, kPermCopy); }

bool CMyPDF::OkToAddNotes() { return Permits(&SecurityHandler::mayAnnotate, kPermAnnotate); }

bool CMyPDF::OkToFillForm() { return Permits(&SecurityHandler::mayFillForms, kPermAnnotate | kPermFillForms); }

bool CMyPDF::OkToAssemble() { return Permits(&SecurityHandler::mayAssemble, kPermAssemble); }

// The standard security handler permits saving.
bool CMyPDF::OkToSave() { return IsOpen(); }

bool CMyPDF::HandlerQuery21() { return true; }

bool CMyPDF::HandlerQuery22() { return true; }

bool CMyPDF::OkToEditAnnots() {
    if (!IsOpen()) return true;
    SecurityHandler *h = GetSecurityHandler();
    return h ? h->mayAnnotate() : true;
}

bool CMyPDF::OkToViewPage(int) { return true; }

// ---- geometry and links

void CMyPDF::GetPageSizePixels(double resolution, int page, int rotation, int *width, int *height) {
    *width = *height = 0;
    if (!IsOpen() || page < 1 || page > m_pageCount) return;
    DocPage *p = m_doc->getCatalog()->getPage(page);
    if (!p) return;
    if (resolution <= 0) resolution = m_resolution;
    if (rotation < 0) rotation = m_rotation;
    const double *box = p->getCropBox();
    const double scale = resolution / 72.0 * p->getUserUnit();
    // Sizes beyond what an int holds are clamped; callers refuse them by
    // their memory need long before.
    auto pixels = [](double v) { return v >= 2147483647.0 ? 2147483647 : v <= 0 ? 0 : int(v + 0.5); };
    int w = pixels((box[2] - box[0]) * scale), h = pixels((box[3] - box[1]) * scale);
    if ((rotation + p->getRotate()) % 180 != 0) std::swap(w, h);
    *width = w;
    *height = h;
}

int CMyPDF::GetPageCropBox(int page, double *box) {
    if (!IsOpen() || page < 1 || page > m_pageCount) return 0;
    DocPage *p = m_doc->getCatalog()->getPage(page);
    if (!p) return 0;
    for (int i = 0; i < 4; ++i) box[i] = p->getCropBox()[i];
    return 1;
}

int CMyPDF::GetPageRotate(int page) {
    if (!IsOpen() || page < 1 || page > m_pageCount) return 0;
    DocPage *p = m_doc->getCatalog()->getPage(page);
    return p ? p->getRotate() : 0;
}

double CMyPDF::GetPageUserUnit(int page) {
    if (!IsOpen() || page < 1 || page > m_pageCount) return 1;
    DocPage *p = m_doc->getCatalog()->getPage(page);
    return p ? p->getUserUnit() : 1;
}

bool CMyPDF::IsPageObjectLoaded(int page) {
    DocCatalog *catalog = m_doc ? m_doc->getCatalog() : nullptr;
    return catalog && catalog->isPageLoaded(page);
}

PageLinkList *CMyPDF::GetPageLinks(int page) {
    std::lock_guard<std::recursive_mutex> hold(m_docLock);
    if (!IsOpen() || page < 1 || size_t(page) > m_pageLinks.size() || !IsPageObjectLoaded(page)) return nullptr;
    std::unique_ptr<PageLinkList> &slot = m_pageLinks[size_t(page - 1)];
    if (!slot) slot = m_doc->getCatalog()->getPage(page)->getLinks();
    return slot.get();
}

int CMyPDF::ReleasePageLinks(int page) {
    std::lock_guard<std::recursive_mutex> hold(m_docLock);
    const int count = IsOpen() ? m_doc->getCatalog()->getPageCount() : 0;
    m_pageCount = count;
    if (page >= 1 && page <= count) {
        if (size_t(page) > m_pageLinks.size() || !m_pageLinks[size_t(page - 1)]) return 0;
        m_pageLinks[size_t(page - 1)].reset();
        return 1;
    }
    int deleted = 0;
    for (const auto &list : m_pageLinks) deleted += list ? 1 : 0;
    DeleteLinkLists();
    return deleted;
}

void CMyPDF::DeleteLinkLists() {
    m_pageLinks.clear();
    m_pageLinks.resize(size_t(m_pageCount.load()));
}

void CMyPDF::ReleaseAllPageLinks() {
    std::lock_guard<std::recursive_mutex> hold(m_docLock);
    m_pageCount = IsOpen() ? m_doc->getCatalog()->getPageCount() : 0;
    DeleteLinkLists();
    if (m_fileCache) m_fileCache->clear();
}

// ---- printing hooks

int CMyPDF::BeginPrint(const char16_t *pageList, int firstPage, int lastPage, const int *ranges, int rangeCount,
                       int copies) {
    if (!OkToPrint()) return 0;
    SecurityHandler *h = GetSecurityHandler();
    // The handler is asked with the request; the standard one answers with
    // its print permission.
    int mode =
        h ? (h->onPrintBegin(m_doc.get(), pageList, firstPage, lastPage, ranges, rangeCount, copies), h->mayPrint())
          : OkToPrint();
    m_printMode = mode ? 1 : 0;
    if (OptContentConfig *oc = m_doc->getOptContentConfig()) oc->applyUsage("Print");
    return m_printMode;
}

int CMyPDF::EndPrint(const char16_t *pageList, int firstPage, int lastPage, const int *ranges, int rangeCount,
                     int copies) {
    int result = 0;
    if (m_doc) {
        if (OptContentConfig *oc = m_doc->getOptContentConfig()) oc->applyUsage("View");
        if (SecurityHandler *h = GetSecurityHandler()) {
            h->onPrintEnd(pageList, firstPage, lastPage, ranges, rangeCount, copies);
            result = h->mayPrint() ? 1 : 0;
        }
    }
    m_printMode = 0;
    ReleasePrintFonts();
    return result;
}

SharedFontEngine *CMyPDF::PrintFonts() {
    if (!m_printFonts) {
        EngineConfig *config = tavro::GetEngineConfig();
        m_printFonts = tavro::MakeRef<SharedFontEngine>(!config || config->getEnableFreeType(), false);
    }
    return m_printFonts.get();
}

void CMyPDF::ReleasePrintFonts() { m_printFonts.reset(); }

// ---- error texts

int CMyPDF::GetOpenErrorText(std::u16string *text, int *code) {
    if (!m_doc) return 0;
    if (m_doc->getErrorCode() == docErrEncrypted) {
        GetSecurityErrorText(text, code);
        return 1;
    }
    *text = LoadResourceString(kIdsDamagedFile);
    // A failed stream gives its own code when the engine saw none.
    const int engineCode = m_doc->getErrorCode() ? m_doc->getErrorCode() : m_streamError;
    *code = -engineCode;
    return 1;
}

int CMyPDF::GetSecurityErrorText(std::u16string *text, int *code) {
    SecurityHandler *h = m_doc ? m_doc->getSecurityHandler() : nullptr;
    const DynString *handlerText = h ? h->getErrorText() : nullptr;
    if (h && h->getErrorCode() != 0 && handlerText && handlerText->getLength() > 0) {
        char16_t *wide = TextStringToWide(handlerText);
        *text = ExpandLineBreaks(wide ? std::u16string(wide) : std::u16string());
        free(wide);
        *code = h->getErrorCode();
    } else {
        *text = LoadResourceString(kIdsEncryptedDocument);
        *code = m_doc ? -m_doc->getErrorCode() : 0;
    }
    return *code;
}
