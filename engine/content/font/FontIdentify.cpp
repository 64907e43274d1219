#include "content/font/FontIdentify.h"

#include <cstring>
#include <map>
#include <mutex>
#include <new>

#include "content/font/FontFileOpen.h"
#include "core/EngineFiles.h"
#include "core/Stream.h"

namespace tavro {

namespace {
// Largest position a window may start at, so that pos + window never overflows
// a 32-bit offset.
constexpr int64_t kMaxWindowPos = 0x7FFFFBFF;
}  // namespace

bool WindowReader::positionAcceptable(int64_t pos, int64_t count) {
    return pos >= 0 && count >= 0 && count <= kWindowSize && pos <= kMaxWindowPos;
}

int WindowReader::byteAt(int64_t pos) {
    if (!fillWindow(pos, 1)) return -1;
    return window[pos - windowStart];
}

bool WindowReader::uint16BEAt(int64_t pos, uint32_t *out) {
    if (!fillWindow(pos, 2)) return false;
    const unsigned char *p = window + (pos - windowStart);
    *out = (uint32_t(p[0]) << 8) | p[1];
    return true;
}

bool WindowReader::uint32BEAt(int64_t pos, uint32_t *out) {
    if (!fillWindow(pos, 4)) return false;
    const unsigned char *p = window + (pos - windowStart);
    *out = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    return true;
}

bool WindowReader::uint32LEAt(int64_t pos, uint32_t *out) {
    if (!fillWindow(pos, 4)) return false;
    const unsigned char *p = window + (pos - windowStart);
    *out = (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    return true;
}

bool WindowReader::uintBEAt(int64_t pos, int size, uint32_t *out) {
    if (size < 1 || size > 4 || !fillWindow(pos, size)) return false;
    const unsigned char *p = window + (pos - windowStart);
    uint32_t v = 0;
    for (int i = 0; i < size; ++i) v = (v << 8) | p[i];
    *out = v;
    return true;
}

bool WindowReader::matchesAt(int64_t pos, const char *text) {
    size_t n = strlen(text);
    if (!fillWindow(pos, static_cast<int64_t>(n))) return false;
    return memcmp(window + (pos - windowStart), text, n) == 0;
}

}  // namespace tavro

FileReader::FileReader(FILE *f) : file(f) {}

FileReader::~FileReader() {
    if (file) fclose(file);
}

bool FileReader::fillWindow(int64_t pos, int64_t count) {
    if (!positionAcceptable(pos, count)) return false;
    if (pos >= windowStart && pos + count <= windowStart + validBytes) return true;
    if (fseek(file, static_cast<long>(pos), SEEK_SET) != 0) return false;
    windowStart = pos;
    validBytes = static_cast<int64_t>(fread(window, 1, kWindowSize, file));
    return validBytes >= count;
}

StreamReader::StreamReader(ByteSourceFn fnA, void *argA) : fn(fnA), arg(argA) {}

bool StreamReader::fillWindow(int64_t pos, int64_t count) {
    // The source cannot go back: anything before the window is gone.
    if (!positionAcceptable(pos, count) || pos < windowStart) return false;
    if (pos + count > windowStart + kWindowSize) {
        if (pos < windowStart + validBytes) {
            int64_t keep = windowStart + validBytes - pos;
            memmove(window, window + (pos - windowStart), static_cast<size_t>(keep));
            validBytes = keep;
            windowStart = pos;
        } else {
            windowStart += validBytes;
            validBytes = 0;
            while (windowStart < pos) {
                if (fn(arg) < 0) return false;
                ++windowStart;
            }
        }
    }
    while (windowStart + validBytes < pos + count) {
        int c = fn(arg);
        if (c < 0) return false;
        window[validBytes++] = static_cast<unsigned char>(c);
    }
    return true;
}

namespace {

int readStreamByte(void *arg) { return static_cast<Stream *>(arg)->readByte(); }

bool validOffsetSize(int v) { return v >= 1 && v <= 4; }

}  // namespace

namespace {

FontFileKind IdentifyOpenedFile(const char *path) {
    FILE *f = tavro::OpenFontFile(path);
    if (!f) return FontFileKind::Error;
    FileReader *reader = new (std::nothrow) FileReader(f);
    if (!reader) {
        fclose(f);
        return FontFileKind::Error;
    }
    FontFileKind kind = IdentifyFontType(reader);
    delete reader;
    return kind;
}

// Kinds of the files told so far, so that a substitute several fonts of a
// page share is opened once per process.
// Files remembered at most; then the memory starts again.
constexpr size_t kMaxIdentifiedFiles = 512;

}  // namespace

FontFileKind IdentifyFontFile(const char *path) {
    tavro::FontFileStamp key;
    if (!tavro::StableFontFileStamp(path, &key)) return IdentifyOpenedFile(path);
    static std::mutex lock;
    static std::map<tavro::FontFileStamp, FontFileKind> known;
    {
        std::lock_guard<std::mutex> hold(lock);
        auto it = known.find(key);
        if (it != known.end()) return it->second;
    }
    const FontFileKind kind = IdentifyOpenedFile(path);
    std::lock_guard<std::mutex> hold(lock);
    if (known.size() >= kMaxIdentifiedFiles) known.clear();
    known.emplace(key, kind);
    return kind;
}

FontFileKind IdentifyFontStream(Stream *stream) {
    StreamReader *reader = new (std::nothrow) StreamReader(readStreamByte, stream);
    if (!reader) return FontFileKind::Error;
    FontFileKind kind = IdentifyFontType(reader);
    delete reader;
    return kind;
}

FontFileKind IdentifyFontType(Reader *reader) {
    if (reader->matchesAt(0, "%!PS-AdobeFont-1") || reader->matchesAt(0, "%!FontType1")) return FontFileKind::Type1;

    uint32_t segLength;
    if (reader->byteAt(0) == 0x80 && reader->byteAt(1) == 0x01 && reader->uint32LEAt(2, &segLength)) {
        if ((segLength >= 16 && reader->matchesAt(6, "%!PS-AdobeFont-1")) ||
            (segLength >= 11 && reader->matchesAt(6, "%!FontType1")))
            return FontFileKind::Type1Pfb;
    }

    uint32_t tag;
    if (reader->uint32BEAt(0, &tag)) {
        if (tag == 0x00010000 || tag == 0x74727565) return FontFileKind::TrueType;  // "true"
        if (tag == 0x74746366) {                                                    // "ttcf"
            uint32_t firstFace, version;
            if (reader->uint32BEAt(12, &firstFace) && reader->uint32BEAt(firstFace, &version) && version == 0x4F54544F)
                return FontFileKind::OpenTypeCffCid;
            return FontFileKind::TrueTypeCollection;
        }
        if (tag == 0x4F54544F) return IdentifyOpenTypeCff(reader);  // "OTTO"
    }

    int b0 = reader->byteAt(0), b1 = reader->byteAt(1);
    if (b0 == 1 && b1 == 0) return IdentifyCffData(reader, 0);
    if (b1 == 1 && reader->byteAt(2) == 0) return IdentifyCffData(reader, 1);
    return FontFileKind::Unknown;
}

FontFileKind IdentifyOpenTypeCff(Reader *reader) {
    uint32_t tableCount;
    if (!reader->uint16BEAt(4, &tableCount)) return FontFileKind::Unknown;
    for (uint32_t i = 0; i < tableCount; ++i) {
        int64_t record = 12 + 16 * int64_t(i);
        if (!reader->matchesAt(record, "CFF ")) continue;
        uint32_t offset;
        if (!reader->uint32BEAt(record + 8, &offset) || offset >= 0x7FFFFFFF) return FontFileKind::Unknown;
        FontFileKind kind = IdentifyCffData(reader, offset);
        if (kind == FontFileKind::Cff) return FontFileKind::OpenTypeCff;
        if (kind == FontFileKind::CffCid) return FontFileKind::OpenTypeCffCid;
        return kind;
    }
    return FontFileKind::Unknown;
}

FontFileKind IdentifyCffData(Reader *reader, int64_t pos) {
    const FontFileKind unknown = FontFileKind::Unknown;
    if (reader->byteAt(pos) != 1 || reader->byteAt(pos + 1) != 0) return unknown;
    int hdrSize = reader->byteAt(pos + 2);
    if (hdrSize < 0 || !validOffsetSize(reader->byteAt(pos + 3))) return unknown;

    // Name INDEX: only its end matters.
    int64_t p = pos + hdrSize;
    uint32_t count;
    if (!reader->uint16BEAt(p, &count)) return unknown;
    int64_t q;
    if (count == 0) {
        q = p + 2;
    } else {
        int offSize = reader->byteAt(p + 2);
        if (!validOffsetSize(offSize)) return unknown;
        uint32_t last;
        if (!reader->uintBEAt(p + 3 + int64_t(count) * offSize, offSize, &last) || last > 0x7FFFFFFF) return unknown;
        q = p + 2 + (int64_t(count) + 1) * offSize + last;
    }

    // Top DICT INDEX: the range of its first dictionary.
    if (!reader->uint16BEAt(q, &count) || count < 1) return unknown;
    int offSize = reader->byteAt(q + 2);
    if (!validOffsetSize(offSize)) return unknown;
    uint32_t first, second;
    if (!reader->uintBEAt(q + 3, offSize, &first) || !reader->uintBEAt(q + 3 + offSize, offSize, &second) ||
        first > 0x7FFFFFFF || second > 0x7FFFFFFF || first > second)
        return unknown;
    int64_t base = q + 2 + (int64_t(count) + 1) * offSize;
    int64_t start = base + first, end = base + second;
    if (start < 0 || end < 0 || start > end) return unknown;

    // ROS is the only operator with three operands that may come first.
    for (int i = 0; i < 3; ++i) {
        int b = reader->byteAt(start);
        if (b < 0) return unknown;
        if (b == 28)
            start += 3;
        else if (b == 29)
            start += 5;
        else if (b >= 247 && b <= 254)
            start += 2;
        else if (b >= 32 && b <= 246)
            start += 1;
        else
            return FontFileKind::Cff;
        if (start >= end) return FontFileKind::Cff;
    }
    if (start + 2 <= end && reader->byteAt(start) == 12 && reader->byteAt(start + 1) == 30) return FontFileKind::CffCid;
    return FontFileKind::Cff;
}
