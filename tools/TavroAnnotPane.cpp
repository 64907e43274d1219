#include "TavroAnnotPane.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "TavroAnnotModels.h"
#include "panes/AnnotTree.h"

namespace tavro {

namespace {

// 0 for a name that is no mode.
int ModeOf(const char *text) {
    static const char *const names[] = {"page", "date", "author", "type"};
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(text, names[i]) == 0 || (text[0] == char('1' + i) && text[1] == 0)) return i + 1;
    return 0;
}

int PrintPaneTree(const char *path, int mode) {
    ModelBook b;
    if (!b.Open(path) || !b.Manager()) return 1;
    b.Manager()->LoadPageModels(0);
    AnnotTree tree;
    if (BuildAnnotTree(b.book.get(), mode, tree) < 0) {
        std::fprintf(stderr, "tavro-annot: %s has no annotation services\n", path);
        return 1;
    }
    const std::string text = DumpAnnotTree(tree);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

}  // namespace

int RunAnnotPaneTool(int argc, char **argv) {
    if (argc == 4 && std::strcmp(argv[2], "--pane-tree") == 0) {
        const int mode = ModeOf(argv[3]);
        if (mode == 0) {
            std::fprintf(stderr, "tavro-annot: %s is no mode (page, date, author or type)\n", argv[3]);
            return 2;
        }
        return PrintPaneTree(argv[1], mode);
    }
    return -1;
}

}  // namespace tavro
