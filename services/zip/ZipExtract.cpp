#include "zip/ZipExtract.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "base/Utf16.h"

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr size_t kEndRecordSize = 22;  // with its signature
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kMaxCommentLength = 0xffff;
// The directory is read at once; 64 MiB holds any sane archive's.
constexpr uint32_t kMaxDirectorySize = uint32_t(64) << 20;
constexpr size_t kChunk = 32768;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagStrongEncryption = 0x0040;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflate = 8;
constexpr uint32_t kZip64Marker = 0xffffffff;
// Entries this small are never held to the inflate ratio.
constexpr uint32_t kRatioFreeSize = 65536;

uint16_t Le16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Closes a descriptor on scope exit.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    Fd(Fd &&o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Fd &operator=(Fd &&o) noexcept {
        if (this != &o) {
            if (fd_ >= 0) close(fd_);
            fd_ = o.fd_;
            o.fd_ = -1;
        }
        return *this;
    }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

bool ReadAt(int fd, uint64_t offset, void *buf, size_t n) {
    auto *p = static_cast<uint8_t *>(buf);
    while (n > 0) {
        const ssize_t got = pread(fd, p, n, off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        offset += uint64_t(got);
        n -= size_t(got);
    }
    return true;
}

bool WriteAll(int fd, const uint8_t *p, size_t n) {
    while (n > 0) {
        const ssize_t put = write(fd, p, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        n -= size_t(put);
    }
    return true;
}

struct ZipEndRecord {
    uint64_t offset = 0;  // of its signature in the file
    uint16_t disk = 0, directoryDisk = 0, entriesOnDisk = 0, totalEntries = 0;
    uint32_t directorySize = 0, directoryOffset = 0;
    uint16_t commentLength = 0;
};

struct ZipEntry {
    uint16_t versionMadeBy = 0, versionNeeded = 0, flags = 0, method = 0, dosTime = 0, dosDate = 0;
    uint32_t crc = 0, compressedSize = 0, uncompressedSize = 0;
    uint16_t nameLength = 0, extraLength = 0, commentLength = 0, diskStart = 0, internalAttributes = 0;
    uint32_t externalAttributes = 0, localHeaderOffset = 0;
    std::string name;
};

struct ZipArchive {
    std::string path;
    std::vector<ZipEntry> entries;
    ZipEndRecord end;
    uint64_t fileSize = 0;
    bool opened = false;
};

Fd OpenForReading(const std::string &path) { return Fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)); }

uint64_t FileSize(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
}

// The last end record of the file whose comment fits in what follows it.
bool FindEndOfCentralDirectory(int fd, uint64_t fileSize, uint64_t *at) {
    if (fileSize < kEndRecordSize) return false;
    const uint64_t window = std::min<uint64_t>(fileSize, kEndRecordSize + kMaxCommentLength);
    std::vector<uint8_t> tail(window);
    const uint64_t base = fileSize - window;
    if (!ReadAt(fd, base, tail.data(), tail.size())) return false;
    for (size_t i = tail.size() - kEndRecordSize + 1; i-- > 0;) {
        if (Le32(&tail[i]) != kEndSignature) continue;
        const uint16_t comment = Le16(&tail[i + 20]);
        if (i + kEndRecordSize + comment <= tail.size()) {
            *at = base + i;
            return true;
        }
    }
    return false;
}

bool ReadEndOfCentralDirectory(int fd, ZipEndRecord *end) {
    uint8_t b[kEndRecordSize];
    if (!ReadAt(fd, end->offset, b, sizeof b)) return false;
    end->disk = Le16(b + 4);
    end->directoryDisk = Le16(b + 6);
    end->entriesOnDisk = Le16(b + 8);
    end->totalEntries = Le16(b + 10);
    end->directorySize = Le32(b + 12);
    end->directoryOffset = Le32(b + 16);
    end->commentLength = Le16(b + 20);
    return true;
}

// A ZIP64 archive marks its record with all-ones fields or puts a locator
// before it; its 32-bit fields would be wrong, so it is not opened.
bool IsZip64(int fd, const ZipEndRecord &end) {
    if (end.entriesOnDisk == 0xffff || end.totalEntries == 0xffff || end.directorySize == kZip64Marker ||
        end.directoryOffset == kZip64Marker)
        return true;
    uint8_t sig[4];
    return end.offset >= kZip64LocatorSize && ReadAt(fd, end.offset - kZip64LocatorSize, sig, 4) &&
           Le32(sig) == kZip64LocatorSignature;
}

// One directory header at *pos of the directory bytes; *pos moves past it.
bool ReadCentralHeader(const std::vector<uint8_t> &dir, size_t *pos, ZipEntry *e) {
    if (*pos + kCentralHeaderSize > dir.size()) return false;
    const uint8_t *b = dir.data() + *pos;
    const bool good = Le32(b) == kCentralSignature;
    e->versionMadeBy = Le16(b + 4);
    e->versionNeeded = Le16(b + 6);
    e->flags = Le16(b + 8);
    e->method = Le16(b + 10);
    e->dosTime = Le16(b + 12);
    e->dosDate = Le16(b + 14);
    e->crc = Le32(b + 16);
    e->compressedSize = Le32(b + 20);
    e->uncompressedSize = Le32(b + 24);
    e->nameLength = Le16(b + 28);
    e->extraLength = Le16(b + 30);
    e->commentLength = Le16(b + 32);
    e->diskStart = Le16(b + 34);
    e->internalAttributes = Le16(b + 36);
    e->externalAttributes = Le32(b + 38);
    e->localHeaderOffset = Le32(b + 42);
    const size_t next = *pos + kCentralHeaderSize + e->nameLength + e->extraLength + e->commentLength;
    if (next > dir.size()) return false;
    e->name.assign(reinterpret_cast<const char *>(b + kCentralHeaderSize), e->nameLength);
    *pos = next;
    if (!good) std::fputs("Error when reading cdrs\n", stderr);
    return good;
}

bool OpenZipArchive(ZipArchive *archive, const std::string &path) {
    Fd fd = OpenForReading(path);
    if (!fd.ok()) return false;
    archive->fileSize = FileSize(fd.get());
    if (!FindEndOfCentralDirectory(fd.get(), archive->fileSize, &archive->end.offset)) return false;
    if (!ReadEndOfCentralDirectory(fd.get(), &archive->end)) return false;
    const ZipEndRecord &end = archive->end;
    if (IsZip64(fd.get(), end)) {
        std::fputs("ZIP64 archives are not supported\n", stderr);
        return false;
    }
    if (uint64_t(end.directoryOffset) + end.directorySize > end.offset || end.directorySize > kMaxDirectorySize)
        return false;
    std::vector<uint8_t> dir(end.directorySize);
    if (!dir.empty() && !ReadAt(fd.get(), end.directoryOffset, dir.data(), dir.size())) return false;
    size_t pos = 0;
    for (int i = 0; i < end.entriesOnDisk; ++i) {
        ZipEntry e;
        const size_t before = pos;
        const bool good = ReadCentralHeader(dir, &pos, &e);
        if (good) archive->entries.push_back(std::move(e));
        if (pos == before) break;  // the directory is used up
    }
    archive->path = path;
    archive->opened = true;
    return true;
}

// Entry names come from the archive: only relative names of plain
// components, so that the target stays inside the destination.
bool SafeEntryName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '\\') return false;
    size_t start = 0;
    while (start < name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string_view::npos) slash = name.size();
        const std::string_view part = name.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = slash + 1;
    }
    return true;
}

