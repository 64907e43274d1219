#pragma once
// After the blocks are in reading order: which line ends break and which
// flow on (sentence ends, list items, hyphens, Korean words), and
// right-to-left lines put into logical order. Works through word flags and
// the order of words within lines.
class CTextPageCacheEntry;

void JoinLines(CTextPageCacheEntry &entry);

// Whether the word's text ends with one of the abbreviations a sentence
// does not end at ("Mr.", "i.e.", "Inc.", ...).
bool EndsWithAbbreviation(const class TextWordRec &w);
