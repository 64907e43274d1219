#pragma once
// Article threads in reading order: each thread with a bead on the page
// becomes a group of the blocks inside its beads; the other blocks are
// ordered before or after the groups.
#include "text/TextBlockRec.h"

class ArticleThread;
class CPDFTextExtractor;
class CTextPageCacheEntry;

bool ThreadHasBeadOnPage(const ArticleThread &thread, int pageObjNum);

// Rebuilds list in article order; false (list unchanged) when no thread
// has a bead on the page.
bool OrderArticles(const CPDFTextExtractor &service, CTextPageCacheEntry &entry, BlockList &list, int &serial,
                   BlockList &obstacles, int &hint);
