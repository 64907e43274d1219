// Writes a long document of ordinary pages (text, shapes, an image and a
// shading on each) for the parallel-page and memory measurements.
// Usage: make-pages-pdf PAGES out.pdf
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/ManyPagesDoc.h"
#include "support/TempDir.h"

namespace {
// Enough for any measurement; a typo of a few more digits is refused.
constexpr long kMaxPages = 100000;
}  // namespace

int main(int argc, char **argv) {
    char *end = nullptr;
    const long pages = argc == 3 ? strtol(argv[1], &end, 10) : 0;
    if (argc != 3 || *end || pages < 1 || pages > kMaxPages) {
        fprintf(stderr, "usage: make-pages-pdf PAGES out.pdf   (1 to %ld pages)\n", kMaxPages);
        return 2;
    }
    if (!tavro::test::WriteFileBytes(argv[2], tavro::test::ManyPagesDocument(int(pages)))) {
        fprintf(stderr, "make-pages-pdf: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