// The entry's DOS date and time, read as local time.
time_t DosTime(uint16_t date, uint16_t time) {
    struct tm t = {};
    t.tm_year = ((date >> 9) & 0x7f) + 80;
    t.tm_mon = ((date >> 5) & 0x0f) - 1;
    t.tm_mday = date & 0x1f;
    t.tm_hour = (time >> 11) & 0x1f;
    t.tm_min = (time >> 5) & 0x3f;
    t.tm_sec = (time & 0x1f) * 2;
    t.tm_isdst = -1;
    return mktime(&t);
}

// Opens (making it when missing) each folder of the entry's name below the
// destination, never through a link; gives the descriptor of the last one.
Fd CreateParentFolders(int destFd, const std::vector<std::string_view> &folders) {
    Fd current(dup(destFd));
    for (const std::string_view &part : folders) {
        const std::string name(part);
        if (mkdirat(current.get(), name.c_str(), 0755) != 0 && errno != EEXIST) return Fd();
        Fd next(openat(current.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.ok()) return Fd();
        current = std::move(next);
    }
    return current;
}

bool ReadLocalHeader(int fd, const ZipArchive &archive, const ZipEntry &e, uint64_t *dataOffset) {
    uint8_t b[kLocalHeaderSize];
    if (!ReadAt(fd, e.localHeaderOffset, b, sizeof b) || Le32(b) != kLocalSignature) return false;
    *dataOffset = uint64_t(e.localHeaderOffset) + kLocalHeaderSize + Le16(b + 26) + Le16(b + 28);
    return *dataOffset + e.compressedSize <= archive.end.offset;
}

// Raw inflate of the entry's bytes into out, never beyond the size the
// directory gives.
bool InflateEntry(int fd, uint64_t offset, const ZipEntry &e, int out, uint32_t *crc) {
    z_stream z = {};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    std::vector<uint8_t> in(kChunk), buf(kChunk);
    uint32_t left = e.compressedSize;
    uint64_t written = 0;
    int rc = Z_OK;
    bool ok = true;
    while (ok && rc != Z_STREAM_END) {
        if (z.avail_in == 0) {
            if (left == 0) {
                ok = false;  // the data ended before the deflate stream
                break;
            }
            const size_t n = std::min<size_t>(left, in.size());
            if (!ReadAt(fd, offset, in.data(), n)) {
                ok = false;
                break;
            }
            offset += n;
            left -= uint32_t(n);
            z.next_in = in.data();
            z.avail_in = uInt(n);
        }
        z.next_out = buf.data();
        z.avail_out = uInt(buf.size());
        rc = inflate(&z, Z_SYNC_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            ok = false;
            break;
        }
        const size_t produced = buf.size() - z.avail_out;
        written += produced;
        if (written > e.uncompressedSize) {
            ok = false;
            break;
        }
        *crc = uint32_t(crc32(*crc, buf.data(), uInt(produced)));
        if (!WriteAll(out, buf.data(), produced)) ok = false;
    }
    inflateEnd(&z);
    return ok && written == e.uncompressedSize;
}

bool CopyStored(int fd, uint64_t offset, const ZipEntry &e, int out, uint32_t *crc) {
    if (e.compressedSize != e.uncompressedSize) return false;
    std::vector<uint8_t> buf(kChunk);
    uint32_t left = e.compressedSize;
    while (left > 0) {
        const size_t n = std::min<size_t>(left, buf.size());
        if (!ReadAt(fd, offset, buf.data(), n) || !WriteAll(out, buf.data(), n)) return false;
        *crc = uint32_t(crc32(*crc, buf.data(), uInt(n)));
        offset += n;
        left -= uint32_t(n);
    }
    return true;
}

bool ExtractEntryData(int fd, const ZipArchive &archive, const ZipEntry &e, int out) {
    uint64_t dataOffset = 0;
    if (!ReadLocalHeader(fd, archive, e, &dataOffset)) return false;
    uint32_t crc = uint32_t(crc32(0, nullptr, 0));
    bool ok;
    if (e.method == kMethodDeflate)
        ok = InflateEntry(fd, dataOffset, e, out, &crc);
    else if (e.method == kMethodStored)
        ok = CopyStored(fd, dataOffset, e, out, &crc);
    else
        ok = false;
    if (ok && crc != e.crc) {
        std::fprintf(stderr, "CRC mismatch in zip entry %s\n", e.name.c_str());
        ok = false;
    }
    return ok;
}

// A name for the file an entry is written to before it replaces its target.
std::string TemporaryName() {
    uint64_t r = 0;
    if (getrandom(&r, sizeof r, 0) != sizeof r) r = uint64_t(getpid()) << 32 ^ uint64_t(time(nullptr));
    char name[40];
    std::snprintf(name, sizeof name, ".tavro-unzip-%016llx", static_cast<unsigned long long>(r));
    return name;
}

bool ExtractZipEntry(const ZipArchive &archive, const ZipEntry &e, int fd, const std::string &dest, int destFd,
                     uint64_t *total) {
    if (e.name.empty() || !SafeEntryName(e.name)) {
        std::fprintf(stderr, "Refused zip entry name \"%s\"\n", e.name.c_str());
        return false;
    }
    if (dest.size() + 1 + e.name.size() > tavro::kZipMaxPathBytes) return false;
    const bool isFolder = e.name.back() == '/';
    std::vector<std::string_view> parts;
    for (size_t start = 0; start < e.name.size();) {
        size_t slash = e.name.find('/', start);
        if (slash == std::string::npos) slash = e.name.size();
        parts.emplace_back(e.name.data() + start, slash - start);
        start = slash + 1;
    }
    const std::string leaf = isFolder ? std::string() : std::string(parts.back());
    if (!isFolder) parts.pop_back();
    Fd dir = CreateParentFolders(destFd, parts);
    if (!dir.ok()) return false;
    if (isFolder) return true;

    if (e.flags & (kFlagEncrypted | kFlagStrongEncryption)) {
        std::fprintf(stderr, "Encrypted zip entry %s is not supported\n", e.name.c_str());
        return false;
    }
    if (e.compressedSize == kZip64Marker || e.uncompressedSize == kZip64Marker || e.localHeaderOffset == kZip64Marker)
        return false;
    if (e.uncompressedSize > tavro::kZipMaxEntrySize || *total + e.uncompressedSize > tavro::kZipMaxTotalSize)
        return false;
    if (e.uncompressedSize > kRatioFreeSize &&
        e.uncompressedSize / std::max<uint32_t>(e.compressedSize, 1) > tavro::kZipMaxRatio)
        return false;

    const time_t when = DosTime(e.dosDate, e.dosTime);
    struct stat st;
    if (fstatat(dir.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        uint64_t(st.st_size) == e.uncompressedSize && st.st_mtime == when)
        return true;  // up to date

    const std::string temp = TemporaryName();
    Fd out(openat(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!out.ok()) return false;
    // An empty entry is an empty file; anything else must decode in full.
    bool ok = e.uncompressedSize == 0 && e.compressedSize == 0 ? true : ExtractEntryData(fd, archive, e, out.get());
    if (ok) {
        const struct timespec times[2] = {{when, 0}, {when, 0}};
        futimens(out.get(), times);
        ok = close(out.get()) == 0;
        out = Fd();
    }
    out = Fd();
    if (ok) ok = renameat(dir.get(), temp.c_str(), dir.get(), leaf.c_str()) == 0;
    if (!ok) unlinkat(dir.get(), temp.c_str(), 0);
    if (ok) *total += e.uncompressedSize;
    return ok;
}

// 1 when every entry was extracted, minus the number of failures
// otherwise, 0 when extraction could not start.
int ExtractAllEntries(const ZipArchive &archive, const std::string &dest, int *failures) {
    *failures = 0;
    if (!archive.opened || dest.empty()) return 0;
    Fd fd = OpenForReading(archive.path);
    if (!fd.ok()) return 0;
    // The destination itself may be made; the folders above it must exist.
    mkdir(dest.c_str(), 0755);
    Fd destFd(open(dest.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!destFd.ok()) return 0;
    uint64_t total = 0;
    for (const ZipEntry &e : archive.entries)
        if (!ExtractZipEntry(archive, e, fd.get(), dest, destFd.get(), &total)) ++*failures;
    return *failures ? -*failures : 1;
}

}  // namespace

namespace tavro {

int ExtractZipArchiveUtf8(const std::string &archivePath, const std::string &destFolder, int *failedEntries) {
    int failures = 0;
    if (failedEntries) *failedEntries = 0;
    ZipArchive archive;
    if (!OpenZipArchive(&archive, archivePath)) return kZipErrOpen;
    if (ExtractAllEntries(archive, destFolder, &failures) == 0) return kZipErrReopen;
    if (failedEntries) *failedEntries = failures;
    return 0;
}

}  // namespace tavro

int ExtractZipArchive(const std::u16string &archivePath, const std::u16string &destFolder) {
    return tavro::ExtractZipArchiveUtf8(plat::Utf16ToUtf8(archivePath), plat::Utf16ToUtf8(destFolder), nullptr);
}
