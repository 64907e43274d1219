#include "writer/update/CDocUpdateEditor.h"

#include <sys/stat.h>

#include <atomic>
#include <memory>

#include "core/CachedBlockStream.h"
#include "core/DynStringPtr.h"
#include "core/EngineFiles.h"
#include "core/FileBlockCache.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "writer/Encoders.h"
#include "writer/XBuffer.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/StreamEncoders.h"

using tavro::IntValue;
using tavro::NameValue;
using tavro::ScopedValue;

namespace {

// Blocks of the shared temp block cache: 1024 bytes, (cache size in MiB)
// x 1024 of them in memory; only the low 12 bits of the size count.
constexpr int kCacheBlockSize = 1024;
constexpr int32_t kCacheSizeMask = 0xFFF;
// Temp streams: blocks of 10240 bytes, as many in memory as the expected
// size holds.
constexpr int kTempStreamBlockSize = 10240;
constexpr int64_t kMiB = 1048576;
// Image XObjects are expected to need a few MiB.
constexpr int kImageStreamMiB = 4;

// Image bit depths NewImageXObject keeps; others become 8-bit RGB.
bool IsGrayOrIndexedDepth(int bits) { return bits == 1 || bits == 4 || bits == 8; }

std::atomic<CDocUpdateEditor::FontManagerMaker> gFontManagerMaker{nullptr};

}  // namespace

void CDocUpdateEditor::SetFontManagerMaker(FontManagerMaker maker) { gFontManagerMaker.store(maker); }

CDocUpdateEditor::CDocUpdateEditor(const char *tempFolderA) {
    if (tempFolderA) {
        tempFolder = tempFolderA;
        haveTempFolder = true;
    }
    AttachWriter(nullptr, 0);
}

CDocUpdateEditor::~CDocUpdateEditor() {
    // Chains nobody took end with the editor; other values of the handle
    // table belong to whoever stored them.
    for (auto &entry : handles)
        if (entry.second.abandon) entry.second.abandon(entry.second.pointer);
    DetachWriter();
}

int CDocUpdateEditor::AttachWriter(XTavroIncrementalWriter *writerA, int cipherMode) {
    writer = writerA;
    document = writer ? writer->getDocument() : nullptr;
    cacheSizeMiB = 1;
    tempCipherMode = cipherMode;
    blockCache.reset();
    updateRecord = nullptr;
    fontManager.reset();
    if (writer)
        if (const FontManagerMaker make = gFontManagerMaker.load()) fontManager = make(this);
    RememberFileIdentity();
    if (writer) MakeFormFontsIndirect();
    return 1;
}

void CDocUpdateEditor::DetachWriter() {
    writer = nullptr;
    document = nullptr;
    updateRecord = nullptr;
    fontManager.reset();
    haveIdentity = false;
    openedDocuments.clear();
    excludedSources.clear();
    sourceNodes.clear();
}

XRefTable *CDocUpdateEditor::xref() const { return document ? document->getXRef() : nullptr; }

EngineDocument *CDocUpdateEditor::usableDocument() const {
    return writer && document && document->isOk() ? document : nullptr;
}

PDFValue CDocUpdateEditor::NewDict() const {
    PDFValue v;
    if (writer && document) {
        v.initDict(document->getXRef());
    } else {
        v.initNull();
    }
    return v;
}

PDFValue CDocUpdateEditor::FetchCatalog() const {
    PDFValue v;
    XRefTable *x = xref();
    if (!x) return *v.initNull();
    const ObjRef root = x->getRoot();
    x->fetch(root.num, root.gen, &v);
    return v;
}

// ---------------------------------------------------------------------------
// Temp streams and encoder chains

std::string CDocUpdateEditor::GetTempFolder() const {
    if (haveTempFolder) return tempFolder;
    const char *engineFolder = tavro::GetEngineTempDir();
    return engineFolder ? engineFolder : "";
}

CFileBlockCache *CDocUpdateEditor::GetBlockCache() {
    if (blockCache) return blockCache.get();
    const std::string folder = GetTempFolder();
    const tavro::DynStringPtr path(folder.empty() ? nullptr : MakeTempFileName(folder.c_str(), "_tmpstm_", this));
    blockCache =
        tavro::MakeRef<CFileBlockCache>(path ? path->getCString() : nullptr, 0, (cacheSizeMiB & kCacheSizeMask) * 1024,
                                        tempCipherMode, kCacheBlockSize);
    return blockCache.get();
}

