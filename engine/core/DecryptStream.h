#pragma once
// Deciphers one string or stream of an encrypted document under its object
// key: RC4, or AES in CBC mode with the vector in the first 16 bytes.
#include <cstdint>
#include <memory>

#include "core/CryptPrimitives.h"
#include "core/Stream.h"

class CAESCipher;

class DecryptStream : public FilterStream {
public:
    enum { AlgRC4 = 0, AlgAES128 = 1, AlgAES256 = 2 };
    enum { BufferSize = 4096 };

    // fileKey holds fileKeyLength bytes (5 to 16 for RC4 and AES-128, 32 for
    // AES-256); objNum and objGen name the object whose data is read.
    DecryptStream(std::unique_ptr<Stream> source, const uint8_t *fileKey, int algorithm, int fileKeyLength, int objNum,
                  int objGen);
    ~DecryptStream() override;

    std::unique_ptr<Stream> duplicate() override;
    int getKind() override { return StreamKind::Memory; }
    void rewind() override;
    int readByte() override;
    int peekByte() override;
    int readBlock(char *buffer, int count) override;
    bool isBinaryData(bool last = true) override;
    Stream *getUndecodedStream() override { return this; }

private:
    bool refill();
    int readFully(uint8_t *dst, int count);

    uint8_t fileKey[32] = {};
    int algorithm;
    int fileKeyLength;
    int objNum;
    int objGen;
    int objKeyLength = 0;
    uint8_t objKey[32] = {};
    tavro::Rc4State rc4 = {};
    std::unique_ptr<CAESCipher> aes;
    bool ended = true;  // until the first rewind
    uint8_t buf[BufferSize];
    uint8_t *bufPtr = buf;
    uint8_t *bufEnd = buf;
};
