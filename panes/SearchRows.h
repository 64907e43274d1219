#pragma once
// The search pane's rows: the query as typed, trimmed; the settings in the
// order profile, skin INI, search-view file; a page row per page result
// (named by its outline item when asked) followed by a row per hit that
// shows the text around the hit; and the hit's place and direction in that
// text, kept with the row so that drawing it extracts nothing.
#include <functional>
#include <string>
#include <vector>

#include "text/TextSelection.h"

class CPDFTextExtractor;
class CTextFindTool;

namespace tavro {

// The texts of the search panes.
constexpr int kTextPageTitle = 417;      // "Page"
constexpr int kTextWords = 422;          // "%d words"
constexpr int kTextQueryLabel = 4571;    // "Word to search for:"
constexpr int kTextStartSearch = 4572;   // "Start"
constexpr int kTextStopSearch = 4573;    // "Stop"
constexpr int kTextNoneFound = 4574;     // "0 pages found"
constexpr int kTextSearching = 418;      // "Searching - found on %d pages"
constexpr int kTextStoppedNone = 420;    // "Stoped - No matching word"
constexpr int kTextStopped = 421;        // "Stoped - found on %d pages"
constexpr int kTextCompletedNone = 423;  // "Completed - No matching word"
constexpr int kTextCompleted = 424;      // "Completed - found on %d pages"

// The table text with its first "%d" replaced by the number (a table text
// is never used as a format).
std::u16string CountedText(int textId, int count);

// Tab, CR, LF and blank cut at both ends.
std::u16string TrimQuery(const std::u16string &query);
// Han, kana, Hangul, Yi and full-width forms: no blanks between words.
bool IsUnspacedScript(char32_t c);
// Any character of the Hebrew or Arabic blocks.
bool HasRightToLeftText(const std::u16string &text);

struct SearchViewSettings {
    bool displayOutline = false;
    bool exactOutline = false;
    bool syncOutline = false;
    std::u16string title0, title1;
    int width0 = 0, width1 = 0;  // 0: the defaults
    std::u16string message0 = u"%1";
    std::u16string message1;  // "%d words" with %d as %1
    std::string viewFile;     // the search-view file in the skin folder
    SearchViewSettings();
    // Profile, then the skin's INI file, then the search-view file.
    void Load();
    // The row texts again from the search-view file (as rows are added).
    void LoadMessages();
};

// A hit's context: the row text, the characters before the hit and of the
// hit in it (both 0 when the hit is not in it) and its direction.
struct HitContext {
    std::u16string text;
    int before = 0;
    int length = 0;
    bool rightToLeft = false;
};
// Where a hit's context starts in spaced script: at its line's start (the
// search pane), or at the word before the hit (the redaction pane; the
// line's start when the hit starts in the line's first word).
enum class ContextStart { kLine, kWordBefore };
// The contexts of a page's hits, in their order. With waitForText false,
// false at once while another thread holds the page text service.
bool ContextsOfHits(CPDFTextExtractor &text, int page, const std::vector<TextRange> &hits, std::vector<HitContext> *out,
                    bool waitForText = true, ContextStart from = ContextStart::kLine);

struct SearchRow {
    std::u16string column0, column1;
    int page = 0;
    int result = 0;  // the page result's index in the tool
    int hit = -1;    // the hit's index in it; -1 for the page row
    // Drawing data: characters before the hit and of it, their widths in
    // the list's font, and the direction; zeros on page rows.
    int before = 0, length = 0;
    int beforeWidth = 0, matchWidth = 0;
    bool rightToLeft = false;
};

// What making rows asks of the pane: the outline item's title of a page
// (false without an outline pane) and the width of a text in the list's font.
struct SearchRowNeeds {
    std::function<bool(int page, bool exact, std::u16string *title)> outlineTitle;
    std::function<int(const std::u16string &text)> textWidth;
};

// The rows of the tool's page results from *shown on; *shown ends past the
// last one made. With timeUp, making stops after the page result at which
// it answers true, and at a page whose text another thread is reading (a
// page-scan thread): the rest waits for the next call, so the window never
// waits for the scan.
std::vector<SearchRow> MakeSearchRows(CTextFindTool &tool, CPDFTextExtractor &text, int *shown,
                                      const SearchViewSettings &settings, const SearchRowNeeds &needs,
                                      const std::function<bool()> &timeUp = {});

}  // namespace tavro