std::unique_ptr<CachedBlockStream> CDocUpdateEditor::NewTempStream(PDFValue dict, int sizeMiB) {
    if (dict.isNone()) dict = NewDict();
    const std::string folder = GetTempFolder();
    tavro::DynStringPtr path;
    if (!folder.empty()) {
        const tavro::DynStringPtr prefix = tavro::FormatDynString("_tmpstrm__{0:d}", tempStreamCounter);
        path.reset(MakeTempFileName(folder.c_str(), prefix->getCString(), this));
    }
    ++tempStreamCounter;
    const int blocks = int(int64_t(sizeMiB) * kMiB / kTempStreamBlockSize);
    return std::make_unique<CachedBlockStream>(nullptr, 0, path ? path->getCString() : nullptr, dict, tempCipherMode,
                                               blocks, kTempStreamBlockSize);
}

std::unique_ptr<CEncoder> CDocUpdateEditor::NewStreamEncoder(PDFValue dict, bool flate) {
    if (dict.isNone()) dict = NewDict();
    std::unique_ptr<CachedBlockStream> stream(CachedBlockStream::fromSharedCache(GetBlockCache(), dict));
    if (stream->getErrorCode() != 0) return nullptr;
    return OpenStreamEncoder(std::move(stream), flate);
}

Stream *CDocUpdateEditor::CloseStreamEncoder(std::unique_ptr<CEncoder> chain) {
    std::unique_ptr<CachedBlockStream> stream = tavro::EndChainStream(std::move(chain));
    if (!stream || stream->getErrorCode() != 0) return nullptr;
    PDFDict *dict = stream->getDict();
    if (!dict) return stream.release();
    dict->set("Length", IntValue(stream->getLength()));
    stream->rewind();
    ScopedValue filter;
    dict->getResolved("Filter", &filter);
    if (filter->isNone() || filter->isNull()) return stream.release();
    // As a stream read from a file: readers get the decoded bytes, the
    // writer writes the encoded ones of the base stream.
    return Stream::buildFilterChain(std::move(stream), dict).release();
}

std::unique_ptr<CEncoder> CDocUpdateEditor::NewImageXObject(int width, int height, int bits, int encoding,
                                                            const uint8_t *palette, int paletteCount,
                                                            int32_t softMaskNum) {
    if (!writer || !document) return nullptr;
    std::unique_ptr<CachedBlockStream> stream = NewTempStream(PDFValue(), kImageStreamMiB);
    if (!stream) return nullptr;
    PDFDict *dict = stream->getDict();
    dict->set("Type", NameValue("XObject"));
    dict->set("Subtype", NameValue("Image"));
    dict->set("Width", IntValue(width));
    dict->set("Height", IntValue(height));
    bool indexed = false;
    if (IsGrayOrIndexedDepth(bits)) {
        dict->set("BitsPerComponent", IntValue(bits));
        if (palette && paletteCount > 0) {
            indexed = true;
            PDFValue cs;
            cs.initArray(xref());
            cs.arrayAppend(NameValue("Indexed"));
            cs.arrayAppend(NameValue("DeviceRGB"));
            cs.arrayAppend(IntValue(paletteCount - 1));
            cs.arrayAppend(tavro::StringValue(palette, paletteCount * 3));
            dict->set("ColorSpace", cs);
        } else {
            dict->set("ColorSpace", NameValue("DeviceGray"));
        }
    } else {
        bits = 8;
        dict->set("BitsPerComponent", IntValue(8));
        dict->set("ColorSpace", NameValue("DeviceRGB"));
    }
    if (softMaskNum > 0) {
        PDFValue ref;
        xref()->makeRef(softMaskNum, -1, &ref);
        dict->set("SMask", ref);
    }
    std::unique_ptr<CEncoder> head = std::make_unique<CBlockCacheWriter>(std::move(stream));
    if (bits == 1) {
        // The caller puts gray samples (1 is white). The encoder codes 1
        // bits as black runs, which the filter gives back as 0; Decode
        // [1 0] turns them into the caller's samples again.
        dict->set("Filter", NameValue("CCITTFaxDecode"));
        PDFValue parms;
        parms.initDict(xref());
        parms.getDict()->set("K", IntValue(-1));
        parms.getDict()->set("Columns", IntValue(width));
        dict->set("DecodeParms", parms);
        PDFValue decode;
        decode.initArray(xref());
        decode.arrayAppend(IntValue(1));
        decode.arrayAppend(IntValue(0));
        dict->set("Decode", decode);
        head = std::make_unique<CCITT4Encoder>(std::move(head), width, height);
    } else if (encoding == imageEncodeDCT && !indexed) {
        dict->set("Filter", NameValue("DCTDecode"));
    } else {
        dict->set("Filter", NameValue("FlateDecode"));
        head = std::make_unique<CFlateEncoder>(std::move(head), -1);
    }
    head->Begin();
    return head;
}

// ---------------------------------------------------------------------------
// The AcroForm

