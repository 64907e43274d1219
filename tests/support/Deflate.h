#pragma once
// zlib's deflate and inflate, for fixtures and for checks on stream data.
#include <string>
#include <string_view>

namespace tavro::test {

// The zlib stream of data; level as zlib's (-1: its default, 0: stored).
std::string Deflate(std::string_view data, int level = -1);
// False unless data is one whole zlib stream.
bool Inflate(std::string_view data, std::string *out);

}  // namespace tavro::test
