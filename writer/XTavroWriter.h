#pragma once
// The pending state of an edited document and the writer of a complete PDF
// file from it. Every edit goes through here (GetObject .. RedirectObject);
// the document's cross-reference table asks the writer for the objects it
// holds, so readers see the edits before anything is saved. Object
// streams, cross-reference streams and compaction are in
// XTavroWriterCompact.cpp.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/OwnedPointers.h"
#include "core/PDFValue.h"
#include "core/PendingEdits.h"
#include "core/XRefTable.h"
#include "writer/XPDObj.h"

class CEncoder;
class CachedBlockStream;
class EngineDocument;
class Stream;
class XBuffer;
class XPDEncrypt;
class XRefTable;

// Save results.
enum XWriterResult : int {
    xwOk = 0,
    xwCannotOpen = 1,
    xwBadDocument = 3,
    xwCannotEncrypt = 4,
    xwWriteFailed = 10,
    xwNoDocument = 18,
    xwStopped = 300,
};

class XTavroWriter : public tavro::PendingEdits {
public:
    XTavroWriter();
    ~XTavroWriter() override;
    XTavroWriter(const XTavroWriter &) = delete;
    XTavroWriter &operator=(const XTavroWriter &) = delete;

    virtual int NumberObjects();
    virtual void SortObjects();
    virtual int Write();
    // Binds the document (owned until DetachDocument) and collects its
    // objects. An encrypted document keeps its security: its encryption
    // dictionary is written again and the data enciphered with its key.
    virtual int AttachDocument(EngineDocument *doc);
    virtual EngineDocument *DetachDocument();
    virtual int CollectObjects();
    virtual int WriteHeader();
    // Gives where the cross-reference data will start.
    virtual int WriteObjects(int64_t *xrefStart);
    virtual int WriteXRefTable();
    virtual int WriteTrailer(int64_t xrefStart);

    virtual XPDObj *GetObject(const PDFValue &v);
    XPDObj *EditObject(int32_t num, int32_t gen) override;
    XPDObj *NewObject() override;
    // A new object holding value (its payload taken over; value is none
    // afterwards).
    XPDObj *NewObjectFrom(PDFValue *value) override;
    // Adds an object made by the caller; one without a number gets the
    // next free one, as a new object. Gives the object.
    XPDObj *AddObject(std::unique_ptr<XPDObj> obj);
    int DeleteObject(const PDFValue &v) override;
    // Deletes one of this writer's live objects; nothing for any other.
    void MarkDeleted(XPDObjBase *obj) override;
    virtual int DeleteObjectByNumber(int32_t num, int32_t gen);
    virtual int RedirectObject(int32_t num, int32_t gen, int32_t targetNum, int32_t targetGen);

    // tavro::PendingEdits
    PDFValue *GetObjectValue(int32_t num, int32_t gen, PDFValue *out) override;
    PDFValue *MakeObjectRef(int32_t num, int32_t gen, PDFValue *out) override;
    bool HoldsLiveObject(int32_t num, int32_t gen) override;

    void SetTempFolder(const char *path) { tempFolder = path ? path : ""; }
    std::string GetTempFolder() const;
    void SetOutput(std::unique_ptr<XBuffer> buffer);
    XBuffer *getOutput() const { return output.get(); }
    // Writes into a new file beside path and renames it into place once the
    // whole document is written, so a failed or stopped save leaves the
    // target as it was. 1 when the folder cannot take the file.
    int WriteToFile(const char *path);
    // Progress callback of the next save (see XBuffer).
    void SetProgress(int (*fn)(void *, int32_t, int32_t), void *data) {
        progressFn = fn;
        progressData = data;
    }

    // Takes over the value.
    void SetTrailerEntry(const char *key, PDFValue value);
    XPDObj *GetInfoDict();
    XPDObj *FindObject(int32_t num, int32_t gen, EngineDocument *doc, bool includeDeleted);
    XPDObj *FindObjectByRef(const PDFValue &ref);
    void ClearWriteState();
    void Reset();

    // Security of the output: written plain, or with new passwords (the
    // handler is taken over; its encryption dictionary is written).
    void RemoveSecurity();
    void InstallSecurity(std::unique_ptr<XPDEncrypt> handler);
    XPDEncrypt *getSecurity() const { return security.get(); }
    // The trailer's two identifiers (hex digits) of the next write.
    void SetFileIds(const std::string &first, const std::string &second) {
        fileId1 = first;
        fileId2 = second;
    }

    // --- compaction, object streams, cross-reference streams
    int PrepareCompaction();
    XPDObj *WriteObjectStream(std::vector<XPDObj *> &pending);
    int WriteObjectFromTempStream(XPDObj *obj, XBuffer *out, int mode);
    void MarkEmbeddedFileStreams();

    EngineDocument *getDocument() const { return document; }
    const std::vector<std::unique_ptr<XPDObj>> &getObjects() const { return objects; }
    int32_t getHighest() const { return highest; }
    int64_t getXRefOffset() const { return xrefOffset; }
    const std::string &getFileId1() const { return fileId1; }
    const std::string &getFileId2() const { return fileId2; }

