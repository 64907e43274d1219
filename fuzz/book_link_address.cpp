// URI actions' addresses over arbitrary bytes: what the link layer would
// open is a web or mail address or a local file's path, never anything
// holding a control character or a NUL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "book/LinkAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 1 << 16) return 0;
    const std::string address(reinterpret_cast<const char *>(data), size);
    std::string path;
    const tavro::LinkAddressKind kind = tavro::ClassifyLinkAddress(address, &path);
    if (kind != tavro::LinkAddressKind::Invalid)
        for (unsigned char c : address)
            if (c < 0x20) std::abort();
    if (kind == tavro::LinkAddressKind::File && (path.empty() || path.find('\0') != std::string::npos)) std::abort();
    return 0;
}
