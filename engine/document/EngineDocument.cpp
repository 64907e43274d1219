#include "document/EngineDocument.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/EngineFiles.h"
#include "core/FileStream.h"
#include "core/PDFValue.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/FileHeader.h"
#include "document/OptContentConfig.h"
#include "document/OutlineTree.h"

namespace {

const char kHeaderTag[] = "%PDF-";

}  // namespace

EngineDocument::EngineDocument(DynString *path, const DynString *ownerPassword, const DynString *userPassword,
                               const DynString *tempFolder) {
    openFile(path, ownerPassword, userPassword, tempFolder);
}

EngineDocument::EngineDocument(DynString *path, std::unique_ptr<SecurityHandler> handler, const DynString *tempFolder)
    : securityHandler(std::move(handler)) {
    openFile(path, nullptr, nullptr, tempFolder);
}

EngineDocument::EngineDocument(BaseStream *stream, const DynString *tempFolder) {
    baseStream = stream;
    if (DynString *name = stream->getFileName()) fileName = tavro::CopyDynString(name);
    setup(nullptr, nullptr, tempFolder);
}

void EngineDocument::openFile(DynString *path, const DynString *ownerPassword, const DynString *userPassword,
                              const DynString *tempFolder) {
    fileName.reset(path);
    FILE *file = path ? OpenFileUtf8(path->getCString(), "rb") : nullptr;
    if (!file) {
        EmitEngineError(errIO, -1, "Couldn't open file '{0:t}'", static_cast<const DynString *>(path));
        errorCode = docErrOpenFile;
        return;
    }
    PDFValue noDict;
    noDict.initNull();
    baseStream = FileStream::fromNamedFile(file, DynString::copy(path), noDict).release();
    setup(ownerPassword, userPassword, tempFolder);
}

EngineDocument::~EngineDocument() {
    // The optional-content configuration and the outline go first.
    outline.reset();
    optContent.reset();
    retiredOptContent.clear();
    catalog.reset();
    xref.reset();
    delete baseStream;
    securityHandler.reset();
}

void EngineDocument::setup(const DynString *ownerPassword, const DynString *userPassword, const DynString *tempFolder) {
    baseStream->rewind();
    checkHeader();
    if (!buildXRefAndCatalog(ownerPassword, userPassword, false, tempFolder)) {
        if (errorCode != docErrCatalog && errorCode != docErrXRef) return;
        EmitEngineError(errSyntaxWarning, -1, "PDF file is damaged - attempting to reconstruct xref table...");
        if (!buildXRefAndCatalog(ownerPassword, userPassword, true, tempFolder)) return;
    }
    errorCode = docErrNone;
    outline = std::make_unique<OutlineTree>(catalog->getOutlines(), this);
    optContent = std::make_unique<OptContentConfig>(this);
    xref->setOptContentConfig(optContent.get());
    ok = true;
}

OptContentConfig *EngineDocument::reloadOptionalContent() {
    if (optContent) retiredOptContent.push_back(std::move(optContent));
    optContent = std::make_unique<OptContentConfig>(this);
    if (xref) xref->setOptContentConfig(optContent.get());
    return optContent.get();
}

void EngineDocument::checkHeader() {
    pdfVersion = 0;
    const tavro::FileHeader header = tavro::ReadFileHeader(baseStream, kHeaderTag);
    if (!header.found || header.token.empty()) {
        EmitEngineError(errSyntaxWarning, -1, "May not be a PDF file (continuing anyway)");
        return;
    }
    pdfVersion = header.version;
    if (!header.digitFirst || pdfVersion > 1.7001)
        EmitEngineError(errSyntaxWarning, -1, "PDF version {0:s} -- pellix supports version {1:s} (continuing anyway)",
                        header.token.c_str(), "1.7");
}

