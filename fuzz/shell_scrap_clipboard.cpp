// The scrap clipboard block comes from any program that offers the
// format: any bytes give the fragment file and its rectangle or nothing,
// and a fragment written holds no more than the block's bytes after its
// header.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ScratchFolder.h"
#include "shell/CScrapClipboard.h"
#include "support/ui/TestClipboard.h"
#include "ui/core/Services.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string folder = tavro::fuzz::MakeScratchFolder("scrap-clipboard");
    if (folder.empty() || size > 1 << 20) return 0;
    plat::test::TestClipboard clipboard;
    plat::ClipboardContents contents;
    contents.formats[CScrapClipboard::kFormat] = plat::Bytes(data, data + size);
    clipboard.set(contents);
    plat::Services services;
    services.clipboard = &clipboard;
    plat::ScopedServices scoped(services);
    const std::string target = folder + "/fragment.pdf";
    unlink(target.c_str());
    double rect[4];
    const bool got = CScrapClipboard::Get(nullptr, rect, target);
    struct stat st;
    const bool written = stat(target.c_str(), &st) == 0;
    if (got != written) std::abort();
    if (written && (size < CScrapClipboard::kHeaderSize || size_t(st.st_size) > size - CScrapClipboard::kHeaderSize))
        std::abort();
    return 0;
}
