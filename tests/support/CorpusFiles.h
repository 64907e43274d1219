#pragma once
// The PDF files of the shared corpus of real documents (../shared/corpus
// beside the project, or one level further up from a worktree), sorted;
// empty when the corpus is absent, and tests then skip.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tavro::test {

inline std::string CorpusFolder() {
    const std::string near = std::string(TAVRO_SOURCE_DIR) + "/../shared/corpus";
    return access(near.c_str(), F_OK) == 0 ? near : std::string(TAVRO_SOURCE_DIR) + "/../../shared/corpus";
}

inline std::vector<std::string> CorpusPdfFiles() {
    const std::string corpus = CorpusFolder();
    std::vector<std::string> files;
    for (const char *folder : {"py-pdf-sample-files", "pdf20examples", "safedocs"}) {
        const std::string dir = corpus + "/" + folder;
        if (DIR *d = opendir(dir.c_str())) {
            while (const dirent *e = readdir(d)) {
                const std::string name = e->d_name;
                if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0) files.push_back(dir + "/" + name);
            }
            closedir(d);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace tavro::test