    // Options of the next save.
    bool compact = false;
    bool useXRefStream = false;
    bool useObjectStreams = false;
    int32_t compressPlainStreams = 0;
    bool renumber = false;

protected:
    // Installs the encryption hooks (or clears them) and the progress
    // callback on the output before anything is written.
    void PrepareOutput();
    // The objects, the cross-reference section and the trailer.
    int WriteSections();
    // What output positions add up to in the file's offsets.
    virtual int64_t offsetBase() const { return 0; }
    // Empties and deletes an object; a new one stays listed, deleted.
    static void DropObject(XPDObj *obj);
    // Every reference to obj's source number now means the target.
    static void MarkRedirected(XPDObj *obj, int32_t targetNum, int32_t targetGen);
    // Reset, then the document and, for an encrypted one, the handler that
    // enciphers with its key; the table sees this writer.
    int BindDocument(EngineDocument *doc);
    void PrepareFileId();
    void DropLinearization();
    XRefTable *xref() const;
    XPDObj *addObject(std::unique_ptr<XPDObj> obj);
    void forgetObject(XPDObj *obj);
    // The objects as plain pointers, in list order.
    tavro::OwnedPointers<XPDObj> objectPointers() const { return tavro::OwnedPointers<XPDObj>(objects); }
    bool progressStop(int32_t index, int32_t total);
    int WriteObjectsPacked();
    int WriteXRefStream(int64_t xrefStart);
    // One row of a cross-reference stream.
    struct XRefRow {
        int32_t num;
        int type;
        int64_t field2;
        int64_t field3;
    };
    // The cross-reference stream object numbered highest + 1 at xrefStart
    // (relative to the output; base is added to offsets written), with
    // the trailer entries, prev (none when 0) and the rows, which are
    // sorted by number; the stream's own row is added.
    int WriteXRefStreamRows(std::vector<XRefRow> rows, int64_t xrefStart, int64_t base, int64_t prev);
    // A classic section of rows sorted by number (type 1 in use, 0 free,
    // field3 the generation): runs of consecutive numbers as subsections,
    // entry 0 heading the free list at firstFree.
    int WriteXRefTableRows(const std::vector<XRefRow> &rows, int32_t firstFree);
    void WriteTrailerEntries();
    void WriteOneObject(XPDObj *obj);
    // A temp stream in the writer's folder, with dict (taken over).
    std::unique_ptr<CachedBlockStream> NewTempStream(const char *prefix, PDFValue dict);
    // Ends and deletes the chain; the stream with its Length set, wrapped
    // in its decoding filters, or null when it failed.
    Stream *FinishTempStream(std::unique_ptr<CEncoder> chain);
    Stream *CompressPlainStream(XPDObj *obj);
    Stream *DecodeFlateStream(XPDObj *obj);
    static int StringEncryptHook(void *data, XBuffer *buffer, int32_t num, int32_t gen);
    static Stream *StreamEncryptHook(void *data, Stream *raw, int32_t num, int32_t gen);
    Stream *EncryptStream(Stream *raw, int32_t num, int32_t gen);

    struct Key {
        bool hasDoc;
        int32_t num;
        int32_t gen;
        bool operator==(const Key &o) const { return hasDoc == o.hasDoc && num == o.num && gen == o.gen; }
    };
    struct KeyHash {
        size_t operator()(const Key &k) const {
            return std::hash<int64_t>()((int64_t(k.num) << 32) ^ (uint32_t(k.gen) << 1) ^ (k.hasDoc ? 1 : 0));
        }
    };
    Key keyOf(const XPDObj *obj) const;

    EngineDocument *document = nullptr;
    bool ownsDocument = false;
    double version = 1.4;
    std::unique_ptr<XBuffer> output;
    std::vector<std::unique_ptr<XPDObj>> objects;
    std::unordered_map<Key, XPDObj *, KeyHash> index;  // the newest object of each key
    int32_t highest = 0;
    int64_t xrefOffset = 0;
    std::vector<std::pair<std::string, PDFValue>> trailerEntries;
    std::string fileId1, fileId2;
    std::string tempFolder;
    std::unique_ptr<XPDEncrypt> security;
    XPDObj *encryptDictObject = nullptr;
    bool plainMetadata = false;
    // The cipher of each kind of data (XRefCryptKind), kCryptIdentity for
    // data left in the clear.
    int32_t cryptWith[cryptKinds] = {};
    int32_t cipherFor(int32_t kind) const;
    // Security installed by InstallSecurity (its key is not the source's).
    bool newSecurity = false;
    bool keyDependsOnId() const;
    int32_t nextNumber = 1;
    // The next number for a new object; the last number stays at the top
    // of the range (a source numbered up to it is renumbered when written).
    int32_t takeNumber() { return nextNumber < INT32_MAX ? nextNumber++ : nextNumber; }
    static int32_t FirstNewNumber(XRefTable *x);
    // /Size: one above the highest number written (wider than a number).
    int64_t TrailerSize() const { return std::max<int64_t>(int64_t(highest) + 1, minimumSize); }
    // Source trailer references are all kept (an update), not only those
    // to objects the writer holds.
    bool keepSourceReferences = false;
    // The trailer's /Size is at least this (an update keeps the previous size).
    int32_t minimumSize = 0;
    int (*progressFn)(void *, int32_t, int32_t) = nullptr;
    void *progressData = nullptr;
    uint32_t tempTag = 0;
};
