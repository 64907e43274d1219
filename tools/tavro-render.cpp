// Developer tool: renders PDF pages to PNG/PPM files and prints document
// information. It grows with the engine; options it cannot serve yet are
// refused with a clear message.
#include <cstdio>
#include <cstring>

#include "book/AppUtils.h"
#include "core/EngineError.h"

static int usage() {
    fprintf(stderr,
            "usage: tavro-render [--info] [-o outdir] [-r dpi] file.pdf\n"
            "       tavro-render --can-open   (exit 0 when documents can be opened)\n");
    return 2;
}

int main(int argc, char **argv) {
    SetEngineErrorCallback(EngineErrorCallback, nullptr);
    if (argc < 2) return usage();
    if (strcmp(argv[1], "--can-open") == 0) {
        // Opening documents arrives with the document model.
        return 1;
    }
    fprintf(stderr, "tavro-render: opening documents is not available in this build yet\n");
    return 1;
}
