#pragma once
// Named data blocks appended after a file's PDF data, listed in a
// directory of comment lines directly in front of the last "startxref":
//   %%--BeginOfTavroReaderDataDirectory--%%
//   %%Key:offset,length
//   %%--EndOfTavroReaderDataDirectory--%%
//   startxref
// Other readers skip them as comments. Only read here, never written.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CCustomData {
public:
    CCustomData(int32_t offsetA, int32_t lengthA) : length(lengthA), offset(offsetA) {}
    virtual ~CCustomData() = default;
    // The length bytes at offset of file; 1.
    int Read(FILE *file, int32_t length, int32_t offset);

    std::vector<uint8_t> bytes;
    int32_t length;
    int32_t offset;
};

class CCustomDataDict {
public:
    // Where the directory is looked for: the file's last bytes.
    static constexpr int kTailSize = 4096;
    // Longest directory line, line end not counted.
    static constexpr int kMaxLine = 99;

    CCustomDataDict() = default;
    virtual ~CCustomDataDict() = default;
    CCustomDataDict(const CCustomDataDict &) = delete;
    CCustomDataDict &operator=(const CCustomDataDict &) = delete;

    // 0 when the file cannot be opened, else 1 (also without a directory).
    int Load(const char *path);
    // Takes over block, replacing an older one of the same key. Gives 1.
    int Add(const std::u16string &key, std::unique_ptr<CCustomData> block);
    // The block of key, or null.
    const CCustomData *Lookup(const std::u16string &key) const;

    int Count() const { return int(blocks.size()); }
    // Calls f(key, block) for every block in key order.
    template <class F>
    void ForEach(F f) const {
        for (const auto &entry : blocks) f(entry.first, *entry.second);
    }
    int32_t getTotalLength() const { return totalLength; }
    int32_t getFirstOffset() const { return firstOffset; }
    int32_t getStartXRef() const { return startXRef; }

private:
    std::map<std::u16string, std::unique_ptr<CCustomData>> blocks;
    int32_t totalLength = 0;
    int32_t firstOffset = 0;
    int32_t startXRef = 0;
};

// count - 1 - the offset of the last occurrence of text in buffer, -1 when
// it does not occur.
int FindLastString(const char *buffer, int count, const char *text);
// One line of source (at most count bytes) into line, which receives at
// most kMaxLine characters and a NUL; *tooLong tells a longer line. Gives
// the bytes consumed: the line and the CR/LF run after it.
int CopyLine(const char *source, int count, char *line, bool *tooLong);
