#pragma once
// Repair of a damaged file's page tree: a node the file lacks is rebuilt
// from the page objects and nodes that name it as their parent.
#include "core/PDFValue.h"

class XRefTable;

namespace tavro {

// Rebuilds the page-tree node `node` of a damaged file (its object missing
// or not a dictionary) from the objects of type Page or Pages whose Parent
// is it, in the order they stand in the file, and puts it in the table
// (XRefTable::addRepairedObject). False when no object names it.
bool RepairMissingPagesNode(XRefTable *xref, ObjRef node);

}  // namespace tavro
