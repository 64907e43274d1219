#include "writer/XBuffer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/EngineError.h"
#include "core/EngineFiles.h"
#include "core/Memory.h"

namespace {

// Magnitudes below the smallest normal float count as 0; beyond the
// largest float they are clamped.
constexpr double kTinyNumber = 1.175e-38;
constexpr double kHugeNumber = 3.403e38;
// Decimals of a real value written by default, and the most a number read
// from a file can have (the reader keeps 9 fraction digits).
constexpr int kRealDecimals = 5;
constexpr int kMaxReadDecimals = 9;
// Relative difference at which a written real reads back as the same.
constexpr double kReadBackTolerance = 1e-14;
// Whole reals below this are exact in a double and written as integers.
constexpr double kLargestWholeReal = 9007199254740992.0;

}  // namespace

void XBuffer::resetState() {
    length = 0;
    position = 0;
    status = 0;
    progress = nullptr;
    statusText = nullptr;
    progressData = nullptr;
    statusTextData = nullptr;
    clearHooks();
}

void XBuffer::InitMemory(uint32_t capacityA, uint32_t growStepA) {
    Close();
    resetState();
    owns = true;
    mode = xbufMemory;
    capacity = capacityA;
    initialCapacity = capacityA;
    growStep = growStepA ? growStepA : kDefaultGrowStep;
    target = capacity ? AllocMem(capacity) : nullptr;
}

bool XBuffer::InitFile(const char *path) {
    InitFileHandle(OpenFileUtf8(path, "w+b"), true);
    return target != nullptr;
}

void XBuffer::InitFileHandle(FILE *file, bool ownsFile) {
    Close();
    resetState();
    owns = ownsFile;
    mode = xbufFile;
    target = file;
}

void XBuffer::InitCallback(const XBufferSink &sink) {
    Close();
    resetState();
    mode = xbufCallback;
    callback = sink;
    target = &callback;
}

void XBuffer::Close() {
    if (owns && target) {
        switch (mode) {
            case xbufMemory: free(target); break;
            case xbufFile: fclose(static_cast<FILE *>(target)); break;
            default: break;
        }
    }
    target = nullptr;
    owns = false;
    capacity = 0;
    free(formatBuffer);
    formatBuffer = nullptr;
    formatCapacity = 0;
}

void XBuffer::Reserve(int32_t count) {
    const int64_t end = position + count;
    if (mode == xbufMemory && end > INT32_MAX) {
        // A memory block is read back with 32-bit sizes; files and
        // callbacks take any length.
        status = kStatusWriteFailed;
        return;
    }
    if (end > length) length = end;
    if (mode != xbufMemory || end <= int64_t(capacity)) return;
    const int64_t steps = (end - int64_t(capacity) + growStep - 1) / growStep;
    const int64_t newCapacity = int64_t(capacity) + steps * growStep;
    void *block = AllocMem(newCapacity);
    if (target) {
        std::memcpy(block, target, capacity);
        free(target);
    }
    target = block;
    capacity = uint32_t(newCapacity);
}

int32_t XBuffer::PutData(const void *bytes, int32_t count) {
    if (count <= 0) return 0;
    Reserve(count);
    int32_t accepted = 0;
    if (bytes == target || (mode == xbufMemory && position + count > int64_t(capacity))) {
        accepted = 0;
    } else if (mode == xbufMemory) {
        std::memcpy(static_cast<uint8_t *>(target) + position, bytes, size_t(count));
        accepted = count;
    } else if (mode == xbufFile) {
        errno = 0;
        accepted = target ? int32_t(fwrite(bytes, 1, size_t(count), static_cast<FILE *>(target))) : 0;
        // The system's reason (a full disk) is what the caller reports.
        if (accepted != count) SetLastSystemErrorCode(errno ? errno : EIO);
    } else if (target) {
        XBufferSink *sink = static_cast<XBufferSink *>(target);
        accepted = sink->write(sink->context, static_cast<const uint8_t *>(bytes), count);
        if (accepted < 0) accepted = 0;
        if (accepted > count) accepted = count;
    }
    if (accepted != count) {
        status = kStatusWriteFailed;
        EmitEngineError(errIO, -1, "XBuffer PutData Failed");
    }
    position += accepted;
    return accepted;
}

