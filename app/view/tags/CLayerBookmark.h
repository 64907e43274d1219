#pragma once
// The page view's "BOOKMARK" layer: the commands of the coloured bookmark
// tags (show, hide, add, remove, toggle, export, import), a click on a
// drawn tag going to its page, and keeping the tags in step with the
// document: the side file and the store after an open, and one automatic
// save per change of the tags while "AutoSaveBookmark" is on.
#include <chrono>
#include <string>

#include "commands/CommandIds.h"
#include "ui/core/Timers.h"
#include "view/CLayerBase.h"

namespace tavro {

class BookTagService;

constexpr char16_t kBookmarkLayerName[] = u"BOOKMARK";

// Kinds of the bookmark notice (code 7), in the high half of its argument.
constexpr int kTagGoTo = 0x10;
constexpr int kTagAdded = 0x20;
constexpr int kTagRemoved = 0x30;
constexpr int kTagChanged = 0x40;
constexpr int kTagSelected = 0x50;
constexpr int kTagListChanged = 0x60;
constexpr int kNoTagIndex = 0xFFFF;
constexpr intptr_t TagNotice(int kind, int index) { return intptr_t(kind) << 16 | (index & 0xFFFF); }

// An automatic save waits this long, so a burst of tag changes saves once.
constexpr std::chrono::milliseconds kTagSaveDelay{250};

// A new tag's title: "Page %d" of the string table.
std::u16string BookmarkPageTitle(int page);
// The colour new tags get (the bookmark pane's choice), 0x00BBGGRR.
uint32_t CurrentTagColor();
void SetCurrentTagColor(uint32_t color);
// The per-user folder of side files; empty: the file name alone.
void SetUserTagFolder(const std::string &folder);
std::string GetUserTagFilePath(CPDFBook &book);
// With an open document whose tags changed: writes the side file.
bool SaveUserTagFile(CPDFBook &book);
bool LoadUserTagFile(CPDFBook &book);

class CLayerBookmark : public CLayerBase {
public:
    CLayerBookmark(CPDFBook *book, plat::Window *view);
    ~CLayerBookmark() override;

    bool OnLButtonDown(unsigned flags, BookPoint point) override;
    int OnDocEvent(uint32_t code, intptr_t arg) override;
    bool OnCmdMsg(int id) override;
    bool OnUpdateCmd(int id, CmdUI &ui) override;

    // A change of the tags not yet saved automatically.
    bool SavePending() const;

private:
    BookTagService *Tags() const;
    bool DocumentOpen() const;
    bool CanEdit() const;
    void AddTag();
    void RemoveTag();
    void Export();
    void Import();
    void OpenSequence();
    // The tags changed: the side file and the document are behind.
    void Changed();
    void AutoSave();
    // Saves after kTagSaveDelay on the seam's clock (at once without one).
    void ScheduleSave();
    void StopSaveTimer();
    void Repaint();

    plat::TimerId m_saveTimer = 0;
};

}  // namespace tavro
