#pragma once
// The page text service of one open document: every caller reaches a page's
// words, lines and text blocks through it, under its lock. Pages are shown
// at 72 dpi onto a text device; recent pages stay in a 20-page cache.
// Positions are (word index, caret index) pairs in the page's word array;
// coordinates of results are in the page's user space.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "text/TextPageCache.h"
#include "text/TextSelection.h"

class ArticleThreadList;
class EngineDocument;
class TextOutputDev;

struct TextPosition {
    int32_t word = 0;
    int32_t caret = 0;
    bool operator==(const TextPosition &) const = default;
};

// Before the page's first word and after its last.
constexpr int32_t kBeforeFirstWord = -1;
constexpr int32_t kAfterLastWord = 2147483647;

// Article regions of words: thread number times this plus bead number.
constexpr int kArticleRegionsPerThread = 10000;

// A caret edge: top x, top y, bottom x, bottom y.
using CaretEdge = double[4];

class CPDFTextExtractor {
public:
    CPDFTextExtractor();
    ~CPDFTextExtractor();
    CPDFTextExtractor(const CPDFTextExtractor &) = delete;
    CPDFTextExtractor &operator=(const CPDFTextExtractor &) = delete;

    void Init(EngineDocument *document);
    void Shutdown();
    int ResetCache();
    void SetTextMode(int mode);
    void SetArticleThreads(const ArticleThreadList *threads);
    int GetPageCount() const { return pageCount; }

    // Enters the lock and gives the page's entry (or none); the lock stays
    // held unless the page is out of range. Leave with ReleasePending or
    // Unlock.
    CTextPageCacheEntry *LockPageText(int page, bool keep, bool analyse, bool mergeRuns);
    // The same, telling whether the lock was taken.
    CTextPageCacheEntry *LockPageText(int page, bool keep, bool analyse, bool mergeRuns, bool *locked);
    int ReleasePending();
    // Moves entry, when it is the one held without keeping, into the cache
    // (under the lock), so that what follows on its page (a hit's boxes)
    // reads it again rather than a new extraction.
    void KeepPending(const CTextPageCacheEntry *entry);
    void Lock() { lock.lock(); }
    // Enters the lock only when no other thread holds it.
    bool TryLock() { return lock.try_lock(); }
    void Unlock() { lock.unlock(); }
    // A new entry the caller owns.
    std::unique_ptr<CTextPageCacheEntry> ExtractPageText(int page, bool fromCache);
    int InvalidatePage(int page);
    std::vector<int32_t> *BuildLineIndex(int page, CTextPageCacheEntry *entry);
    BlockList *AnalyseBlocks(CTextPageCacheEntry *entry);

    // Positions and selections.
    bool HitTestChar(int page, TextPosition *pos, double *edge, double x, double y);
    int GetCharPositionRect(int page, TextPosition *pos, double *edge, int dx, int dy);
    bool GetCharRect(int page, TextPosition *pos, double *edge);
    bool NearestCharOnLine(int page, int line, TextPosition *pos, double *edge);
    CTextSelection *SelectTextRange(int page, bool collectText, bool firstLineOnly, int startWord, int startCaret,
                                    int endWord, int endCaret);
    CTextSelection *SelectTextRangeOnEntry(CTextPageCacheEntry *entry, bool collectText, bool firstLineOnly,
                                           int startWord, int startCaret, int endWord, int endCaret);
    CTextSelection *BuildSelectionQuadsOnEntry(CTextPageCacheEntry *entry, const CTextSelection *selection);
    CTextSelection *BuildSelectionQuads(const CTextSelection *selection);
    CTextSelection *SelectCharOffsets(CTextPageCacheEntry *entry, const int32_t *pairs, int pairCount);
    int AddRangeToSelection(int page, const PageWordArray &words, CTextSelection *selection, bool collectText,
                            bool newLineAtStart, bool breakOnHardBreak, bool stopAtLineBreak, TextPosition start,
                            TextPosition end);
    int AddWordRunToSelection(CTextSelection *selection, const double *cropBox, int rotation, const TextWordRec *word,
                              int from, int to, bool newLine);
    int GetLineCount(int page);
    bool GetLineRange(int page, int line, TextPosition *start, TextPosition *end);
    std::unique_ptr<CTextSelection> SelectAllText(int page);
    int GetTextBlockCount(int page);
    bool GetTextBlockRect(int page, int index, double *x0, double *y0, double *x1, double *y1);
    bool GetTextBlockRange(int page, int index, TextPosition *start, TextPosition *end);
    int GetTextBlockAttribute(int page, int index);

    // Search on a page; queries are 0-terminated UTF-16.
    std::unique_ptr<CTextSelection> FindTextOnPage(int page, const char16_t *query, bool matchCase, bool wholeWord,
                                                   int termMode, bool crossLineEnds);
    int PageContainsText(int page, const char16_t *query, bool matchCase, bool wholeWord, int termMode,
                         bool crossLineEnds);
    // Web and mail addresses written in the page's text, each a selection
    // of its characters whose text is the address; empty when none.
    std::vector<std::unique_ptr<CTextSelection>> FindLinksInText(int page, const char16_t *pattern);

    // The text of a range as copying gives it (line breaks CR LF).
    std::u16string PageText(const CTextPageCacheEntry &entry, TextPosition start, TextPosition end) const;

    // Fields the block analysis and the tests read.
    EngineDocument *document = nullptr;
    // Read without the lock by the range checks.
    std::atomic<int32_t> pageCount = 0;
    int32_t analyseBlocks = 1;
    int32_t textMode = 0;
    const ArticleThreadList *articleThreads = nullptr;
    bool perBeadRegions = true;
    int32_t useOpLists = 0;
    // Pages shown onto the device so far (each extraction counts).
    int32_t extractions = 0;

private:
    void MakeDevice();
    std::unique_ptr<CTextPageCacheEntry> Extract(int page, bool opList);
    bool PageBox(int page, double *cropBox, int *rotation) const;
    void EdgeToUser(int page, const TextWordRec &w, int caret, double *edge) const;
    bool NearestCharOnEntry(CTextPageCacheEntry *entry, int line, TextPosition *pos, double *edge);
    std::vector<int32_t> RegionsOf(int page, const PageWordArray &words) const;

    std::unique_ptr<TextOutputDev> device;
    std::unique_ptr<CTextPageCache> cache;
    std::recursive_mutex lock;
    std::unique_ptr<CTextPageCacheEntry> pendingEntry;
};

// In place: clamps both positions into the words and orders them.
void NormalizeRange(const PageWordArray &words, TextPosition *start, TextPosition *end);

// Between user space and page display space for a crop box and rotation.
void UserToPageDisplayPoint(const double *cropBox, int rotation, double x, double y, double *u, double *v);
void PageDisplayToUserPoint(const double *cropBox, int rotation, double u, double v, double *x, double *y);
void PageDisplayToUserEdge(const double *cropBox, int rotation, double *edge);
void PageDisplayToUserBox(const double *cropBox, int rotation, TOrientedBox *box);

// The caret edge of (word, caret) in page display space.
void CaretEdgeOf(const TextWordRec &w, int caret, double *edge);
