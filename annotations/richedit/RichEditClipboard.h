#pragma once
// The rich-text editor's clipboard blocks. "TAVRO_RT_INTERNAL" carries a
// text block's cells back into the same editing run only: a random token
// of the run, then the cells with their styles as indices into the edited
// document's style list (never addresses), little-endian:
//   0  8      the run's token
//   8  4      n, the number of cells (signed)
//   12 12 * n per cell: style index (4), UTF-16 code (2), 0 (2), extra word (4)
#include <cstddef>
#include <cstdint>
#include <vector>

#include "writer/RichTextDoc.h"

namespace tavro {

inline constexpr char kRichTextFormat[] = "TAVRO_RICHTEXT";
inline constexpr char kInternalFormat[] = "TAVRO_RT_INTERNAL";
// Rich text on the clipboard past this many bytes is not parsed.
inline constexpr size_t kMaxRichTextPaste = size_t(16) << 20;

// A token no other editing run of this or another process shares.
uint64_t NewEditingRunToken();
// Cells first..last of doc.
std::vector<uint8_t> PackInternalCells(const CRichTextDoc &doc, int first, int last, uint64_t token);
// The cells of a block written by the run with token over doc's styles;
// false for another run's block, a count or an index out of range, or a
// length that disagrees with the count.
bool UnpackInternalCells(const std::vector<uint8_t> &block, const CRichTextDoc &doc, uint64_t token,
                         std::vector<RichTextCell> *cells);

}  // namespace tavro
