#pragma once
// The redaction options dialog's logic behind a host: the hidden data of
// the whole document scanned page by page on a timer (10 pages a tick),
// shown as rows of check boxes under three categories, and Apply: after a
// confirmation the undo stack is emptied, every redaction mark is burnt
// into its page, the marks' talk entries go, and the chosen hidden data is
// removed. The next save then writes the document whole and compacted.
#include <array>
#include <string>
#include <vector>

#include "panes/HiddenDataScan.h"
#include "ui/core/Timers.h"

class CPDFBook;

namespace tavro {

constexpr int kOptionsTimerId = 1208;

enum OptionCategory : int { kOptCatDocument, kOptCatPageContents, kOptCatAnnotations, kOptCatCount };

enum OptionRow : int {
    kOptMetadata,
    kOptResourceMetadata,
    kOptDocInfo,
    kOptEmbeddedFiles,
    kOptFormFields,
    kOptThumbnails,
    kOptInvisible,
    kOptHiddenLayers,
    kOptImages,
    kOptFileAttachments,
    kOptWidgets,
    kOptMarkup,
    kOptLinksOrMedia,
    kOptRowCount
};

// The state images: 1 keep, 2 remove, 3 nothing found or not selectable,
// 4 greyed checked.
enum OptionState : int { kOptKeep = 1, kOptRemove = 2, kOptGreyed = 3, kOptGreyedChecked = 4 };

struct OptionRowView {
    OptionCategory category = kOptCatDocument;
    std::u16string text;
    int state = kOptGreyed;
    int count = 0;           // what the text shows
    std::vector<int> pages;  // the "Page %d" children
};

class RedactionOptionsHost {
public:
    virtual ~RedactionOptionsHost() = default;
    virtual void setStatus(const std::u16string &text) = 0;
    // "Stop Find" shown and "Apply" disabled while scanning.
    virtual void showScanning(bool scanning) = 0;
    // Every row anew (a new scan).
    virtual void treeReset() = 0;
    // A row's text, state or pages changed; its pages from firstNewPage on
    // are new.
    virtual void rowChanged(int row, size_t firstNewPage) = 0;
    virtual void focusApply() {}
    virtual void deselectInView() {}
    virtual void showPane() {}
};

class RedactionOptionsCore {
public:
    RedactionOptionsCore(RedactionOptionsHost *host, CPDFBook *book);
    ~RedactionOptionsCore();
    RedactionOptionsCore(const RedactionOptionsCore &) = delete;
    RedactionOptionsCore &operator=(const RedactionOptionsCore &) = delete;

    // Find Hidden Data: the scan from page 1.
    void FindHiddenData();
    void StopFind();
    void OnTimer();
    bool scanning() const { return running_; }
    // A click on a row's box or Space on it: keep and remove swap.
    void Toggle(int row);
    // The page of a "Page %d" child made the current page.
    void ShowPage(int page);
    // After the confirmation: true when it applied (the dialog closes).
    bool Apply();

    const OptionRowView &row(int r) const { return rows_[size_t(r)]; }
    bool rowChecked(int r) const { return rows_[size_t(r)].state == kOptRemove; }
    static std::u16string CategoryText(OptionCategory category);
    bool hasTree() const { return built_; }
    int pageCounter() const { return page_; }
    const std::u16string &status() const { return status_; }
    // After Apply: pages whose marks could not be applied.
    const std::vector<int> &failedPages() const { return failed_; }
    // The tree as text: a tab a level, " [n]" the state.
    std::string Dump() const;

private:
    void KillTimer();
    void StartTimer(int delayMs);
    void ResetScan();
    void SetRow(int r, int count, int state);
    void AddPage(int r, int page);
    void SetStatus(const std::u16string &text);
    int RedactMarkedPages();

    RedactionOptionsHost *host_;
    CPDFBook *book_;
    HiddenDataScan scan_;
    std::array<OptionRowView, kOptRowCount> rows_;
    bool built_ = false;
    int pageMetadata_ = 0;
    int page_ = 0;
    plat::TimerId timer_ = 0;
    bool running_ = false;
    std::u16string status_;
    std::vector<int> failed_;
};

}  // namespace tavro