int32_t XBuffer::PutString(const char *text) { return PutData(text, int32_t(std::strlen(text))); }

int32_t XBuffer::Printf(const char *format, ...) {
    constexpr int32_t kInitialFormatBuffer = 4096;
    if (!formatBuffer) {
        formatBuffer = static_cast<char *>(AllocMem(kInitialFormatBuffer));
        formatCapacity = kInitialFormatBuffer;
    }
    va_list args;
    va_start(args, format);
    int n = vsnprintf(formatBuffer, size_t(formatCapacity), format, args);
    va_end(args);
    if (n < 0) return 0;
    if (n >= formatCapacity) {
        // A piece longer than the scratch buffer (an /ID from a document):
        // grow the buffer rather than cut or overrun it.
        free(formatBuffer);
        formatCapacity = n + 1;
        formatBuffer = static_cast<char *>(AllocMem(formatCapacity));
        va_start(args, format);
        n = vsnprintf(formatBuffer, size_t(formatCapacity), format, args);
        va_end(args);
        if (n < 0) return 0;
    }
    return PutData(formatBuffer, n);
}

int64_t XBuffer::Seek(int64_t p) {
    if (mode == xbufCallback || p < 0) return -1;
    if (mode == xbufFile) {
        if (!target || fseeko(static_cast<FILE *>(target), p, SEEK_SET) != 0) return -1;
    }
    position = p;
    Reserve(0);
    return position;
}

int64_t XBuffer::Truncate(int64_t n) {
    if (mode == xbufFile || n < 0) return -1;
    if (length >= n) position = length = n;
    if (mode == xbufCallback) return -1;
    Reserve(0);
    return position;
}

void XBuffer::Rewind() {
    position = length = 0;
    if (mode == xbufMemory) {
        // The contents are not kept.
        free(target);
        target = capacity ? AllocMem(capacity) : nullptr;
    } else if (mode == xbufFile) {
        if (target) rewind(static_cast<FILE *>(target));
        Seek(0);
    } else if (target) {
        XBufferSink *sink = static_cast<XBufferSink *>(target);
        if (sink->reset) sink->reset(sink->context);
    }
}

// ---------------------------------------------------------------------------
// Numbers

void FormatNumber(char *buffer, int decimals, bool trim, bool keepZero, const char **text, int *lengthOut, double x) {
    const int size = tavro::kNumberBufferSize;
    if (std::isnan(x) || (x >= -kTinyNumber && x <= kTinyNumber)) {
        x = 0;
    } else if (x > kHugeNumber) {
        x = kHugeNumber;
    } else if (x < -kHugeNumber) {
        x = -kHugeNumber;
    }
    const bool negative = x < 0;
    x = std::fabs(x);
    double v = std::floor(x * std::pow(10.0, decimals) + 0.5);
    if (!std::isfinite(v)) v = std::floor(x + 0.5);
    bool started = !trim;
    int i = size;
    auto digitOf = [](double value, double *quotient) {
        const double q = std::floor((value + 0.5) * 0.1);
        // Huge values lose their low digits: the difference is clamped
        // before it becomes a digit.
        const double d = std::clamp(std::floor(value - 10 * q + 0.5), 0.0, 9.0);
        *quotient = q;
        return int(d);
    };
    if (decimals > 0) {
        for (int j = 0; j < decimals && i > 1; ++j) {
            double q;
            const int d = digitOf(v, &q);
            if (started || d != 0) {
                buffer[--i] = char('0' + d);
                started = true;
            }
            v = q;
        }
        if (i > 2 && i == size && keepZero) {
            buffer[--i] = '0';
            started = true;
        }
    } else if (!started && keepZero) {
        buffer[--i] = '0';
        started = true;
    }
    if (i > 1) {
        if (started) buffer[--i] = '.';
        do {
            double q;
            const int d = digitOf(v, &q);
            buffer[--i] = char('0' + d);
            v = q;
        } while (v > 0 && i > 1);
    }
    if (negative && i > 0) buffer[--i] = '-';
    *text = buffer + i;
    *lengthOut = size - i;
}

