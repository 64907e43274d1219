#include "core/DecryptStream.h"

#include <algorithm>
#include <cstring>

#include "crypto/AESCipher.h"

DecryptStream::DecryptStream(std::unique_ptr<Stream> source, const uint8_t *key, int alg, int keyLength, int num,
                             int gen)
    : FilterStream(std::move(source)), algorithm(alg), fileKeyLength(std::clamp(keyLength, 0, 32)), objNum(num),
      objGen(gen) {
    if (key) std::memcpy(fileKey, key, size_t(fileKeyLength));
    if (algorithm == AlgRC4 || algorithm == AlgAES128) {
        // ISO 32000-1, 7.6.2, algorithm 1: the file key, the low three bytes
        // of the object number and low two of the generation, and "sAlT" for
        // AES, through MD5.
        uint8_t material[32 + 9];
        int n = fileKeyLength;
        std::memcpy(material, fileKey, size_t(n));
        material[n++] = uint8_t(objNum);
        material[n++] = uint8_t(objNum >> 8);
        material[n++] = uint8_t(objNum >> 16);
        material[n++] = uint8_t(objGen);
        material[n++] = uint8_t(objGen >> 8);
        if (algorithm == AlgAES128) {
            std::memcpy(material + n, "sAlT", 4);
            n += 4;
        }
        MD5Digest(material, n, objKey);
        objKeyLength = std::min(fileKeyLength + 5, 16);
    } else if (algorithm == AlgAES256) {
        std::memcpy(objKey, fileKey, size_t(fileKeyLength));
        objKeyLength = fileKeyLength;
    }
}

DecryptStream::~DecryptStream() = default;

std::unique_ptr<Stream> DecryptStream::duplicate() {
    std::unique_ptr<Stream> copy = str->duplicate();
    if (!copy) return nullptr;
    return std::make_unique<DecryptStream>(std::move(copy), fileKey, algorithm, fileKeyLength, objNum, objGen);
}

void DecryptStream::rewind() {
    str->rewind();
    bufPtr = bufEnd = buf;
    ended = false;
    if (algorithm == AlgRC4) {
        Rc4Init(objKey, objKeyLength, rc4.perm);
        rc4.x = rc4.y = 0;
    } else if (algorithm == AlgAES128 || algorithm == AlgAES256) {
        aes.reset();
        uint8_t iv[16];
        if (readFully(iv, 16) < 16) {
            ended = true;  // no room for the vector: no data
            return;
        }
        aes = std::make_unique<CAESCipher>();
        if (aes->Init(CAESCipher::ModeCBC, CAESCipher::DirDecrypt, objKey,
                      algorithm == AlgAES128 ? CAESCipher::Key128 : CAESCipher::Key256, iv) != 0)
            ended = true;
    }
}

// Reads until count bytes came or the source ended, so that a source giving
// short counts never cuts AES blocks apart.
int DecryptStream::readFully(uint8_t *dst, int count) {
    int done = 0;
    while (done < count) {
        const int got = str->readBlock(reinterpret_cast<char *>(dst) + done, count - done);
        if (got <= 0) break;
        done += got;
    }
    return done;
}

bool DecryptStream::refill() {
    bufPtr = bufEnd = buf;
    if (ended) return false;
    if (str->peekByte() < 0) {
        ended = true;
        return false;
    }
    int count = readFully(buf, BufferSize);
    if (algorithm == AlgRC4) {
        Rc4CryptBuffer(&rc4, buf, buf, count);
    } else if (algorithm == AlgAES128 || algorithm == AlgAES256) {
        count -= count % 16;  // a trailing partial block is dropped
        if (count >= 16 && str->peekByte() < 0) {
            // The last chunk: strip the pad bytes. When they are bad, the
            // chunk is delivered as deciphered rather than thrown away.
            const int head = count - 16;
            aes->DecryptBlocks(buf, head, buf);
            int last = aes->DecryptPadded(buf + head, 16, buf + head);
            if (last < 0) last = aes->DecryptBlocks(buf + head, 16, buf + head);
            count = head + last;
        } else if (count > 0) {
            aes->DecryptBlocks(buf, count, buf);
        }
    }
    if (count <= 0) {
        ended = true;
        return false;
    }
    bufEnd = buf + count;
    return true;
}

int DecryptStream::readByte() {
    if (bufPtr >= bufEnd && !refill()) return -1;
    return *bufPtr++;
}

int DecryptStream::peekByte() {
    if (bufPtr >= bufEnd && !refill()) return -1;
    return *bufPtr;
}

int DecryptStream::readBlock(char *buffer, int count) {
    int done = 0;
    while (done < count) {
        if (bufPtr >= bufEnd && !refill()) break;
        const int n = std::min(int(bufEnd - bufPtr), count - done);
        std::memcpy(buffer + done, bufPtr, size_t(n));
        bufPtr += n;
        done += n;
    }
    return done;
}

bool DecryptStream::isBinaryData(bool last) { return str->isBinaryData(last); }
