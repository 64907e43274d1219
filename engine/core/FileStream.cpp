#include "core/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/EngineFiles.h"
#include "core/Memory.h"
#include "core/ReplacedFile.h"

namespace {

constexpr int kCopyBlock = 40960;

void ReleaseShared(SharedStreamFile *shared) {
    if (shared->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (shared->closeFile && shared->file) fclose(shared->file);
    delete shared;
}

// Holds a shared file's lock alone for one scope, unless this thread
// already does.
class SoleHold {
public:
    explicit SoleHold(SharedStreamFile *s)
        : shared(s), taken(s->sole.load(std::memory_order_relaxed) != std::this_thread::get_id()) {
        if (!taken) return;
        shared->lock.lock();
        shared->sole.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    ~SoleHold() {
        if (!taken) return;
        shared->sole.store(std::thread::id(), std::memory_order_relaxed);
        shared->lock.unlock();
    }
    SoleHold(const SoleHold &) = delete;
    SoleHold &operator=(const SoleHold &) = delete;

private:
    SharedStreamFile *shared;
    bool taken;
};

// Holds a shared file's lock beside other readers for one scope, unless
// this thread holds it alone.
class ReaderHold {
public:
    explicit ReaderHold(SharedStreamFile *s)
        : shared(s), taken(s->sole.load(std::memory_order_relaxed) != std::this_thread::get_id()) {
        if (taken) shared->lock.lock_shared();
    }
    ~ReaderHold() {
        if (taken) shared->lock.unlock_shared();
    }
    ReaderHold(const ReaderHold &) = delete;
    ReaderHold &operator=(const ReaderHold &) = delete;

private:
    SharedStreamFile *shared;
    bool taken;
};

// Writes all of buf; false (errno kept) on a short write.
bool WriteAll(FILE *f, const char *buf, size_t n) { return fwrite(buf, 1, n, f) == n; }

}  // namespace

FileStream::FileStream(FILE *file, PDFValue dictValue)
    : BaseStream(dictValue), shared(new SharedStreamFile), start(0), limited(false), length(0) {
    shared->file = file;
    bufPtr = bufEnd = buf;
    bufPos = 0;
}

FileStream::FileStream(SharedStreamFile *sharedFile, int64_t startA, bool limitedA, int64_t lengthA, PDFValue dictValue)
    : BaseStream(dictValue), shared(sharedFile), start(startA), limited(limitedA), length(lengthA) {
    bufPtr = bufEnd = buf;
    bufPos = start;
}

std::unique_ptr<FileStream> FileStream::fromNamedFile(FILE *file, DynString *name, PDFValue dictValue) {
    auto s = std::make_unique<FileStream>(file, dictValue);
    s->shared->name.reset(name);
    s->shared->closeFile = true;
    return s;
}

FileStream::~FileStream() { ReleaseShared(shared); }

void FileStream::replaceFile(FILE *file, DynString *name) {
    SoleHold hold(shared);
    if (shared->closeFile && shared->file && shared->file != file) fclose(shared->file);
    if (shared->name.get() != name) shared->name.reset(name);
    shared->file = file;
    shared->closeFile = true;
}

std::unique_ptr<Stream> FileStream::duplicate() {
    PDFValue d;
    dict.copyTo(&d);
    return makeSubStream(start, limited, length, d);
}

std::unique_ptr<Stream> FileStream::makeSubStream(int64_t startA, bool limitedA, int64_t lengthA, PDFValue dictValue) {
    shared->refCount.fetch_add(1, std::memory_order_relaxed);
    return std::make_unique<FileStream>(shared, startA, limitedA, lengthA, dictValue);
}

void FileStream::rewind() {
    bufPtr = bufEnd = buf;
    bufPos = start;
}

bool FileStream::fillBuf() {
    // Offsets are 64-bit; the data ends where even they would overflow.
    const int64_t next = bufPos + (bufEnd - buf);
    if (next > tavro::kMaxFileOffset) return false;
    bufPos = next;
    bufPtr = bufEnd = buf;
    int64_t want = kBufSize;
    if (limited) {
        const int64_t end = start + length;
        if (bufPos >= end) return false;
        if (end - bufPos < want) want = end - bufPos;
    }
    if (bufPos < 0) return false;
    size_t got = 0;
    bool buffered = false;
    {
        ReaderHold hold(shared);
        // Read at the offset, without moving the shared file's position:
        // one system call per block instead of a seek and a read, beside
        // other readers.
        FILE *f = shared->file;
        const int fd = f ? fileno(f) : -1;
        while (fd >= 0 && got < static_cast<size_t>(want)) {
            const ssize_t n = pread(fd, buf + got, static_cast<size_t>(want) - got, static_cast<off_t>(bufPos) + got);
            if (n > 0)
                got += static_cast<size_t>(n);
            else if (n == 0 || errno != EINTR)
                break;
        }
        buffered = f && fd < 0;
    }
    if (buffered) {
        // A stream without a descriptor of its own is read the buffered
        // way, which moves its position: alone.
        SoleHold hold(shared);
        FILE *f = shared->file;
        if (f && fileno(f) < 0 && fseeko(f, static_cast<off_t>(bufPos), SEEK_SET) == 0)
            got = fread(buf, 1, static_cast<size_t>(want), f);
    }
    bufEnd = buf + got;
    return got > 0;
}

int FileStream::readByte() {
    if (bufPtr >= bufEnd && !fillBuf()) return -1;
    return *bufPtr++ & 0xff;
}

int FileStream::peekByte() {
    if (bufPtr >= bufEnd && !fillBuf()) return -1;
    return *bufPtr & 0xff;
}

int FileStream::readBlock(char *buffer, int count) {
    int n = 0;
    while (n < count) {
        if (bufPtr >= bufEnd && !fillBuf()) break;
        int chunk = static_cast<int>(bufEnd - bufPtr);
        if (chunk > count - n) chunk = count - n;
        memcpy(buffer + n, bufPtr, static_cast<size_t>(chunk));
        bufPtr += chunk;
        n += chunk;
    }
    return n;
}

int64_t FileStream::fileSize() {
    SoleHold hold(shared);
    FILE *f = shared->file;
    if (!f || fseeko(f, 0, SEEK_END) != 0) return 0;
    off_t size = ftello(f);
    if (size < 0) return 0;
    return size > tavro::kMaxFileOffset ? tavro::kMaxFileOffset : int64_t(size);
}

void FileStream::setPos(int64_t pos, int direction) {
    if (direction < 0) {
        const int64_t size = fileSize();
        pos = pos > size ? 0 : size - pos;
    }
    bufPtr = bufEnd = buf;
    bufPos = pos;
}

int64_t FileStream::getLength() {
    if (limited) return length;
    if (PDFDict *d = getDict()) {
        tavro::ScopedValue v;
        d->getResolved("Length", &v);
        int64_t n = 0;
        if (tavro::FileOffsetOf(v.get(), &n)) return n;
    }
    return fileSize();
}

void FileStream::moveStart(int64_t delta) {
    start += delta;
    rewind();
}

bool FileStream::rewriteFrom(int64_t pos, Stream *source) {
    if (!shared->name) return false;
    int code;
    {
        SoleHold hold(shared);
        code = rewriteLocked(pos, source);
    }
    bufPtr = bufEnd = buf;
    return code == 0;
}

// The new contents go to a temporary file beside the original, which is
// flushed to disk and then renamed over it: a failed write leaves the
// original file whole. Gives 0, 1 (cannot open) or 10 (cannot write).
int FileStream::rewriteLocked(int64_t pos, Stream *source) {
    const char *name = shared->name->getCString();
    tavro::ReplacedFile replaced;
    FILE *out = replaced.Open(name);
    if (!out) return 1;
    const std::string &target = replaced.targetPath();
    struct stat st;
    FILE *orig = OpenFileUtf8(target.c_str(), "rb");
    if (!orig || fstat(fileno(orig), &st) != 0) {
        SetLastSystemErrorCode(errno);
        if (orig) fclose(orig);
        return 1;
    }

    int code = 0;
    char *block = static_cast<char *>(AllocMem(kCopyBlock));
    // The bytes before pos stay as they are.
    if (pos < 0 || pos > st.st_size) {
        SetLastSystemErrorCode(EINVAL);
        code = 10;
    }
    for (int64_t left = pos; code == 0 && left > 0;) {
        size_t want = left < kCopyBlock ? static_cast<size_t>(left) : kCopyBlock;
        size_t got = fread(block, 1, want, orig);
        if (got != want || !WriteAll(out, block, got)) {
            SetLastSystemErrorCode(got != want && !ferror(orig) ? EIO : errno);
            code = 10;
        }
        left -= int64_t(got);
    }
    fclose(orig);
    if (code == 0 && source) {
        source->rewind();
        for (;;) {
            int n = source->readBlock(block, kCopyBlock);
            if (n <= 0) break;
            if (!WriteAll(out, block, static_cast<size_t>(n))) {
                SetLastSystemErrorCode(errno);
                code = 10;
                break;
            }
        }
        source->close();
    }
    free(block);
    if (code == 0 && !replaced.Commit()) code = 10;
    if (code != 0) return code;

    if (shared->closeFile && shared->file) fclose(shared->file);
    shared->file = OpenFileUtf8(name, "rb");
    shared->closeFile = true;
    if (!shared->file) {
        EmitEngineError(errIO, -1, "Couldn't open file '{0:t}'", static_cast<const DynString *>(shared->name.get()));
        return 1;
    }
    SetLastSystemErrorCode(0);
    return 0;
}
