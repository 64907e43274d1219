// A font file's bytes indexed as the system font table does: the header and
// collection directory, the name table of each face, names in their
// languages, the style rules and the searches over the entries, and the
// class of each face read from its OS/2 and post tables.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ScratchFolder.h"
#include "content/font/SfntFaceFlags.h"
#include "content/font/SystemFontTable.h"
#include "content/font/TrueTypeNameTable.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1 << 20)) return 0;
    static const std::string folder = tavro::fuzz::MakeScratchFolder("fuzz-font-names");
    if (folder.empty()) return 0;
    const std::string file = folder + "/font";
    const char *path = file.c_str();
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return 0;
    const bool written = size == 0 || write(fd, data, size) == ssize_t(size);
    close(fd);
    if (written) {
        SystemFontTable table;
        table.addFontFileFaces(path, 0);
        table.addFontFileFaces(path, 0x412);
        for (int face = 0; face < 3; ++face) {
            bool bold, italic;
            const tavro::DynStringPtr names(ReadTrueTypeFontNames(path, face, 0x411, &bold, &italic));
            (void)tavro::SfntTableFaceFlags(file, face);
        }
        table.sortEntries();
        for (const auto &e : table.entries) {
            table.find(e->name.c_str(), false);
            table.find(e->name.c_str(), true);
            table.find((e->psName + "-Bold").c_str(), true);
        }
    }
    unlink(path);
    return 0;
}
