#pragma once
// The built-in blank document: one A4 page (595.2 x 841.92 points) in a
// small PDF 1.4 file with a correct cross-reference table, from which new
// documents start.
#include <string>

namespace tavro {

// The document's bytes; the same text on every call.
const std::string &BlankDocumentText();

}  // namespace tavro
