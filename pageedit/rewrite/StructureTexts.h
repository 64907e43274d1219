#pragma once
// The structure elements behind a page's marked content, found through
// the structure tree's parent tree, and the replacement texts they carry.
#include <vector>

class PDFValue;
class XRefTable;
class XTavroWriter;

// The structure elements that own the marked-content identifiers of the
// page (its dictionary) lose ActualText, Alt and E in the writer; their
// count.
int RemoveStructureTexts(XTavroWriter *writer, XRefTable *xref, const PDFValue &pageDict,
                         const std::vector<int> &mcids);
