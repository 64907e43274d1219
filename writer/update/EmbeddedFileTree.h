#pragma once
// The document's attachments: the "EmbeddedFiles" name tree under the
// catalog's "Names", edited through the incremental writer. Before a change
// the tree becomes one root node whose "Names" array holds every entry, in
// the byte order of the written keys.
#include <cstdint>
#include <memory>
#include <string>

#include "core/PDFValue.h"

class CDocUpdateEditor;
class CEncoder;
class DynString;
class EngineDocument;
class XPDObj;
class XTavroIncrementalWriter;

class CEmbeddedFileTree {
public:
    CEmbeddedFileTree() = default;

    // A Flate chain into a new embedded file stream of byteCount bytes
    // (dates: PDF date strings, or null); finished by AddStream.
    std::unique_ptr<CEncoder> NewEmbeddedFileStream(int64_t byteCount, const char *creationDate, const char *modDate);
    // Attaches an existing embedded file stream object; its number, or 0.
    int32_t AddFile(const char16_t *name, const char *fileName, const char16_t *wideFileName,
                    const char16_t *description, int32_t streamNum);
    // Finishes the chain and attaches it; the new stream object's number,
    // or 0. A name already present gets a "(n)" suffix before its
    // extension; no name gives the first free "Untitled n".
    int32_t AddStream(const char16_t *name, const char *fileName, const char16_t *wideFileName,
                      std::unique_ptr<CEncoder> chain);

    int GetCount();
    // New strings (the caller deletes them), or null.
    DynString *GetName(int index);
    DynString *GetFileName(int index);
    DynString *GetDescription(int index);
    DynString *GetCreationDate(int index);
    DynString *GetModDate(int index);
    int64_t GetSize(int index);
    int32_t GetFileStreamNumber(int index);
    int GetFileStream(int index, PDFValue *out);
    // 1 when the entry was removed; its objects stay in the file.
    int Remove(int index);

    EngineDocument *document = nullptr;
    CDocUpdateEditor *editor = nullptr;
    XTavroIncrementalWriter *writer = nullptr;

private:
    bool usable() const;
    // The catalog's resolved "Names" "EmbeddedFiles" root, or null.
    PDFValue FetchRoot() const;
    // Entry index (-1: none, counting all) in tree order; the node holding
    // it and its key's position in the node's "Names".
    bool GetByIndex(int *counter, int index, int *indexInNode, PDFValue *node);
    // The file specification of an entry (resolved), or null.
    PDFValue FileSpec(int index);
    PDFValue EmbeddedStream(int index);
    XPDObj *GetOrCreateRoot();
    bool HasKey(const std::u16string &key);
    // A key not yet in the tree, from the wanted one; empty when none.
    std::u16string UniqueKey(const char16_t *name);
    void Insert(XPDObj *root, const std::u16string &key, const PDFValue &value);
    XPDObj *NewFileSpec(const char *fileName, const char16_t *wideFileName, const char16_t *description,
                        const PDFValue &stream);
};
