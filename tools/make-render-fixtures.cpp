// Developer tool: writes the rendering tests' vector pages and the pages of
// rendering faults found on real files as PDF files into a folder
// (bench/compare-render times them against mutool).
#include <cstdio>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/engine/FaultPages.h"
#include "support/engine/RenderFixtures.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make-render-fixtures FOLDER\n");
        return 2;
    }
    std::vector<tavro::test::RenderFixture> pages = tavro::test::VectorFixtures();
    for (const tavro::test::FaultPage &f : tavro::test::FaultPages()) pages.push_back(f.page);
    for (const tavro::test::RenderFixture &f : pages) {
        const std::string path = std::string(argv[1]) + "/" + f.name + ".pdf";
        if (!tavro::test::WriteFileBytes(path, f.pdf)) {
            fprintf(stderr, "make-render-fixtures: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
