#pragma once
// Unpacks every entry of a zip archive (stored and deflated entries) into a
// folder, leaving files that already have the entry's size and time alone.
//
// Archives can come from documents, so every entry is checked: names that
// are absolute, hold "..", a backslash, a drive letter or a control
// character, or are too long, are refused; nothing is written through a
// link or outside the destination; sizes and the inflate ratio are capped;
// CRC-32 is checked; encrypted entries are refused and ZIP64 archives are
// not opened. A failed entry leaves the file it would have replaced as it
// was.
#include <cstdint>
#include <string>

enum {
    kZipErrOpen = -12,    // the archive cannot be opened or has no readable directory
    kZipErrReopen = -24,  // the archive cannot be opened again for extraction
};

// 0 once every entry has been tried (single entries may have failed), or
// one of the codes above. Paths are UTF-16; the destination folder is
// created when its parent exists.
int ExtractZipArchive(const std::u16string &archivePath, const std::u16string &destFolder);

namespace tavro {

// The same over UTF-8 paths; *failedEntries (when given) receives the
// number of entries that were not extracted.
int ExtractZipArchiveUtf8(const std::string &archivePath, const std::string &destFolder, int *failedEntries);

// Limits of one extraction.
constexpr uint32_t kZipMaxEntrySize = uint32_t(1) << 30;  // bytes of one unpacked entry
constexpr uint64_t kZipMaxTotalSize = uint64_t(4) << 30;  // bytes of all entries together
constexpr uint32_t kZipMaxRatio = 1100;                   // unpacked per packed byte (deflate reaches ~1032)
constexpr size_t kZipMaxPathBytes = 519;                  // destination, '/', and the entry name

}  // namespace tavro
