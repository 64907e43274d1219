// Arbitrary bytes as a TrueType font file: the table directory (also of a
// collection), a subset of a few glyphs with composite closure and a new
// naming table, and the name-table reader over the same bytes.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "writer/TrueTypeNames.h"
#include "writer/TrueTypeSubset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string folder = tavro::fuzz::MakeScratchFolder("fuzz-truetype");
    if (folder.empty()) return 0;
    const std::string file = folder + "/font";
    const char *path = file.c_str();
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return 0;
    if (size) (void)!write(fd, data, size);
    close(fd);
    for (int face = 0; face < 2; ++face) {
        TrueTypeTables tables(path, face);
        TrueTypeFontSubSet subset(&tables);
        for (int g : {0, 1, 3, 36, 500, 65535}) subset.AddGlyph(g, 0);
        subset.ReadHeadAndLoca();
        subset.CollectComposites();
        subset.BuildGlyf();
        subset.BuildName("ABCDEF+Fuzz");
        subset.WriteFont();
        GetTrueTypeEmbedding(&tables);
        if (TrueTypeNameTable *names = ReadTrueTypeNameTable(path, face)) {
            const tavro::DynStringPtr name(GetTrueTypeFontName(names));
            const tavro::DynStringPtr record(GetTrueTypeNameRecord(names, 3, 1, 0x409, 1));
            FreeTableBuffer(names);
        }
    }
    unlink(path);
    // The record readers over the raw bytes as a naming table.
    TrueTypeNameTable table{std::vector<uint8_t>(data, data + size)};
    const tavro::DynStringPtr name(GetTrueTypeFontName(&table));
    const tavro::DynStringPtr record(GetTrueTypeNameRecord(&table, 1, 0, 0, 6));
    return 0;
}
