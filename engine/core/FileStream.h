#pragma once
// A stream over an open file; sub-streams of one document file share the
// file and a lock, so different threads may read them.
#include <atomic>
#include <cstdio>
#include <shared_mutex>
#include <thread>

#include "core/DynStringPtr.h"
#include "core/Stream.h"

// The open file that a FileStream and all its sub-streams share.
struct SharedStreamFile {
    FILE *file = nullptr;
    tavro::DynStringPtr name;  // UTF-8, or null
    bool closeFile = false;    // close the file when the last user goes
    std::atomic<int> refCount{1};
    // Readers at an offset (pread) share it, so threads reading the file at
    // once never wait for each other; replacing the file, rewriting it and
    // reading a file without a descriptor (which moves its position) hold
    // it alone.
    std::shared_mutex lock;
    // The thread holding the lock alone, which reads on without taking it
    // again (a rewrite reads its source, which may be of this file).
    std::atomic<std::thread::id> sole{};
};

class FileStream : public BaseStream {
public:
    static constexpr int kBufSize = 4096;

    // The whole of a file that the caller keeps open.
    FileStream(FILE *file, PDFValue dictValue);
    // The whole of a file that the stream owns from now on; takes over name.
    static std::unique_ptr<FileStream> fromNamedFile(FILE *file, DynString *name, PDFValue dictValue);
    // A part of a file another FileStream has open; adopts a count of
    // sharedFile that the caller took.
    FileStream(SharedStreamFile *sharedFile, int64_t start, bool limited, int64_t length, PDFValue dictValue);
    ~FileStream() override;

    // Installs a reopened file (and name, taken over) for all sharers.
    void replaceFile(FILE *file, DynString *name);

    std::unique_ptr<Stream> duplicate() override;
    int getKind() override { return StreamKind::File; }
    void rewind() override;
    int readByte() override;
    int peekByte() override;
    int readBlock(char *buffer, int count) override;
    int64_t getPos() override { return bufPos + (bufPtr - buf); }
    void setPos(int64_t pos, int direction = 0) override;
    int64_t getLength() override;

    std::unique_ptr<Stream> makeSubStream(int64_t start, bool limited, int64_t length, PDFValue dictValue) override;
    DynString *getFileName() override { return shared->name.get(); }
    int64_t getStart() override { return start; }
    void moveStart(int64_t delta) override;
    bool canRewrite() override { return shared->name != nullptr; }
    bool rewriteFrom(int64_t pos, Stream *source) override;

private:
    bool fillBuf();
    int64_t fileSize();
    int rewriteLocked(int64_t pos, Stream *source);

    SharedStreamFile *shared;
    int64_t start;
    bool limited;
    int64_t length;
    char buf[kBufSize];
    char *bufPtr;
    char *bufEnd;
    int64_t bufPos;  // file offset of buf[0]
};
