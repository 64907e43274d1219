#pragma once
// Fully qualified form field names: the partial names (T) from the root
// down, each in UCS-2, joined by "." and marked FE FF, so that a T in
// PDFDocEncoding and one in UTF-16 give the same name.
class DynString;

namespace tavro {

// Appends partial (a text string) to name: FE FF first when name is
// empty, else "." in UCS-2, then the partial name's units. False, and
// nothing appended, when partial decodes to no text.
bool AppendPartialFieldName(DynString *name, const DynString *partial);

// Deepest field tree read (Kids of Kids ...).
constexpr int kMaxFieldDepth = 64;

}  // namespace tavro
