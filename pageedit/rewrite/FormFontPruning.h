#pragma once
// The form's default fonts that a rewrite left unused.
#include <cstdint>
#include <unordered_set>

#include "pageedit/rewrite/ScannedXObject.h"

class CDocUpdateEditor;
class XRefTable;

// Removes from the AcroForm's DR Font dictionary every entry whose font is
// in formFonts with no use left, unless a DA of the form or of a field
// names it (a field filled later draws with it). The number removed.
int PruneFormFonts(CDocUpdateEditor *editor, XRefTable *xref, ScannedXObjectTable &fonts,
                   const std::unordered_set<int32_t> &formFonts);
