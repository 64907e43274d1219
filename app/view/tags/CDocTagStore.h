#pragma once
// The coloured bookmark tags kept inside the PDF: the catalog's
// "TAVROBookmarks" array of "TAVROBookmark" dictionaries, read at attach
// and changed only through the update editor's incremental writer, so the
// changes are saved with the document's next incremental update.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/PDFValue.h"

class CDocUpdateEditor;
class DynString;
class EngineDocument;
class XPDObj;
class XTavroIncrementalWriter;

class CDocTagStore {
public:
    // One dictionary of the catalog array.
    struct Entry {
        std::string title;  // PDF text string bytes
        bool hasTitle = false;
        double red = 1, green = 0, blue = 0;
        ObjRef self{0, 0};  // 0 0: stored directly in the array
        ObjRef page{0, 0};
        int position = 0;  // in the array
    };

    CDocTagStore() = default;
    CDocTagStore(const CDocTagStore &) = delete;
    CDocTagStore &operator=(const CDocTagStore &) = delete;

    // False without an open document.
    bool Attach(EngineDocument *document, CDocUpdateEditor *editor);
    void Clear();

    // -1 for a page outside the document or without a stored tag.
    int FindTagByPage(int page) const;
    // The page number an entry's page reference names, 0 when none.
    int PageOf(const Entry &entry) const;

    // Writable objects of the writer (see the source for when they are made).
    XPDObj *GetTagArray();
    XPDObj *GetTagDict(Entry &entry);

    // The new dictionary's object number, 0 when nothing was added (no
    // document, a page outside it, or a tag already on the page).
    int32_t AddTag(int page, const char16_t *title, double red, double green, double blue);
    void RemoveTag(int index);
    // Drops entries whose page is gone; with write, their dictionaries too.
    bool RemoveOrphanTags(bool write);
    bool SetTitle(int index, const char16_t *title);
    bool SetColor(int index, double red, double green, double blue);

    int Count() const { return int(entries.size()); }
    const Entry *Get(int index) const;
    bool IsAttached() const;

private:
    // Reads the catalog's array into entries, pending objects through the
    // writer.
    void ReadEntries();
    PDFDict *CatalogForWriting();
    // Removes the array element of an entry and shifts the later positions.
    void RemoveElement(size_t index);

    EngineDocument *document = nullptr;
    CDocUpdateEditor *editor = nullptr;
    XTavroIncrementalWriter *writer = nullptr;
    std::vector<Entry> entries;
};

// A PDF text string as wide text: empty for none; CR LF and lone CR become LF.
std::u16string TextStringToCString(const DynString *text);
std::u16string TextStringToCString(const std::string &bytes);