bool EngineDocument::buildXRefAndCatalog(const DynString *ownerPassword, const DynString *userPassword, bool rebuild,
                                         const DynString *tempFolder) {
    catalog.reset();
    xref.reset();
    xref = std::make_unique<XRefTable>(baseStream, rebuild, tempFolder ? tempFolder->getCString() : nullptr);
    if (!xref->isOk()) {
        EmitEngineError(errSyntaxError, -1, "Couldn't read xref table");
        errorCode = xref->getErrorCode() ? xref->getErrorCode() : docErrXRef;
        xref.reset();
        return false;
    }
    if (!setupEncryption(ownerPassword, userPassword)) {
        errorCode = docErrEncrypted;
        xref.reset();
        return false;
    }
    catalog = std::make_unique<DocCatalog>(this);
    if (!catalog->isOk()) {
        EmitEngineError(errSyntaxError, -1, "Couldn't read page catalog");
        errorCode = docErrCatalog;
        catalog.reset();
        xref.reset();
        return false;
    }
    return true;
}

void EngineDocument::copyEncryptionToXRef() {
    SecurityHandler *h = securityHandler.get();
    xref->setEncryption(h->getPermissionFlags(), h->getOwnerPasswordOk(), h->getFileKey(), h->getFileKeyLength(),
                        h->getEncVersion(), h->getEncAlgorithm());
    int32_t strings = 0, streams = 0, embeddedFiles = 0;
    h->getCryptAlgorithms(&strings, &streams, &embeddedFiles);
    xref->setCryptAlgorithms(strings, streams, embeddedFiles, h->getEncryptMetadata());
}

bool EngineDocument::setupEncryption(const DynString *ownerPassword, const DynString *userPassword) {
    bool result = true;
    tavro::ScopedValue encrypt;
    PDFValue *trailer = xref->getTrailerDict();
    if (trailer->isDict()) trailer->dictGetResolved("Encrypt", &encrypt);
    if (encrypt->isDict()) {
        if (securityHandler) {
            copyEncryptionToXRef();
        } else if (std::unique_ptr<SecurityHandler> h = SecurityHandler::create(this, &encrypt.get())) {
            if (!h->isUnencrypted()) {
                // Kept after a failure too: its error code and text say why.
                securityHandler = std::move(h);
                if (securityHandler->authenticate(ownerPassword, userPassword))
                    copyEncryptionToXRef();
                else
                    result = false;
            }
        } else {
            result = false;
        }
    }
    tavro::ScopedValue id;
    if (trailer->isDict()) trailer->dictGetResolved("ID", &id);
    if (id->isArray()) {
        tavro::ScopedValue a, b;
        id->arrayGetResolved(0, &a);
        id->arrayGetResolved(1, &b);
        if (a->isString()) {
            fileId1 = tavro::CopyDynString(a->getString());
        }
        if (b->isString()) {
            fileId2 = tavro::CopyDynString(b->getString());
        }
    }
    return result;
}

// ---------------------------------------------------------------------------

void EngineDocument::lock() {
    if (documentLock) documentLock->lock();
}

void EngineDocument::unlock() {
    if (documentLock) documentLock->unlock();
}

int EngineDocument::getPageCount() const { return catalog ? catalog->getPageCount() : 0; }

DocPage *EngineDocument::getPage(int n) const { return catalog ? catalog->getPage(n) : nullptr; }

int EngineDocument::getPageStreamStatus(int) {
    const int code = baseStream ? baseStream->getErrorCode() : 0;
    return code ? -code : 0;
}

int EngineDocument::writeToBaseStream(int64_t position, Stream *source) {
    if (baseStream && baseStream->canRewrite() && baseStream->rewriteFrom(position, source)) return 0;
    return 1;
}

