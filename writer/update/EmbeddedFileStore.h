#pragma once
// The files attached to the open document as the viewer lists them, each
// able to extract its file into the per-user work folder (to open it with
// its program) or to save it elsewhere. Work files are created exclusively,
// mode 0600, under names made safe; nothing here opens a file: the opener
// asks first for files that run code (RunsCode).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/PDFValue.h"

class CEmbeddedFileTree;
class EngineDocument;

// $XDG_DATA_HOME (else ~/.local/share), the application's folder, then
// "EmbeddedFiles" or "Annotation", each made with mode 0700 when missing;
// empty when there is no home.
std::string GetEmbeddedFilesFolder();
std::string GetAnnotationFolder();

namespace tavro {
// A file name safe to create in a folder: separators, NUL, controls and the
// characters \ : * ? " < > | become "_", "." and ".." and a leading dot are
// made harmless, and the name is cut to 255 bytes on a character boundary,
// keeping its extension.
std::string SafeFileName(const std::u16string &name);
// True for a name or leading bytes of a kind that runs code: ELF, "#!",
// "MZ", or an extension such as .desktop, .sh, .jar or .exe.
bool IsExecutableKind(const std::string &name, const std::string &head);
}  // namespace tavro

class CEmbeddedFileItem {
public:
    CEmbeddedFileItem() = default;
    ~CEmbeddedFileItem();
    CEmbeddedFileItem(const CEmbeddedFileItem &) = delete;
    CEmbeddedFileItem &operator=(const CEmbeddedFileItem &) = delete;

    // Takes over the stream value.
    void SetFileSpec(PDFValue stream);
    void SetInfo(const std::u16string &name, const std::u16string &fileName, const std::u16string &description,
                 int32_t size, const std::u16string &creationDate, const std::u16string &modDate, bool fromAnnotation,
                 int32_t objNum, int page, int position);
    // A new work file with the stream's bytes: its path, empty on failure.
    // folder: the work folder (empty: GetEmbeddedFilesFolder()).
    std::string GetWorkFile(const std::string &folder = "");
    // The work file when it is still there, else the stream, into target
    // (replaced only once fully written). Nonzero on success.
    int SaveAs(const std::string &target);
    // The file would run code when opened.
    bool RunsCode();

    std::u16string name, fileName, description, creationDate, modDate;
    int32_t size = 0;
    bool haveWorkFile = false;
    std::string workFile;
    bool fromAnnotation = false;
    int32_t objNum = 0;
    int page = 0;
    int position = -1;

private:
    bool WriteStream(FILE *f);
    PDFValue stream = [] {
        PDFValue v;
        v.initNull();
        return v;
    }();
};

class CEmbeddedFileStore {
public:
    CEmbeddedFileItem *GetItem(int index) const;
    // Takes over the item; the number of items.
    int AddItem(std::unique_ptr<CEmbeddedFileItem> item);
    void Clear();
    void RemoveItem(int index);
    int GetCount() const { return int(items.size()); }
    int FindDocumentFile(int32_t streamNum) const;
    int FindAnnotationFile(int32_t annotNum) const;
    // The tree's entries not listed yet; the number added.
    int LoadDocumentFiles(CEmbeddedFileTree &tree);
    int AddDocumentFile(CEmbeddedFileTree &tree, int index);
    // The files of FileAttachment annotations, read from the pages'
    // annotation dictionaries (the annotation editing service takes this
    // over when it lands): every loaded page, or one page (annotNum 0 or
    // less: all its annotations). The number added; each file once.
    int LoadAnnotationFiles(EngineDocument *doc);
    // The annotation files again as the pages hold them: an item whose
    // annotation has left its page (deleted) goes, one that came back
    // (undone) is listed again. Whether anything changed.
    bool SyncAnnotationFiles(EngineDocument *doc);
    int LoadPageAnnotationFiles(EngineDocument *doc, int page, int32_t annotNum);
    int AddAnnotationFile(EngineDocument *doc, int page, int index);

private:
    void Sort();
    std::vector<std::unique_ptr<CEmbeddedFileItem>> items;
};
