#pragma once
// Page ranges of a print job: (first, last) pairs in print order, and the
// walk from the n-th printed page to its page number and back.
#include <string>
#include <utility>
#include <vector>

using PageRangeList = std::vector<std::pair<int, int>>;

// The page of the n-th printed page (1-based); 0 beyond the end.
int MapPrintIndexToPage(const PageRangeList &ranges, int n);
// The 1-based position of a page in the print order (the first range that
// holds it); 0 when it is not printed.
int PageToPrintIndex(const PageRangeList &ranges, int page);
// The ranges up to the n-th printed page (its range cut after it) into
// out; n, or the total when n lies beyond the end.
int TruncatePageRanges(PageRangeList *out, const PageRangeList &ranges, int n);
// The number of pages the ranges print.
int CountPages(const PageRangeList &ranges);
// Reads a range text ("1, 3, 5-7"): blanks dropped, commas and hyphens at
// the ends ignored, pieces split at "-" or "~", numbers limited to
// 1..pageCount. normalised gets the text of what was read. False when no
// range was made.
bool ParsePageRanges(const std::string &text, int pageCount, PageRangeList *ranges, std::string *normalised);
// "%d-%d" for a pair whose first page is below its last, else "%d",
// joined by ",".
std::string PageRangesText(const PageRangeList &ranges);