int EngineDocument::reopenFile(const char *path) {
    if (!path || !*path) return 0;
    // Exact comparison: names differing in letter case are other files.
    if (fileName && std::strcmp(fileName->getCString(), path) == 0) return 0;
    FILE *file = OpenFileUtf8(path, "rb");
    if (!file) return 1;
    fileName = tavro::MakeDynString(path);
    if (auto *fs = dynamic_cast<FileStream *>(baseStream)) {
        const int64_t pos = fs->getPos();
        fs->replaceFile(file, DynString::fromCStr(path));
        fs->setPos(pos);
        return 0;
    }
    // Keep the header offset: the new file holds the same bytes.
    const int64_t oldStart = baseStream ? baseStream->getStart() : 0;
    delete baseStream;
    PDFValue noDict;
    noDict.initNull();
    FileStream *fs = FileStream::fromNamedFile(file, DynString::fromCStr(path), noDict).release();
    if (oldStart > 0) fs->moveStart(oldStart);
    fs->rewind();
    baseStream = fs;
    if (xref) xref->setBaseStream(fs, fs->getStart());
    return 0;
}

// ---------------------------------------------------------------------------
// Geospatial measures

const PDFValue *EngineDocument::pageMeasure(int page, const PDFValue **viewport) {
    DocPage *p = getPage(page);
    if (!p) return nullptr;
    const PageProperties *props = p->getProperties();
    if (viewport) *viewport = &props->firstViewport;
    return props->measure.isDict() ? &props->measure : nullptr;
}

namespace {

// Exactly n numbers of an array entry of dict; non-numbers read as 0.
bool ReadNumbers(const PDFValue *dict, const char *key, int n, double *out) {
    tavro::ScopedValue a;
    dict->dictGetResolved(key, &a);
    if (!a->isArray() || a->arrayGetLength() != n) return false;
    for (int i = 0; i < n; ++i) {
        tavro::ScopedValue e;
        a->arrayGetResolved(i, &e);
        out[i] = e->isNumber() ? e->getNum() : 0;
    }
    return true;
}

}  // namespace

bool EngineDocument::getMeasureBBox(int page, double *x0, double *y0, double *x1, double *y1) {
    lock();
    const PDFValue *viewport = nullptr;
    pageMeasure(page, &viewport);
    double box[4];
    const bool found = viewport && viewport->isDict() && ReadNumbers(viewport, "BBox", 4, box);
    if (found) {
        *x0 = box[0];
        *y0 = box[1];
        *x1 = box[2];
        *y1 = box[3];
    }
    unlock();
    return found;
}

bool EngineDocument::getGeoPoints(int page, double *points) {
    lock();
    const PDFValue *measure = pageMeasure(page, nullptr);
    const bool found = measure && ReadNumbers(measure, "GPTS", 8, points);
    unlock();
    return found;
}

int EngineDocument::getGeoKind(int page) {
    lock();
    int kind = 0;
    const PDFValue *measure = pageMeasure(page, nullptr);
    tavro::ScopedValue gpts;
    if (measure) measure->dictGetResolved("GPTS", &gpts);
    if (gpts->isArray()) {
        kind = 1;
    } else if (catalog) {
        const tavro::DynStringPtr meta(catalog->readMetadata());
        if (meta && meta->view().find("OnMapScale") != std::string_view::npos) kind = 2;
    }
    unlock();
    return kind;
}

int EngineDocument::getMapScale() {
    lock();
    int scale = 0;
    const tavro::DynStringPtr meta(catalog ? catalog->readMetadata() : nullptr);
    if (meta) {
        const std::string_view text = meta->view();
        size_t at = text.find("OnMapScale");
        if (at != std::string_view::npos) at = text.find('>', at);
        if (at != std::string_view::npos) {
            const size_t end = text.find('<', at + 1);
            std::string_view digits =
                text.substr(at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1);
            while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t' || digits.front() == '\n' ||
                                       digits.front() == '\r'))
                digits.remove_prefix(1);
            int v = 0;
            if (std::from_chars(digits.data(), digits.data() + digits.size(), v).ec == std::errc()) scale = v;
        }
    }
    unlock();
    return scale;
}
