#pragma once
// The private data stream of a document: the catalog's "AddData" stream,
// whose content is AES-128 (ECB, padded) under a key derived from the
// random "DID" stored in its own dictionary and a built-in pad, then
// Flate-compressed. Anyone with the program can derive the key again: the
// data is obscured, not protected, and is never offered as encrypted.
// An older form, a dictionary with the data as Base64 in "DATA", is read.
#include <memory>

class CDocUpdateEditor;
class CachedBlockStream;
class CEncoder;
class EngineDocument;
class PDFValue;
class XTavroIncrementalWriter;

class CAddDataStore {
public:
    CAddDataStore(EngineDocument *doc, CDocUpdateEditor *editorA, XTavroIncrementalWriter *writerA)
        : document(doc), editor(editorA), writer(writerA) {}

    // A chain (begun) into a new private data stream with a new DID; the
    // caller puts the plain data. Null when it cannot be made.
    std::unique_ptr<CEncoder> BeginWrite();
    // Stores the finished stream as the catalog's "AddData"; a null chain
    // removes "AddData" and its object. 1 when set or removed.
    int FinishWrite(std::unique_ptr<CEncoder> chain);
    // A new temp stream holding the plain data, at position 0, or null.
    std::unique_ptr<CachedBlockStream> OpenRead();

private:
    bool usable() const;

    EngineDocument *document;
    CDocUpdateEditor *editor;
    XTavroIncrementalWriter *writer;
};

// The plain data of an "AddData" value (stream or dictionary) into
// target; the bytes taken in, 0 on failure.
int OpenAddDataStream(const PDFValue &value, CachedBlockStream *target);
