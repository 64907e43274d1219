// Developer tool: writes the rendering tests' vector pages as PDF files
// into a folder (bench/compare-render times them against mutool).
#include <cstdio>
#include <string>

#include "support/RenderFixtures.h"
#include "support/TempDir.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make-render-fixtures FOLDER\n");
        return 2;
    }
    for (const tavro::test::RenderFixture &f : tavro::test::VectorFixtures()) {
        const std::string path = std::string(argv[1]) + "/" + f.name + ".pdf";
        if (!tavro::test::WriteFileBytes(path, f.pdf)) {
            fprintf(stderr, "make-render-fixtures: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
