#pragma once
// The byte sink of all PDF text the system writes: a growing memory block,
// a file or a callback. The first short write sets a sticky status of 10;
// hook slots let the writer add progress reports and encryption without the
// serializers knowing about them.
#include <cstdint>
#include <cstdio>

class Stream;
class XBuffer;

// The target of a callback-mode buffer.
struct XBufferSink {
    int32_t (*write)(void *context, const uint8_t *bytes, int32_t count);  // gives the count accepted
    void (*reset)(void *context);                                          // on XBuffer::Rewind
    void *context;
};

// Progress of a save: nonzero to go on.
typedef int (*XBufferProgressFn)(void *data, int32_t index, int32_t total);
typedef void (*XBufferStatusTextFn)(void *data, const char *text, int32_t value);
// Enciphers the bytes held in scratch in place for object (num, gen); gives
// the new byte count, 0 or less to keep the plain bytes.
typedef int32_t (*XBufferStringHookFn)(void *data, XBuffer *scratch, int32_t num, int32_t gen);
// A new stream holding the enciphered bytes of raw, or null.
typedef Stream *(*XBufferStreamHookFn)(void *data, Stream *raw, int32_t num, int32_t gen);

enum XBufferMode : int32_t { xbufMemory = 0, xbufFile = 1, xbufCallback = 2 };

class XBuffer {
public:
    static constexpr uint32_t kDefaultGrowStep = 4096;
    static constexpr int32_t kStatusWriteFailed = 10;

    XBuffer() = default;
    ~XBuffer() { Close(); }
    XBuffer(const XBuffer &) = delete;
    XBuffer &operator=(const XBuffer &) = delete;

    void InitMemory(uint32_t capacity, uint32_t growStep);
    // Opens the UTF-8 path for "w+b"; false (and no target) when it cannot.
    bool InitFile(const char *path);
    // File mode over an open file; closed by Close when owned.
    void InitFileHandle(FILE *file, bool ownsFile);
    // Keeps a copy of the sink record.
    void InitCallback(const XBufferSink &sink);
    // Releases the target when owned; the object stays usable for an Init.
    void Close();

    int32_t PutData(const void *bytes, int32_t count);
    int32_t PutString(const char *text);
    // printf into a scratch buffer that grows to fit any result.
    int32_t Printf(const char *format, ...) __attribute__((format(printf, 2, 3)));
    int64_t Seek(int64_t position);
    int64_t Truncate(int64_t length);
    void Rewind();
    void Reserve(int32_t count);

    // Content-stream operators: prefix, numbers separated by one space,
    // suffix; an exact 0 is written "0", others trimmed to the decimals.
    void PutNumberOp(const char *prefix, const char *suffix, int decimals, double a);
    void PutNumberOp2(const char *prefix, const char *suffix, int decimals, double a, double b);
    void PutNumberOp3(const char *suffix, double a, double b, double c);
    void PutNumberOp4(const char *prefix, const char *suffix, int decimals, double a, double b, double c, double d);

    int32_t getMode() const { return mode; }
    void *getTarget() const { return target; }
    // The memory block (mode 0).
    uint8_t *getData() const { return mode == xbufMemory ? static_cast<uint8_t *>(target) : nullptr; }
    uint32_t getCapacity() const { return capacity; }
    // 64-bit: a file or callback output may pass 2 GiB (a memory block
    // may not).
    int64_t getLength() const { return length; }
    int64_t getPosition() const { return position; }
    int32_t getStatus() const { return status; }
    FILE *getFile() const { return mode == xbufFile ? static_cast<FILE *>(target) : nullptr; }

    // Hook slots; only the owner of the buffer sets them.
    XBufferProgressFn progress = nullptr;
    XBufferStatusTextFn statusText = nullptr;
    void *progressData = nullptr;
    void *statusTextData = nullptr;
    XBufferStringHookFn stringHook = nullptr;
    void *stringHookData = nullptr;
    XBufferStreamHookFn streamHook = nullptr;
    void *streamHookData = nullptr;
    // Set with the hooks when the document's metadata streams stay plain.
    bool plainMetadata = false;
    // What the bytes handed to a hook are (an XRefCryptKind: strings unless
    // a stream writer says otherwise), so each kind gets its crypt filter.
    int32_t cryptKind = 0;

    void clearHooks() {
        stringHook = nullptr;
        stringHookData = nullptr;
        streamHook = nullptr;
        streamHookData = nullptr;
        plainMetadata = false;
    }

private:
    void resetState();

    bool owns = false;
    int32_t mode = xbufMemory;
    void *target = nullptr;
    // The target of callback mode.
    XBufferSink callback{};
    uint32_t capacity = 0;
    int64_t length = 0;
    int64_t position = 0;
    uint32_t initialCapacity = 0;
    uint32_t growStep = kDefaultGrowStep;
    char *formatBuffer = nullptr;
    int32_t formatCapacity = 0;
    int32_t status = 0;
};

// Fixed-point text of value with up to decimals fraction digits (trailing
// zeros dropped with trim; "0" for a value without digits with keepZero),
// never with an exponent, independent of the locale. buffer holds 65
// bytes; *text points into it, *length bytes long (no NUL).
void FormatNumber(char *buffer, int decimals, bool trim, bool keepZero, const char **text, int *length, double value);
// A PDF real: "0.0" for 0, else 5 trimmed decimals keeping at least one.
void WriteReal(XBuffer *buffer, double value);

namespace tavro {
constexpr int kNumberBufferSize = 65;

// libtiff client procedures over a buffer (the handle is the XBuffer).
int64_t XBufferTiffWrite(void *handle, void *data, int64_t size);
int64_t XBufferTiffSeek(void *handle, int64_t offset, int whence);
int64_t XBufferTiffSize(void *handle);
}  // namespace tavro
