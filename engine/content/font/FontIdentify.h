#pragma once
// Tells what kind of font program a file or an embedded font stream holds,
// from its first bytes (and, for CFF data, the start of its first Top DICT).
// Reads go through a small random-access reader with a 1024-byte window, so
// a file is never read whole and a stream only as far as the test needs.
#include <cstdint>
#include <cstdio>

class Stream;

// The values are fixed: callers switch on them.
enum class FontFileKind : int {
    Type1 = 0,               // text form: "%!PS-AdobeFont-1" or "%!FontType1"
    Type1Pfb = 1,            // segmented binary form (0x80 0x01 header)
    Cff = 2,                 // bare name-keyed CFF
    CffCid = 3,              // bare CID-keyed CFF (first Top DICT operator ROS)
    TrueType = 4,            // sfnt version 0x00010000 or "true"
    TrueTypeCollection = 5,  // "ttcf" whose first font is not CFF-flavoured
    OpenTypeCff = 6,         // "OTTO" with a name-keyed "CFF " table
    OpenTypeCffCid = 7,      // "OTTO" with a CID-keyed "CFF " table, or a "ttcf" of "OTTO" faces
    Unknown = 8,
    Error = 9,  // the file could not be opened
};

// Random-access byte source. Positions are byte offsets from the start of
// the font program; multi-byte values are unsigned.
class Reader {
public:
    virtual ~Reader() {}
    // 0..255, or -1 when the byte cannot be read.
    virtual int byteAt(int64_t pos) = 0;
    virtual bool uint16BEAt(int64_t pos, uint32_t *out) = 0;
    virtual bool uint32BEAt(int64_t pos, uint32_t *out) = 0;
    virtual bool uint32LEAt(int64_t pos, uint32_t *out) = 0;
    // size must be 1 to 4.
    virtual bool uintBEAt(int64_t pos, int size, uint32_t *out) = 0;
    // The bytes at pos equal the characters of text (without its NUL).
    virtual bool matchesAt(int64_t pos, const char *text) = 0;
};

namespace tavro {

// The window-backed part both readers share; a subclass only fills it.
class WindowReader : public Reader {
public:
    static constexpr int kWindowSize = 1024;

    int byteAt(int64_t pos) override;
    bool uint16BEAt(int64_t pos, uint32_t *out) override;
    bool uint32BEAt(int64_t pos, uint32_t *out) override;
    bool uint32LEAt(int64_t pos, uint32_t *out) override;
    bool uintBEAt(int64_t pos, int size, uint32_t *out) override;
    bool matchesAt(int64_t pos, const char *text) override;

protected:
    // Makes bytes [pos, pos + count) available in the window.
    virtual bool fillWindow(int64_t pos, int64_t count) = 0;
    // The common refusals: a negative position, a count above the window,
    // a position so large that pos + window could overflow.
    static bool positionAcceptable(int64_t pos, int64_t count);

    unsigned char window[kWindowSize];
    int64_t windowStart = 0;
    int64_t validBytes = 0;
};

}  // namespace tavro

// Reads an open file (owned; closed by the destructor).
class FileReader : public tavro::WindowReader {
public:
    explicit FileReader(FILE *file);
    ~FileReader() override;
    FileReader(const FileReader &) = delete;
    FileReader &operator=(const FileReader &) = delete;

protected:
    bool fillWindow(int64_t pos, int64_t count) override;

private:
    FILE *file;
};

// Reads a forward-only byte source: fn(arg) gives the next byte as 0..255,
// or -1 at the end. The source is never rewound and not owned.
class StreamReader : public tavro::WindowReader {
public:
    typedef int (*ByteSourceFn)(void *arg);
    StreamReader(ByteSourceFn fn, void *arg);

protected:
    bool fillWindow(int64_t pos, int64_t count) override;

private:
    ByteSourceFn fn;
    void *arg;
};

FontFileKind IdentifyFontFile(const char *path);
// The caller rewinds the stream before and closes it after.
FontFileKind IdentifyFontStream(Stream *stream);
FontFileKind IdentifyFontType(Reader *reader);
// The same test for an embedded font stream.
inline FontFileKind IdentifyFontType(Stream *stream) { return IdentifyFontStream(stream); }
FontFileKind IdentifyOpenTypeCff(Reader *reader);
FontFileKind IdentifyCffData(Reader *reader, int64_t pos);
