// Type 1 reader: segment unpacking, name, encoding and font matrix.
#include <cstdint>
#include <cstring>
#include <vector>

#include "content/font/FontProgType1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1 << 20)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    FontProgType1 ff(bytes.data(), int(bytes.size()));
    ff.parse();
    if (const char *name = ff.getName()) (void)strlen(name);
    if (const char *const *enc = ff.getEncoding()) {
        size_t total = 0;
        for (int i = 0; i < 256; ++i)
            if (enc[i]) total += strlen(enc[i]);
        (void)total;
    }
    return 0;
}
