#include "writer/update/CustomDataDict.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstring>

#include "base/Utf16.h"
#include "core/EngineFiles.h"

namespace {

constexpr const char *kBeginMarker = "%%--BeginOfTavroReaderDataDirectory--%%";
constexpr const char *kEndMarker = "%%--EndOfTavroReaderDataDirectory--%%";
// The end marker and one line-end byte stand right before "startxref".
constexpr int kEndMarkerDistance = 38;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// A decimal number as "%ld" reads it (spaces, a sign, digits), checked
// against overflow; the position after it, or null.
const char *ReadNumber(const char *p, int64_t *value) {
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!isdigit(uint8_t(*p))) return nullptr;
    int64_t v = 0;
    // Beyond any 32-bit offset: the value is refused below anyway.
    constexpr int64_t kLimit = int64_t(1) << 40;
    for (; isdigit(uint8_t(*p)); ++p) {
        if (v < kLimit) v = v * 10 + (*p - '0');
    }
    *value = negative ? -v : v;
    return p;
}

}  // namespace

int FindLastString(const char *buffer, int count, const char *text) {
    const int n = int(strlen(text));
    for (int offset = count - n; offset >= 0; --offset) {
        if (strncmp(buffer + offset, text, size_t(n)) == 0) return count - 1 - offset;
    }
    return -1;
}

int CopyLine(const char *source, int count, char *line, bool *tooLong) {
    int i = 0;
    while (i < count && !IsLineEnd(source[i])) ++i;
    *tooLong = i > CCustomDataDict::kMaxLine;
    const int copied = *tooLong ? 0 : i;
    memcpy(line, source, size_t(copied));
    line[copied] = 0;
    while (i < count && IsLineEnd(source[i])) ++i;
    return i;
}

int CCustomData::Read(FILE *file, int32_t n, int32_t at) {
    bytes.assign(size_t(n), 0);
    if (fseek(file, at, SEEK_SET) == 0) bytes.resize(fread(bytes.data(), 1, size_t(n), file));
    return 1;
}

int CCustomDataDict::Add(const std::u16string &key, std::unique_ptr<CCustomData> block) {
    auto &slot = blocks[key];
    if (slot) totalLength -= slot->length;
    totalLength += block->length;
    slot = std::move(block);
    return 1;
}

const CCustomData *CCustomDataDict::Lookup(const std::u16string &key) const {
    auto it = blocks.find(key);
    return it == blocks.end() ? nullptr : it->second.get();
}

int CCustomDataDict::Load(const char *path) {
    FILE *file = OpenFileUtf8(path, "rb");
    if (!file) return 0;
    struct stat st;
    const int64_t size = fstat(fileno(file), &st) == 0 ? st.st_size : 0;
    char tail[kTailSize + 1];
    const int64_t from = size >= kTailSize ? size - kTailSize : 0;
    int count = 0;
    if (fseek(file, long(from), SEEK_SET) == 0) count = int(fread(tail, 1, kTailSize, file));
    tail[count] = 0;
    firstOffset = 0;
    const int b = FindLastString(tail, count, "startxref");
    // Without "startxref" there is no place for a directory.
    if (b >= 0) {
        int64_t value = 0;
        const char *p = tail + (count - 1 - b);
        while (*p && !isdigit(uint8_t(*p))) ++p;
        startXRef = ReadNumber(p, &value) && value <= INT32_MAX ? int32_t(value) : 0;
    }
    const int e = FindLastString(tail, count, kEndMarker);
    const int g = FindLastString(tail, count, kBeginMarker);
    if (b >= 0 && e == b + kEndMarkerDistance && g >= 0) {
        char line[kMaxLine + 1];
        for (int pos = count - 1 - g; pos < count;) {
            bool tooLong = false;
            pos += CopyLine(tail + pos, count - pos, line, &tooLong);
            if (tooLong) continue;
            if (strcmp(line, kEndMarker) == 0) break;
            if (strncmp(line, "%%", 2) != 0 || !line[2]) continue;
            char *colon = strchr(line + 2, ':');
            if (!colon) continue;
            const std::u16string key = plat::Utf8ToUtf16(std::string_view(line + 2, size_t(colon - line - 2)));
            // Each further ':' on the line gives the key another block.
            for (; colon; colon = strchr(colon + 1, ':')) {
                int64_t offset = 0, length = 0;
                const char *q = ReadNumber(colon + 1, &offset);
                if (!q || *q != ',' || !ReadNumber(q + 1, &length)) continue;
                // Only blocks that lie inside the file.
                if (offset < 0 || offset > size || length < 0 || length > size - offset || offset + length > INT32_MAX)
                    continue;
                auto block = std::make_unique<CCustomData>(int32_t(offset), int32_t(length));
                block->Read(file, block->length, block->offset);
                if (firstOffset <= 0) firstOffset = block->offset;
                Add(key, std::move(block));
            }
        }
    }
    fclose(file);
    return 1;
}
