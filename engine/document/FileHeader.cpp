#include "document/FileHeader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "core/Stream.h"

namespace {

constexpr int kHeaderScan = 1024;

bool IsHeaderSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The leading number of a version token ("1.7", "2.0"), read without the
// locale; 0 when it has none.
double ParseVersion(std::string_view token) {
    double v = 0;
    const char *end = token.data() + token.size();
    if (std::from_chars(token.data(), end, v, std::chars_format::fixed).ec != std::errc()) return 0;
    return v;
}

}  // namespace

namespace tavro {

FileHeader ReadFileHeader(BaseStream *stream, const char *tag) {
    FileHeader h;
    const int tagLength = int(std::strlen(tag));
    // Read as one block; bytes past the end of a short file read as 0xff.
    char buf[kHeaderScan];
    const int got = std::max(0, stream->readBlock(buf, kHeaderScan));
    std::memset(buf + got, 0xff, size_t(kHeaderScan - got));
    int at = -1;
    for (int i = 0; i <= kHeaderScan - tagLength - 1; ++i) {
        if (std::memcmp(buf + i, tag, size_t(tagLength)) == 0) {
            at = i;
            break;
        }
    }
    if (at < 0) return h;
    h.found = true;
    stream->moveStart(at);
    int p = at + tagLength;
    h.digitFirst = p < kHeaderScan && buf[p] >= '0' && buf[p] <= '9';
    while (p < kHeaderScan && IsHeaderSpace(buf[p])) ++p;
    const int tokenStart = p;
    while (p < kHeaderScan && !IsHeaderSpace(buf[p])) ++p;
    h.token.assign(buf + tokenStart, size_t(p - tokenStart));
    h.version = ParseVersion(h.token);
    return h;
}

}  // namespace tavro