XPDObj *CDocUpdateEditor::GetAcroFormObject() {
    if (!writer || !document) return nullptr;
    ScopedValue catalog;
    catalog.get() = FetchCatalog();
    if (!catalog->isDict()) return nullptr;
    XPDObj *form = nullptr;
    ScopedValue raw, resolved;
    catalog->dictGetRaw("AcroForm", &raw);
    catalog->dictGetResolved("AcroForm", &resolved);
    if (resolved->isDict() && raw->isReference()) form = writer->GetObject(raw.get());
    if (!form) {
        form = writer->NewObject();
        if (resolved->isDict()) {
            PDFValue copy;
            resolved->copyTo(&copy);
            form->SetValue(copy);
        } else {
            form->SetValue(NewDict());
        }
        const ObjRef root = xref()->getRoot();
        XPDObj *cat = writer->EditObject(root.num, root.gen);
        if (!cat || !cat->value.isDict()) return nullptr;
        PDFValue ref;
        cat->value.getDict()->set("AcroForm", *ref.initXPDObj(form));
    }
    if (!form->value.isDict()) return nullptr;
    ScopedValue fields;
    form->value.dictGetResolved("Fields", &fields);
    if (!fields->isArray()) {
        PDFValue empty;
        empty.initArray(xref());
        form->value.getDict()->set("Fields", empty);
    }
    return form;
}

// ---------------------------------------------------------------------------
// Handles

namespace {

// The editor's lock when the owner set one.
std::unique_lock<std::recursive_mutex> LockIfSet(std::recursive_mutex *m) {
    return m ? std::unique_lock<std::recursive_mutex>(*m) : std::unique_lock<std::recursive_mutex>();
}

}  // namespace

// The table is shared with the thread that delivers recorded sound, so
// every access takes the lock, not only the stream-handle calls.
int32_t CDocUpdateEditor::AddHandle(void *pointer) {
    auto guard = LockIfSet(lock);
    const int32_t handle = nextHandle++;
    handles[handle] = Handle{pointer, nullptr};
    return handle;
}

int32_t CDocUpdateEditor::AddChainHandle(std::unique_ptr<CEncoder> chain) {
    if (!chain) return 0;
    auto guard = LockIfSet(lock);
    const int32_t handle = nextHandle++;
    handles[handle] = Handle{chain.release(), [](void *pointer) {
                                 AbortStreamEncoder(std::unique_ptr<CEncoder>(static_cast<CEncoder *>(pointer)));
                             }};
    return handle;
}

void *CDocUpdateEditor::TakeHandle(int32_t handle) {
    auto guard = LockIfSet(lock);
    auto it = handles.find(handle);
    if (it == handles.end()) return nullptr;
    void *pointer = it->second.pointer;
    handles.erase(it);
    return pointer;
}

std::unique_ptr<CEncoder> CDocUpdateEditor::TakeChainHandle(int32_t handle) {
    return std::unique_ptr<CEncoder>(static_cast<CEncoder *>(TakeHandle(handle)));
}

int32_t CDocUpdateEditor::NewStreamHandle() {
    auto guard = LockIfSet(lock);
    return AddChainHandle(NewStreamEncoder(PDFValue(), true));
}

int CDocUpdateEditor::WriteStreamHandle(int32_t handle, const uint8_t *bytes, int length) {
    auto guard = LockIfSet(lock);
    auto it = handles.find(handle);
    if (it == handles.end()) return 0;
    const int put = static_cast<CEncoder *>(it->second.pointer)->Put(bytes, length);
    return put > 0 ? length : put;
}

int CDocUpdateEditor::CloseStreamHandle(int32_t handle) {
    auto guard = LockIfSet(lock);
    std::unique_ptr<CEncoder> chain = TakeChainHandle(handle);
    if (!chain) return 0;
    AbortStreamEncoder(std::move(chain));
    return 1;
}

// ---------------------------------------------------------------------------
// The document's file

bool CDocUpdateEditor::StatDocumentFile(struct stat *st) const {
    const DynString *name = document ? document->getFileName() : nullptr;
    return name && stat(name->getCString(), st) == 0;
}

void CDocUpdateEditor::RememberFileIdentity() {
    struct stat st;
    haveIdentity = StatDocumentFile(&st);
    if (!haveIdentity) return;
    fileDevice = st.st_dev;
    fileInode = st.st_ino;
    fileSize = st.st_size;
}

int CDocUpdateEditor::IsSameDocumentFile(const char *path) {
    if (!path || !document || !document->getFileName()) return 0;
    struct stat target;
    if (stat(path, &target) != 0) return 0;
    struct stat own;
    if (StatDocumentFile(&own) && own.st_dev == target.st_dev && own.st_ino == target.st_ino) return 1;
    // The file as this editor last knew it (another program may have
    // replaced the name since).
    return haveIdentity && fileDevice == target.st_dev && fileInode == target.st_ino ? 1 : 0;
}
