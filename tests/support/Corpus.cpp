#include "Corpus.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>

namespace tavro::test {

std::string CorpusFolder() {
    for (const char *rel : {"/../shared/corpus", "/../../shared/corpus"}) {
        const std::string folder = std::string(TAVRO_SOURCE_DIR) + rel;
        if (access(folder.c_str(), F_OK) == 0) return folder;
    }
    return "";
}

std::vector<std::string> CorpusPdfFiles() {
    std::vector<std::string> files;
    const std::string corpus = CorpusFolder();
    if (corpus.empty()) return files;
    for (const char *sub : {"py-pdf-sample-files", "pdf20examples", "safedocs"}) {
        const std::string dir = corpus + "/" + sub;
        DIR *d = opendir(dir.c_str());
        if (!d) continue;
        while (const dirent *e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0) files.push_back(dir + "/" + name);
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> CorpusPdfShard(int shard) {
    const std::vector<std::string> all = CorpusPdfFiles();
    std::vector<std::string> files;
    for (size_t i = size_t(shard); i < all.size(); i += kCorpusShards) files.push_back(all[i]);
    return files;
}

bool CorpusFileShouldOpen(const std::string &path) {
    static const std::map<std::string, std::string> expected = [] {
        std::map<std::string, std::string> rows;
        const std::string corpus = CorpusFolder();
        if (corpus.empty()) return rows;
        std::ifstream tsv(corpus + "/pages.tsv");
        std::string line;
        while (std::getline(tsv, line)) {
            const size_t tab = line.find('\t');
            if (tab != std::string::npos) rows[line.substr(0, tab)] = line.substr(tab + 1);
        }
        return rows;
    }();
    const std::string corpus = CorpusFolder() + "/";
    const std::string rel = path.compare(0, corpus.size(), corpus) == 0 ? path.substr(corpus.size()) : path;
    const auto row = expected.find(rel);
    return row == expected.end() || (row->second != "ERR" && row->second != "0");
}

}  // namespace tavro::test
