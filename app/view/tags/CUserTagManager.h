#pragma once
// The coloured bookmark tags of an open document (at most one per page),
// kept sorted by page, with their three stored forms: the document's own
// store, the ".bmk" text file, and the legacy "ColoredBookmark" block.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "view/PageViewInfo.h"

class CDocTagStore;

class CUserTagManager {
public:
    static constexpr uint32_t kKeepColor = 0xFFFFFFFF;

    // pageCount: the open document's page count (0 without one).
    explicit CUserTagManager(std::function<int()> pageCount);

    // Takes the tag; sets the colour unless kKeepColor and the title unless
    // null; the tag's index after sorting, -1 for a null tag.
    int AddTag(std::unique_ptr<CPageViewInfo> tag, const char16_t *title = nullptr, uint32_t color = kKeepColor);
    CPageViewInfo *GetTag(int index) const;
    // A negative index removes every tag (0); past the end: -1.
    int RemoveTag(int index);
    int IndexOfTag(const CPageViewInfo *tag) const;
    int FindTagByPage(int page) const;
    int Count() const { return int(tags.size()); }

    // No tags deletes the file.
    bool ExportToFile(const std::string &path) const;
    // The number of entries taken; 0 when the file does not open.
    int ImportFromFile(const std::string &path);
    // Replaces the tags by those of a "ColoredBookmark" block.
    int Serialize(const std::string &archive);
    int LoadFromDocument(const CDocTagStore &store);
    int SaveToDocument(CDocTagStore &store) const;

    bool dirty = false;
    bool show = false;

private:
    bool PageInDocument(int page) const;
    void Sort();

    std::function<int()> pageCount;
    std::vector<std::unique_ptr<CPageViewInfo>> tags;
};

// The store's dictionary for a tag: a new one, or its title and colour.
int32_t AddTagToDocument(CDocTagStore &store, const CPageViewInfo &tag);
int UpdateTagInDocument(CDocTagStore &store, const CPageViewInfo &tag);
