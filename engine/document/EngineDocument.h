#pragma once
// One opened PDF document: the base stream with the file's bytes, the
// cross-reference table, the catalog with the page table and the security
// handler. Construct, then check isOk() and getErrorCode().
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/SecurityHandler.h"

class BaseStream;
class DocCatalog;
class DocPage;
class DynString;
class LinkAction;
class OptContentConfig;
class OutlineTree;
class Stream;
class XRefTable;

class EngineDocument : public tavro::SecuredDocument {
public:
    // path (UTF-8) is taken over; passwords and folder may be null and stay
    // the caller's.
    EngineDocument(DynString *path, const DynString *ownerPassword, const DynString *userPassword,
                   const DynString *tempFolder);
    // With the handler of an earlier opening of the same file (taken over),
    // which is used instead of authorising again; null creates one.
    EngineDocument(DynString *path, std::unique_ptr<SecurityHandler> handler, const DynString *tempFolder);
    // Over a stream that the document takes over.
    EngineDocument(BaseStream *stream, const DynString *tempFolder);
    ~EngineDocument() override;
    EngineDocument(const EngineDocument &) = delete;
    EngineDocument &operator=(const EngineDocument &) = delete;

    // tavro::SecuredDocument
    XRefTable *getXRef() override { return xref.get(); }
    const DynString *getFileName() override { return fileName.get(); }

    void lock();
    void unlock();
    void setDocumentLock(std::recursive_mutex *m) { documentLock = m; }

    // 0, or minus the base stream's error code when it reports one.
    int getPageStreamStatus(int page);
    // 0 when the base stream took source's bytes from position on, else 1.
    int writeToBaseStream(int64_t position, Stream *source);
    // Moves the base stream to another file with the same content: 0 when
    // done or nothing to do, 1 when the file cannot be opened. Paths compare
    // exactly.
    int reopenFile(const char *path);

    // Geospatial measures of page n's first viewport.
    bool getMeasureBBox(int page, double *x0, double *y0, double *x1, double *y1);
    bool getGeoPoints(int page, double *points);
    int getGeoKind(int page);
    int getMapScale();

    DocCatalog *getCatalog() const { return catalog.get(); }
    OptContentConfig *getOptContentConfig() const { return optContent.get(); }
    // Builds the optional-content configuration anew (after edits of the
    // OCProperties) and gives it to the xref as well.
    OptContentConfig *reloadOptionalContent();
    BaseStream *getBaseStream() const { return baseStream; }
    SecurityHandler *getSecurityHandler() const { return securityHandler.get(); }
    double getPDFVersion() const { return pdfVersion; }
    bool isOk() const { return ok; }
    int32_t getErrorCode() const { return errorCode; }
    const DynString *getFileId1() const { return fileId1.get(); }
    const DynString *getFileId2() const { return fileId2.get(); }
    int getPageCount() const;
    DocPage *getPage(int n) const;
    // The outline read at open (never null once the document is ok).
    OutlineTree *getOutline() const { return outline.get(); }
    // The page an action leads to: 1..page count, or for GoToR the page of
    // the other file; 0 when unknown.
    int getActionPage(const LinkAction *action);

private:
    void openFile(DynString *path, const DynString *ownerPassword, const DynString *userPassword,
                  const DynString *tempFolder);
    void setup(const DynString *ownerPassword, const DynString *userPassword, const DynString *tempFolder);
    void checkHeader();
    bool buildXRefAndCatalog(const DynString *ownerPassword, const DynString *userPassword, bool rebuild,
                             const DynString *tempFolder);
    bool setupEncryption(const DynString *ownerPassword, const DynString *userPassword);
    void copyEncryptionToXRef();
    // Page n's first viewport's Measure dictionary, or null (not a copy).
    const PDFValue *pageMeasure(int page, const PDFValue **viewport);

    tavro::DynStringPtr fileName;
    BaseStream *baseStream = nullptr;
    double pdfVersion = 0;
    std::unique_ptr<XRefTable> xref;
    std::unique_ptr<DocCatalog> catalog;
    std::unique_ptr<OutlineTree> outline;
    std::unique_ptr<OptContentConfig> optContent;
    // Configurations replaced by reloadOptionalContent: parsed resources
    // of the document still hold memberships that point at their groups.
    std::vector<std::unique_ptr<OptContentConfig>> retiredOptContent;
    bool ok = false;
    int32_t errorCode = docErrNone;
    std::unique_ptr<SecurityHandler> securityHandler;
    tavro::DynStringPtr fileId1;
    tavro::DynStringPtr fileId2;
    std::recursive_mutex *documentLock = nullptr;
};
