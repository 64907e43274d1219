#include "support/Corpus.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

#include "support/TestNeeds.h"

namespace tavro::test {

std::string FindCorpusFolder() {
    for (const char *rel : {"/../shared/corpus", "/../../shared/corpus"}) {
        const std::string folder = std::string(TAVRO_SOURCE_DIR) + rel;
        if (access(folder.c_str(), F_OK) == 0) return folder;
    }
    return "";
}

std::string CorpusFolder() {
    NoteCorpusRead();
    return FindCorpusFolder();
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

namespace {

// A path's name inside the corpus folder ("safedocs/x.pdf").
std::string CorpusName(const std::string &path) {
    const std::string corpus = FindCorpusFolder() + "/";
    return path.compare(0, corpus.size(), corpus) == 0 ? path.substr(corpus.size()) : path;
}

bool Listed(const char *const *names, size_t count, const std::string &path) {
    const std::string name = CorpusName(path);
    return std::find(names, names + count, name) != names + count;
}

// The files that do not open without a password (the corpus's README gives
// the passwords).
constexpr const char *kNotOpening[] = {
    "py-pdf-sample-files/005-libreoffice-writer-password_libreoffice-writer-password.pdf",
    "safedocs/Unicode_passwords_corrigendum4_unicode-test-U2F874-correct.pdf",
    "safedocs/Unicode_passwords_corrigendum4_unicode-test-U2F874-wrong.pdf",
    "safedocs/Unicode_passwords_corrigendum5_unicode-corrigendum5-fixed.pdf",
    "safedocs/Unicode_passwords_corrigendum5_unicode-corrigendum5-unicode32-once.pdf",
    "safedocs/Unicode_passwords_corrigendum5_unicode-corrigendum5-unicode32-twice.pdf",
};

// A Type 3 glyph drawing itself through another: mutool's text and drawing
// of it run until any timeout.
constexpr const char *kMutoolLoops[] = {
    "safedocs/Miscellaneous_Targeted_Test_PDFs_ContentStreamCycleType3insideType3.pdf",
};

// A file cut short whose page tree mutool, qpdf and Ghostscript all read as
// empty: the engine's repair finds its page objects and shows them.
constexpr const char *kPagesRecovered[] = {
    "py-pdf-sample-files/017-unreadable-meta-data_unreadablemetadata.pdf",
};

}  // namespace

bool CorpusFileShouldOpen(const std::string &path) { return !Listed(kNotOpening, std::size(kNotOpening), path); }

bool CorpusPagesRecovered(const std::string &path) { return Listed(kPagesRecovered, std::size(kPagesRecovered), path); }

bool MutoolLoopsOn(const std::string &path) { return Listed(kMutoolLoops, std::size(kMutoolLoops), path); }

}  // namespace tavro::test