void WriteReal(XBuffer *buffer, double value) {
    if (value == 0) {
        buffer->PutData("0.0", 3);
        return;
    }
    char digits[tavro::kNumberBufferSize];
    // A whole number (such as a 32-bit unsigned /P) is written as an integer.
    if (std::fabs(value) < kLargestWholeReal && value == std::floor(value)) {
        const int n = snprintf(digits, sizeof digits, "%.0f", value);
        buffer->PutData(digits, n);
        return;
    }
    // A number read from a file has at most kMaxReadDecimals decimals: the
    // fewest (from kRealDecimals) that read back the same number are
    // written; one with more digits than that was computed and keeps
    // kRealDecimals.
    const char *text = nullptr;
    int n = 0;
    for (int decimals = kRealDecimals; decimals <= kMaxReadDecimals; ++decimals) {
        FormatNumber(digits, decimals, true, true, &text, &n, value);
        const double back = std::strtod(std::string(text, size_t(n)).c_str(), nullptr);
        if (std::fabs(back - value) <= std::fabs(value) * kReadBackTolerance) {
            buffer->PutData(text, n);
            return;
        }
    }
    FormatNumber(digits, kRealDecimals, true, true, &text, &n, value);
    buffer->PutData(text, n);
}

namespace {

void PutNumbers(XBuffer *buffer, const char *prefix, const char *suffix, int decimals, const double *values,
                int count) {
    if (prefix) buffer->PutString(prefix);
    char digits[tavro::kNumberBufferSize];
    for (int k = 0; k < count; ++k) {
        if (k > 0) buffer->PutData(" ", 1);
        if (values[k] == 0) {
            buffer->PutData("0", 1);
            continue;
        }
        const char *text;
        int n;
        FormatNumber(digits, decimals, true, false, &text, &n, values[k]);
        buffer->PutData(text, n);
    }
    if (suffix) buffer->PutString(suffix);
}

}  // namespace

void XBuffer::PutNumberOp(const char *prefix, const char *suffix, int decimals, double a) {
    PutNumbers(this, prefix, suffix, decimals, &a, 1);
}

void XBuffer::PutNumberOp2(const char *prefix, const char *suffix, int decimals, double a, double b) {
    const double values[] = {a, b};
    PutNumbers(this, prefix, suffix, decimals, values, 2);
}

void XBuffer::PutNumberOp3(const char *suffix, double a, double b, double c) {
    constexpr int kColourDecimals = 3;
    const double values[] = {a, b, c};
    PutNumbers(this, nullptr, suffix, kColourDecimals, values, 3);
}

void XBuffer::PutNumberOp4(const char *prefix, const char *suffix, int decimals, double a, double b, double c,
                           double d) {
    const double values[] = {a, b, c, d};
    PutNumbers(this, prefix, suffix, decimals, values, 4);
}

// ---------------------------------------------------------------------------
// libtiff client procedures

namespace tavro {

int64_t XBufferTiffWrite(void *handle, void *data, int64_t size) {
    if (size <= 0 || size > INT32_MAX) return 0;
    static_cast<XBuffer *>(handle)->PutData(data, int32_t(size));
    return size;
}

int64_t XBufferTiffSeek(void *handle, int64_t offset, int whence) {
    XBuffer *buffer = static_cast<XBuffer *>(handle);
    if (offset == -1) return -1;
    int64_t to = offset;
    if (whence == SEEK_CUR) to = buffer->getPosition() + offset;
    if (whence == SEEK_END) to = buffer->getLength() + offset;
    if (to < 0) return -1;
    return buffer->Seek(to);
}

int64_t XBufferTiffSize(void *handle) { return static_cast<XBuffer *>(handle)->getLength(); }

}  // namespace tavro
