#pragma once
// Files with data blocks appended after the PDF data and their directory in
// front of the last "startxref", for the directory reader's tests. Bytes
// only, as the PDF builder.
#include <string>
#include <vector>

namespace tavro::test {

// The blocks' bytes go in front of the directory; each line is written as
// "%%" + line + "\n", with "{n}" replaced by "offset,length" of block n.
// endLine stands between the end marker and "startxref".
std::string WithDataDirectory(const std::string &pdf, const std::vector<std::string> &blocks,
                              const std::vector<std::string> &lines, const std::string &endLine = "\n");

// Where block n of the last WithDataDirectory call lies: offset of its
// first byte.
long DataBlockOffset(const std::string &file, const std::string &block);

}  // namespace tavro::test
