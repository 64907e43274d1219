#pragma once
// The PDF files of the shared corpus of real documents, sorted; empty when
// the corpus is absent (tests that read it skip then).
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tavro::test {

// The corpus folder beside the project (or beside its worktree folder).
inline std::string CorpusFolder() {
    std::string corpus = std::string(TAVRO_SOURCE_DIR) + "/../shared/corpus";
    if (access(corpus.c_str(), F_OK) != 0) corpus = std::string(TAVRO_SOURCE_DIR) + "/../../shared/corpus";
    return corpus;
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
