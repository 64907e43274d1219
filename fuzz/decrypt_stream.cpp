// The decrypting stream over arbitrary cipher text: the first byte picks the
// algorithm and key length, the next 32 bytes are the file key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/DecryptStream.h"
#include "core/MemStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 33 || size > (1 << 20)) return 0;
    const int alg = data[0] % 4;  // 3 passes data through
    const int keyLength = alg == DecryptStream::AlgAES256 ? 32 : 5 + (data[0] >> 2) % 12;
    const int n = int(size - 33);
    char *copy = static_cast<char *>(malloc(size_t(n) + 1));
    memcpy(copy, data + 33, size_t(n));
    DecryptStream ds(std::make_unique<MemStream>(copy, 0, n, PDFValue(), true), data + 1, alg, keyLength, n, n >> 3);

    ds.rewind();
    char buf[1000];
    int total = 0, got;
    while ((got = ds.readBlock(buf, int(sizeof buf))) > 0) total += got;
    // Never more plain bytes than cipher bytes (AES also loses its vector).
    if (total > n || (alg != 0 && alg != 3 && total > (n < 16 ? 0 : n - 16))) abort();

    ds.rewind();
    int again = 0;
    while (ds.readByte() >= 0) ++again;
    if (again != total) abort();
    return 0;
}
