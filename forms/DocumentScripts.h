#pragma once
// What a document's scripts start from when it opens: the text entries of
// its Info dictionary, and the document-level scripts of the catalog's
// JavaScript name tree. The caller holds the document's lock.
#include <string>
#include <utility>
#include <vector>

class EngineDocument;
class PDFValue;

namespace tavro {

// The Info dictionary's string entries: the key as stored and the decoded
// text, in dictionary order.
std::vector<std::pair<std::string, std::u16string>> DocumentInfoTexts(EngineDocument *doc);

// The JavaScript actions under a JavaScript name tree node, in tree order,
// appended to list as UTF-8 (empty scripts left out); their count. The
// walk is bounded in depth and in nodes, so a cyclic or huge tree ends.
int CollectNameTreeScripts(EngineDocument *doc, const PDFValue &node, std::vector<std::string> *list, int depth = 0);

// The document-level scripts: those of the catalog's Names JavaScript tree.
std::vector<std::string> DocumentLevelScripts(EngineDocument *doc);

// The catalog's OpenAction, resolved into out (a destination array or an
// action dictionary); false, out null, when it has none of either kind.
bool DocumentOpenAction(EngineDocument *doc, PDFValue *out);

// The scripts the OpenAction runs, in order: its own when it is a
// JavaScript action and those of the JavaScript actions of its Next chain
// (read as every chain is, so loops and over-long chains end).
std::vector<std::string> OpenActionScripts(EngineDocument *doc);

}  // namespace tavro
